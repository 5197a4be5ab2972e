// The query the segment list filter gives the browser: every segment ("ALL"), or the segments of a tag (with "*"
// as wild card), loaded between two days, in a validation state. The tag goes between single quotes with its own
// quotes doubled. A load-date range covers whole days: from one second past midnight of the first to the last
// second of the second, each date written month-day-year with four digits whatever the workstation's format.
//
// No Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace arkadmin {

struct FilterDay
{
    int year = 0, month = 0, day = 0;
};

struct SegmentFilterChoice
{
    std::string tag;                     //!< as typed (trimmed when read)
    std::optional<FilterDay> loadedFrom; //!< with loadedTo: "Loaded between:" ticked
    std::optional<FilterDay> loadedTo;
    std::optional<bool> invalidated; //!< "Current status:" ticked: Invalidated (true) or Validated
};

//! "ALL" for the tag "*" with nothing ticked, otherwise the SELECT of the segments.
std::string segmentFilterQuery(const SegmentFilterChoice& choice);
//! "MM-DD-YYYY".
std::string filterDate(const FilterDay& day);

} // namespace arkadmin
