// The 32 predefined performance reports and the fixed lists of the report settings (styles, summary levels,
// chart formats, the time-window explanations) with the texts the dialogs and the chart show.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace arkeo {

//! How the values of one summary period are combined.
enum SummaryKind : int32_t
{
    SummaryAverage = 1,
    SummaryTotal = 2,
    SummaryMaximum = 3,
};

//! Bits of TReportDef::NoStyles: report styles a report does not offer.
enum NoStyleBits : int32_t
{
    NoCorrelation = 1,
    NoDistribution = 2,
    NoUnitSummary = 4,
};

//! Report styles (TChartDef::Style).
enum ReportStyle : int32_t
{
    StyleCorrelation = 0,
    StyleDistribution = 1,
    StyleTrend = 2,
    StyleDailyProfile = 3,
    StyleWeeklyProfile = 4,
    StyleMonthlyProfile = 5,
    StyleUnitSummary = 6,
    StyleActivityLogGraph = 7, //!< never offered by the selection; settings of an activity-log graph
};

//! Summary levels (TChartDef::SummaryLevel).
enum SummaryLevel : int32_t
{
    LevelNone = 0,
    LevelHourly = 1,
    LevelDaily = 2,
    LevelWeekly = 3,
    LevelMonthly = 4,
    LevelCombined = 5,
};

//! The report number of an activity-log graph's settings.
inline constexpr int32_t ActivityLogGraphReport = 99;
inline constexpr int32_t UserDefinedReport = 14;

struct TReportDef
{
    std::string_view Name;
    int32_t Series; //!< series the report accumulates; 0: set when the report is chosen
    bool Ratio;     //!< series 2 onward are drawn divided by series 1, which is not drawn
    std::string_view YTitle;
    std::string_view XTitle;
    int32_t Summary;  //!< SummaryKind
    int32_t NoStyles; //!< NoStyleBits
    std::string_view Description;
};

inline constexpr int32_t ReportCount = 32;

//! The reports, numbered 1 to 32 in this order.
const std::array<TReportDef, ReportCount>& ReportDefs();
//! The report of that number (1 to 32), or nullptr.
const TReportDef* reportDef(int32_t number);

//! Reports with one series per library (their series count is the data source's Libraries).
bool isPerLibraryReport(int32_t number);
//! Reports with one series per drive of one chosen library (series count Devices).
bool isPerDriveReport(int32_t number);
//! Reports with series per chosen VSET (12: one each; 23: a read and a write series each).
bool isVSETReport(int32_t number);

inline constexpr std::array<std::string_view, 7> StyleNames = {
    "Correlation", "Distribution", "Trend", "Daily Profile", "Weekly Profile", "Monthly Profile", "Unit Summary"};
extern const std::array<std::string_view, 7> StyleDescriptions;

inline constexpr std::array<std::string_view, 6> SummaryLevelNames = {"No Summary", "Hourly",  "Daily",
                                                                      "Weekly",     "Monthly", "Combined"};
inline constexpr std::array<std::string_view, 6> PeriodLabels = {"15 Min", "Hourly",  "Daily",
                                                                 "Weekly", "Monthly", "Combined"};

//! Chart formats 1 to 5 (TChartDef::Format); index 0 is unused.
inline constexpr std::array<std::string_view, 6> FormatNames = {"", "Area", "Bar", "Line", "Pie", "Scatter"};

extern const std::string_view ContinuousExplanation;
extern const std::string_view NotContinuousExplanation;

} // namespace arkeo
