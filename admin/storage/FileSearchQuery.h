// The file search's lines: the "SHOW FILE" query and the qualifier text that the browser appends to it, built
// from the search criteria through the command-line builder, and the checks that Find makes before it. The file
// name goes in double quotes, every other typed value is checked as typed and against its box's key filter, and
// the whole line, with the " /EXT" the browser adds for a volume search, must fit the storage manager's limit.
//
// No Qt; no state.
#pragma once

#include "admin/frame/FileSearch.h"
#include "admin/storage/CommandLine.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace arkadmin::storage {

//! A three-state box: clear sends nothing, checked the qualifier, the third state its negation.
enum class TriState
{
    Clear,
    Checked,
    Not,
};

struct FileSearchCriteria
{
    TRecFileSearch record;
    TriState buffered = TriState::Clear;
    TriState resident = TriState::Clear;
    TriState backupAttribute = TriState::Clear;
    bool older = false; //!< the older build: a brief plain-text listing, no copy choices or three-state boxes
};

struct FileSearchLines
{
    std::string query;      //!< "SHOW FILE \"<name>\" /FULL /XML /GROUP=<group>" and the date qualifiers
    std::string qualifiers; //!< each piece with its leading blank
    std::string directory;  //!< the browser's CurrVSETDir: the directory searched, or "PRIMARY"
    std::string volume;     //!< the volume id as sent (":A" added to a plain id); empty without Volume
};

//! The text the file name box starts with, which is no name.
inline constexpr std::string_view kCaseSensitiveHint = "(case sensitive)";

//! The volume id as the search sends it: ":A" appended when it holds neither "*" nor ":".
std::string searchedVolume(std::string_view id);
//! A date qualifier's value, "dd-Mmm-yyyy:hh:nn:ss" with the English month whatever the workstation's language
//! (the storage manager reads no other): the day of `date` and the time of day of `time`.
std::string searchTime(DateTime date, DateTime time);

//! The lines of the search (the storage manager's release gates the Also in / Not in choices from 5.4 and the
//! three-state boxes from 5.6), or the refusal of a value.
std::variant<FileSearchLines, Refusal> buildFileSearch(const FileSearchCriteria& criteria, std::string_view release);

//! Whether every character of a locked search's file id is a digit, "." or "*".
bool isLockSearchID(std::string_view id);
//! "SHOW LOCKS <id> /XML"; an empty id (or the box's hint) asks for every lock.
std::string lockSearchLine(std::string_view id);

} // namespace arkadmin::storage
