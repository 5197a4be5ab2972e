// Report layouts on the fake shell: the layout dialog, a chart's save of its report and look, and the look
// applied to a new chart, with the files' texts and the refusals.
#include "BuiltChart.h"
#include "FakeShell.h"

#include "reports/Chart.h"
#include "reports/ChartLayout.h"
#include "reports/LayoutFile.h"
#include "reports/Select.h"
#include "reports/TemplateName.h"

#include "platform/Profile.h"
#include "shell/testing/WhenShown.h"
#include "ui/ChartWidget.h"
#include "ui/FileChooser.h"
#include "ui/testing/Screenshot.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace arkeo::testing {
namespace {

// Reads in binary so that line ends arrive as they are in the file. A file that cannot be opened
// gives an empty text.
std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each search starts one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Opens the main window on a fake shell for each test and offers a report, a built chart and a
// scripted save. Layout files go into a folder of the test's own.
class LayoutTest : public MainWindowTest
{
protected:
    // The folder must exist before a save, since saving does not create missing folders.
    LayoutTest() : m_main(open(m_shell)) { std::filesystem::create_directories(m_folder.path() / "layouts"); }

    // Report 4 is the one a layout names "Open Files". The path ends with a slash because the file
    // dialog must later be asked for exactly this folder.
    TChartDef report()
    {
        TChartDef def = ark1Day(*m_main, 4, 1);
        def.LayoutPath = (m_folder.path() / "layouts").string() + "/";
        return def;
    }

    TfrmChart* build(const TChartDef& def) { return buildChart(*m_main, def); }

    //! Saves the chart's layout into the file under the name, the dialog answered.
    void save(TfrmChart& chart, const std::filesystem::path& file, const QString& name, const QString& description)
    {
        // The replacement answers with the given file and keeps the request for the test to check.
        // It refers to this function's arguments, so the previous chooser must be back before the
        // function returns.
        const ui::FileChooser previous = ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
            m_asked = request;
            return std::optional<QStringList>(QStringList{QString::fromStdString(file.string())});
        });
        // The watch must be set before SaveLayout, which shows the name dialog and waits for it to
        // be answered.
        hgtesting::FormWatch watch;
        watch.whenShown<TfrmTemplateName>([&](TfrmTemplateName& dialog) {
            // The name is set as edit text, not picked from the list, so that a name not yet in
            // the file works too.
            dialog.cbLayouts->setEditText(name);
            dialog.mmDescription->setPlainText(description);
            dialog.btnSave->click();
        });
        chart.SaveLayout();
        ui::setFileChooser(previous);
    }

    // Only makes the path. A test writes the file itself or leaves that to a save.
    std::filesystem::path file(const char* name) { return m_folder.path() / "layouts" / name; }

    // Must stay declared before m_main, whose initialiser opens the window on this shell.
    FakeShell m_shell;
    TfrmMain* m_main;
    // The request of the last save, with its title, filter and folder.
    ui::FileRequest m_asked;
};

// Works on the dialog alone, without a chart, and calls its handlers directly, so no modal loop
// runs.
TEST_F(LayoutTest, TheDialogListsTheLayoutsAndRefusesNamesThatWouldNotReadBack)
{
    const auto layouts = file("dialog.qpl");
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // dialog reads it. The second layout has no description on purpose.
    std::ofstream(layouts, std::ios::binary) << "[First]\nDescription=One\n[Second]\nShift=1\n";
    TfrmTemplateName dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Layout Definition"));
    dialog.LoadLayouts(layouts);
    ASSERT_EQ(dialog.cbLayouts->count(), 2);
    // Loading selects the first layout and shows its description.
    EXPECT_EQ(dialog.LayoutName(), QStringLiteral("First"));
    EXPECT_EQ(dialog.LayoutDescription(), QStringLiteral("One"));
    dialog.cbLayouts->setCurrentIndex(1);
    dialog.cbLayoutsClick();
    EXPECT_EQ(dialog.LayoutDescription(), QStringLiteral("(No Description Available)"));
    EXPECT_EQ(dialog.cbLayouts->property("HelpContext").toInt(), 578);

    // Line breaks become blanks, and the description holds 255 characters.
    dialog.mmDescription->setPlainText(QStringLiteral("two\nlines"));
    EXPECT_EQ(dialog.LayoutDescription(), QStringLiteral("two lines"));
    dialog.mmDescription->setPlainText(QString(300, QLatin1Char('d')));
    // The 300 characters are cut to the limit, not refused.
    EXPECT_EQ(dialog.LayoutDescription().size(), MaxLayoutDescription);
    dialog.mmDescription->setFocus();
    // Return typed into the description must not add a line, as a layout file holds one value to a
    // line.
    QTest::keyClick(dialog.mmDescription, Qt::Key_Return);
    EXPECT_FALSE(dialog.LayoutDescription().contains(QLatin1Char('\n')));

    dialog.btnNewLayoutClick();
    EXPECT_TRUE(dialog.LayoutName().isEmpty());
    EXPECT_TRUE(dialog.LayoutDescription().isEmpty());
    ui::testing::ScriptedResponder boxes;
    // One answer for each of the two refusals that follow.
    boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    // A name of blanks only counts as no name.
    dialog.cbLayouts->setEditText(QStringLiteral("   "));
    dialog.btnSaveClick();
    // The name becomes a section header between [ and ], so a bracket inside it would not read
    // back.
    dialog.cbLayouts->setEditText(QStringLiteral("Bad]name"));
    dialog.btnSaveClick();
    EXPECT_EQ(boxes.texts(), (std::vector<QString>{QStringLiteral("Enter a Layout Name or click Cancel."),
                                                   QStringLiteral("A layout name cannot contain [, ] or control "
                                                                  "characters.")}));
    // A refused name must leave the dialog open, so it has no result yet.
    EXPECT_EQ(dialog.modalResult(), ui::ModalResult::None);
    dialog.cbLayouts->setEditText(QStringLiteral(" Good "));
    dialog.btnSaveClick();
    EXPECT_EQ(dialog.modalResult(), ui::ModalResult::Ok);
    EXPECT_EQ(dialog.LayoutName(), QStringLiteral("Good"));
}

// Saves twice into one section and then reads the file, to show that a second save overwrites the
// values and adds no second copy of a key.
TEST_F(LayoutTest, ASaveWritesTheKeysInOrderAndASecondSaveReplacesThem)
{
    TfrmChart* chart = build(report());
    // The edge colour lives in the graph's settings. The wall colour is held in LayoutKeep, and
    // both must reach the file.
    chart->GSGraph1->settings().cageColour = 4;
    chart->LayoutKeep.cageWallColour = 9;
    const auto layouts = file("saved.qpl");
    save(*chart, layouts, QStringLiteral("Mine"), QStringLiteral("First\nsave"));
    EXPECT_EQ(m_asked.title, QStringLiteral("Save Layout"));
    EXPECT_EQ(m_asked.filter, QStringLiteral("Quorvane EO Layout(*.qpl)|*.QPL"));
    EXPECT_EQ(m_asked.folder.toStdString(), chart->ChartDef.LayoutPath);
    chart->GSGraph1->settings().cageColour = 5;
    chart->ChartDef.Shifts = 2;
    // "mine" finds the section "Mine": names are matched without regard to case, and the section
    // keeps its first spelling.
    save(*chart, layouts, QStringLiteral("mine"), QStringLiteral("Second"));

    const std::string text = fileText(layouts);
    EXPECT_EQ(platform::readProfileSections(layouts), std::vector<std::string>{"Mine"});
    // Counted in the raw text, since reading a key through the profile functions would not reveal
    // a second copy.
    EXPECT_EQ(occurrences(text, "CageEdgeColor="), 1u);
    EXPECT_EQ(occurrences(text, "CageWallColor="), 1u);
    EXPECT_EQ(platform::readProfileString(layouts, "Mine", "CageEdgeColor"), "5");
    EXPECT_EQ(platform::readProfileString(layouts, "Mine", "CageWallColor"), "9");
    EXPECT_EQ(platform::readProfileString(layouts, "Mine", "Description"), "Second");
    EXPECT_EQ(platform::readProfileString(layouts, "Mine", "Shift"), "2");
    EXPECT_EQ(platform::readProfileString(layouts, "Mine", "ReportType"), "Open Files");
    // No measure is selected in this report, and each empty place is written as -1, with ~ between
    // the entries.
    EXPECT_EQ(platform::readProfileString(layouts, "Mine", "SelectedMeasures"),
              "-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1");
    const std::vector<std::string> keys = platform::readProfileKeys(layouts, "Mine");
    // Guards the iterators below, which take the first six keys.
    ASSERT_GE(keys.size(), 20u);
    EXPECT_EQ(
        std::vector<std::string>(keys.begin(), keys.begin() + 6),
        (std::vector<std::string>{"Description", "Shift", "Weekdays", "StartInterval", "EndInterval", "ReportType"}));
    // The report's own keys come first and those of the look follow, so a font key ends the
    // section.
    EXPECT_EQ(keys.back(), "FontStyle");

    // A file that cannot be written: the box, and nothing left behind.
    m_boxes.answer(ui::ModalResult::Ok);
    // The parent folder does not exist, so the write fails, and the save must not create it.
    save(*chart, m_folder.path() / "missing" / "x.qpl", QStringLiteral("Mine"), QString());
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QStringLiteral("Unable to write to layout file.")});
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "missing"));
}

// Gives one chart a look unlike the usual one, saves it, and builds a second chart from a fresh
// definition that names the layout.
TEST_F(LayoutTest, ASavedLookAppliesToANewReport)
{
    TfrmChart* first = build(report());
    // A reference into the first chart, which is still read below, so that chart must stay open to
    // the end.
    ui::ChartSettings& look = first->GSGraph1->settings();
    look.gridStyle = 1;
    look.thickLines = 2;
    look.background = 7;
    look.foreground = 3;
    look.fontSize[1] = 120;
    look.fontStyle[0] = 1;
    first->GSGraph1->model().graphTitle = QStringLiteral("My own title");
    // Rotation and the further backgrounds are not settings of the graph. They are kept beside it
    // so that a load and a later save do not lose them.
    first->LayoutKeep.rotation = 30;
    first->LayoutKeep.backgrounds[3] = 12;
    const auto layouts = file("look.qpl");
    save(*first, layouts, QStringLiteral("Look"), QString());

    TChartDef def = report();
    def.LayoutFile = layouts.string();
    def.LayoutName = "Look";
    // With this set, building the chart applies the layout, and the test makes no call of its own
    // to apply it.
    def.LayoutApplied = true;
    TfrmChart* second = build(def);
    const ui::ChartSettings& applied = second->GSGraph1->settings();
    EXPECT_EQ(applied.gridStyle, 1);
    EXPECT_EQ(applied.thickLines, 2);
    EXPECT_EQ(applied.background, 7);
    EXPECT_EQ(applied.foreground, 3);
    EXPECT_EQ(applied.fontSize[1], 120);
    EXPECT_EQ(applied.fontStyle[0], 1);
    EXPECT_EQ(applied.graphType, look.graphType);
    // The saved title replaces the one the second report would build for itself.
    EXPECT_EQ(second->GSGraph1->model().graphTitle, QStringLiteral("My own title"));
    EXPECT_EQ(second->LayoutKeep.rotation, 30);
    EXPECT_EQ(second->LayoutKeep.backgrounds[3], 12);
    EXPECT_TRUE(m_boxes.texts().empty());
    EXPECT_FALSE(ui::testing::saveScreenshot(*second, QStringLiteral("arkeo-layout-applied")).isEmpty());
}

TEST_F(LayoutTest, ListsApplyTheirEntriesAndMissingKeysKeepTheChart)
{
    const auto layouts = file("lists.qpl");
    // Written elsewhere: CR LF line ends and a Latin-1 title.
    std::ofstream(layouts, std::ios::binary) << "[Lists]\r\nFontStyle=2~0~0~0\r\nFontSize=105~150\r\n"
                                                "Background=-1\r\nLeftTitle=Temp\xe9rature\r\nGridStyle=x\r\n"
                                                "[Broken]\r\nThickLines=3\r\nForeground=4~y~5\r\nFontSize=1\r\n";
    TChartDef def = report();
    TfrmChart* chart = build(def);
    ui::ChartSettings& settings = chart->GSGraph1->settings();
    // These three values differ from what the file could set, so the checks below can tell a kept
    // value from an applied one.
    settings.fontSize[2] = 90;
    settings.fontSize[3] = 80;
    settings.gridStyle = 1;
    // The section has no key for the graph title, so this text must survive the apply.
    const QString builtTitle = chart->GSGraph1->model().graphTitle;
    ASSERT_FALSE(builtTitle.isEmpty());
    chart->ChartDef.LayoutFile = layouts.string();
    chart->ChartDef.LayoutName = "Lists";
    chart->ApplyLayout();
    EXPECT_EQ((std::array<int, 4>{settings.fontStyle[0], settings.fontStyle[1], settings.fontStyle[2],
                                  settings.fontStyle[3]}),
              (std::array<int, 4>{2, 0, 0, 0}));
    // The list has two sizes, so the first two change to 105 and 150, and the other two stay at 90
    // and 80.
    EXPECT_EQ(
        (std::array<int, 4>{settings.fontSize[0], settings.fontSize[1], settings.fontSize[2], settings.fontSize[3]}),
        (std::array<int, 4>{105, 150, 90, 80}));
    EXPECT_EQ(settings.background, -1); // the 8-bit value 255
    EXPECT_EQ(settings.gridStyle, 1);   // no number: kept
    EXPECT_EQ(chart->GSGraph1->model().graphTitle, builtTitle);
    // The single byte E9 of the file becomes the same letter, C3 A9 in UTF-8.
    EXPECT_EQ(chart->GSGraph1->model().leftTitle, QString::fromUtf8("Temp\xc3\xa9rature"));
    EXPECT_TRUE(m_boxes.texts().empty());

    // An entry that is no number ends the apply; what came before it stays.
    m_boxes.answer(ui::ModalResult::Ok);
    chart->ChartDef.LayoutName = "Broken";
    chart->ApplyLayout();
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QStringLiteral("Unable to apply graph values from layout.")});
    // ThickLines is applied before the bad list. In "4~y~5" the 4 is taken, the y stops the apply,
    // and FontSize is not reached, so it stays 105. A bad single number such as GridStyle=x above
    // is passed over without a box.
    EXPECT_EQ(settings.thickLines, 3);
    EXPECT_EQ(settings.foreground, 4);
    EXPECT_EQ(settings.fontSize[0], 105);

    // A missing section or file changes nothing.
    const ui::ChartSettings before = settings;
    chart->ChartDef.LayoutName = "Nowhere";
    chart->ApplyLayout();
    chart->ChartDef.LayoutFile = (m_folder.path() / "none.qpl").string();
    chart->ApplyLayout();
    EXPECT_EQ(settings.thickLines, before.thickLines);
    EXPECT_EQ(settings.fontSize[0], before.fontSize[0]);
    // Still the one box from the broken list: a missing section or file is passed over silently.
    EXPECT_EQ(m_boxes.texts().size(), 1u);
}

// Calls the apply and save functions directly on plain structures, without a chart or a file.
TEST_F(LayoutTest, BackgroundEntriesAreSignedEightBitNumbers)
{
    ui::ChartSettings settings;
    ui::ChartModel model;
    TChartLayoutKeep keep;
    // Each entry keeps its low eight bits, read as signed: 255 becomes -1, -1 stays, 256 becomes 0
    // and 3 stays.
    const std::map<std::string, std::string> keys = {{"Background", "255~-1~256~3"}};
    applyChartLayout(
        [&](std::string_view key) -> std::optional<std::string> {
            // An absent key gives no value, which tells the apply to keep what is there.
            const auto found = keys.find(std::string(key));
            return found == keys.end() ? std::nullopt : std::optional<std::string>(found->second);
        },
        settings, model, keep);
    // The first entry goes to the graph's settings and the later ones to LayoutKeep at their own
    // index.
    EXPECT_EQ(settings.background, -1);
    EXPECT_EQ(keep.backgrounds[1], -1);
    EXPECT_EQ(keep.backgrounds[2], 0);
    EXPECT_EQ(keep.backgrounds[3], 3);
    const auto values = chartLayoutValues(settings, model, keep);
    const auto background =
        std::find_if(values.begin(), values.end(), [](const auto& v) { return v.first == "Background"; });
    // Stops the test here if the key is absent, since the next line reads through the iterator.
    ASSERT_NE(background, values.end());
    // Seven entries are written although four were read. The last three are the defaults, and 255
    // and 256 come back as -1 and 0, not as they were typed.
    EXPECT_EQ(background->second, "-1~-1~0~3~-1~-1~-1");
}

} // namespace
} // namespace arkeo::testing

namespace arkeo::testing {
namespace {

// Goes the whole way through the New Report dialog, to show that a layout brings its report
// settings as well as its look.
TEST_F(LayoutTest, ANewReportFromASavedLayoutHasItsReportAndLook)
{
    TfrmChart* first = build(report());
    ui::ChartSettings& look = first->GSGraph1->settings();
    look.gridStyle = 1;
    look.thickLines = 3;
    first->GSGraph1->model().graphTitle = QStringLiteral("Saved title");
    // The days belong to the report's definition, not to the graph, so they test the other half of
    // the layout.
    first->ChartDef.Weekdays = {false, true, true, true, true, true, false};
    const auto layouts = file("new-report.qpl");
    save(*first, layouts, QStringLiteral("Weekdays"), QStringLiteral("Open files on weekdays"));

    // New Report: the layout applied on the Layouts page, then Create.
    m_registry.writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "DefaultPrefix", "qn");
    // Names the data source for the dialog, since the steps below do not choose one there.
    m_registry.writeString(std::string(PluginKey), "LastDataSource", "ARK1");
    hgtesting::FormWatch watch;
    // Must be in place before the action is triggered, since the dialog is answered while the
    // trigger is still running. The dates are picked by hand, inside the generated months. The
    // file is chosen before the name, and the layout applied before Create.
    watch.whenShown<TfrmSelect>([&](TfrmSelect& select) {
        select.calStart->setSelectedDate(QDate(2025, 3, 3));
        select.calEnd->setSelectedDate(QDate(2025, 3, 3));
        select.pcSetup->setCurrentIndex(2);
        select.LayoutFileClick(QString::fromStdString(layouts.string()));
        select.LayoutClick(QStringLiteral("Weekdays"));
        select.btnApplyLayoutClick();
        select.btnCreate->click();
    });
    m_main->aNewReport->trigger();
    // The fake shell makes each window added to it the active one, so the new chart is found
    // there.
    auto* second = dynamic_cast<TfrmChart*>(m_shell.intf->ActiveWindow.data());
    ASSERT_NE(second, nullptr);
    // Without a new report the first chart would still be active, and the checks below would pass
    // on it.
    ASSERT_NE(second, first);
    // The steps in the dialog pick no report type, so the 4 has to come from the layout.
    EXPECT_EQ(second->ChartDef.ReportNumber, 4);
    EXPECT_EQ(second->ChartDef.Weekdays, first->ChartDef.Weekdays);
    EXPECT_EQ(second->GSGraph1->settings().gridStyle, 1);
    EXPECT_EQ(second->GSGraph1->settings().thickLines, 3);
    EXPECT_EQ(second->GSGraph1->model().graphTitle, QStringLiteral("Saved title"));
    EXPECT_TRUE(m_boxes.texts().empty());
    EXPECT_FALSE(ui::testing::saveScreenshot(*second, QStringLiteral("arkeo-layout-new-report")).isEmpty());
}

} // namespace
} // namespace arkeo::testing
