/*
 * Drives the plug-in's main window through a fake shell and checks what the shell sees: docked
 * windows, menu states, connections, message boxes and registry values. A test usually opens the
 * window on a `FakeShell`, queues answers for the boxes it expects, triggers an action and then
 * reads the shell's records. Modal dialogs block the trigger that opens them, so their clicks must
 * be scheduled on a zero timer beforehand. Windows delete themselves through deferred events,
 * which a test has to deliver before it checks that one is gone. File choosers and report
 * presenters are replaced for the whole process and must be put back before the locals they
 * capture go out of scope.
 */
#include "ActLogFile.h"
#include "AlogReportFiles.h"
#include "AlogWizard.h"
#include "FakeShell.h"

#include "reports/Collection.h"

#include "reports/ALog.h"
#include "reports/AlogReportList.h"
#include "reports/Chart.h"
#include "reports/Combine.h"
#include "reports/Preferences.h"
#include "reports/QNActivity.h"
#include "reports/Raw.h"
#include "reports/ReportDefinitions.h"
#include "reports/Select.h"
#include "reports/URepts.h"

#include "shell/shared/HGAbout.h"
#include "ui/ChartWidget.h"
#include "ui/FileChooser.h"
#include "ui/Report.h"
#include "ui/Screen.h"
#include "ui/Timer.h"
#include "ui/testing/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace arkeo::testing {
namespace {

// Flattens a menu into strings so that order, wording and separators can be compared in one
// expectation. A separator becomes "-", and the ampersands of the shortcut keys stay in the text.
// The menu must not be null.
QStringList itemTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* item : menu->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

// Finds a direct submenu by its exact title, ampersand included, so "Display" would not match
// "&Display". It does not descend, so a deeper menu takes nested calls. Returns null when nothing
// matches, while the menu passed in must itself exist.
QMenu* submenu(const QMenu* menu, const QString& title)
{
    for (const QAction* item : menu->actions())
        if (item->menu() && item->text() == title)
            return item->menu();
    return nullptr;
}

//! Clicks "Create" of the selection dialog once it is shown modally.
void createWhenShown(TfrmMain* main)
{
    // Has to be called before the action that opens the dialog. The timer fires inside the
    // dialog's own event loop; set afterwards, it would come too late, because the trigger does
    // not return while the dialog is up. If no selection dialog was opened, the lambda does
    // nothing.
    QTimer::singleShot(0, main, [main] {
        if (auto* select = main->findChild<TfrmSelect*>())
            select->btnCreate->click();
    });
}

//! Opens the activity-log report window over a small generated log, its wizard answered.
void openAlogReports(TfrmMain* main, const std::filesystem::path& folder)
{
    // The default locale is shared by the whole process, so it is fixed to US English before the
    // log is written and the wizard runs, then handed back to the system's at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::filesystem::create_directories(folder);
    writeReportLogs(folder, 1, 30);
    // The watch has to outlive the trigger below, since the wizard is answered while that call is
    // still running.
    hgtesting::FormWatch watch;
    finishWizardWhenShown(watch, QString::fromStdString(folder.string()), 5);
    main->aAlogReports->trigger();
    QLocale::setDefault(QLocale::system());
}

//! Settings of a first report already made, from which the selection starts.
void rememberReport(TfrmMain& main, int32_t report, int32_t style = StyleTrend)
{
    // Clearing this flag makes the selection dialog start from `LastReport` instead of its own
    // defaults, so a test can press Create without choosing anything.
    main.NoReportYet = false;
    main.LastReport = TChartDef{};
    main.LastReport.SourceName = "ARK1";
    SourceSettings source;
    // Path and prefix come from the registry entry of ARK1, so the report reads the same data
    // files that the data source names.
    LoadSourceSettings(main.registry(), "ARK1", source);
    main.LastReport.DataPath = source.DataPath;
    main.LastReport.Prefix = source.DefaultPrefix;
    main.LastReport.SeriesCount = 1; // the selection's part that counts series comes later
    main.LastReport.ReportNumber = report;
    main.LastReport.Style = style;
    // The range is the whole of March 2025. Tests that need another span change the month or day
    // fields after this call and before they trigger the new report.
    main.LastReport.StartYear = main.LastReport.EndYear = 2025;
    main.LastReport.StartMonth = main.LastReport.EndMonth = 3;
    main.LastReport.StartDay = 1;
    main.LastReport.EndDay = 31;
}

// Checks both directions of the start-up exchange: the main window fills in the shell's interface
// record, and the module path is cut down to its folder. From "/opt/helmgate/lib/libarkeo.so" come
// the data path "/opt/helmgate/lib/", with its closing slash, and the help file in that same
// folder.
TEST_F(MainWindowTest, RunDLLWritesThePluginSideAndKeepsTheModuleFolder)
{
    FakeShell shell("/opt/helmgate/lib/libarkeo.so");
    TfrmMain* main = open(shell);
    EXPECT_EQ(shell.intf->MainForm, main);
    EXPECT_EQ(shell.intf->MainMenu, main->MainMenu1);
    EXPECT_TRUE(shell.intf->OnStatus && shell.intf->OnReceive);
    EXPECT_EQ(main->parentWidget(), &shell.host);
    EXPECT_EQ(pluginState().Current.DataPath, "/opt/helmgate/lib/");
    EXPECT_EQ(pluginState().HelpFile, "/opt/helmgate/lib/ARKEO.HLP");
    EXPECT_EQ(pluginState().AppHandle, &shell.frame);
    EXPECT_EQ(main->panelText(3), QStringLiteral("Arkelon/Efficiency Observer"));
    EXPECT_TRUE(main->NoReportYet);
    // The first-run defaults are written by the first main window.
    EXPECT_EQ(m_registry.readString("Software\\Quorvane\\ArkelonEO", "DefaultTZ").valueOr(""), "(Local)");
}

// Pins the menus, hints, tool button order and initial action states of a main window that has no
// working window yet. A renamed or moved item has to be changed here too.
TEST_F(MainWindowTest, MenuTableAndToolBar)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    const QMenu* menu = main->MainMenu1;
    QStringList top;
    for (const QAction* item : menu->actions()) {
        top << item->text();
        // Each top-level item carries group index 1 as a dynamic property, readable by whoever
        // holds the menu without knowing the main window's class.
        EXPECT_EQ(item->property(hgshared::MenuGroupIndexProperty).toInt(), 1);
    }
    EXPECT_EQ(top, (QStringList{"&Display", "&Options", "Help"}));
    EXPECT_EQ(itemTexts(submenu(menu, "&Display")),
              (QStringList{"&New Report ...", "&Raw Data ...", "&Activity Monitor ...", "-",
                           "Activity &Log Browser ...", "&Activity Log Reports ...", "-", "&Combine Reports ..."}));
    EXPECT_EQ(itemTexts(submenu(menu, "&Options")),
              (QStringList{"&Report Tools ...", "Zoom &In", "Zoom &Out", "Show &Value At Point", "&Export Data ...",
                           "&Save Report Layout ...", "-", "&Preferences ..."}));
    const QMenu* product = submenu(submenu(menu, "Help"), "Arkelon/&EO");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(itemTexts(product), (QStringList{"&Report Definitions", "-", "&About Arkelon/EO"}));

    EXPECT_EQ(main->aNewReport->toolTip(), QStringLiteral("Create a new report."));
    EXPECT_EQ(main->aAlogReports->toolTip(), QStringLiteral("Create reports from activity log data"));
    EXPECT_EQ(main->aHelp->toolTip(), QStringLiteral("Context sensitive help"));
    EXPECT_TRUE(main->aPoint->isCheckable());

    // A null entry stands for a separator, so position i in this table is position i on the tool
    // bar: 18 entries, 4 of them separators.
    const std::vector<QAction*> toolOrder = {main->aNewReport,
                                             main->aRawData,
                                             main->aActivityMonitor,
                                             nullptr,
                                             main->aActLogBrowser,
                                             main->aAlogReports,
                                             nullptr,
                                             main->aPrintSetup,
                                             main->aPrint,
                                             nullptr,
                                             main->aReportTools,
                                             main->aZoomIn,
                                             main->aZoomOut,
                                             main->aPoint,
                                             main->aExport,
                                             main->aSaveLayout,
                                             nullptr,
                                             main->aHelp};
    const QList<QAction*> tools = main->ToolBar1->actions();
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(size_t(tools.size()), toolOrder.size());
    for (size_t i = 0; i < toolOrder.size(); ++i) {
        if (toolOrder[i])
            EXPECT_EQ(tools[qsizetype(i)], toolOrder[i]) << i;
        else
            EXPECT_TRUE(tools[qsizetype(i)]->isSeparator()) << i;
    }

    // These actions depend on an active working window, so they start disabled. The next group
    // opens windows or sets up the printer and is available from the start.
    for (QAction* off : {main->aReportTools, main->aPrint, main->aZoomIn, main->aZoomOut, main->aPoint, main->aExport,
                         main->aSaveLayout, main->aHelp})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    for (QAction* on : {main->aNewReport, main->aRawData, main->aActivityMonitor, main->aActLogBrowser,
                        main->aAlogReports, main->aPrintSetup})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    // The shell's merged copies were told.
    EXPECT_EQ(shell.lastState(main->aZoomIn, hgshared::MenuItemEnabled), 0);
    EXPECT_EQ(shell.lastState(main->aPoint, hgshared::MenuItemChecked), 0);
}

// Opens a monitor, a chart and another monitor to show that one counter numbers both kinds. The
// chart takes number 2, so the second monitor becomes 3 even though it is only the second of its
// kind.
TEST_F(MainWindowTest, MonitorsAndChartsShareTheNumbering)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->aActivityMonitor->trigger();
    rememberReport(*main, 4);
    createWhenShown(main);
    main->aNewReport->trigger();
    main->aActivityMonitor->trigger();

    ASSERT_EQ(shell.intf->WindowList.size(), 3u);
    EXPECT_EQ(shell.intf->WindowList[0]->windowTitle(), QStringLiteral("1 - Activity on ARK1"));
    EXPECT_EQ(shell.intf->WindowList[1]->windowTitle(), QStringLiteral("2 - Open Files Trend"));
    EXPECT_EQ(shell.intf->WindowList[2]->windowTitle(), QStringLiteral("3 - Activity on ARK1"));
    EXPECT_EQ(main->WindowCount, 3);
    EXPECT_TRUE(m_boxes.texts().empty());

    // Each monitor asked for its own connection to the data source's server, with the main form.
    ASSERT_EQ(shell.connects.size(), 2u);
    EXPECT_EQ(shell.connects[0], std::make_pair(static_cast<QWidget*>(main), std::string("127.0.0.1,8020")));
    // The fake shell's first connection is 5 and the next 6, which shows that connection numbers
    // are independent of the window numbers 1 and 3.
    EXPECT_EQ(dynamic_cast<TfrmQNActivity*>(shell.intf->WindowList[0].data())->ConnNo, 5);
    EXPECT_EQ(dynamic_cast<TfrmQNActivity*>(shell.intf->WindowList[2].data())->ConnNo, 6);

    // The report made its settings the last report's, with the counted points.
    auto* chart = dynamic_cast<TfrmChart*>(shell.intf->WindowList[1].data());
    ASSERT_NE(chart, nullptr);
    // March has 31 days of 96 quarter-hour periods: 31 * 96 = 2976.
    EXPECT_EQ(chart->ChartDef.PointCount, 2976);
    EXPECT_EQ(main->LastReport.PointCount, 2976);
    EXPECT_FALSE(main->NoReportYet);
    EXPECT_EQ(chart->parentWidget(), main->Panel1);
    EXPECT_EQ(chart->size(), main->Panel1->size());
    EXPECT_EQ(m_registry.readString("Software\\Quorvane\\ArkelonEO", "LastDataSource").valueOr(""), "ARK1");
    // Its build collected the month's records into a table of the counted points.
    const TReportData* data = chart->reportData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->pointCount(), 2976);
    // Points count from zero here, so 2975 is the last one. Comparing it with the generator's
    // formula shows that the table was filled to its end and not just sized.
    EXPECT_EQ(data->value(2975, 0), perfgen::FormulaValue16(2975, 1, 0, 0));
}

// A missing data file costs one message box but does not stop the chart from opening; its table
// exists with a first time of 0.0.
TEST_F(MainWindowTest, AReportOverAMonthWithoutItsFileShowsTheBoxAndOpens)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    rememberReport(*main, 4);
    // June 2025 becomes "2506" in the file name, after the prefix "qn". The last day moves to 30
    // because the remembered range ends on the 31st, which June lacks.
    main->LastReport.StartMonth = main->LastReport.EndMonth = 6;
    main->LastReport.EndDay = 30;
    m_boxes.answer(ui::ModalResult::Ok);
    createWhenShown(main);
    main->aNewReport->trigger();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], QStringLiteral("The Arkelon/EO file, %1/data/qn2506.PDF, cannot be opened.")
                                      .arg(QString::fromStdString(m_folder.path().string())));
    auto* chart = dynamic_cast<TfrmChart*>(shell.intf->ActiveWindow.data());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->reportData()->Times[0], 0.0);
}

// Docks five kinds of window, then makes each the active one in turn and compares the actions with
// a table. The windows are opened in a fixed order because they are picked out of `WindowList` by
// index afterwards.
TEST_F(MainWindowTest, ActionStatesFollowTheActiveWindow)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->aRawData->trigger();
    openAlogReports(main, m_folder.path() / "alog");
    main->Combine1->trigger();
    {
        // The block limits the chosen log to the opening of the browser; the object is destroyed
        // before the report dialog is run.
        const ActLogChoice log(m_folder.path(), 5);
        main->aActLogBrowser->trigger();
    }
    rememberReport(*main, 4);
    createWhenShown(main);
    main->aNewReport->trigger();
    ASSERT_EQ(shell.intf->WindowList.size(), 5u);
    QWidget* raw = shell.intf->WindowList[0];
    QWidget* reports = shell.intf->WindowList[1];
    QWidget* combination = shell.intf->WindowList[2];
    QWidget* browser = shell.intf->WindowList[3];
    QWidget* chart = shell.intf->WindowList[4];
    EXPECT_GT(dynamic_cast<TfrmURepts*>(reports)->list().rowCount(), 0) << "generated once docked";

    const std::vector<QAction*> chartActions = {main->aReportTools, main->aZoomIn, main->aZoomOut,
                                                main->aPoint,       main->aExport, main->aSaveLayout};
    // Actions missing from a row's list are expected to be disabled. Zoom out is absent from the
    // chart rows because a freshly drawn chart is not zoomed. The chart comes back after "none" to
    // show that its actions recover once everything has been switched off.
    const struct
    {
        const char* name;
        QWidget* active;
        std::vector<QAction*> enabled;
    } cases[] = {
        {"chart",
         chart,
         {main->aReportTools, main->aZoomIn, main->aPoint, main->aExport, main->aSaveLayout, main->aPrint}},
        {"raw data", raw, {main->aPrint, main->aHelp}},
        {"combination", combination, {main->aPrint, main->aHelp}},
        {"browser", browser, {main->aPrint, main->aHelp}},
        {"activity-log reports", reports, {main->aExport, main->aPrint, main->aHelp}},
        {"none", nullptr, {}},
        {"chart again",
         chart,
         {main->aReportTools, main->aZoomIn, main->aPoint, main->aExport, main->aSaveLayout, main->aPrint}},
    };
    for (const auto& c : cases) {
        shell.intf->ActiveWindow = c.active;
        // Emptied before the update, so that the states read below are those sent for this window
        // and not left over from the previous row.
        shell.menuStates.clear();
        main->alNewReportUpdate();
        std::vector<QAction*> all = chartActions;
        all.push_back(main->aPrint);
        all.push_back(main->aHelp);
        for (QAction* action : all) {
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), action) != c.enabled.end();
            EXPECT_EQ(action->isEnabled(), expected) << c.name << ": " << action->objectName().toStdString();
        }
        // The merged copies of the menu's items follow (print and context help are tool buttons only).
        for (QAction* action : chartActions)
            EXPECT_EQ(shell.lastState(action, hgshared::MenuItemEnabled), action->isEnabled() ? 1 : 0)
                << c.name << ": " << action->objectName().toStdString();
        EXPECT_EQ(shell.lastState(main->aPoint, hgshared::MenuItemChecked), 0) << c.name;
    }
    // An activated chart makes its settings the last report's.
    shell.intf->ActiveWindow = raw;
    // The raw window has to be made active first, because an update that finds the same active
    // window does nothing. Only the switch back to the chart then replaces the 9 with the chart's
    // own report number 4.
    main->alNewReportUpdate();
    main->LastReport.ReportNumber = 9;
    shell.intf->ActiveWindow = chart;
    main->alNewReportUpdate();
    EXPECT_EQ(main->LastReport.ReportNumber, 4);

    // The same active window again changes nothing.
    shell.menuStates.clear();
    main->alNewReportUpdate();
    EXPECT_TRUE(shell.menuStates.empty());
}

// The action is checkable, so triggering it sets the check mark before the handler runs. When the
// chart refuses the readout, the mark must be taken back both on the action and in the shell's
// merged copy.
TEST_F(MainWindowTest, RefusedValueReadoutLeavesTheCheckMarkOff)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    rememberReport(*main, 4);
    main->LastReport.EndDay = 1; // 96 periods as an area
    main->LastReport.Format = 1;
    createWhenShown(main);
    main->aNewReport->trigger();
    // Confirms that the remembered format really led to the area graph; with another graph type
    // the refusal tested below would not be reached.
    ASSERT_EQ(dynamic_cast<TfrmChart*>(shell.intf->ActiveWindow.data())->GSGraph1->settings().graphType, 8);
    ASSERT_TRUE(main->aPoint->isEnabled());
    m_boxes.answer(ui::ModalResult::Ok);
    main->aPoint->trigger();
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QStringLiteral(
                                   "Graph styles such as area do not\nsupport examination of point values.  You\nmay "
                                   "change the graph style using the Report\nTools.")});
    EXPECT_FALSE(main->aPoint->isChecked());
    EXPECT_EQ(shell.lastState(main->aPoint, hgshared::MenuItemChecked), 0);
    EXPECT_FALSE(dynamic_cast<TfrmChart*>(shell.intf->ActiveWindow.data())->pointReadout());
}

// The same zoom command is called with a raw window and then with a chart active. The first call
// must leave the actions alone; the second leaves the chart at normal size, where zooming in is
// possible and zooming out is not.
TEST_F(MainWindowTest, ZoomCommandsReachOnlyACharts)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->aRawData->trigger();
    main->Normal1Click(); // not a chart: nothing changes
    EXPECT_FALSE(main->aZoomIn->isEnabled());
    rememberReport(*main, 4);
    createWhenShown(main);
    main->aNewReport->trigger();
    main->Normal1Click();
    EXPECT_TRUE(main->aZoomIn->isEnabled());
    EXPECT_FALSE(main->aZoomOut->isEnabled());
    EXPECT_EQ(shell.lastState(main->aZoomIn, hgshared::MenuItemEnabled), 1);
}

// Follows one report from the dialog to the drawn graph and on to the exported text, then repeats
// the export with a path that cannot be written.
TEST_F(MainWindowTest, NewReportDrawsTheChartAndExportsItsData)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    // Open Files: one series, which is what the least selection counts this far.
    rememberReport(*main, 4);
    main->LastReport.EndDay = 3; // three days of 15-minute periods
    createWhenShown(main);
    main->aNewReport->trigger();
    auto* chart = dynamic_cast<TfrmChart*>(shell.intf->ActiveWindow.data());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("1 - Open Files Trend"));
    ASSERT_TRUE(chart->GSGraph1->isVisible());
    const ui::ChartModel& model = chart->GSGraph1->model();
    // Three days of 96 periods give 3 * 96 = 288 points, and the graph must hold as many as the
    // definition counted.
    EXPECT_EQ(model.numPoints(), chart->ChartDef.PointCount);
    EXPECT_EQ(model.leftTitle, QString::fromStdString(chart->ChartDef.YTitle));
    EXPECT_EQ(chart->GSGraph1->settings().graphType, 6);
    int drawn = 0;
    double largest = 0;
    // The chart model counts series and points from 1, unlike the report table. A point may have
    // no value, so the loop counts those that do and keeps the largest; a graph full of gaps or
    // zeros would fail the two checks after it.
    for (int point = 1; point <= model.numPoints(); ++point)
        if (const auto value = model.value(1, point)) {
            ++drawn;
            largest = std::max(largest, *value);
        }
    EXPECT_GT(drawn, 0);
    EXPECT_GT(largest, 0);
    EXPECT_EQ(chart->ChartDef.SubTitle.rfind("15 Min Intervals From 00:00 on ", 0), 0u) << chart->ChartDef.SubTitle;
    EXPECT_FALSE(ui::testing::saveScreenshot(*chart, QStringLiteral("open-files-trend")).isEmpty());

    // Export into the chosen file; the dialog starts in the data folder.
    const std::filesystem::path file = m_folder.path() / "export.txt";
    ui::FileRequest asked;
    // The replacement answers without showing a dialog and keeps the request for inspection. It
    // refers to locals of this test, so the previous chooser is saved here and restored after the
    // second export.
    const ui::FileChooser previous = ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        asked = request;
        return std::optional<QStringList>(QStringList{QString::fromStdString(file.string())});
    });
    main->ExportData1Click();
    EXPECT_EQ(asked.title, QStringLiteral("Save Exported Data"));
    EXPECT_EQ(asked.folder.toStdString(), chart->ChartDef.DataPath);
    // Opened in binary mode so that carriage returns stay visible: `getline` removes the line feed
    // and leaves "\r" at the end of each string, which the expected texts include.
    std::ifstream in(file, std::ios::binary);
    std::string first, second, header;
    std::getline(in, first);
    std::getline(in, second);
    std::getline(in, header);
    EXPECT_EQ(first, "Open Files Trend\r");
    EXPECT_EQ(second, chart->ChartDef.SubTitle + "\r");
    EXPECT_EQ(header, "Date,Start Time," + chart->ChartDef.YTitle + "\r");
    // Starts at 3 for the title, subtitle and column header already read. With one line per point,
    // 288 points make 291 lines.
    size_t lines = 3;
    for (std::string line; std::getline(in, line);)
        ++lines;
    EXPECT_EQ(lines, size_t(3 + model.numPoints()));
    EXPECT_TRUE(m_boxes.texts().empty());

    // A file that cannot be written is reported, and nothing is left in its place.
    const std::filesystem::path blocked = m_folder.path() / "missing" / "export.txt";
    // The folder "missing" does not exist, which makes the write fail. The export must not create
    // it, as the last check of the test confirms.
    ui::setFileChooser([&](QWidget*, const ui::FileRequest&) {
        return std::optional<QStringList>(QStringList{QString::fromStdString(blocked.string())});
    });
    m_boxes.answer(ui::ModalResult::Ok);
    main->ExportData1Click();
    ui::setFileChooser(previous);
    EXPECT_EQ(m_boxes.texts(), (std::vector<QString>{QStringLiteral("Unable to write to export file.")}));
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "missing"));
}

// Without a usable data source the command ends after two boxes, one for the missing source and
// one for the report. The later checks make sure that the early exit left no dialog, no update
// lock and no busy cursor behind.
TEST_F(MainWindowTest, NewReportWithoutDataSourceShowsTheBoxes)
{
    // The only data source names a server but no storage manager: it does not count.
    m_registry.deleteValue("Software\\Quorvane\\HG\\Systems\\ARK1", "QNName");
    FakeShell shell;
    TfrmMain* main = open(shell);
    // Two answers are queued because the boxes follow each other within a single trigger.
    m_boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    main->aNewReport->trigger();
    EXPECT_EQ(m_boxes.texts(),
              (std::vector<QString>{
                  QStringLiteral("You must have at least one data source defined for\nArkelon/Efficiency Observer.  "
                                 "Choose the Configuration\nWizard or Data Source Manager to create one."),
                  QStringLiteral("Cannot create reports. System not configured\ncompletely. Fix configuration and "
                                 "try again.")}));
    EXPECT_TRUE(shell.intf->WindowList.empty());
    EXPECT_EQ(main->findChild<TfrmSelect*>(), nullptr);
    EXPECT_FALSE(main->UpdateLocked);
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
}

// A refused Create must keep the dialog open, otherwise the Cancel click would have nothing to
// close. Cancelling leaves the dialog's defaults in `LastReport`, but `NoReportYet` stays true
// because no report was made.
TEST_F(MainWindowTest, NewReportWithoutReportTypeStaysInTheDialog)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    // The very first report: no report chosen yet, so Create refuses; then Cancel.
    m_boxes.answer(ui::ModalResult::Ok);
    // Both clicks run inside the dialog's event loop. Create raises its box and returns once the
    // queued answer is taken; Cancel then ends the dialog and lets the trigger return.
    QTimer::singleShot(0, main, [main] {
        auto* select = main->findChild<TfrmSelect*>();
        ASSERT_NE(select, nullptr);
        select->btnCreate->click();
        select->btnCancel->click();
    });
    main->aNewReport->trigger();
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QStringLiteral("No report type selected.")});
    EXPECT_TRUE(shell.intf->WindowList.empty());
    EXPECT_EQ(main->LastReport.Style, StyleTrend); // the defaults the dialog started from
    EXPECT_EQ(main->LastReport.Format, 3);
    EXPECT_TRUE(main->NoReportYet);
}

TEST_F(MainWindowTest, TooManyPointsRaisesTheSummaryLevelAfterTheQuestion)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    rememberReport(*main, 4);
    // April 1 to May 31 is 61 days. In quarter hours that is 61 * 96 = 5856 points, which is too
    // many; after the box is accepted, hourly periods bring it to 61 * 24 = 1464.
    main->LastReport.StartMonth = 4;
    main->LastReport.EndMonth = 5;
    m_boxes.answer(ui::ModalResult::Ok);
    createWhenShown(main);
    main->aNewReport->trigger();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.records()[0].text.startsWith(QStringLiteral("The summary level selected results in too many")));
    EXPECT_EQ(main->LastReport.SummaryLevel, LevelHourly);
    EXPECT_EQ(main->LastReport.PointCount, 1464);
}

// Two monitors are open, on connections 5 and 6. Status changes and received bytes carry a
// connection number, and the test checks that they reach the monitor owning it, that unknown
// numbers are dropped, and that the connection ends with its monitor.
TEST_F(MainWindowTest, MonitorRoutingByConnection)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->aActivityMonitor->trigger();
    main->aActivityMonitor->trigger();
    auto* first = dynamic_cast<TfrmQNActivity*>(shell.intf->WindowList[0].data());
    auto* second = dynamic_cast<TfrmQNActivity*>(shell.intf->WindowList[1].data());
    ASSERT_TRUE(first && second);

    shell.status(6, 3); // connected: the viewer sign-on
    ASSERT_EQ(shell.sent.size(), 1u);
    EXPECT_EQ(shell.sent[0].first, 6);
    // The sign-on is 59 bytes, zero except for a 1 at offset 0, a 1 at offset 50 and the name
    // "ARK1" at offsets 51 to 54. Comparing the whole buffer also covers its length and the zero
    // filling.
    Bytes signon(59, 0);
    signon[0] = 1;
    signon[50] = 1;
    std::copy_n("ARK1", 4, signon.begin() + 51);
    EXPECT_EQ(shell.sent[0].second, signon);

    // A message whose first byte is 13 is stored. The monitor keeps all 10 bytes, the leading ones
    // and the closing zero included, as the size check below shows.
    shell.receive(5, {13, 0, 0, 0, 1, '<', 'M', '/', '>', 0});
    shell.receive(5, {12, 0, 0, 0, 1, 'x', 0}); // not a push: ignored
    shell.receive(5, {});                       // no bytes: ignored
    shell.receive(9, {13, 0, 0, 0, 1, 0});      // no monitor owns it
    EXPECT_EQ(first->monitorMessages.size(), 1u);
    EXPECT_EQ(first->monitorMessages[0].size(), 10u);
    EXPECT_TRUE(second->monitorMessages.empty());
    m_boxes.answer(ui::ModalResult::Ok);
    // The interface is called directly here because a length of 4 with a null buffer is the case
    // under test. It is answered with a box instead of being read.
    shell.intf->OnReceive(5, 4, nullptr);
    EXPECT_TRUE(m_boxes.texts() == std::vector<QString>{QStringLiteral("Buffer pointer nil on receive.")});

    // One answer each for status 10 on connection 6, status 7 on connection 5 and the failure -5
    // further down. Connection 77 belongs to nobody and must not use one up.
    m_boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    shell.status(6, 10);
    shell.status(77, 10); // no monitor owns it: nothing
    shell.status(5, 7);
    const std::vector<QString> texts = m_boxes.texts();
    // The list keeps growing through the test: index 0 is the earlier null buffer box, so the two
    // new texts are at 1 and 2.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], QStringLiteral("The HG Server for Window 2 - Activity on ARK1\nhas terminated the connection.  "
                                       "Monitoring has stopped."));
    EXPECT_EQ(texts[2], QStringLiteral("Invalid qvrnet status: 7"));

    // A failed connection: the box, then the shell closes that monitor, which ends its connection.
    shell.status(5, -5);
    EXPECT_EQ(m_boxes.texts().back(), QStringLiteral("Arkelon/EO was unable to contact the desired\nHG Server.  It "
                                                     "may not be active or there\nmay be a network problem."));
    ASSERT_EQ(shell.closedByShell.size(), 1u);
    // Closing only schedules the deletion. Delivering the deferred events destroys the window,
    // after which the guarded pointer is null and connection 5 has been ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shell.closedByShell[0].isNull());
    EXPECT_EQ(shell.disconnects, std::vector<int32_t>{5});
    EXPECT_EQ(main->FindMonitorWindow(5), nullptr);
    EXPECT_EQ(main->FindMonitorWindow(6), second);

    // A monitor that goes with its main window, unclosed, ends its connection too.
    delete main;
    // Connection 6 is added while 5 is not ended a second time, so each connection is closed
    // exactly once.
    EXPECT_EQ(shell.disconnects, (std::vector<int32_t>{5, 6}));
}

// Three separate reasons for not opening a monitor, each with its own box: the connection is
// refused, the server address is empty, or the address has a port but no host before the comma.
// None of them may use up a window number or leave a lock behind.
TEST_F(MainWindowTest, MonitorSetupFailuresOpenNoWindow)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    shell.connectResult = -3;
    m_boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    main->aActivityMonitor->trigger();
    // The refusal -3 is still set for the next two attempts. They show configuration boxes
    // instead, so the address is checked before a connection result is reported.
    m_registry.writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "ServerAddress", "");
    main->aActivityMonitor->trigger();
    m_registry.writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "ServerAddress", ",8020");
    main->aActivityMonitor->trigger();
    EXPECT_EQ(m_boxes.texts(),
              (std::vector<QString>{
                  QStringLiteral("Error connecting to HG Server. Return code: -3"),
                  QStringLiteral("No data sources are configured with a Arkelon system\nand HG server. Realtime "
                                 "monitoring is not possible."),
                  QStringLiteral("One or more of the properties for data source ARK1 is blank.\nYou must complete "
                                 "the configuration of the data source before\nreal-time monitoring is possible.")}));
    EXPECT_TRUE(shell.intf->WindowList.empty());
    EXPECT_EQ(main->WindowCount, 0);
    EXPECT_EQ(main->findChild<TfrmQNActivity*>(), nullptr);
    EXPECT_FALSE(main->UpdateLocked);
}

// The plug-in state is shared by both main windows. Closing one lowers the count from 2 to 1 and
// must leave the handle on the remaining shell's frame; it becomes null when the count reaches 0.
TEST_F(MainWindowTest, ApplicationHandleKeptUntilTheLastMainWindowCloses)
{
    FakeShell first;
    FakeShell second;
    open(first);
    open(second);
    EXPECT_EQ(pluginState().OpenMainWindows, 2);
    first.host.close();
    // The count is checked after the deferred deletion has run, because closing the host by itself
    // does not yet destroy what is scheduled for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pluginState().OpenMainWindows, 1);
    EXPECT_EQ(pluginState().AppHandle, &second.frame);
    second.host.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pluginState().OpenMainWindows, 0);
    EXPECT_EQ(pluginState().AppHandle, nullptr);
}

// Three ways to remove the splash picture, each tried on a newly opened main window because the
// picture is already gone from the one before.
TEST_F(MainWindowTest, SplashHidesOnTimerClickAndCommand)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    EXPECT_TRUE(main->Image1->isVisible());
    // Shortened to 20 ms to keep the test quick. The wait below processes events until the picture
    // is hidden, for at most 5000 ms, and the timer must then be off so that it does not fire
    // again.
    main->Timer1->setInterval(20);
    QTRY_VERIFY_WITH_TIMEOUT(!main->Image1->isVisible(), 5000);
    EXPECT_FALSE(main->Timer1->enabled());

    TfrmMain* clicked = open(shell);
    QTest::mouseClick(clicked->Panel1, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(clicked->Image1->isVisible());

    FakeShell other;
    TfrmMain* command = open(other);
    ASSERT_TRUE(command->Image1->isVisible());
    command->aRawData->trigger();
    EXPECT_FALSE(command->Image1->isVisible());
}

TEST_F(MainWindowTest, RawWindowCentresItsPanelAndPrintsItsImage)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->aRawData->trigger();
    auto* raw = dynamic_cast<TfrmRaw*>(shell.intf->ActiveWindow.data());
    ASSERT_NE(raw, nullptr);
    // The horizontal centre is taken from the main window's width, the vertical one from the
    // height of the panel that holds the working windows.
    EXPECT_EQ(raw->pnlRaw->x(), (main->width() - raw->pnlRaw->width()) / 2);
    EXPECT_EQ(raw->pnlRaw->y(), (main->Panel1->height() - raw->pnlRaw->height()) / 2);

    // Into the test's picture folder, for a person to look at.
    const char* output = std::getenv("HELMGATE_TEST_OUTPUT");
    // Without the environment variable the picture goes to the test's own folder.
    const std::filesystem::path folder = output ? std::filesystem::path(output) : m_folder.path();
    std::filesystem::create_directories(folder);
    const std::filesystem::path pdf = folder / "raw-print.pdf";
    // A folder given from outside may still hold the file of an earlier run. Removing it first
    // means that the header check below can pass only on a file printed now.
    std::filesystem::remove(pdf);
    main->printer().setOutputFormat(QPrinter::PdfFormat);
    main->printer().setOutputFileName(QString::fromStdString(pdf.string()));
    main->aPrint->trigger();
    std::ifstream file(pdf, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(bytes.starts_with("%PDF")) << bytes.size();
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    ui::testing::saveScreenshot(*main, QStringLiteral("raw-window"));
}

// One print action serves three kinds of window, and each leaves a different trace: the monitor
// counts its calls, the browser writes the PDF, and the report sends a document to the presenter.
TEST_F(MainWindowTest, PrintReachesEachWindowsOwnRoutine)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->aActivityMonitor->trigger();
    {
        const ActLogChoice log(m_folder.path(), 5);
        main->aActLogBrowser->trigger();
    }
    openAlogReports(main, m_folder.path() / "alog");
    auto* monitor = dynamic_cast<TfrmQNActivity*>(shell.intf->WindowList[0].data());
    auto* browser = dynamic_cast<TfrmALog*>(shell.intf->WindowList[1].data());
    auto* reports = dynamic_cast<TfrmURepts*>(shell.intf->WindowList[2].data());
    const std::filesystem::path pdf = m_folder.path() / "browser-print.pdf";
    main->printer().setOutputFormat(QPrinter::PdfFormat);
    main->printer().setOutputFileName(QString::fromStdString(pdf.string()));
    std::vector<QString> previews; // the report's printout goes to the preview
    // The presenter stores titles in a local vector, so it is cleared again right after the loop,
    // before that vector goes away.
    ui::report::setPresenter([&previews](const ui::report::Document& document) { previews.push_back(document.title); });
    for (QWidget* window :
         {static_cast<QWidget*>(monitor), static_cast<QWidget*>(browser), static_cast<QWidget*>(reports)}) {
        shell.intf->ActiveWindow = window;
        // The update comes between switching the window and triggering, since a disabled print
        // action would ignore the trigger.
        main->alNewReportUpdate();
        main->aPrint->trigger();
    }
    ui::report::setPresenter({});
    const std::filesystem::path exported = m_folder.path() / "report.txt";
    ui::setFileChooser([&exported](QWidget*, const ui::FileRequest&) -> std::optional<QStringList> {
        return QStringList{QString::fromStdString(exported.string())};
    });
    main->aExport->trigger(); // the report window is active
    ui::setFileChooser({});
    EXPECT_EQ(monitor->printCount, 1);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(std::filesystem::exists(pdf)); // the browser's record printout
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(previews, std::vector<QString>{QStringLiteral("Device Activity")});
    EXPECT_TRUE(std::filesystem::exists(exported));
}

// The printer dialog is a replaceable function, which lets the test check that it receives the
// main window's own printer and the main window as parent without showing a dialog. The
// definitions window is kept and reused, so asking twice must still leave one child.
TEST_F(MainWindowTest, PrinterSetupAndReportDefinitions)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    int setups = 0;
    main->dlgPrintSetup = [&](QPrinter& printer, QWidget* parent) {
        EXPECT_EQ(&printer, &main->printer());
        EXPECT_EQ(parent, main);
        ++setups;
    };
    main->aPrintSetup->trigger();
    EXPECT_EQ(setups, 1);
    EXPECT_FALSE(main->Image1->isVisible());

    main->ReportDefinitions1->trigger();
    auto* definitions = main->findChild<TfrmReportDefinitions*>();
    ASSERT_NE(definitions, nullptr);
    EXPECT_EQ(definitions->windowTitle(), QStringLiteral("Report Definitions"));
    EXPECT_EQ(definitions->tblReports->rowCount(), 32);
    // Rows count from zero, so this is the second of the 32 reports.
    EXPECT_EQ(definitions->tblReports->item(1, 0)->text(), QStringLiteral("Availability"));
    EXPECT_EQ(definitions->tblReports->item(1, 3)->text(),
              QStringLiteral("Trend, Daily Profile, Weekly Profile, Monthly Profile"));
    main->ReportDefinitions1->trigger(); // the same window again
    EXPECT_EQ(main->findChildren<TfrmReportDefinitions*>().size(), 1);
}

// Covers the window helpers: locking repaints, centring a dialog and sharing out the status bar.
// Argument 1 locks the active window and 2 releases it; the flag and the window's repainting have
// to change together.
TEST_F(MainWindowTest, LockAndCentre)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->aRawData->trigger();
    QWidget* raw = shell.intf->ActiveWindow;
    main->LockActiveWindow(1);
    EXPECT_TRUE(main->UpdateLocked);
    EXPECT_FALSE(raw->updatesEnabled());
    main->LockActiveWindow(2);
    EXPECT_FALSE(main->UpdateLocked);
    EXPECT_TRUE(raw->updatesEnabled());

    QWidget dialog;
    // Odd sizes show the rounding: 201 / 2 is 100 and 101 / 2 is 50, so the dialog's corner lies
    // 100 left of and 50 above the centre.
    dialog.resize(201, 101);
    main->CentreDialog(&dialog);
    const QPoint centre = main->mapToGlobal(QPoint(main->width() / 2, main->height() / 2));
    EXPECT_EQ(dialog.pos(), QPoint(centre.x() - 100, centre.y() - 50));

    main->resize(800, 600);
    // Lets the resize reach the status bar before its panels are measured.
    ui::testing::runPendingEvents();
    // The first three panels share what is left after a part that grows with the screen
    // resolution. At 96 dpi that is (800 - 170) / 3 = 210 each.
    for (int panel = 0; panel < 3; ++panel)
        EXPECT_EQ(main->panelWidth(panel), (800 - 170 * main->logicalDpiX() / 96) / 3) << panel;

    main->setPanelText(0, QStringLiteral("a"));
    main->setPanelText(2, QStringLiteral("c"));
    // Clearing empties the message panels but must leave the product name in panel 3.
    main->ClearStatus();
    EXPECT_EQ(main->panelText(0), QString());
    EXPECT_EQ(main->panelText(2), QString());
    EXPECT_EQ(main->panelText(3), QStringLiteral("Arkelon/Efficiency Observer"));
}

TEST_F(MainWindowTest, ClosingAWorkingWindowClearsTheActiveOne)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    openAlogReports(main, m_folder.path() / "alog");
    // A guarded pointer, so that the test can tell afterwards whether the window was really
    // destroyed and not just hidden.
    QPointer<QWidget> reports = shell.intf->ActiveWindow;
    ASSERT_TRUE(main->aExport->isEnabled());
    reports->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(reports.isNull());
    EXPECT_EQ(shell.intf->ActiveWindow, nullptr);
    EXPECT_FALSE(main->aExport->isEnabled());
    EXPECT_FALSE(main->aPrint->isEnabled());
}

// The dialog is filled in and accepted from the timer while the trigger waits. The path is typed
// without a closing slash and stored with one, which keeps the form in which file names can be
// appended directly.
TEST_F(MainWindowTest, PreferencesGiveTheCurrentDataPathAndPrefix)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    QTimer::singleShot(0, main, [this, main] {
        auto* preferences = main->findChild<TfrmPreferences*>();
        ASSERT_NE(preferences, nullptr);
        EXPECT_EQ(preferences->windowTitle(), QStringLiteral("Arkelon/Efficiency Observer Preferences"));
        preferences->edtDataPath->setText(QString::fromStdString((m_folder.path() / "data").string()));
        preferences->edtPrefix->setText(QStringLiteral("ab"));
        preferences->btnOK->click();
    });
    main->Preferences1->trigger();
    EXPECT_EQ(pluginState().Current.DataPath, (m_folder.path() / "data").string() + "/");
    EXPECT_EQ(pluginState().Current.DefaultPrefix, "ab");
    EXPECT_EQ(main->findChild<TfrmPreferences*>(), nullptr);
}

// The box is modal, so the lambda has to close it or the trigger would not return. It notes the
// visibility first, because the box is no longer shown once the result has ended it.
TEST_F(MainWindowTest, AboutShowsTheSharedBoxForTheModule)
{
    FakeShell shell("/opt/helmgate/lib/libarkeo.so");
    TfrmMain* main = open(shell);
    bool shown = false;
    QTimer::singleShot(0, main, [&] {
        for (ui::TForm* form : main->findChildren<ui::TForm*>(QString(), Qt::FindDirectChildrenOnly))
            if (auto* about = dynamic_cast<hgshared::TfrmAbout*>(form)) {
                shown = about->isVisible();
                about->setModalResult(ui::ModalResult::Ok);
            }
    });
    main->About1->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(main->UpdateLocked);
    EXPECT_FALSE(main->Image1->isVisible());
}

// Needs an active working window, since context help is disabled without one.
TEST_F(MainWindowTest, ContextHelpEntersWhatsThisMode)
{
    FakeShell shell;
    TfrmMain* main = open(shell);
    main->aRawData->trigger();
    ASSERT_TRUE(main->aHelp->isEnabled());
    main->aHelp->trigger();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // The mode belongs to the whole application; left on, it would carry over into the tests that
    // follow.
    QWhatsThis::leaveWhatsThisMode();
    EXPECT_EQ(main->aRawData->whatsThis(), QStringLiteral("Review raw data"));
}

} // namespace
} // namespace arkeo::testing
