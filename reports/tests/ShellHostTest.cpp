// The report module in the console shell, under the offscreen platform: the shell opens a report shortcut and
// loads libarkeo.so, the main window fills the host window, the menus merge into the frame's menu bar with the
// chart commands disabled, and a raw data window opens in the work area with Print offered, shows the data
// source's file of a chosen day and beeps when stepped past the last record. The plug-in end to end builds,
// zooms, reads out, prints and exports a chart (ReportFrameEndToEnd). Through the selection's own controls
// (ReportSelectionInShell): a VSET report of two VSETs, a user-defined report with an overlay, a saved layout made
// into a new report, and two charts combined and printed, the page looked at as a picture.
#include "shell/TfrmDLL.h"
#include "shell/TfrmMain.h"

#include "platform/Registry.h"
#include "reports/tools/PerfGen.h"
#include "shell/shared/THGInterface.h"
#include "ui/Beep.h"
#include "ui/ChartWidget.h"
#include "ui/FileChooser.h"
#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace {

constexpr const char* s_consoles = "Software\\Quorvane\\HG\\Consoles";
constexpr const char* s_systems = "Software\\Quorvane\\HG\\Systems";

std::filesystem::path builtModule(const std::string& name)
{
    const char* folder = std::getenv("HELMGATE_LIB");
    return std::filesystem::path(folder ? folder : ".") / name;
}

QAction* itemOf(const QList<QAction*>& items, const QString& caption)
{
    for (QAction* item : items)
        if (item->text() == caption)
            return item;
    return nullptr;
}

class ReportShellHost : public ::testing::Test
{
protected:
    //! The module the shortcut opens, and the shortcut's parameter text.
    virtual std::string moduleName() const { return "libarkeo.so"; }
    virtual std::string shortcutParams() const { return ""; }

    void SetUp() override
    {
        const char* home = std::getenv("HELMGATE_HOME");
        ASSERT_NE(home, nullptr) << "the test runs in an installation folder of its own";
        m_home = home;
        const std::filesystem::path folder = m_home / "modules";
        std::filesystem::create_directories(folder);
        const std::filesystem::path module = folder / moduleName();
        // A fresh copy, never written over in place while a mapping of an earlier run may exist.
        std::filesystem::remove(module);
        std::filesystem::copy_file(builtModule(moduleName()), module);

        platform::Registry& registry = platform::Registry::machine();
        registry.deleteTree("Software\\Quorvane\\HG");
        registry.deleteTree("Software\\Quorvane\\ArkelonEO");
        const std::string shortcut = std::string(s_consoles) + "\\Arkelon EO";
        registry.writeString(shortcut, "ExePath", module.string());
        registry.writeDword(shortcut, "NeedsSystem", 1);
        registry.writeString(shortcut + "\\ARK1", "System", "ARK1");
        registry.writeString(shortcut + "\\ARK1", "Params", shortcutParams());
        registry.writeString(std::string(s_systems) + "\\ARK1", "QNName", "ARK1");
        registry.writeString(std::string(s_systems) + "\\ARK1", "ServerAddress", "127.0.0.1,1");
        // The data source's performance data: March 2025 as the file copy leaves it.
        arkeo::perfgen::Options data;
        data.Folder = m_home / "data";
        data.StartYear = 2025;
        data.StartMonth = 3;
        data.Plausible = true;
        ASSERT_TRUE(arkeo::perfgen::generate(data));
        registry.writeString(std::string(s_systems) + "\\ARK1", "DataPath", data.Folder.string());

        m_frame = std::make_unique<hgframe::TfrmMain>(registry);
        m_frame->resize(1000, 720);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }

    void TearDown() override
    {
        m_frame.reset();
        ui::testing::runPendingEvents();
    }

    std::filesystem::path m_home;
    ui::testing::ScriptedResponder m_boxes;
    std::unique_ptr<hgframe::TfrmMain> m_frame;
};

TEST_F(ReportShellHost, TheShellHostsTheModuleWithItsMenusMerged)
{
    m_frame->OpenShortcut("Arkelon EO", "ARK1");
    const auto hosts = m_frame->hosts();
    ASSERT_EQ(hosts.size(), 1u) << "the shell did not open the shortcut";
    hgframe::TfrmDLL* host = hosts.front();
    hgshared::THGInterface* intf = host->interfaceObject();
    ASSERT_TRUE(intf && intf->MainForm);
    QWidget* main = intf->MainForm;
    EXPECT_EQ(main->parentWidget(), host);
    ui::testing::runPendingEvents();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->geometry(), host->contentsRect()) << "the main window fills its host";

    QAction* display = itemOf(m_frame->mnuMain->actions(), QStringLiteral("&Display"));
    QAction* options = itemOf(m_frame->mnuMain->actions(), QStringLiteral("&Options"));
    ASSERT_TRUE(display && display->menu() && options && options->menu());
    for (const char* caption : {"&New Report ...", "&Raw Data ...", "&Activity Monitor ...", "&Combine Reports ..."}) {
        QAction* item = itemOf(display->menu()->actions(), QString::fromLatin1(caption));
        ASSERT_NE(item, nullptr) << caption;
        EXPECT_TRUE(item->isEnabled()) << caption;
    }
    for (const char* caption : {"&Report Tools ...", "Zoom &In", "Zoom &Out", "Show &Value At Point",
                                "&Export Data ...", "&Save Report Layout ..."}) {
        QAction* item = itemOf(options->menu()->actions(), QString::fromLatin1(caption));
        ASSERT_NE(item, nullptr) << caption;
        EXPECT_FALSE(item->isEnabled()) << caption;
    }
    EXPECT_TRUE(itemOf(options->menu()->actions(), QStringLiteral("&Preferences ..."))->isEnabled());
    EXPECT_NE(itemOf(m_frame->Help1->actions(), QStringLiteral("Arkelon/&EO")), nullptr);
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-in-shell"));

    // Raw Data through the merged copy: a working window of the shell in the module's work area.
    itemOf(display->menu()->actions(), QStringLiteral("&Raw Data ..."))->trigger();
    ui::testing::runPendingEvents();
    ASSERT_EQ(intf->WindowList.size(), 1u);
    QWidget* raw = intf->WindowList.front();
    EXPECT_EQ(intf->ActiveWindow, raw);
    EXPECT_TRUE(raw->isVisible());
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-raw-window"));

    // The data source's file of 17 March shows day 17 at midnight; stepping past the month's last record beeps.
    QTimer::singleShot(0, raw, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog && dialog->objectName() == QStringLiteral("frmOpen"));
        dialog->findChild<QDateEdit*>(QStringLiteral("dpDate"))->setDate(QDate(2025, 3, 17));
        dialog->findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
    });
    raw->findChild<QPushButton*>(QStringLiteral("btnOpenFiles"))->click();
    const auto field = [raw](const char* name) { return raw->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    EXPECT_EQ(field("edDay")->text(), "17");
    EXPECT_EQ(field("edHour")->text(), "0");
    EXPECT_EQ(field("edInt")->text(), "0");
    EXPECT_EQ(field("edCurInt")->text(), "Mon Mar 17, 2025  00:00");
    ui::testing::runPendingEvents();
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-raw-day-17"));
    field("edDay")->setText("31");
    field("edHour")->setText("23");
    field("edInt")->setText("3");
    raw->findChild<QPushButton*>(QStringLiteral("btnDirect"))->click();
    EXPECT_EQ(field("edCurInt")->text(), "Mon Mar 31, 2025  23:45");
    const uint64_t beeps = ui::beepCount();
    raw->findChild<QToolButton*>(QStringLiteral("spnIntDown"))->click();
    EXPECT_EQ(ui::beepCount(), beeps + 1);
    EXPECT_EQ(field("edInt")->text(), "3");

    // Print is offered for it (the PDF page itself is looked at in the main window's own test).
    auto* printAction = main->findChild<QAction*>(QStringLiteral("aPrint"));
    ASSERT_NE(printAction, nullptr);
    EXPECT_TRUE(printAction->isEnabled());
}

//! The merged menu's item of that caption in the menu of that title.
QAction* menuItem(QMenuBar* bar, const QString& menu, const QString& caption)
{
    QAction* top = itemOf(bar->actions(), menu);
    return top && top->menu() ? itemOf(top->menu()->actions(), caption) : nullptr;
}

//! Where a data position (X in the displayed range, Y on the left axis) is drawn on the chart now.
QPoint viewAt(const ui::ChartWidget& chart, double x, double y)
{
    const ui::ChartGeometry geometry = chart.geometryNow();
    return QPointF(geometry.plot.left() + (x + 0.5) * geometry.slotWidth(), geometry.valueY(y, geometry.leftMax))
        .toPoint();
}

// The plug-in end to end: the shortcut's module is the plug-in with a first report's settings taken from the
// parameter text (EndToEndModule.cpp). New Report and Create build an Availability Trend from the generated
// files; the chart is numbered and listed in the shell's window list, a mouse drag zooms it, a click with the
// value readout on fills the status panels, Print and Export write their files, and the pop-up's "Change Report
// Definition ..." opens the selection again.
class ReportFrameEndToEnd : public ReportShellHost
{
protected:
    std::string moduleName() const override { return "libarkeo_e2e.so"; }
    std::string shortcutParams() const override
    {
        // Availability (report 2) as a Trend of 15-minute periods on 3 March 2025.
        return "report=2;style=2;level=0;format=3;from=2025-03-03;to=2025-03-03;print=" + printFile().string();
    }

    void SetUp() override
    {
        ReportShellHost::SetUp();
        std::filesystem::remove(printFile());
    }

    std::filesystem::path printFile() const { return m_home / "chart.pdf"; }

    //! Clicks the selection dialog's Create (or Cancel) once it is shown; `seen` counts the dialogs shown.
    static void createWhenShown(int& seen, bool create = true)
    {
        QTimer::singleShot(0, [&seen, create] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QStringLiteral("frmSelect"))
                return;
            ++seen;
            dialog->findChild<QPushButton*>(create ? QStringLiteral("btnCreate") : QStringLiteral("btnCancel"))
                ->click();
        });
    }
};

TEST_F(ReportFrameEndToEnd, NewReportZoomReadoutPrintExportAndChangeDefinition)
{
    m_frame->OpenShortcut("Arkelon EO", "ARK1");
    const auto hosts = m_frame->hosts();
    ASSERT_EQ(hosts.size(), 1u) << "the shell did not open the shortcut";
    hgshared::THGInterface* intf = hosts.front()->interfaceObject();
    ASSERT_TRUE(intf && intf->MainForm);
    QWidget* main = intf->MainForm;
    ui::testing::runPendingEvents();

    QAction* newReport = menuItem(m_frame->mnuMain, QStringLiteral("&Display"), QStringLiteral("&New Report ..."));
    ASSERT_NE(newReport, nullptr);
    int selections = 0;
    createWhenShown(selections);
    newReport->trigger();
    ui::testing::runPendingEvents();
    EXPECT_EQ(selections, 1);
    ASSERT_EQ(intf->WindowList.size(), 1u) << (m_boxes.texts().empty() ? "" : m_boxes.texts()[0].toStdString());
    QWidget* window = intf->WindowList.front();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("1 - Availability Trend"));
    EXPECT_GE(m_frame->cbWinList->findText(QStringLiteral("1 - Availability Trend")), 0);
    auto* chart = window->findChild<ui::ChartWidget*>(QStringLiteral("GSGraph1"));
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->isVisible());
    ASSERT_EQ(chart->model().numPoints(), 96);
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-frame-chart"));

    // Zoom In from the merged menu, then a drag from 2.3 to 6.5 shows points 4 to 7.
    QAction* zoomIn = menuItem(m_frame->mnuMain, QStringLiteral("&Options"), QStringLiteral("Zoom &In"));
    ASSERT_TRUE(zoomIn && zoomIn->isEnabled());
    zoomIn->trigger();
    const double middle = chart->model().leftAxis.maximum / 2;
    const QPoint from = viewAt(*chart, 2.3, middle / 2);
    const QPoint to = viewAt(*chart, 6.5, middle * 1.9);
    QTest::mousePress(chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(chart, to);
    EXPECT_TRUE(chart->selection());
    QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
    ui::testing::runPendingEvents();
    EXPECT_TRUE(m_boxes.texts().empty());
    EXPECT_EQ(chart->model().firstPoint, 4);
    EXPECT_EQ(chart->model().lastPoint, 7);
    EXPECT_TRUE(menuItem(m_frame->mnuMain, QStringLiteral("&Options"), QStringLiteral("Zoom &Out"))->isEnabled());

    // The value readout on; a click on the second displayed point fills the status panels.
    QAction* readout = menuItem(m_frame->mnuMain, QStringLiteral("&Options"), QStringLiteral("Show &Value At Point"));
    ASSERT_NE(readout, nullptr);
    readout->trigger();
    ui::testing::runPendingEvents();
    ASSERT_TRUE(chart->hotHit);
    const double value = chart->model().value(1, 5).value_or(0);
    const ui::ChartGeometry geometry = chart->geometryNow();
    QTest::mouseClick(chart, Qt::LeftButton, {},
                      QPointF(geometry.pointX(5), geometry.valueY(value, geometry.leftMax)).toPoint());
    auto* status = main->findChild<QStatusBar*>(QStringLiteral("sbStatus"));
    ASSERT_NE(status, nullptr);
    const QList<QLabel*> panels = status->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_GE(panels.size(), 3);
    EXPECT_TRUE(panels[0]->text().startsWith(QStringLiteral("Summary starts "))) << panels[0]->text().toStdString();
    EXPECT_TRUE(panels[0]->text().endsWith(QStringLiteral("01:00"))) << panels[0]->text().toStdString();
    EXPECT_TRUE(panels[1]->text().startsWith(chart->model().leftTitle + " : ")) << panels[1]->text().toStdString();
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-frame-zoomed-readout"));

    // Print writes the chart into the printer's file.
    auto* print = main->findChild<QAction*>(QStringLiteral("aPrint"));
    ASSERT_TRUE(print && print->isEnabled());
    print->trigger();
    QFile pdf(QString::fromStdString(printFile().string()));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 1000);

    // Export writes every point, whatever the zoom.
    const std::filesystem::path exported = m_home / "export.txt";
    std::filesystem::remove(exported);
    const ui::FileChooser previous = ui::setFileChooser([&](QWidget*, const ui::FileRequest&) {
        return std::optional<QStringList>(QStringList{QString::fromStdString(exported.string())});
    });
    menuItem(m_frame->mnuMain, QStringLiteral("&Options"), QStringLiteral("&Export Data ..."))->trigger();
    ui::setFileChooser(previous);
    std::ifstream in(exported, std::ios::binary);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    EXPECT_EQ(lines, 3u + 96u);

    // A right click opens the chart's pop-up; "Change Report Definition ..." opens the selection again.
    QTest::mousePress(chart, Qt::RightButton, {}, from);
    QTest::mouseRelease(chart, Qt::RightButton, {}, from);
    auto* popup = window->findChild<QMenu*>(QStringLiteral("puChart"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    QAction* change = nullptr;
    for (QAction* item : popup->actions())
        if (item->text() == QStringLiteral("Change Report Definition ..."))
            change = item;
    ASSERT_NE(change, nullptr);
    popup->hide();
    createWhenShown(selections, false);
    change->trigger();
    ui::testing::runPendingEvents();
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(intf->WindowList.size(), 1u);

    // A second chart; a click on the first makes it the active one again, in the shell's window list too.
    createWhenShown(selections);
    newReport->trigger();
    ui::testing::runPendingEvents();
    ASSERT_EQ(intf->WindowList.size(), 2u);
    EXPECT_EQ(m_frame->cbWinList->currentText(), QStringLiteral("2 - Availability Trend"));
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(intf->ActiveWindow, window);
    EXPECT_EQ(m_frame->cbWinList->currentText(), QStringLiteral("1 - Availability Trend"));
}

} // namespace

namespace {

//! Runs `steps` on the module's modal form of that object name once it shows; `ran` tells whether it did.
void whenModal(const QString& name, std::function<void(QWidget&)> steps, bool& ran)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, steps = std::move(steps), &ran] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != name)
            return;
        poll->stop();
        poll->deleteLater();
        ran = true;
        steps(*dialog);
    });
    poll->start();
}

template <typename Control> Control* control(QWidget& dialog, const char* name)
{
    auto* found = dialog.findChild<Control*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

//! The data source ARK1 and 3 March 2025 on the selection's Data page, chosen as a person would.
void chooseDay(QWidget& dialog)
{
    auto* sources = control<QComboBox>(dialog, "cbDataSource");
    sources->setCurrentIndex(sources->findText(QStringLiteral("ARK1")));
    emit sources->activated(sources->currentIndex());
    for (const char* name : {"calStart", "calEnd"}) {
        auto* calendar = control<QCalendarWidget>(dialog, name);
        calendar->setSelectedDate(QDate(2025, 3, 3));
        emit calendar->clicked(QDate(2025, 3, 3));
    }
}

//! A click on the report of that name on the selection's Reports page.
void clickReport(QWidget& dialog, const char* name)
{
    control<QTabWidget>(dialog, "pcSetup")->setCurrentIndex(1);
    auto* reports = control<QListWidget>(dialog, "lbReports");
    QListWidgetItem* report = reports->findItems(QLatin1String(name), Qt::MatchExactly).value(0);
    ASSERT_NE(report, nullptr) << name;
    reports->setCurrentItem(report);
    emit reports->itemClicked(report);
}

} // namespace

TEST_F(ReportShellHost, ANewReportIsChosenInTheSelectionAndCombined)
{
    // A data source that may be left on the Data page has a data path and a prefix.
    platform::Registry::machine().writeString(std::string(s_systems) + "\\ARK1", "DefaultPrefix", "qn");
    m_frame->OpenShortcut("Arkelon EO", "ARK1");
    const auto hosts = m_frame->hosts();
    ASSERT_EQ(hosts.size(), 1u) << "the shell did not open the shortcut";
    hgshared::THGInterface* intf = hosts.front()->interfaceObject();
    ASSERT_TRUE(intf && intf->MainForm);
    ui::testing::runPendingEvents();

    // Availability as an hourly Trend line over 3 March 2025, chosen as a person would.
    bool selected = false;
    whenModal(
        QStringLiteral("frmSelect"),
        [](QWidget& dialog) {
            chooseDay(dialog);
            ui::testing::saveScreenshot(dialog, QStringLiteral("arkeo-frame-select-data"));
            clickReport(dialog, "Availability");
            control<QRadioButton>(dialog, "rbStyle2")->click();
            control<QRadioButton>(dialog, "rbSummary1")->click();
            control<QToolButton>(dialog, "btnFormat3")->click();
            ui::testing::saveScreenshot(dialog, QStringLiteral("arkeo-frame-select-reports"));
            control<QTabWidget>(dialog, "pcSetup")->setCurrentIndex(2);
            ui::testing::saveScreenshot(dialog, QStringLiteral("arkeo-frame-select-layouts"));
            control<QPushButton>(dialog, "btnCreate")->click();
        },
        selected);
    menuItem(m_frame->mnuMain, QStringLiteral("&Display"), QStringLiteral("&New Report ..."))->trigger();
    ui::testing::runPendingEvents();
    ASSERT_TRUE(selected);
    ASSERT_EQ(intf->WindowList.size(), 1u) << (m_boxes.texts().empty() ? "" : m_boxes.texts()[0].toStdString());
    QWidget* chartWindow = intf->WindowList.front();
    EXPECT_EQ(chartWindow->windowTitle(), QStringLiteral("1 - Availability Trend"));
    auto* chart = chartWindow->findChild<ui::ChartWidget*>(QStringLiteral("GSGraph1"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->model().numPoints(), 24);
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-frame-selected-chart"));

    // The chart in the combination's first picture.
    menuItem(m_frame->mnuMain, QStringLiteral("&Display"), QStringLiteral("&Combine Reports ..."))->trigger();
    ui::testing::runPendingEvents();
    ASSERT_EQ(intf->WindowList.size(), 2u);
    QWidget* combination = intf->WindowList.back();
    EXPECT_EQ(combination->windowTitle(), QStringLiteral("Combination"));
    bool chosen = false;
    whenModal(
        QStringLiteral("frmComboSelect"),
        [](QWidget& dialog) {
            auto* graphs = control<QListWidget>(dialog, "lbGraphs");
            EXPECT_EQ(graphs->count(), 1);
            EXPECT_TRUE(graphs->item(0)->text().startsWith(QStringLiteral("1 - Availability Trend (")));
            control<QPushButton>(dialog, "btnOK")->click();
        },
        chosen);
    auto* menu = combination->findChild<QMenu*>(QStringLiteral("ComboMenu"));
    ASSERT_NE(menu, nullptr);
    for (QAction* item : menu->actions())
        if (item->objectName() == QStringLiteral("SelectGraph1"))
            item->trigger();
    ui::testing::runPendingEvents();
    EXPECT_TRUE(chosen);
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-frame-combination"));
    EXPECT_TRUE(m_boxes.texts().empty());
}

namespace {

// The report selection's sub-dialogs, the layouts and the combination's print through the shell, as a person
// uses them: every step a click or a typed text on the module's own forms.
class ReportSelectionInShell : public ReportShellHost
{
protected:
    std::string moduleName() const override { return "libarkeo_e2e.so"; }
    std::string shortcutParams() const override { return "print=" + printFile().string(); }
    std::filesystem::path printFile() const { return m_home / "combined.pdf"; }

    void SetUp() override
    {
        ReportShellHost::SetUp();
        platform::Registry::machine().writeString(std::string(s_systems) + "\\ARK1", "DefaultPrefix", "qn");
        std::filesystem::remove(printFile());
    }

    //! Opens the shortcut; the module's interface, or null.
    hgshared::THGInterface* openReports()
    {
        m_frame->OpenShortcut("Arkelon EO", "ARK1");
        const auto hosts = m_frame->hosts();
        if (hosts.size() != 1u)
            return nullptr;
        ui::testing::runPendingEvents();
        m_intf = hosts.front()->interfaceObject();
        return m_intf && m_intf->MainForm ? m_intf : nullptr;
    }

    //! Runs `steps` on the selection that the trigger opens; the active window afterwards (the new chart).
    QWidget* select(QAction* trigger, std::function<void(QWidget&)> steps)
    {
        bool shown = false;
        whenModal(QStringLiteral("frmSelect"), std::move(steps), shown);
        trigger->trigger();
        ui::testing::runPendingEvents();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(m_boxes.texts().empty()) << m_boxes.texts().front().toStdString();
        return m_intf->ActiveWindow;
    }

    QAction* menu(const char* title, const char* caption)
    {
        QAction* item = menuItem(m_frame->mnuMain, QString::fromLatin1(title), QString::fromLatin1(caption));
        EXPECT_NE(item, nullptr) << caption;
        return item;
    }

    static ui::ChartWidget* chartOf(QWidget* window)
    {
        return window ? window->findChild<ui::ChartWidget*>(QStringLiteral("GSGraph1")) : nullptr;
    }

    //! The open-files report of 3 March through New Report.
    QWidget* openFilesChart()
    {
        return select(menu("&Display", "&New Report ..."), [](QWidget& dialog) {
            chooseDay(dialog);
            clickReport(dialog, "Open Files");
            control<QPushButton>(dialog, "btnCreate")->click();
        });
    }

    hgshared::THGInterface* m_intf = nullptr;
};

TEST_F(ReportSelectionInShell, ChangeReportDefinitionMakesAVolumeSetReportOfTwoVSETs)
{
    arkeo::perfgen::Options data;
    data.Folder = m_home / "data";
    data.StartYear = 2025;
    data.StartMonth = 3;
    data.Plausible = true;
    data.VSETs = 5;
    data.AccessesPerDay = 40;
    ASSERT_TRUE(arkeo::perfgen::generate(data));
    ASSERT_NE(openReports(), nullptr);
    QWidget* first = openFilesChart();
    ASSERT_NE(chartOf(first), nullptr);

    auto* popup = first->findChild<QMenu*>(QStringLiteral("puChart"));
    ASSERT_NE(popup, nullptr);
    QAction* change = itemOf(popup->actions(), QStringLiteral("Change Report Definition ..."));
    ASSERT_NE(change, nullptr);
    bool vsetsShown = false;
    QWidget* second = select(change, [&vsetsShown](QWidget& dialog) {
        EXPECT_EQ(control<QTabWidget>(dialog, "pcSetup")->currentIndex(), 1);
        whenModal(
            QStringLiteral("frmVSETSelect"),
            [](QWidget& vsets) {
                auto* names = control<QListWidget>(vsets, "lbVSets");
                ASSERT_EQ(names->count(), 5);
                names->item(0)->setSelected(true);
                names->item(2)->setSelected(true);
                ui::testing::saveScreenshot(vsets, QStringLiteral("arkeo-frame-vsets"));
                control<QPushButton>(vsets, "btnOK")->click();
            },
            vsetsShown);
        clickReport(dialog, "Volume Set Activity (R/W)");
        ui::testing::saveScreenshot(dialog, QStringLiteral("arkeo-frame-select-vset-report"));
        control<QPushButton>(dialog, "btnCreate")->click();
    });
    EXPECT_TRUE(vsetsShown);
    ASSERT_NE(second, first);
    ASSERT_NE(chartOf(second), nullptr);
    EXPECT_TRUE(second->windowTitle().endsWith(QStringLiteral("Volume Set Activity (R/W) Trend")))
        << second->windowTitle().toStdString();
    EXPECT_EQ(chartOf(second)->model().numSets(), 4) << "a read and a write series for each of the two";
    EXPECT_EQ(chartOf(second)->model().numPoints(), 96);
    EXPECT_EQ(m_intf->WindowList.size(), 2u);
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-frame-vset-chart"));
}

//! A drop of the available measure of that name on the wizard's selected list, as primary or overlay measure.
void dropMeasure(QWidget& page, const char* name, bool overlay)
{
    control<QRadioButton>(page, overlay ? "rbOverlay" : "rbPrimary")->setChecked(true);
    auto* measures = control<QListWidget>(page, "lbMeasures");
    QListWidgetItem* item = measures->findItems(QLatin1String(name), Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr) << name;
    measures->setCurrentItem(item);
    QWidget* target = control<QListWidget>(page, "lbSelected")->viewport();
    // The offscreen platform cannot drag; the test module takes this entry and drop as the drag of the current row.
    QMimeData dragged;
    QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(target->rect().center()), Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
}

TEST_F(ReportSelectionInShell, AUserDefinedReportThroughTheWizardDrawsItsOverlay)
{
    ASSERT_NE(openReports(), nullptr);
    bool measuresShown = false;
    bool titlesShown = false;
    QWidget* window = select(menu("&Display", "&New Report ..."), [&](QWidget& dialog) {
        chooseDay(dialog);
        whenModal(
            QStringLiteral("frmUserSelect"),
            [&titlesShown](QWidget& page) {
                EXPECT_FALSE(control<QPushButton>(page, "btnNext")->isEnabled());
                dropMeasure(page, "MB Read", false);
                dropMeasure(page, "MB Written", false);
                dropMeasure(page, "Time QN Was Unavailable", true);
                EXPECT_EQ(control<QListWidget>(page, "lbSelected")->count(), 3);
                ui::testing::saveScreenshot(page, QStringLiteral("arkeo-frame-wizard-measures"));
                whenModal(
                    QStringLiteral("frmUserTitles"),
                    [](QWidget& titles) {
                        control<QLineEdit>(titles, "edChartTitle")->setText(QStringLiteral("Traffic and outages"));
                        ui::testing::saveScreenshot(titles, QStringLiteral("arkeo-frame-wizard-titles"));
                        control<QPushButton>(titles, "btnFinish")->click();
                    },
                    titlesShown);
                control<QPushButton>(page, "btnNext")->click();
            },
            measuresShown);
        clickReport(dialog, "User Defined");
        control<QPushButton>(dialog, "btnCreate")->click();
    });
    EXPECT_TRUE(measuresShown);
    EXPECT_TRUE(titlesShown);
    ui::ChartWidget* chart = chartOf(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->model().graphTitle, QStringLiteral("Traffic and outages"));
    EXPECT_EQ(chart->model().numSets(), 2) << "the two primary measures";
    EXPECT_NE(chart->settings().overlayGraph, 0);
    EXPECT_EQ(chart->model().leftTitle, QStringLiteral("MBytes"));
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-frame-user-defined-overlay"));
}

TEST_F(ReportSelectionInShell, ASavedLayoutMakesANewReportWithItsLook)
{
    ASSERT_NE(openReports(), nullptr);
    QWidget* first = openFilesChart();
    ui::ChartWidget* chart = chartOf(first);
    ASSERT_NE(chart, nullptr);
    chart->settings().gridStyle = 1;
    chart->settings().thickLines = 3;
    chart->model().graphTitle = QStringLiteral("Opens on the third");
    chart->update();

    // Save Report Layout: the file (in the data folder, where the layouts are looked for), then its name.
    const std::filesystem::path layouts = m_home / "data" / "looks.qpl";
    std::filesystem::remove(layouts);
    const ui::FileChooser previous = ui::setFileChooser([&](QWidget*, const ui::FileRequest&) {
        return std::optional<QStringList>(QStringList{QString::fromStdString(layouts.string())});
    });
    bool named = false;
    whenModal(
        QStringLiteral("frmTemplateName"),
        [](QWidget& dialog) {
            control<QComboBox>(dialog, "cbLayouts")->setEditText(QStringLiteral("Third"));
            control<QPlainTextEdit>(dialog, "mmDescription")->setPlainText(QStringLiteral("Opens, thick lines"));
            ui::testing::saveScreenshot(dialog, QStringLiteral("arkeo-frame-layout-name"));
            control<QPushButton>(dialog, "btnSave")->click();
        },
        named);
    menu("&Options", "&Save Report Layout ...")->trigger();
    ui::testing::runPendingEvents();
    ui::setFileChooser(previous);
    ASSERT_TRUE(named);
    ASSERT_TRUE(std::filesystem::exists(layouts));
    EXPECT_TRUE(m_boxes.texts().empty()) << m_boxes.texts().front().toStdString();

    // New Report from that layout alone: the layout brings the report and the look.
    QWidget* second = select(menu("&Display", "&New Report ..."), [](QWidget& dialog) {
        chooseDay(dialog);
        control<QTabWidget>(dialog, "pcSetup")->setCurrentIndex(2);
        auto* files = control<QListWidget>(dialog, "lbLayoutFiles");
        QListWidgetItem* file = files->findItems(QStringLiteral("looks.qpl"), Qt::MatchFixedString).value(0);
        ASSERT_NE(file, nullptr);
        emit files->itemClicked(file);
        auto* names = control<QListWidget>(dialog, "lbLayouts");
        QListWidgetItem* name = names->findItems(QStringLiteral("Third"), Qt::MatchExactly).value(0);
        ASSERT_NE(name, nullptr);
        names->setCurrentItem(name);
        emit names->itemClicked(name);
        EXPECT_EQ(control<QLabel>(dialog, "lblLayoutDescription")->text(), QStringLiteral("Opens, thick lines"));
        control<QPushButton>(dialog, "btnApplyLayout")->click();
        EXPECT_EQ(control<QLabel>(dialog, "lblUsingLayout")->text(), QStringLiteral("Third"));
        ui::testing::saveScreenshot(dialog, QStringLiteral("arkeo-frame-select-layout-applied"));
        control<QPushButton>(dialog, "btnCreate")->click();
    });
    ASSERT_NE(second, first);
    ui::ChartWidget* applied = chartOf(second);
    ASSERT_NE(applied, nullptr);
    EXPECT_TRUE(second->windowTitle().endsWith(QStringLiteral("Open Files Trend")))
        << second->windowTitle().toStdString();
    EXPECT_EQ(applied->model().numPoints(), chart->model().numPoints());
    EXPECT_EQ(applied->settings().gridStyle, 1);
    EXPECT_EQ(applied->settings().thickLines, 3);
    EXPECT_EQ(applied->settings().graphType, chart->settings().graphType);
    EXPECT_EQ(applied->model().graphTitle, QStringLiteral("Opens on the third"));
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-frame-layout-report"));
}

//! The text of a file.
std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(ReportSelectionInShell, TwoChartsCombinedArePrintedOnOnePortraitPage)
{
    ASSERT_NE(openReports(), nullptr);
    ASSERT_NE(chartOf(openFilesChart()), nullptr);
    ASSERT_NE(chartOf(select(menu("&Display", "&New Report ..."),
                             [](QWidget& dialog) {
                                 chooseDay(dialog);
                                 clickReport(dialog, "Availability");
                                 control<QPushButton>(dialog, "btnCreate")->click();
                             })),
              nullptr);

    menu("&Display", "&Combine Reports ...")->trigger();
    ui::testing::runPendingEvents();
    ASSERT_EQ(m_intf->WindowList.size(), 3u);
    QWidget* combination = m_intf->ActiveWindow;
    ASSERT_TRUE(combination && combination->windowTitle() == QStringLiteral("Combination"));
    auto* comboMenu = combination->findChild<QMenu*>(QStringLiteral("ComboMenu"));
    ASSERT_NE(comboMenu, nullptr);
    QAction* selectReport = itemOf(comboMenu->actions(), QStringLiteral("Select Report ..."));
    ASSERT_NE(selectReport, nullptr);
    // The second and the fourth picture, chosen from their pop-ups: the upper and the lower half of the page.
    for (const auto& [picture, row] : {std::pair{"Image2", 0}, std::pair{"Image4", 1}}) {
        auto* image = combination->findChild<QWidget*>(QLatin1String(picture));
        ASSERT_NE(image, nullptr) << picture;
        emit image->customContextMenuRequested(image->rect().center());
        ASSERT_TRUE(comboMenu->isVisible());
        comboMenu->hide();
        bool chosen = false;
        whenModal(
            QStringLiteral("frmComboSelect"),
            [row](QWidget& dialog) {
                auto* graphs = control<QListWidget>(dialog, "lbGraphs");
                EXPECT_EQ(graphs->count(), 2);
                graphs->setCurrentRow(row);
                control<QPushButton>(dialog, "btnOK")->click();
            },
            chosen);
        selectReport->trigger();
        ui::testing::runPendingEvents();
        EXPECT_TRUE(chosen) << picture;
    }
    EXPECT_TRUE(m_boxes.texts().empty()) << m_boxes.texts().front().toStdString();
    ui::testing::saveScreenshot(*m_frame, QStringLiteral("arkeo-frame-combined-two"));

    // Print from the merged menu's window: one portrait page in the printer's file.
    EXPECT_EQ(m_intf->ActiveWindow, combination);
    QAction* print = m_intf->MainForm->findChild<QAction*>(QStringLiteral("aPrint"));
    ASSERT_TRUE(print && print->isEnabled());
    print->trigger();
    const std::string pdf = fileText(printFile());
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(occurrences(pdf, "/Type /Page\n") + occurrences(pdf, "/Type /Page\r"), 1u);
    const size_t box = pdf.find("/MediaBox [");
    ASSERT_NE(box, std::string::npos);
    std::istringstream corners(pdf.substr(box + 11, 40));
    double left = 0, bottom = 0, right = 0, top = 0;
    corners >> left >> bottom >> right >> top;
    EXPECT_LT(right - left, top - bottom) << "two reports print upright";

    // The page as a picture, beside the screenshots: each report in its half, nothing past the side margins.
    const QString page = ui::testing::outputFolder() + QStringLiteral("/arkeo-frame-combined-page");
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                  QString::fromStdString(printFile().string()), page});
    ASSERT_TRUE(render.waitForFinished(60000) && render.exitCode() == 0) << "pdftoppm (scripts/setup) renders the page";
    const QImage image(page + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    const auto inked = [&image](QRect area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return count;
    };
    const int w = image.width();
    const int h = image.height();
    EXPECT_GT(inked(QRect(w / 10, 0, w * 8 / 10, h / 2)), 100) << "the first report in the upper half";
    EXPECT_GT(inked(QRect(w / 10, h / 2, w * 8 / 10, h / 2)), 100) << "the second report in the lower half";
    EXPECT_EQ(inked(QRect(0, 0, w / 12, h)), 0) << "ink left of the reports' places";
    EXPECT_EQ(inked(QRect(w - w / 12, 0, w / 12, h)), 0) << "ink right of the reports' places";
}

} // namespace
