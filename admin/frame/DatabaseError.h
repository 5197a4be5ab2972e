// The error report of a relational-database reply (TQDReplyRec): a 32-bit error code at 4 and the error text from
// 8, up to its terminating zero or the end of the message. TfrmMain.CheckDBError shows it with these texts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace arkadmin {

struct DatabaseError
{
    int32_t code = 0;
    std::string text; //!< with two blanks after its last "]" (in front when it has none)
};

//! The reply's error; std::nullopt when its code is 0 or the reply is too short to hold a code.
std::optional<DatabaseError> readDatabaseError(std::span<const uint8_t> reply);
//! The text with two blanks put after its last "]", or in front when it has none.
std::string spacedDatabaseErrorText(std::string_view text);
//! "Database Error: <code>\r\n<text>"
std::string databaseErrorBoxText(const DatabaseError& error);
//! "DB Error: <code>  <text>"
std::string databaseErrorLogLine(const DatabaseError& error);

} // namespace arkadmin
