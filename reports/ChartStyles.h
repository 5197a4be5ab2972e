// The chart-style builders: they turn a report's data table into the points, labels, legends, titles and axes
// of its chart (the graph model of the ui chart layer), and give the period's subtitle.
//
// Threading: GUI thread only (the model belongs to a widget).
#pragma once

#include "reports/ChartDef.h"
#include "reports/Collection.h"
#include "ui/ChartModel.h"

#include <QDateTime>

#include <functional>
#include <string>

namespace arkeo {

//! The rows of a report list, as a list chart reads them. Columns count from 1; column 1 is the row's caption.
class TChartRows
{
public:
    virtual ~TChartRows() = default;
    virtual int rowCount() const = 0;
    virtual std::string caption(int row) const = 0;
    //! The text of column `column` (from 2), none when the row has no such column.
    virtual std::optional<std::string> cell(int row, int column) const = 0;
    virtual bool selected(int row) const = 0;
    virtual std::string columnCaption(int column) const = 0;
};

//! The maximum and tick count that ScaleAxis gives for the largest value on an axis.
struct TAxisScale
{
    double Maximum = 10;
    int32_t Ticks = 10;
    bool operator==(const TAxisScale&) const = default;
};
TAxisScale scaleFor(double largest);

class TChartStyles
{
public:
    using ErrorBox = std::function<void(const std::string&)>;

    //! `periodCount` is the collector's PeriodCount; `libraries` the data source's Libraries setting.
    TChartStyles(ui::ChartModel& model, TChartDef& def, const TReportData& data, int32_t periodCount, int32_t libraries,
                 ErrorBox errorBox);

    const TChartRows* Rows = nullptr; //!< the report list of an activity-log graph

    double XMax = 0;
    double YMax = 0;
    int32_t LabelCount = 0;

    bool BuildChartStyle();
    double SeriesValue(int p, int s) const;
    void ScaleAxis(int axis, double largest);
    void BuildSubtitle();

    bool BuildCorrelation();
    bool BuildDistribution();
    bool BuildTrend();
    bool BuildDailyProfile() { return buildProfile(StyleDailyProfile); }
    bool BuildWeeklyProfile() { return buildProfile(StyleWeeklyProfile); }
    bool BuildMonthlyProfile() { return buildProfile(StyleMonthlyProfile); }
    bool BuildUnitSummary();
    bool BuildListChart();
    void BuildLegends();

private:
    int setCount() const;
    void storageStep();
    double rawValue(size_t index) const;
    bool buildProfile(int32_t style);
    void legendsOfUserReport();
    std::string libraryLegend(int32_t measure, int library) const;

    ui::ChartModel& m_model;
    TChartDef& m_def;
    const TReportData& m_data;
    int32_t m_periodCount;
    int32_t m_libraries;
    ErrorBox m_errorBox;
};

//! A day-count time (days since 1899-12-30, the time of day as the fraction), to the minute.
QDateTime dateTimeOfDayCount(double dayCount);

//! "%2.2d": two digits with a leading zero below 10.
std::string twoDigits(int value);

} // namespace arkeo
