// TChartDef: the settings of one report. The selection dialog fills one, the chart window gets a copy and the
// main window remembers the last one (TfrmMain::LastReport). It is a value: copies share nothing, the VSET list
// included, so the chart and LastReport keep their lists after the dialog that chose them has gone.
#pragma once

#include "reports/QuarterTime.h"
#include "reports/ReportDefs.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace arkeo {

//! The rows of an activity-log report, which an activity-log graph shows (defined with that report's window).
class TReportList;

//! One VSET of the VSET name file, in file order, with its place among the chosen ones.
struct TVSETEntry
{
    std::string Name;
    int32_t Selection = 0; //!< 0: not chosen; 1, 2, ... in the order the selection lists them
    bool operator==(const TVSETEntry&) const = default;
};

inline constexpr size_t MaxUserMeasures = 22;
//! The longest text CreatedDate and CreatedTime hold.
inline constexpr size_t MaxCreatedText = 30;

struct TChartDef
{
    std::string DataPath;   //!< data folder, ending in "/"
    std::string LayoutPath; //!< layout folder, ending in "/"
    std::string LayoutFile; //!< full name of the chosen layout file
    std::string LayoutName; //!< the chosen layout (a section of LayoutFile)
    std::string SourceName; //!< data source, or "Custom (" + prefix + ")" / "Custom"
    std::string Prefix;     //!< file prefix of the data files
    int16_t StartMonth = 0, StartDay = 0, StartYear = 0;
    int32_t StartQuarter = 0;
    int16_t EndMonth = 0, EndDay = 0, EndYear = 0;
    int32_t EndQuarter = QuartersPerDay - 1; //!< inclusive
    int32_t Shifts = 0;                      //!< 1 first, 2 second, 4 third shift; 0 the full day
    std::array<bool, 7> Weekdays{true, true, true, true, true, true, true}; //!< Sunday first
    int32_t ReportNumber = 0;                                               //!< 1 to 32; 99 activity-log graph
    int32_t Style = StyleTrend;
    int32_t SummaryLevel = LevelNone;
    bool Continuous = true;
    std::string ZoneName = "(Local)";
    int32_t ZoneOffset = 0; //!< hours; 0 with "(Local)": the zone the data file gives
    int32_t Format = 3;     //!< 1 Area, 2 Bar, 3 Line, 4 Pie, 5 Scatter
    std::string YTitle;
    std::string XTitle;
    int32_t Summary = SummaryTotal;
    std::string SubTitle;
    int32_t SeriesCount = 0;
    int32_t PointCount = 0;
    bool Ratio = false;
    std::string CreatedDate; //!< at most MaxCreatedText characters
    std::string CreatedTime; //!< at most MaxCreatedText characters
    int32_t Library = 1;     //!< from 1: the library of a per-drive report
    std::vector<TVSETEntry> VSETList;
    std::array<int32_t, MaxUserMeasures> Measures = filledMeasures(); //!< ended by -1 when fewer than 22
    int32_t OverlayMeasure = 0;                                       //!< 0: none
    std::string UserTitle;
    std::string OverlayTitle;
    int32_t SetupPage = 0;
    bool LayoutApplied = false;
    bool LinkMonths = false;
    //! An activity-log graph's rows; not owned, reads as none once the list has gone.
    std::weak_ptr<const TReportList> ReportList;

    static constexpr std::array<int32_t, MaxUserMeasures> filledMeasures()
    {
        std::array<int32_t, MaxUserMeasures> measures{};
        measures.fill(-1);
        return measures;
    }
};

} // namespace arkeo
