// TfrmChart: the chart window of one performance report. It collects the report's data, turns it into the chart
// of the report's style and format, draws it with the creation line and the subtitle, and serves the chart
// commands: report tools, zoom in and out by a dragged rectangle, the value at a point in the status panels,
// export of its data, printing at 90 % of the page width, and its own pop-up menu with the three items that
// reopen the report selection on one of its pages, and saving and applying a report layout.
//
// Threading: GUI thread only.
#pragma once

#include "reports/ChartDef.h"
#include "reports/ChartLayout.h"
#include "reports/WorkingWindow.h"

#include "ui/ChartWidget.h"
#include "ui/FileChooser.h"

#include <QPointF>

#include <memory>

class QAction;
class QMenu;

namespace arkeo {

class TChartStyles;
class TReportCollector;
struct TReportData;

//! What the mouse is doing on the chart.
enum class ChartMouseState
{
    None,
    LeftDrag,
    RightPress,
};

class TfrmChart : public TWorkingWindow
{
public:
    explicit TfrmChart(QWidget* workArea);
    ~TfrmChart() override;

    TChartDef ChartDef;          //!< the report's settings, copied in by the main window
    TChartLayoutKeep LayoutKeep; //!< layout values the chart does not draw, kept for the next save

    bool Setup(TfrmMain& main) override;
    //! Builds the report from ChartDef; false when it could not be built (the box has been shown).
    bool BuildReport();
    //! The collected report data table, none before a build or after a failed one.
    const TReportData* reportData() const;
    //! The main window's action states while this chart is active.
    void UpdateChartActions();
    //! Whether the chart's style allows the value readout; refuses with its own box otherwise.
    bool PointReadoutAllowed();
    //! Switches the value readout to `on` (the state the main window's check mark moves to).
    void SetPointReadout(bool on);
    bool pointReadout() const;

    // The main window's commands for the active chart.
    void ShowReportTools();
    void ZoomIn();
    void ZoomOut();
    //! Writes the chart's data to a file the user chooses, starting in the data folder.
    void ExportData();
    //! "Save Report Layout ...": the report's settings and the chart's look into a section of a layout file.
    void SaveLayout();
    //! Applies the chart keys of the layout ChartDef names (LayoutFile, LayoutName) to the chart.
    void ApplyLayout();
    //! Prints the chart on the printer as one job, 90 % of the page wide, in grey tones on a printer without
    //! colours.
    void PrintChart(QPrinter& printer);
    void PrintWindow(QPrinter& printer) override;

    // The chart's events. Points and positions are the chart's: `point` from 1 in the displayed range, X the
    // 0-based position in the displayed range and Y the left-axis value.
    void GSGraph1HotHit(int set, int point);
    void GSGraph1SDKPress(ui::ChartPress code, QPointF data);
    void GSGraph1SDKTrack(QPointF data);

    //! Makes this the shell's active working window, sized to the work area, whose settings the main window
    //! remembers as its last report.
    void activate();
    //! Activation of the host: taken only by the chart that has the focus.
    void FormActivate() override;
    void FormResize() override;
    void FormClose(ui::CloseAction& action) override;

    //! The chart control, hidden until the report is built.
    ui::ChartWidget* GSGraph1 = nullptr;
    ui::FileRequest SaveDialog1; //!< the export's file
    ui::FileRequest SaveDialog2; //!< the layout's file
    QMenu* puChart = nullptr;
    QAction* mnuChangeSource = nullptr;
    QAction* mnuChangeDefinition = nullptr;
    QAction* mnuChangeLayout = nullptr;

    // Zoom and mouse state.
    bool ZoomArmed = false;
    bool Zoomed = false;
    ChartMouseState MouseState = ChartMouseState::None;
    bool FirstMove = false;
    QPointF StartScreen, CurrentScreen; //!< corners of the selection in the chart's view
    QPointF StartData, CurrentData;     //!< the same corners in data coordinates
    double SavedXMax = 0;               //!< XMax and YMax of the whole chart, for zooming out
    double SavedYMax = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    //! Runs the collection for the report; false when it ended early (its box has been shown).
    bool collectData();
    //! Sets the graph type for ChartDef.Format, falling back to a line graph with a box where it cannot be drawn.
    void applyFormat();
    void useLineGraph();
    void setTitles();
    void paintTexts(QPainter& painter, const ui::ChartGeometry& drawn);
    void buildPopupMenu();
    //! Sets the page the report selection opens on and runs New Report.
    void reopenSelection(int32_t page);
    //! The chart styles over this window's model and data, for the zoom's axis and subtitle.
    TChartStyles styles();
    void endZoomSelection();
    void zoomTo(double x1, double x2, double y2);
    void setZoomButtonDown(bool down);
    void updateMainActions();

    std::unique_ptr<TReportCollector> m_collector;
    double m_xMax = 0; //!< the largest X and left-axis values of what is shown
    double m_yMax = 0;
    int32_t m_labelCount = 0;
};

} // namespace arkeo
