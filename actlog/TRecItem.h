// One record-type definition as the writer keeps it: its fields, the table name, whether its records are stored
// and whether its table still has to be made, and the seqno of its next row.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace actlog2 {

class TMsgPtrs;

struct TFieldItem
{
    std::string Name;
    int32_t FieldType = 0; //!< 0 text, 1 integer, 2 date-time; others stay as read
    int32_t Length = 0;
    std::string Value; //!< the value read for the record being written
};

class TRecItem
{
public:
    //! Reads one definition from the message. Raises DictionaryError when a number in it is not a decimal or its
    //! field count is negative or more than the rest of the message holds.
    explicit TRecItem(TMsgPtrs& message);

    void ReadValues(TMsgPtrs& message);

    int32_t TypeNumber = 0;
    std::string Name; //!< the table name: "stats" for STATISTICS in any case
    int32_t Integer = 0;
    std::vector<TFieldItem> Fields;
    int32_t SeqNo = 0;
    bool NeedsCreate = false;
    bool Enabled = true;

    std::string FieldName(int32_t i) const;
    int32_t FieldType(int32_t i) const;
    int32_t FieldLength(int32_t i) const;
};

class DictionaryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

//! A decimal field of a dictionary (blanks, a sign, digits, blanks; 32 bits), else DictionaryError.
int32_t dictionaryNumber(std::string_view text);

} // namespace actlog2
