/*
 * Splits a message into NUL-ended fields without copying them. The constructor parses the
 * record-type number on its own and leaves the cursor at byte 1, so the first ALOGGETFIELD returns
 * that number's text again.
 */
#include "actlog/TMsgPtrs.h"

#include <algorithm>
#include <cstring>

namespace actlog2 {

namespace {

std::optional<int32_t> leadingNumber(const std::vector<char>& message)
{
    size_t at = 1;
    while (at < message.size() && message[at] == ' ')
        ++at;
    bool negative = false;
    if (at < message.size() && (message[at] == '+' || message[at] == '-')) {
        negative = message[at] == '-';
        ++at;
    }
    int64_t value = 0;
    for (; at < message.size() && message[at] >= '0' && message[at] <= '9'; ++at) {
        value = value * 10 + (message[at] - '0');
        // One above INT32_MAX is let through so that -2147483648 can be read; the check after the
        // sign refuses +2147483648. Stopping here also keeps long digit runs from overflowing.
        if (value > int64_t{INT32_MAX} + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace

TMsgPtrs::TMsgPtrs(const std::vector<char>& message) : m_message(message)
{
    m_kind = message.empty() ? '\0' : message.front();
    m_recType = leadingNumber(message);
}

std::string_view TMsgPtrs::ALOGGETFIELD()
{
    if (m_cursor >= m_message.size()) {
        m_cursor = m_message.size() + 1; // stays put past the end
        return {};
    }
    const char* start = m_message.data() + m_cursor;
    const size_t rest = m_message.size() - m_cursor;
    const void* nul = std::memchr(start, '\0', rest);
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : rest;
    // Steps over the NUL as well. An unterminated last field puts the cursor at size + 1.
    m_cursor += length + 1;
    return std::string_view(start, length);
}

} // namespace actlog2
