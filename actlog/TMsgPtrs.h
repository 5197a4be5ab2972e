// The cursor over one activity-log message: its kind byte, the record-type number at its start, and the fields
// read one after the other, never beyond the message's length (a field runs to its NUL or to the end; one that
// would start at or after the end reads as empty).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace actlog2 {

class TMsgPtrs
{
public:
    explicit TMsgPtrs(const std::vector<char>& message);

    char Kind() const { return m_kind; }
    //! The decimal number at the start of the text after the kind byte (blanks, a sign, digits; no digits give 0),
    //! or std::nullopt when it does not fit 32 bits.
    std::optional<int32_t> RecType() const { return m_recType; }
    size_t Cursor() const { return m_cursor; }
    //! The bytes not read yet.
    size_t Remaining() const { return m_cursor < m_message.size() ? m_message.size() - m_cursor : 0; }

    //! The next field (valid while the message lives).
    std::string_view ALOGGETFIELD();

private:
    const std::vector<char>& m_message;
    char m_kind = 0;
    std::optional<int32_t> m_recType;
    size_t m_cursor = 1;
};

} // namespace actlog2
