/*
 * Turns the pieces of an SQL reply into rows, carrying the column count from one piece to the
 * next. Pieces must therefore reach the same reader in the order they arrive, and a first piece
 * starts a new reply by replacing the count.
 */
#include "admin/database/SQLReply.h"

#include "admin/browser/SQLPieces.h"

namespace arkadmin::database {

namespace {

// Reads bytes 4 to 7, lowest first: FE FF FF FF gives -2. A message under 8 bytes counts as having
// no error.
int32_t errorCode(std::span<const uint8_t> message)
{
    if (message.size() < 8)
        return 0;
    return int32_t(uint32_t(message[4]) | uint32_t(message[5]) << 8 | uint32_t(message[6]) << 16 |
                   uint32_t(message[7]) << 24);
}

} // namespace

SQLPiece SQLReplyReader::read(std::span<const uint8_t> message)
{
    SQLPiece piece;
    piece.first = firstPiece(message);
    piece.last = lastPiece(message);
    size_t offset = kLaterPieceValues;
    if (piece.first) {
        const SQLHeader header = readSQLHeader(message);
        m_columns = header.error != 0 ? 0 : header.columnCount;
        piece.error = header.error;
        piece.note = header.note;
        offset = header.firstValue;
    } else {
        piece.error = errorCode(message);
    }
    if (piece.error != 0) {
        // Clearing the count makes pieces that still follow a failed one report NoRows instead of
        // being read as values.
        m_columns = 0;
        piece.outcome = SQLPiece::Outcome::Error;
        return piece;
    }
    if (m_columns <= 0) {
        piece.outcome = SQLPiece::Outcome::NoRows;
        return piece;
    }
    piece.outcome = SQLPiece::Outcome::Rows;
    SQLValueWalker walker;
    walker.start(m_columns); // the column number from 1 in every piece
    walker.read(message, offset);
    piece.rows = walker.takeRows();
    if (!walker.note().empty())
        piece.note += walker.note();
    return piece;
}

} // namespace arkadmin::database
