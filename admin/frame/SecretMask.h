// The masking of passwords in command texts bound for the diagnostics window or a log file. Command lines carry
// passwords in two places: the answers to the password prompts of "/NEWPASSWORD" (each "~" ends a line of the
// command text, so the passwords follow as "~<password>"), and the password word of CREATE ACCOUNT ("CREATE ACCOUNT
// <name> /REPORT <password> ..."). Each becomes a fixed run of asterisks, so that not even its length shows.
// What the user sees on the screen where they typed is not masked.
#pragma once

#include <string>
#include <string_view>

namespace arkadmin {

inline constexpr std::string_view kPasswordMask = "********";

//! The text with every password it carries masked; any number of lines.
std::string maskPasswords(std::string_view text);

} // namespace arkadmin
