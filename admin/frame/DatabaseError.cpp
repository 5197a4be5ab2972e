/*
 * Reads the error report out of a reply and words it for the message box and for the log.
 * readDatabaseError spaces the text once through spacedDatabaseErrorText, so both wording
 * functions use it as it is.
 */
#include "admin/frame/DatabaseError.h"

#include <algorithm>

namespace arkadmin {

std::optional<DatabaseError> readDatabaseError(std::span<const uint8_t> reply)
{
    if (reply.size() < 8)
        return std::nullopt;
    // The code is little-endian. Each byte is widened before its shift, so a high byte of 0x80 or
    // more does not overflow a signed int.
    const uint32_t code =
        uint32_t(reply[4]) | uint32_t(reply[5]) << 8 | uint32_t(reply[6]) << 16 | uint32_t(reply[7]) << 24;
    if (code == 0)
        return std::nullopt;
    const auto textBytes = reply.subspan(8);
    const auto end = std::find(textBytes.begin(), textBytes.end(), uint8_t(0));
    const std::string_view text(reinterpret_cast<const char*>(textBytes.data()), size_t(end - textBytes.begin()));
    return DatabaseError{static_cast<int32_t>(code), spacedDatabaseErrorText(text)};
}

std::string spacedDatabaseErrorText(std::string_view text)
{
    // The last bracket counts: "[a][b]text" becomes "[a][b]  text".
    const size_t bracket = text.rfind(']');
    if (bracket == std::string_view::npos)
        return "  " + std::string(text);
    return std::string(text.substr(0, bracket + 1)) + "  " + std::string(text.substr(bracket + 1));
}

std::string databaseErrorBoxText(const DatabaseError& error)
{
    return "Database Error: " + std::to_string(error.code) + "\r\n" + error.text;
}

std::string databaseErrorLogLine(const DatabaseError& error)
{
    return "DB Error: " + std::to_string(error.code) + "  " + error.text;
}

} // namespace arkadmin
