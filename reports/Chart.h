// TfrmChart: the chart window of one performance report. It collects the report's data, turns it into the chart
// of the report's style and format, draws it with the creation line and the subtitle, and exports its data.
// Zoom, the value readout, printing of the chart itself and the report tools are not built yet.
//
// Threading: GUI thread only.
#pragma once

#include "reports/ChartDef.h"
#include "reports/WorkingWindow.h"

#include <memory>

namespace ui {
class ChartWidget;
}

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
    //! Writes the chart's data to a file the user chooses, starting in the data folder.
    void ExportData();
    //! The chart control, hidden until the report is built.
    ui::ChartWidget* GSGraph1 = nullptr;
    void SaveLayout() {}
    void PrintWindow(QPrinter& printer) override;

private:
    //! Runs the collection for the report; false when it ended early (its box has been shown).
    bool collectData();
    //! Sets the graph type for ChartDef.Format, falling back to a line graph with a box where it cannot be drawn.
    void applyFormat();
    void useLineGraph();
    void setTitles();
    void paintTexts(QPainter& painter);

    std::unique_ptr<TReportCollector> m_collector;
    bool m_zoomed = false;
    double m_xMax = 0; //!< the largest X and left-axis values the style met, for the zoom
    double m_yMax = 0;
    int32_t m_labelCount = 0;
    bool m_pointReadout = false;
};

} // namespace arkeo
