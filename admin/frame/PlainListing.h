// The older build's plain listings, read by keyword: a listed record is a line of "NAME=value" items that does not
// begin with a blank, with the lines after it that do; lines end with "\\" (as the console server joins them) or a
// line feed; a value in double quotes may hold blanks, and a doubled quote inside it stands for one. Items are read
// by name, whatever their order.
//
// No Qt. Threading: any.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! The items of one listed record by name (upper case as sent); the first of a name counts.
using PlainItems = std::map<std::string, std::string, std::less<>>;

//! The lines of a reply, cut at "\\" and at line feeds; carriage returns and trailing blanks dropped.
std::vector<std::string_view> plainLines(std::string_view text);

//! A value from `at` on: in double quotes up to the single closing one (a doubled quote kept as one), else up
//! to the next blank. `at` ends after it.
std::string readPlainValue(std::string_view line, size_t& at);

//! The records of a plain listing that hold the item `key` in any of their lines; the others (headings, messages)
//! are passed over with their indented lines.
std::vector<PlainItems> readPlainListing(std::string_view reply, std::string_view key);

//! An item of the record as the document reader gives an element's value: the text ("" when absent), a grouped
//! number ("0" when absent or empty, a "KB" unit dropped; the text when it is no number) and a date in the
//! workstation's form (the text when it is no date).
std::string plainText(const PlainItems& record, std::string_view name);
std::string plainNumberOrText(const PlainItems& record, std::string_view name);
std::string plainDateOrText(const PlainItems& record, std::string_view name);

//! A reported date in the workstation's form; the reported text when it is no date, "" for "".
std::string dateOrText(std::string_view reported);

} // namespace arkadmin
