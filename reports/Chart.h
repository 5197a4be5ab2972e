// TfrmChart: the chart window of one performance report. It builds its report from its settings and draws it;
// this far it holds the settings, runs the build and answers the main window's commands, which change nothing
// yet.
//
// Threading: GUI thread only.
#pragma once

#include "reports/ChartDef.h"
#include "reports/WorkingWindow.h"

namespace arkeo {

class TfrmChart : public TWorkingWindow
{
public:
    explicit TfrmChart(QWidget* workArea);

    TChartDef ChartDef; //!< the report's settings, copied in by the main window

    bool Setup(TfrmMain& main) override;
    //! Builds the report from ChartDef; false when it could not be built (the box has been shown).
    bool BuildReport();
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
    bool m_zoomed = false;
    bool m_pointReadout = false;
};

} // namespace arkeo
