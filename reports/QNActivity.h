// TfrmQNActivity: the real-time activity monitor of one storage manager. It opens a console-server connection of
// its own, signs on there as a viewer and is then pushed the storage manager's monitor output. The readings are
// shown in the measures grid, as coloured bars, and for the measures chosen as a trend of the last 60 readings;
// the printout holds the chart shown and the grid.
//
// Threading: GUI thread only.
#pragma once

#include "reports/MonitorReadings.h"
#include "reports/WorkingWindow.h"

#include <QString>
#include <QTime>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QPainter;
class QRect;
class QLabel;
class QPushButton;
class QTableWidget;

namespace ui {
class ChartWidget;
}

namespace arkeo {

//! The readings a trend shows.
inline constexpr int TrendPoints = 60;
//! The title of the monitor's print job.
inline constexpr const char* MonitorReportTitle = "Arkelon Activity Report";

//! A time as the trend's labels show it: hour without a leading zero, minutes, "a" or "p" ("2:05p").
QString trendTimeLabel(const QTime& time);

//! The size of the viewer sign-on record.
inline constexpr size_t ViewerSignonSize = 59;

//! The sign-on record of a viewer of that storage manager: no account, no password, "sign on", the name cut to
//! 7 characters and a NUL.
std::array<uint8_t, ViewerSignonSize> viewerSignonRecord(std::string_view storageManager);

class TfrmQNActivity : public TWorkingWindow
{
public:
    explicit TfrmQNActivity(QWidget* workArea);
    //! Ends the connection also when the window goes without being closed.
    ~TfrmQNActivity() override;

    int32_t ConnNo = 0; //!< the connection; 0 or less when not connected
    std::string DataSourceName;
    std::string MonitorQN;
    int32_t Libraries = 0;
    int32_t Devices = 0;

    // Controls.
    ui::ChartWidget* GSGraph1; //!< the trend
    ui::ChartWidget* GSGraph2; //!< the bars
    QWidget* pnlCharts;
    QWidget* pnlLowerLeft;
    QTableWidget* sgMeasures;
    QComboBox* cbScales;
    QLabel* lblUpdateTime;
    QPushButton* spLine;
    QPushButton* spBar;
    QPushButton* btnApply;

    MonitorReadings readings;
    bool NoTrend = true;
    std::vector<size_t> TrendList; //!< the measure each trend series shows, series 1 first

    bool Setup(TfrmMain& main) override;
    //! Sends the viewer sign-on on ConnNo (the connection has come up).
    void SendViewerSignon();
    //! A pushed monitor message (type 13) on ConnNo.
    void ProcessMonitorText(std::span<const uint8_t> message);
    //! The chart shown, the time of the last update and the measures table on one portrait page.
    void PrintMonitor(QPrinter& printer);
    void PrintWindow(QPrinter& printer) override { PrintMonitor(printer); }
    //! The printout's page on any painter (a printer, or an image a test looks at).
    void paintMonitorPage(QPainter& painter, const QRect& page, bool greyScale);

    void LayoutGrid();
    void UpdateCharts();
    void sgMeasuresSelectCell(int row, int column);
    void cbScalesChange();
    void btnApplyClick();
    void spLineClick();
    void spBarClick();
    //! The trend series of the measure (from 1), 0 when it is not trended.
    int trendSeries(size_t measure) const;

    void FormActivate() override;
    void FormResize() override;
    void FormClose(ui::CloseAction& action) override;

    std::vector<std::vector<uint8_t>> monitorMessages; //!< the pushed messages taken so far
    int printCount = 0;                                //!< printouts made

    //! Fills the grid's names and starting values.
    void InitMeasures();

private:
    void buildControls();
    void setHelpContexts();
    //! Both charts: the title, 60 empty points, hidden; then the bars shown.
    void initCharts();
    void endConnection();
    void showReadings();
    void updateBars();
    void setBar(size_t measure);
    void shiftTrend();
    void addSeries(size_t measure);
    void removeSeries(int series);
    void showTrend(bool trend);

    int m_scaleRow = 0; //!< the grid row the scale box stands over
    //! Yes to the question stores the counts as the data source's.
    bool askLibraries(const std::string& question, int32_t libraries, int32_t devices);
    //! The data source the user chooses from several; none when cancelled; empty when none was selected.
    std::optional<std::string> chooseDataSource(const std::vector<std::string>& names);
};

} // namespace arkeo
