// The SQL text helpers of the database dialogs: every name and value that comes from a field or a catalogue row
// reaches a statement only through them, so that no typed, pasted or listed text can change what a statement does.
// A name goes between double quotes and a compared value between single quotes, each with its own quote doubled;
// a catalogue id is written bare only when it is all digits.
//
// Also the name rules of the dialogs' fields: the placeholder that counts as empty, the keys the name fields take,
// and the checks a name and a default value must pass when they are submitted (a pasted text passes no key filter).
//
// No Qt; no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace arkadmin::database {

//! The text a name field starts with; it counts as empty.
inline constexpr const char* kPlaceholder = "(case sensitive)";
//! The longest table, column, index or synonym name, and the longest default value.
inline constexpr size_t kMaxNameLength = 32;
inline constexpr size_t kMaxDefaultLength = 32;

//! `"<name>"`, each `"` doubled.
std::string identifier(std::string_view name);
//! `"<owner>"."<name>"`.
std::string qualified(std::string_view owner, std::string_view name);
//! `'<text>'`, each `'` doubled.
std::string literal(std::string_view text);
//! The id as written bare in a statement; std::nullopt unless it is 1 or more digits.
std::optional<std::string> catalogueId(std::string_view id);
//! The id as a whole number; std::nullopt unless it is 1 to 9 digits.
std::optional<int> wholeNumber(std::string_view text);

//! The field's text with the placeholder read as empty.
std::string fieldValue(std::string_view text);
//! A key the name fields take: a letter, a digit or "_" (control keys such as backspace always pass).
bool nameKey(char ch);
//! 1 to 32 letters, digits or underscores.
bool validName(std::string_view name);
//! At most 32 characters without a single or double quote (or a control character).
bool validDefault(std::string_view value);

} // namespace arkadmin::database
