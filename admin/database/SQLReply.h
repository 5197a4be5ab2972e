// The reading of an SQL reply (TQDReplyRec) as every database dialog does it, piece by piece: an error code other
// than 0 ends the reply with the error, column count 0 means no rows, and otherwise the values are read row by row
// from the first piece's value offset, or from offset 16 in a middle or last piece. The column number starts at 1
// in every piece (each piece holds whole rows), so a row cut short at a piece's end is dropped, and a piece that
// comes without a first piece before it has nothing to read. A piece coded only or last ends the reply.
//
// No Qt.
#pragma once

#include "admin/frame/DatabaseRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace arkadmin::database {

using Row = std::vector<std::string>;

struct SQLPiece
{
    enum class Outcome
    {
        Error,  //!< a database error code (the dialog shows it or treats it as its step says)
        NoRows, //!< error 0, column count 0
        Rows,   //!< values read (possibly none in this piece)
    };
    Outcome outcome = Outcome::NoRows;
    bool first = false;
    bool last = false;
    int32_t error = 0;
    std::vector<Row> rows;
    std::string note; //!< what was cut, for the diagnostics window
};

class SQLReplyReader
{
public:
    //! Reads one piece; the column count carries from the first piece to the later ones.
    SQLPiece read(std::span<const uint8_t> message);
    int32_t columnCount() const { return m_columns; }

private:
    int32_t m_columns = 0;
};

} // namespace arkadmin::database
