/*
 * Builds the small request records and reads the replies to them. For an SQL reply, readSQLHeader
 * runs first; its column count goes to SQLValueWalker::start and its firstValue is the offset for
 * the first read. Further pieces go to read in their order of arrival, because the walker knows a
 * value's column only by how many values came before it.
 */
#include "admin/frame/DatabaseRecords.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace arkadmin {

namespace {

Bytes headerOnly(uint8_t type, uint16_t formId)
{
    // The form id goes in low byte first, whatever the byte order of the machine.
    return {type, 0, uint8_t(formId & 0xFF), uint8_t(formId >> 8)};
}

//! The zero-terminated text in the field, ending at the field's end when it has no zero.
std::string fieldText(std::span<const uint8_t> field)
{
    const auto end = std::find(field.begin(), field.end(), uint8_t(0));
    return std::string(field.begin(), end);
}

} // namespace

Bytes buildCancelRecord(uint16_t formId)
{
    return headerOnly(MT_STATUS, formId);
}

Bytes buildNamesRequest(uint16_t formId)
{
    return headerOnly(MT_QDNAMES, formId);
}

Bytes buildConnectRequest(uint16_t formId, std::string_view database)
{
    Bytes record = headerOnly(MT_QDCONNECT, formId);
    // The zero fill sets the fields before the name and also ends the name. The name field starts
    // at 12 and takes 33 bytes, which makes up the 45 of the record; copying at most 32 leaves
    // room for the zero.
    record.resize(kConnectRequestSize, 0);
    const size_t length = std::min(database.size(), kDatabaseNameSize - 1);
    std::memcpy(record.data() + 12, database.data(), length);
    return record;
}

DatabaseNames readDatabaseNames(std::span<const uint8_t> message)
{
    DatabaseNames result;
    result.status = readInt32(message, 4).value_or(0);
    const int32_t claimed = readInt32(message, 8).value_or(0);
    if (claimed <= 0)
        return result;
    const size_t room = message.size() > 12 ? (message.size() - 12) / kNamesEntrySize : 0;
    // The claimed count comes from the message, so it is limited by the whole entries that fit.
    // With 100 bytes, (100 - 12) / 37 gives room for 2.
    const size_t count = std::min(size_t(claimed), room);
    for (size_t index = 0; index < count; ++index) {
        const size_t entry = 12 + index * kNamesEntrySize;
        result.names.push_back(fieldText(message.subspan(entry + 4, kDatabaseNameSize)));
    }
    if (count < size_t(claimed))
        result.note =
            "Database names reply claims " + std::to_string(claimed) + " names, holds " + std::to_string(count);
    return result;
}

SQLHeader readSQLHeader(std::span<const uint8_t> message)
{
    SQLHeader header;
    header.error = readInt32(message, 4).value_or(0);
    header.columnCount = std::max(readInt32(message, 12).value_or(0), 0);
    size_t offset = kSQLTextOffset;
    for (int32_t column = 0; column < header.columnCount; ++column) {
        // Three 32-bit numbers and at least one byte of name must remain. This check is what
        // allows the readInt32 results below to be dereferenced untested.
        if (offset + 12 >= message.size()) {
            header.note = "SQL reply header cut after " + std::to_string(column) + " columns";
            break;
        }
        SQLColumn entry;
        entry.number = *readInt32(message, offset);
        entry.type = *readInt32(message, offset + 4);
        entry.size = *readInt32(message, offset + 8);
        const auto rest = message.subspan(offset + 12);
        const auto end = std::find(rest.begin(), rest.end(), uint8_t(0));
        if (end == rest.end()) {
            header.note = "SQL reply header cut in column " + std::to_string(column + 1);
            break;
        }
        entry.name.assign(rest.begin(), end);
        // 13 is the 12 bytes of numbers plus the name's terminating zero. After a cut, columnCount
        // keeps the claimed number while columns holds fewer.
        offset += 13 + entry.name.size();
        header.columns.push_back(std::move(entry));
    }
    header.firstValue = offset;
    return header;
}

void SQLValueWalker::start(int32_t columnCount)
{
    m_columns = std::max(columnCount, 0);
    m_row.clear();
    m_rows.clear();
    m_note.clear();
}

void SQLValueWalker::read(std::span<const uint8_t> message, size_t offset)
{
    if (m_columns == 0)
        return;
    while (offset + 12 <= message.size()) {
        const int32_t length = *readInt32(message, offset + 8);
        // Compares with the bytes left instead of adding the length to the offset, which avoids
        // overflow. The loop condition guarantees that the subtraction does not go below zero.
        if (length < 0 || size_t(length) > message.size() - offset - 12) {
            m_note = "SQL value past the end of its piece; the piece's rest is dropped";
            return;
        }
        m_row.push_back(fieldText(message.subspan(offset + 12, size_t(length))));
        // Advances by the full stored length even when fieldText stopped at an earlier zero;
        // otherwise the next value would be read from the wrong place.
        offset += 12 + size_t(length);
        if (int32_t(m_row.size()) == m_columns)
            m_rows.push_back(std::exchange(m_row, {}));
    }
}

std::vector<std::vector<std::string>> SQLValueWalker::takeRows()
{
    // An unfinished row stays in m_row, so rows may be taken between two pieces.
    return std::exchange(m_rows, {});
}

} // namespace arkadmin
