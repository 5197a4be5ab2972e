/*
 * Rebuilds result rows from the values in a reply's pieces. start sets the column count, read
 * takes each piece in order, and finish closes a last row that is still short. The open row
 * outlives a read call, so a row may be spread over several pieces. Malformed input throws
 * nothing: it is skipped and described once in m_note.
 */
#include "admin/frame/SQLResultRows.h"

#include "admin/frame/ConsoleRecords.h"

#include <algorithm>
#include <utility>

namespace arkadmin {

namespace {

constexpr size_t s_valueHead = 12; // column number, SQL type, length

//! The value's text: up to its terminating zero, or the whole field when it has none.
std::string valueText(std::span<const uint8_t> field)
{
    const auto end = std::find(field.begin(), field.end(), uint8_t(0));
    return std::string(field.begin(), end);
}

} // namespace

void SQLResultReader::start(size_t columnCount)
{
    m_columns = columnCount;
    m_started = true;
    m_rowOpen = false;
    m_rows.clear();
    m_note.clear();
}

void SQLResultReader::reset()
{
    m_columns = 0;
    m_started = false;
    m_rowOpen = false;
    m_rows.clear();
    m_note.clear();
}

void SQLResultReader::read(std::span<const uint8_t> message, size_t offset)
{
    if (!m_started) {
        if (message.size() > offset)
            noteOnce("A piece of the reply came before its column header; its values were dropped.");
        return;
    }
    while (offset < message.size()) {
        if (message.size() - offset < s_valueHead) {
            noteOnce("A value was cut inside its head; the rest of its piece was dropped.");
            return;
        }
        const int32_t column = *readInt32(message, offset);
        const int32_t length = *readInt32(message, offset + 8);
        // The sign is tested before the cast, and the check above keeps the subtraction from
        // wrapping: with 20 bytes left, a length up to 8 fits.
        if (length < 0 || size_t(length) > message.size() - offset - s_valueHead) {
            noteOnce("A value ran past the end of its piece; the rest of the piece was dropped.");
            return;
        }
        place(column, valueText(message.subspan(offset + s_valueHead, size_t(length))));
        offset += s_valueHead + size_t(length);
    }
}

void SQLResultReader::place(int32_t column, std::string value)
{
    if (column < 1 || size_t(column) > m_columns) {
        noteOnce("Values named a column outside the result set's columns; they were ignored.");
        return;
    }
    const size_t cell = size_t(column) - 1;
    // Column 1 marks a new row, so a row still open here is short and is completed with empty
    // texts in its missing columns.
    if (cell == 0) {
        if (m_rowOpen)
            completeRow();
        m_row.assign(m_columns, std::string());
        m_present.assign(m_columns, false);
        m_filled = 0;
        m_rowOpen = true;
    } else if (!m_rowOpen) {
        noteOnce("Values came before their row's first column; they were dropped.");
        return;
    } else if (m_present[cell]) {
        noteOnce("A row named one of its columns twice; the later value was ignored.");
        return;
    }
    m_row[cell] = std::move(value);
    m_present[cell] = true;
    // A full row closes at once, without waiting for the next column 1; in a one-column result
    // each value is a row.
    if (++m_filled == m_columns)
        completeRow();
}

void SQLResultReader::completeRow()
{
    m_rows.push_back(std::exchange(m_row, {}));
    m_rowOpen = false;
}

void SQLResultReader::finish()
{
    if (m_rowOpen)
        completeRow();
}

std::vector<ResultRow> SQLResultReader::takeRows()
{
    // Hands over completed rows only; an open row stays in m_row, so rows can be taken between
    // pieces.
    return std::exchange(m_rows, {});
}

void SQLResultReader::noteOnce(std::string_view sentence)
{
    // The note itself serves as the record of what was reported, so a repeated problem adds its
    // sentence once.
    if (m_note.find(sentence) != std::string::npos)
        return;
    if (!m_note.empty())
        m_note += ' ';
    m_note += sentence;
}

} // namespace arkadmin
