// One record-type definition of an activity-log file as the reader keeps it (the common header definition too),
// with the values of the record part read last with it. Fields are addressed by position; their names come only
// from the file's dictionary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace actlog {

class TALogReader;

struct TFieldItem
{
    std::string Name;
    int32_t FieldType = 0; //!< 0 text, 1 integer, 2 date-time; other values stay as read
    int32_t Length = 0;
    std::string Value; //!< the value read by the latest ReadValues of its definition
};

class TRecItem
{
public:
    //! Reads one definition part at the reader's position. Raises ConversionError when a number in it is not a
    //! decimal, or when its field count is negative or more than the window can hold.
    explicit TRecItem(TALogReader& reader);

    //! Reads one record part with this definition: one value per field, in order.
    void ReadValues();

    const std::vector<TFieldItem>& Fields() const { return m_fields; }
    int32_t TypeNumber() const { return m_typeNumber; }
    const std::string& Name() const { return m_name; }
    int32_t Integer() const { return m_integer; }
    //! The file position just after the latest part read with this definition.
    int64_t ReadEnd() const { return m_readEnd; }

private:
    TALogReader& m_reader;
    std::vector<TFieldItem> m_fields;
    int32_t m_typeNumber = 0;
    std::string m_name;
    int32_t m_integer = 0;
    int64_t m_readEnd = 0;
};

} // namespace actlog
