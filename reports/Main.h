// TfrmMain: the report plug-in's main window, one per RunDLL call, filling the shell's host window: the tool
// bar, the work area Panel1 in which every working window of the plug-in is a child, the splash picture, the
// status bar and the main menu that the shell merges into its own. It opens the working windows from its
// actions, registers them with the shell, keeps the action and merged-menu states in step with the active
// working window, directs the commands of the Options menu and the tool bar to it, and routes the network
// notices of the activity monitors' connections to their windows.
//
// Threading: GUI thread only (the shell's).
#pragma once

#include "reports/ChartDef.h"

#include "shell/shared/THGInterface.h"
#include "ui/Form.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QStatusBar;
class QToolBar;

namespace platform {
class Registry;
}

namespace ui {
class TTimer;
}

namespace arkeo {

class TfrmQNActivity;
class TWorkingWindow;

//! Where the plug-in finds the registry (the machine's, or a test's).
struct PluginEnvironment
{
    platform::Registry& registry;
};

//! The printer set-up: Qt's page set-up on the main window's printer; tests put their own in its place.
using PrinterSetup = std::function<void(QPrinter& printer, QWidget* parent)>;

class TfrmMain : public ui::TForm
{
public:
    //! A child of the host window; `intf` refers to the shell's pointer to the interface object. Runs
    //! FormCreate.
    TfrmMain(QWidget* hostWindow, hgshared::THGInterface*& intf, PluginEnvironment environment);
    ~TfrmMain() override;

    // Fields.
    int32_t WindowCount = 0;
    bool UpdateLocked = false;
    QPointer<QWidget> LastActiveWindow;
    bool NoReportYet = true;
    TChartDef LastReport;

    // Controls.
    QToolBar* ToolBar1;
    QWidget* Panel1;
    QLabel* Image1;
    QStatusBar* sbStatus;
    QMenu* MainMenu1;
    PrinterSetup dlgPrintSetup;
    ui::TTimer* Timer1;
    //! Runs alNewReportUpdate when control is back in the event loop (the action list's idle update).
    ui::TTimer* tmrActionUpdate;

    // The actions of alNewReport, shared by menu item and tool button.
    QAction* aNewReport;
    QAction* aRawData;
    QAction* aActivityMonitor;
    QAction* aActLogBrowser;
    QAction* aAlogReports;
    QAction* aReportTools;
    QAction* aZoomIn;
    QAction* aZoomOut;
    QAction* aPoint;
    QAction* aExport;
    QAction* aSaveLayout;
    QAction* aPrintSetup;
    QAction* aPrint;
    QAction* aHelp;
    // Menu items without an action.
    QAction* Combine1;
    QAction* Preferences1;
    QAction* ReportDefinitions1;
    QAction* About1;

    //! The shell's interface object, null once the shell has freed it.
    hgshared::THGInterface* Intf() const { return m_intf; }
    platform::Registry& registry() const { return m_environment.registry; }
    //! The main window's printer, used by every print and by the printer set-up.
    QPrinter& printer();
    QString panelText(int panel) const;
    int panelWidth(int panel) const;
    void setPanelText(int panel, const QString& text);

    // The shell's handlers.
    void ClientStatus(uint32_t netId, int16_t status);
    void ClientReceive(uint32_t netId, int32_t size, const char* buffer);
    //! The first activity monitor among the shell's working windows whose connection is `netId`.
    TfrmQNActivity* FindMonitorWindow(uint32_t netId) const;

    // Services of the plug-in's windows.
    void LockActiveWindow(int kind);
    void NumberWindow(QWidget* window);
    void UpdateActions();
    void ClearStatus();
    void CentreDialog(QWidget* form);
    void PushMenuStates();
    void alNewReportUpdate();
    //! A working window is closing: it is no longer the shell's active window, and the actions follow.
    void WorkingWindowClosed(TWorkingWindow* window);

    // Handlers.
    void CreateChart1Click();
    void RawData1Click();
    void ActivityMonitor1Click();
    void tbALogClick();
    void tbALogRepsClick();
    void Combine1Click();
    void btnToolsClick();
    void ZoomIn1Click();
    void Normal1Click();
    void mnuHotGraphClick();
    void ExportData1Click();
    void btnTemplateClick();
    void Preferences1Click();
    void ReportDefinitions1Click();
    void About1Click();
    void tbPrinterSetupClick();
    void btnPrintClick();
    void tbHelpClick();
    void Timer1Timer();
    void HideSplash();

    void FormCreate();
    void FormClose(ui::CloseAction& action) override;
    void FormActivate() override;
    void FormResize() override;
    void Panel1Resize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildMenu();
    void buildToolBar();
    void layoutStatusBar();
    void centreSplash();
    //! Creates, sets up and registers a working window; none when its set-up failed.
    template <typename Window> Window* openWorkingWindow(bool numbered);
    //! Places the raw data window's inner panel in the middle of the work area.
    void centreRawPanel(QWidget* panel);
    void disableChartActions(bool printAndHelp);

    hgshared::THGInterface*& m_intf;
    PluginEnvironment m_environment;
    std::array<QLabel*, 4> m_panels{};
    QPointer<QWidget> m_lockedWindow;
    std::unique_ptr<QPrinter> m_printer;
    bool m_counted = false;
};

//! RunDLL's steps: creates the main window in the host window and writes the plug-in's side of the interface.
TfrmMain* RunPlugin(QWidget* parentWnd, hgshared::THGInterface*& intf, const PluginEnvironment& environment);

} // namespace arkeo
