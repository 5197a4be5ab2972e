// The SQL console's reader of a query's reply into result rows. Each value names its column (1-based): the first
// column's value starts a row, the others fill their own cells of it. Damaged replies are read only as far as they
// hold: a column number outside 1 to the column count is ignored, values before a row's first column are dropped,
// a value named twice in one row keeps its first, and a value whose length runs past its piece ends that piece. A
// later piece that comes before any first piece has nothing to read. What was dropped is said in `note`, so the
// console can tell the user the list is not the whole reply.
//
// No Qt. Threading: any thread, one reader per reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace arkadmin {

using ResultRow = std::vector<std::string>; //!< one text per column; a cell the reply left out is empty

class SQLResultReader
{
public:
    //! Begins a result set of this many columns (those read from its first piece's header).
    void start(size_t columnCount);
    //! Forgets the result set: later pieces read nothing until the next start.
    void reset();
    //! Reads the values of one piece from the offset. A row completes when all its cells are filled, at the next
    //! row's first column, or at finish().
    void read(std::span<const uint8_t> message, size_t offset);
    //! The reply's last piece is in: a row still open is complete.
    void finish();
    //! Rows completed so far, taken by the caller.
    std::vector<ResultRow> takeRows();

    size_t columnCount() const { return m_columns; }
    //! What was dropped since start, one sentence each kind; empty when the reply was read whole.
    const std::string& note() const { return m_note; }

private:
    void place(int32_t column, std::string value);
    void completeRow();
    void noteOnce(std::string_view sentence);

    size_t m_columns = 0;
    bool m_started = false;
    bool m_rowOpen = false;
    size_t m_filled = 0;
    ResultRow m_row;
    std::vector<bool> m_present;
    std::vector<ResultRow> m_rows;
    std::string m_note;
};

} // namespace arkadmin
