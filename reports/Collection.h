// The collection of a performance report's data: the walk over the quarter hours of the report's period, the
// filters by weekday and time of day, the rule that opens a new summary period, the combining of values by
// average, total or maximum, the formulas of every report, and the counting of VSET accesses. Its result is the
// report data table the chart styles read.
//
// The table grows when the walk opens more periods than the settings' PointCount (which then rises with it); a
// series beyond SeriesCount is not stored. A table above MaxTableCells raises std::length_error, which the
// main window shows as a report it cannot produce.
//
// Threading: one thread at a time.
#pragma once

#include "reports/ChartDef.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace arkeo {

class TZLMFile;

//! 64 Mi cells (512 MiB of values).
inline constexpr int64_t MaxTableCells = int64_t(64) << 20;

//! The boxes the collection shows; the chart window shows them on screen, tests record them.
struct TCollectionBoxes
{
    std::function<void(const std::string&)> Error;
    std::function<void(const std::string&)> Info;
    //! A warning with OK and Cancel; true for OK.
    std::function<bool(const std::string&)> OkCancel;
};

inline constexpr std::string_view InvalidValuesText =
    "The data being summarized contains invalid values. The data\nmay be corrupt. Download the data again and "
    "re-try the report.\nIf that fails, call Quorvane Customer Support.";
inline constexpr std::string_view VSETMismatchText =
    "The VNF file does not match the VDF file\nfor this report.  Your report will contain\nall of the VSETs you "
    "selected but there\nare other VSETs not in the selection list.\nYou should download the lastest "
    "VNF.\nClick OK to continue or Cancel to end.";

//! The report data table: per summary period its start time and one value per series.
struct TReportData
{
    int64_t SeriesCount = 0;
    std::vector<double> Times;         //!< day-count start of each period, 0 while none
    std::vector<double> Values;        //!< period by period, SeriesCount each
    std::vector<double> OverlayValues; //!< empty without an overlay measure

    int64_t pointCount() const { return int64_t(Times.size()); }
    double value(int64_t period, int64_t series) const { return Values[size_t(period * SeriesCount + series)]; }
};

class TReportCollector
{
public:
    //! `libraries` is the data source's Libraries setting, which the user-defined report's per-library measures
    //! go by.
    TReportCollector(TChartDef& settings, int32_t libraries, TCollectionBoxes boxes);
    ~TReportCollector();

    //! Fills the table for every report but 12 and 23; false when ended by invalid data.
    bool CollectPerformanceData();
    //! Fills the table for reports 12 and 23; false when the user ended it at the name-file warning.
    bool CollectVSETData();

    void AddValue(double value, int64_t period, int64_t series);
    void AddOverlayValue(double value, int64_t period);

    TReportData Data;
    int32_t PeriodIndex = 0;
    int32_t PeriodCount = -1;
    //! Records the walk loaded or read (for the benchmark).
    int64_t RecordsRead = 0;

private:
    struct Walk
    {
        int32_t Year = 0, Month = 0, Day = 0, DayOfWeek = 1, Quarter = 0;
        int32_t PreviousQuarter = 0, PreviousMonth = 0, PreviousDayOfWeek = 1;
    };

    //! Combines one value into a cell by the current Summary.
    void combine(double& cell, double value) const;
    void allocate();
    void ensurePeriod(int64_t period);
    bool datesValid() const;
    void startWalk();
    bool OpenMonth(int32_t mode, int32_t year, int32_t month);
    void closeFile();
    bool NextInterval(bool reopen);
    bool IntervalIncluded() const;
    bool withinPeriod() const;
    void NextPeriod();
    void rememberPrevious();
    void combineRecord();
    void combineUserDefined();
    bool countAccess(const uint8_t (&record)[8], bool& accepted);
    bool FindPeriod(int32_t recordTime);

    TChartDef& m_def;
    int32_t m_libraries;
    TCollectionBoxes m_boxes;
    Walk m_walk;
    bool m_firstInterval = true;
    int32_t m_zoneSeconds = 0;
    int64_t m_vsetDay = std::numeric_limits<int64_t>::min(); //!< the day FindPeriod's walk date was taken from
    std::unique_ptr<TZLMFile> m_file;
};

//! Day of week of a date, 1 = Sunday to 7 = Saturday.
int32_t dayOfWeek(int32_t year, int32_t month, int32_t day);

} // namespace arkeo
