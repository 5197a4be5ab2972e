// TfrmChart: the chart window of one performance report. It builds its report from its settings and draws it;
// this far it holds the settings, collects the report's data and answers the main window's commands, which change
// nothing yet.
//
// Threading: GUI thread only.
#pragma once

#include "reports/ChartDef.h"
#include "reports/WorkingWindow.h"

#include <memory>

namespace arkeo {

class TReportCollector;
struct TReportData;

class TfrmChart : public TWorkingWindow
{
public:
    explicit TfrmChart(QWidget* workArea);
    ~TfrmChart() override;

    TChartDef ChartDef; //!< the report's settings, copied in by the main window

    bool Setup(TfrmMain& main) override;
    //! Builds the report from ChartDef; false when it could not be built (the box has been shown).
    bool BuildReport();
    //! The collected report data table, none before a build or after a failed one.
    const TReportData* reportData() const;
    //! The main window's action states while this chart is active.
    void UpdateChartActions();
    //! Whether the chart's style allows the value readout; refuses with its own box otherwise.
    bool PointReadoutAllowed();

    // The main window's commands for the active chart.
    void ReportTools() {}
    void ZoomIn() {}
    void ZoomOut() { m_zoomed = false; }
    void SetPointReadout(bool on) { m_pointReadout = on; }
    bool pointReadout() const { return m_pointReadout; }
    void ExportData() {}
    void SaveLayout() {}
    void PrintWindow(QPrinter& printer) override;

private:
    //! Runs the collection for the report; false when it ended early (its box has been shown).
    bool collectData();

    std::unique_ptr<TReportCollector> m_collector;
    bool m_zoomed = false;
    bool m_pointReadout = false;
};

} // namespace arkeo
