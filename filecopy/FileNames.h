// The text rules of the copy flow, apart from any window: which listing lines are files, the storage-manager name
// of a line, the group of the log_group reply, the listing commands, the local name of a copied file, the prefix
// check and the hints over the list. Each takes text from the storage manager or the user; none touches a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eoxfer {

inline constexpr const char* FileNameError = "File Name Error";

//! The text between the line's first and second double quote; empty with exactly one; "File Name Error" with none.
std::string ListFileName(std::string_view line);

//! A listing line names a file of the pattern when the text between its first two double quotes begins with it.
bool isListedFile(std::string_view line, std::string_view pattern);

//! The group named by a "sh sy log_group" line: the text between the first two double quotes of a line holding
//! "GROUP = ", when it is 1 to 8 letters, digits, '$', '_' or '-'. std::nullopt leaves the group as it was.
std::optional<std::string> logGroupOf(std::string_view line);

//! The selection of the login dialog as the listing uses it.
struct Selection
{
    std::string year;      //!< four digits, or empty for "All"
    std::string shortYear; //!< the year's last two digits, or empty
    std::string month;     //!< "01" to "12", or empty for "All"
    bool activityLogs = false;
};

//! yearText: "All" or a year; monthIndex: 0 for "All", 1 to 12.
Selection makeSelection(std::string_view yearText, int monthIndex, bool activityLogs);

//! The pattern of listing step 1 to 4 (PDF, VDF, VNF, U), or std::nullopt when the step lists nothing (4 without
//! activity logs, 5).
std::optional<std::string> listingPattern(int step, const Selection& selection);
//! "sh fi " + pattern + "* /GROUP=" + group.
std::string listingCommand(std::string_view pattern, std::string_view group);

//! The local name of a storage-manager file (without the prefix): VNMS.VNF for VNF files, year and month + ".PDF"
//! or ".VDF", else the name without its first character + ".LOG". std::nullopt when the result cannot be a name
//! inside the folder ('/', NUL or a control character, ".", "..", empty).
std::optional<std::string> localFileName(std::string_view qnName);

//! The refusal text for a file prefix, or empty when it may be used.
std::string prefixRefusal(std::string_view prefix);
//! The box for a storage-manager name that cannot become a local name.
std::string unusableNameText(std::string_view qnName);

//! "Apr, 2004" for "0404"; empty for another length; "FILE NAME ERROR" for digits that do not make a month.
std::string PerfFileHint(std::string_view text);
//! "2004-05-02 12:00:00" for "U2004123120000"... the date of an activity-log file's name, or "Not a activity log
//! file".
std::string activityLogHint(std::string_view name);
//! The text over a line of the list, by the file name's kind.
std::string fileHint(std::string_view name);

//! The number between "<SIZE>" and "</SIZE>" of a file-information document.
std::optional<int64_t> documentSize(std::string_view document);

} // namespace eoxfer
