/*
 * Builds the fixed 348-byte request and picks the id, status and checkpoint out of an answer. One
 * table of offsets and widths serves both directions, so a change of layout reaches writer and
 * reader together. Out-of-range input is cut or clamped, not reported; only an answer too short
 * for id and status yields nothing.
 */
#include "qn/CommandRecord.h"

#include "qn/CommandLinkCodec.h"

#include <algorithm>
#include <cstring>

namespace qn {

namespace {

constexpr int32_t RequestStatus = 13825;
// The shortest answer that is read at all.
constexpr size_t ShortestAnswer = 15;

struct FieldAt
{
    size_t offset;
    size_t width;
};
// A number's width counts its terminating byte, so the 4 here holds 3 digits; the two text fields
// are all text.
constexpr FieldAt IdField{0, 4};
constexpr FieldAt StatusField{4, 11};
constexpr FieldAt KeyNameLengthField{15, 6};
constexpr FieldAt KeyLengthField{21, 6};
constexpr FieldAt KeyNameField{27, 56};
constexpr FieldAt KeyField{83, 254};
constexpr FieldAt CheckpointField{337, 11};

void putNumber(CommandRecordBytes& record, FieldAt field, int32_t value)
{
    formatFixedWidth(value, std::span(reinterpret_cast<char*>(record.data() + field.offset), field.width),
                     int(field.width));
}

int32_t numberAt(std::span<const std::byte> record, FieldAt field)
{
    // The last digit must be there but its terminator need not: 347 bytes are enough for the
    // checkpoint at 337.
    if (record.size() < field.offset + field.width - 1)
        return 0;
    int64_t value = 0;
    for (size_t i = 0; i + 1 < field.width; ++i) {
        const char c = char(record[field.offset + i]);
        if (c < '0' || c > '9')
            break;
        // Clamped at each step, so 9999999999 gives INT32_MAX and value never outgrows int64_t.
        value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    return int32_t(value);
}

} // namespace

CommandRecordBytes encodeCommandRecord(int32_t id, std::string_view keyName, std::span<const std::byte> key)
{
    CommandRecordBytes record{};
    // Cut first, so that the lengths written below match the bytes copied.
    keyName = keyName.substr(0, KeyNameField.width);
    key = key.first(std::min(key.size(), KeyField.width));
    putNumber(record, IdField, id);
    putNumber(record, StatusField, RequestStatus);
    putNumber(record, KeyNameLengthField, int32_t(keyName.size()));
    putNumber(record, KeyLengthField, int32_t(key.size()));
    if (!keyName.empty()) {
        std::fill_n(record.begin() + KeyNameField.offset, KeyNameField.width, std::byte{' '});
        std::memcpy(record.data() + KeyNameField.offset, keyName.data(), keyName.size());
    }
    if (!key.empty()) {
        std::fill_n(record.begin() + KeyField.offset, KeyField.width, std::byte{' '});
        std::memcpy(record.data() + KeyField.offset, key.data(), key.size());
    }
    putNumber(record, CheckpointField, 0);
    return record;
}

std::optional<CommandAnswer> decodeCommandAnswer(std::span<const std::byte> record)
{
    if (record.size() < ShortestAnswer)
        return std::nullopt;
    return CommandAnswer{numberAt(record, IdField), numberAt(record, StatusField), numberAt(record, CheckpointField)};
}

} // namespace qn
