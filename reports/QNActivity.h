// TfrmQNActivity: the real-time activity monitor of one storage manager. It opens a console-server connection of
// its own, signs on there as a viewer and is then pushed the storage manager's monitor output. This far: the
// choice of the data source, the connection, the viewer sign-on, the close, and the
// readings the pushed monitor texts give, shown in the measures grid with the time of the last update. The
// charts, the trend choice and the printout come later.
//
// Threading: GUI thread only.
#pragma once

#include "reports/MonitorReadings.h"
#include "reports/WorkingWindow.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QTableWidget;

namespace arkeo {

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
    QTableWidget* sgMeasures;
    QLabel* lblUpdateTime;

    MonitorReadings readings;

    bool Setup(TfrmMain& main) override;
    //! Sends the viewer sign-on on ConnNo (the connection has come up).
    void SendViewerSignon();
    //! A pushed monitor message (type 13) on ConnNo.
    void ProcessMonitorText(std::span<const uint8_t> message);
    void PrintMonitor() { ++printCount; }
    void PrintWindow(QPrinter&) override { PrintMonitor(); }

    void FormClose(ui::CloseAction& action) override;

    std::vector<std::vector<uint8_t>> monitorMessages; //!< the pushed messages taken so far
    int printCount = 0;

    //! Fills the grid's names and starting values.
    void InitMeasures();

private:
    void endConnection();
    void showReadings();
    //! Yes to the question stores the counts as the data source's.
    bool askLibraries(const std::string& question, int32_t libraries, int32_t devices);
    //! The data source the user chooses from several; none when cancelled; empty when none was selected.
    std::optional<std::string> chooseDataSource(const std::vector<std::string>& names);
};

} // namespace arkeo
