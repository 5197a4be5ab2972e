/*
 * Reads record-type definitions out of a dictionary message and later fills them with the values
 * of each record. The constructor and ReadValues both advance the caller's cursor, so definitions
 * must be read in message order, and a number that fails to parse abandons the definition with a
 * DictionaryError.
 */
#include "actlog/TRecItem.h"

#include "actlog/TMsgPtrs.h"

#include <algorithm>
#include <cctype>

namespace actlog2 {

namespace {

// A field triple takes at least five bytes of a message: an empty name and two one-digit numbers, with NULs.
constexpr size_t SmallestTripleBytes = 5;

bool isStatistics(std::string_view name)
{
    constexpr std::string_view Statistics = "STATISTICS";
    return name.size() == Statistics.size() &&
           std::equal(name.begin(), name.end(), Statistics.begin(),
                      [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

} // namespace

int32_t dictionaryNumber(std::string_view text)
{
    size_t at = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    // Must come before the substr, which would throw a different exception for a text that is
    // empty or all blanks.
    if (at == std::string_view::npos)
        throw DictionaryError("'' is not a valid integer value");
    std::string_view number = text.substr(at, end - at + 1);
    bool negative = false;
    if (number.front() == '+' || number.front() == '-') {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    int64_t value = 0;
    for (const char c : number) {
        // Testing the value before it grows keeps it well inside 64 bits. 2147483648 still passes
        // the loop, and the range check below accepts it only with a minus sign.
        if (c < '0' || c > '9' || value > int64_t{INT32_MAX})
            throw DictionaryError("'" + std::string(text) + "' is not a valid integer value");
        value = value * 10 + (c - '0');
    }
    value = negative ? -value : value;
    if (number.empty() || value > INT32_MAX || value < INT32_MIN)
        throw DictionaryError("'" + std::string(text) + "' is not a valid integer value");
    return static_cast<int32_t>(value);
}

TRecItem::TRecItem(TMsgPtrs& message)
{
    TypeNumber = dictionaryNumber(message.ALOGGETFIELD());
    Name = std::string(message.ALOGGETFIELD());
    if (isStatistics(Name))
        Name = "stats";
    Integer = dictionaryNumber(message.ALOGGETFIELD());
    // With 23 bytes left, at most 23 / 5 = 4 triples are accepted; the check comes before the
    // reserve, so a false count cannot claim a huge block.
    const int32_t count = dictionaryNumber(message.ALOGGETFIELD());
    // The count comes from the message: no more triples than its rest can hold.
    if (count < 0 || static_cast<size_t>(count) > message.Remaining() / SmallestTripleBytes)
        throw DictionaryError("field count " + std::to_string(count) + " out of range");
    Fields.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TFieldItem field;
        field.Name = std::string(message.ALOGGETFIELD());
        field.FieldType = dictionaryNumber(message.ALOGGETFIELD());
        field.Length = dictionaryNumber(message.ALOGGETFIELD());
        Fields.push_back(std::move(field));
    }
    // Two closing fields are skipped, which leaves the cursor at the next definition.
    message.ALOGGETFIELD();
    message.ALOGGETFIELD();
}

void TRecItem::ReadValues(TMsgPtrs& message)
{
    // Every value is overwritten, with an empty text where the message is too short, so nothing
    // stays from the previous record.
    for (TFieldItem& field : Fields)
        field.Value.assign(message.ALOGGETFIELD());
}

std::string TRecItem::FieldName(int32_t i) const
{
    return i >= 0 && static_cast<size_t>(i) < Fields.size() ? Fields[static_cast<size_t>(i)].Name : std::string();
}

int32_t TRecItem::FieldType(int32_t i) const
{
    return i >= 0 && static_cast<size_t>(i) < Fields.size() ? Fields[static_cast<size_t>(i)].FieldType : -1;
}

int32_t TRecItem::FieldLength(int32_t i) const
{
    return i >= 0 && static_cast<size_t>(i) < Fields.size() ? Fields[static_cast<size_t>(i)].Length : 0;
}

} // namespace actlog2
