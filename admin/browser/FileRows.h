// The cells of a file row that need more than a copy of the reply's text: the size in KB (with the storage total
// it adds to), the end of a file's retention and whether it has passed, an FSET's retention, and the volume a
// files-on-volume list is about. Plain functions of texts; the present moment is handed in.
#pragma once

#include "admin/frame/WorkstationFormats.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arkadmin {

//! A Size KB cell and what it adds to the list's storage total.
struct SizeCell
{
    std::string text;
    int64_t kb = 0;
};

//! A size in bytes as the file lists show it: KB, rounded, grouped in thousands; below 1 KB shows "1". A text that
//! is no number is shown as it is and adds nothing.
SizeCell fileSizeCell(std::string_view bytes);
//! The same for a byte count already summed (the extents of one volume); std::nullopt (unreadable) shows "0".
SizeCell extentSizeCell(std::optional<int64_t> bytes);

//! A whole number in the storage manager's text ("1,048,576"); std::nullopt for an empty text or other characters.
std::optional<int64_t> wholeNumber(std::string_view text);

//! A Retention Ends cell, and whether the file is still retained (its row is drawn in blue).
struct RetentionCell
{
    std::string text;
    bool retained = false;
};

//! The end of a file's retention from its Modified cell (the workstation's date text) and the reply's RETENTION:
//! "FOREVER" never ends; "0" ended when it was modified; a number of days ends that many days after the Modified
//! moment and is retained while that lies after `now`. A Modified text that cannot be read back shows itself and is
//! not retained (no box: one per row of a long list would be unusable); any other retention shows as it came.
RetentionCell retentionEnd(std::string_view modified, std::string_view retention, DateTime now);

//! An FSET's retention as the FSET list shows it: "1 day", "<n> days", "FOREVER" and "DEFAULT" as they are.
std::string fsetRetentionText(std::string_view retention);

//! The volume of a files-on-volume list from its title "  Files on Volume <volume>", double quotes removed; empty
//! when the title is another.
std::string volumeOfFilesTitle(std::string_view title);

//! The text without its double-quote characters.
std::string withoutQuotes(std::string_view text);

} // namespace arkadmin
