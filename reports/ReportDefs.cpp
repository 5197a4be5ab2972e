/*
 * Holds the fixed table of reports, the explanatory texts for styles and time selection, and the
 * tests that sort reports by what they are plotted for. A report is known by its number, which is
 * its place in the table counted from 1. The lookup and the tests all take that number, and the
 * lists of numbers must therefore agree with the order of the table. The data is constant, so
 * callers share it without copies.
 */
#include "reports/ReportDefs.h"

#include <algorithm>

namespace arkeo {

namespace {

// A row's place is its report number: "QN Response Time" is 1 and "Library Weighted Drive
// Utilization" is 32. A row put in or moved shifts the numbers after it, and the two lists below
// and isVSETReport would then point at the wrong reports. New rows therefore belong at the end,
// together with a larger ReportCount. Too many rows fail to compile, but too few do not: the array
// would end in default entries.
constexpr std::array<TReportDef, ReportCount> s_reports = {{
    {"QN Response Time", 4, true, "Seconds Per Open", "Seconds Per Open", SummaryAverage, 1,
     "Shows response time per open broken into shelf, access, and mount time components."},
    {"Availability", 1, false, "Percent Available", "", SummaryAverage, 7,
     "Shows the percentage of time QN is available."},
    {"Open Processing Time", 2, true, "Seconds Open Per File", "Seconds Open Per File", SummaryAverage, 4,
     "Shows the open processing time per file open."},
    {"Open Files", 1, false, "# of Opens", "# of Opens", SummaryTotal, 5,
     "Shows the number of open files during the summary period."},
    {"VRAM Concurrent Opens", 1, false, "Max # VRAM Files", "Max # VRAM Files", SummaryMaximum, 5,
     "Shows the number of VRAM files concurrently open during the summary period."},
    {"Open Response Time", 2, true, "Seconds Per Open", "Seconds Per Open", SummaryAverage, 4,
     "Show the open response time per open for the summary period."},
    {"System Data Transfer (R/W)", 2, false, "M Bytes", "M Bytes", SummaryTotal, 5,
     "Shows the number of MBytes read and written during the summary period."},
    {"VRAM Record Transfer (R/W)", 3, true, "Records Per VRAM Open", "Records Per VRAM Open", SummaryAverage, 5,
     "Shows the number of records read and written per VRAM open for the summary period."},
    {"Library Activity", 0, false, "Accessor Requests", "Accessor Requests", SummaryTotal, 1,
     "Shows the number of mounts for each library during the summary period."},
    {"Shelf Activity", 0, false, "Shelf Requests", "Shelf Requests", SummaryTotal, 1,
     "Shows the number of shelf requests for each library during the summary period."},
    {"Platter Mount", 1, false, "Mounts", "Mounts", SummaryTotal, 5,
     "Shows the number of platter mounts during the summary period."},
    {"Volume Set Activity", 0, false, "File Accesses", "File Accesses", SummaryTotal, 1,
     "Shows the number of times a volume set is accessed during the summary period."},
    {"Hit Rate", 2, true, "% Open w/o Mount", "% Open w/o Mount", SummaryAverage, 5,
     "Shows the ratio of opens not needing mounts to total opens during the summary period."},
    {"User Defined", 0, false, "", "", SummaryTotal, 4,
     "Create your own report using selected fields from Arkelon/EO data."},
    {"System Data Transfer (Read)", 1, false, "M Bytes Read", "M Bytes Read", SummaryTotal, 5,
     "Shows the number of MBytes read during the summary period."},
    {"System Data Transfer (Write)", 1, false, "M Bytes Written", "M Bytes Written", SummaryTotal, 5,
     "Shows the number of MBytes written during the summary period."},
    {"VRAM Record Transfer (Read)", 2, true, "Records Read Per VRAM Open", "Records Read Per VRAM Open", SummaryAverage,
     5, "Shows the number of records read per VRAM open during the summary period."},
    {"VRAM Record Transfer (Write)", 2, true, "Records Written Per VRAM Open", "Records Written Per VRAM Open",
     SummaryAverage, 5, "Shows the number of records written per VRAM open during the summary period."},
    {"Library Soft Errors", 0, false, "Number of Soft Errors", "Number of Soft Errors", SummaryTotal, 1,
     "Shows the number of recoverable (soft) errors for each library."},
    {"Library Hard Errors", 0, false, "Number of Hard Errors", "Number of Hard Errors", SummaryTotal, 1,
     "Shows the number of unrecoverable (hard) errors for each library."},
    {"Drive Soft Errors", 0, false, "Number of Soft Errors", "Number of Soft Errors", SummaryTotal, 1,
     "Shows the number of recoverable (soft) errors for each drive in a selected library."},
    {"Drive Hard Errors", 0, false, "Number of Hard Errors", "Number of Hard Errors", SummaryTotal, 1,
     "Shows the number of unrecoverable (hard) errors for each drive in a selected library."},
    {"Volume Set Activity (R/W)", 2, false, "File Accesses", "File Accesses", SummaryTotal, 1,
     "Shows the number of times a volume set is accessed for read or write during the summary period."},
    {"Mounts vs Open for Read", 2, true, "Mounts Per Open for Read", "Mounts Per Open for Read", SummaryTotal, 4,
     "Shows the number of opens for read and platter mounts during the summary period."},
    {"Library All Drives Busy", 0, false, "% Time All Drives Busy", "% Time All Drives Busy", SummaryAverage, 1,
     "Shows the percentage of time all drives were busy by library."},
    {"Drive Utilization", 0, false, "% Time", "% Time", SummaryAverage, 1,
     "Shows the percentage of time that drives were busy in a library."},
    {"Drive MBytes Read", 0, false, "MBytes", "MBytes", SummaryTotal, 1,
     "Shows the number of megabytes read from each drive in a library."},
    {"Drive MBytes Written", 0, false, "MBytes", "MBytes", SummaryTotal, 1,
     "Shows the number of megabytes written to each drive in a library."},
    {"Library Slots Used", 0, false, "% Used", "% Used", SummaryAverage, 1,
     "Shows the percentage of slots used by library."},
    {"Library Volumes Used", 0, false, "% Used", "% Used", SummaryAverage, 1,
     "Shows the percentage of volumes used by library."},
    {"Library Volumes Online", 0, false, "% Online", "% Online", SummaryAverage, 1,
     "Shows the percentage of volumes online by library."},
    {"Library Weighted Drive Utilization", 0, false, "% Busy", "% Busy", SummaryAverage, 1,
     "Shows the weighted percentage of drives busy for each library."},
}};

// Reports with values for each library: the activity and shelf requests (9, 10), soft and hard
// errors (19, 20), all drives busy (25), and slots, volumes used, volumes online and weighted
// utilization (29 to 32).
constexpr std::array<int32_t, 9> s_perLibrary = {9, 10, 19, 20, 25, 29, 30, 31, 32};
// Reports with values for each drive of a library: soft and hard errors (21, 22), utilization (26)
// and megabytes read and written (27, 28). No number is in both lists.
constexpr std::array<int32_t, 5> s_perDrive = {21, 22, 26, 27, 28};

// The length is a template parameter, so one function serves both lists. The search goes through
// the list from the front, so the numbers need not be sorted.
template <size_t N> bool contains(const std::array<int32_t, N>& numbers, int32_t number)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

} // namespace

// The order runs from Correlation to Unit Summary, so a new text must go in at its style's place.
// Long texts are split into adjacent literals that the compiler joins, hence the space before a
// closing quote; without it two words would run together. The views point at literals, which last
// as long as the program.
const std::array<std::string_view, 7> StyleDescriptions = {
    "A Correlation plots one measure against another showing the relationship between the two measures.",
    "A Distribution plots the number of occurrences of each value range of a measure showing how frequently a "
    "value occurs for the measure.",
    "A Trend plots a measure against time showing how the measure increases or decreases during the time period "
    "selected.",
    "A Daily Profile summarizes data for similar time periods of each day during the selected period and displays "
    "them as a single day.",
    "A Weekly Profile summarizes data for each day of the week during the selected period showing a single day for "
    "each day of the week.",
    "A Monthly Profile summarizes data for each day of the month over the selected period showing a single day for "
    "each day of the month.",
    "A Unit Summary plots a value per unit selected such as library or VSET combining all data points for the time "
    "period selected.",
};

// One unbroken span: from Monday 08:00 to Wednesday 17:00 the nights between are included, and
// only weekdays left out by the selection are skipped.
const std::string_view ContinuousExplanation =
    "If checked, use data from the start time on start date through the end time on end date except on those days "
    "excluded by day of the week selection.";
// The same entries give a separate span for each day, here 08:00 to 17:00 on Monday, Tuesday and
// Wednesday, without the nights.
const std::string_view NotContinuousExplanation =
    "If not checked, use data from the start time through the end time on each day except on those days excluded "
    "by day of the week selection.";

// Hands out a reference to the one constant table, which stays valid for the whole run. Index 0 is
// report 1; reportDef does that shift for its callers.
const std::array<TReportDef, ReportCount>& ReportDefs()
{
    return s_reports;
}

// Takes a report number and not an index: 9 gives entry 8, "Library Activity". Zero, negative
// numbers and those above ReportCount give a null pointer, so the result must be tested when the
// number may be out of range. The pointer leads into the constant table and must not be deleted.
const TReportDef* reportDef(int32_t number)
{
    if (number < 1 || number > ReportCount)
        return nullptr;
    return &s_reports[size_t(number - 1)];
}

// Needs no range check, as a number outside the table is in no list and gives false.
bool isPerLibraryReport(int32_t number)
{
    return contains(s_perLibrary, number);
}

// False for per-library reports too, so a caller that treats both kinds alike has to ask both
// functions.
bool isPerDriveReport(int32_t number)
{
    return contains(s_perDrive, number);
}

// The two reports on volume sets, "Volume Set Activity" (12) and its read and write form (23).
// Neither is in the library or drive list, so at most one of the three tests is true for a number.
bool isVSETReport(int32_t number)
{
    return number == 12 || number == 23;
}

} // namespace arkeo
