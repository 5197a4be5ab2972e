// The report selection dialog on the fake shell: its set-up from the registry, the three pages' actions, the
// sub-dialogs a report click opens, layouts applied to a new report, and Create with its checks.
#include "FakeShell.h"

#include "reports/Chart.h"
#include "reports/LayoutFile.h"
#include "reports/ListSelect.h"
#include "reports/Preferences.h"
#include "reports/Select.h"
#include "reports/UserWizard.h"

#include "platform/Profile.h"
#include "shell/testing/WhenShown.h"
#include "ui/FileChooser.h"
#include "ui/testing/Screenshot.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace arkeo::testing {
namespace {

// Ends in a backslash so that an entry's name can be appended directly.
const std::string Systems = "Software\\Quorvane\\HG\\Systems\\";

// Gives the tests a main window on a fake shell and a registry with three entries under Systems.
// ARK1 has 3 libraries and 4 devices, and these counts come back as the expected series counts of
// per-library and per-drive reports. Tests that need other registry values write them before
// calling dialog(), because the dialog reads them in its set-up.
class SelectTest : public MainWindowTest
{
protected:
    SelectTest()
    {
        m_registry.writeString(Systems + "ARK1", "DefaultPrefix", "qn");
        m_registry.writeDword(Systems + "ARK1", "Libraries", 3);
        m_registry.writeDword(Systems + "ARK1", "Devices", 4);
        // Has a name and nothing else, for the tests of a source whose data path and prefix are
        // still to be set.
        m_registry.writeString(Systems + "NOPATH", "QNName", "NOPATH");
        // A console server's entry without a storage manager: no data source of reports.
        m_registry.writeString(Systems + "SERVER", "QNName", "");
        m_registry.writeString(Systems + "SERVER", "ServerAddress", "127.0.0.1,8020");
        m_main = open(m_shell);
        m_registry.writeString(std::string(PluginKey), "LastDataSource", "ARK1");
    }

    //! A set-up dialog.
    std::unique_ptr<TfrmSelect> dialog()
    {
        // Setup() reports trouble through SetupFailed, so a test that depends on it checks that
        // flag. The caller owns the dialog, and a second call gives an independent one that starts
        // from whatever the main window and registry hold by then.
        auto select = std::make_unique<TfrmSelect>(m_main);
        select->Setup(*m_main);
        return select;
    }

    // Changes the selected dates without running calStartClick() or calEndClick(), so the rules
    // that move the other date do not apply. A test can therefore leave the end before the start
    // on purpose.
    static void pickDates(TfrmSelect& select, QDate start, QDate end)
    {
        select.calStart->setSelectedDate(start);
        select.calEnd->setSelectedDate(end);
    }

    // Calls the change handler itself after selecting the name, so the source's settings are taken
    // over as they are after a user's choice.
    void chooseSource(TfrmSelect& select, const QString& name)
    {
        select.cbDataSource->setCurrentIndex(select.cbDataSource->findText(name));
        select.cbDataSourceChange();
    }

    // Written in binary so that line ends and Latin-1 bytes reach the reader exactly as the test
    // gives them. The temporary stream closes at the end of its statement, so the file is complete
    // when its path is returned.
    std::filesystem::path layoutFile(const std::string& text, const char* name = "looks.qpl")
    {
        std::filesystem::create_directories(m_folder.path() / "layouts");
        const auto file = m_folder.path() / "layouts" / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Follows the order of the page: the file fills the list of layouts, the layout is chosen from
    // it, and Apply uses that choice.
    void applyLayout(TfrmSelect& select, const std::filesystem::path& file, const QString& name)
    {
        select.LayoutFileClick(QString::fromStdString(file.string()));
        select.LayoutClick(name);
        select.btnApplyLayoutClick();
    }

    FakeShell m_shell;
    TfrmMain* m_main = nullptr;
};

TEST_F(SelectTest, TheFirstNewReportStartsFromTheDefaults)
{
    // Stored in lower case to show that the source is found whatever its case, and that the listed
    // spelling ARK1 ends up in the settings.
    m_registry.writeString(std::string(PluginKey), "LastDataSource", "ark1");
    auto select = dialog();
    ASSERT_FALSE(select->SetupFailed);
    EXPECT_EQ(select->windowTitle(), QStringLiteral("Report Setup"));
    QStringList sources;
    for (int i = 0; i < select->cbDataSource->count(); ++i)
        sources << select->cbDataSource->itemText(i);
    // SERVER is left out because its QNName is empty; the entry for no source comes first.
    EXPECT_EQ(sources, (QStringList{QStringLiteral("(none)"), QStringLiteral("ARK1"), QStringLiteral("NOPATH")}));
    EXPECT_EQ(select->cbDataSource->currentText(), QStringLiteral("ARK1"));
    EXPECT_EQ(select->ChartDef.SourceName, "ARK1");
    EXPECT_EQ(select->seLibraries->value(), 3);
    EXPECT_EQ(select->seDevices->value(), 4);
    EXPECT_TRUE(select->rbStyles[StyleTrend]->isChecked());
    // Formats are numbered from 1, and the buttons are indexed by that number.
    EXPECT_TRUE(select->btnFormats[3]->isChecked());
    EXPECT_TRUE(select->cbContinuous->isChecked());
    EXPECT_TRUE(select->btnFullDay->isChecked());
    EXPECT_EQ(select->edFrom->text(), QStringLiteral("00:00"));
    // An end time shows the last minute of its quarter hour, so a full day ends at 23:59.
    EXPECT_EQ(select->edTo->text(), QStringLiteral("23:59"));
    for (QToolButton* day : select->btnDays)
        EXPECT_TRUE(day->isChecked());
    EXPECT_EQ(select->cbTimezone->currentText(), QStringLiteral("(Local)"));
    EXPECT_EQ(select->lbReports->currentItem(), nullptr);
    EXPECT_EQ(select->lblReportDefinition->text(), QStringLiteral("No report selected"));
    EXPECT_EQ(select->lblUsingLayout->text(), QStringLiteral("None"));
    EXPECT_EQ(select->calEnd->selectedDate(), QDate::currentDate());
    // The default range runs from the first of the current month to today; on the first of a month
    // the two are the same day.
    EXPECT_EQ(select->calStart->selectedDate().day(), 1);
    EXPECT_EQ(select->calEnd->maximumDate(), QDate::currentDate());
    EXPECT_EQ(select->lbReports->count(), ReportCount);
    EXPECT_EQ(select->lbReports->item(0)->text(), QStringLiteral("Availability")); // sorted
    EXPECT_EQ(select->pcSetup->currentIndex(), 0);
    EXPECT_EQ(select->lblLayoutFolder->text().toStdString(), (m_folder.path() / "data").string() + "/");
    select->show();
    EXPECT_FALSE(ui::testing::saveScreenshot(*select, QStringLiteral("arkeo-select-data")).isEmpty());

    // Box answers are queued before the action, because the box is shown and answered while the
    // call is running.
    m_boxes.answer(ui::ModalResult::Ok);
    select->btnCreateClick();
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QStringLiteral("No report type selected.")});
    // A refused Create leaves the main window without a last report, so the next dialog still
    // starts from the defaults.
    EXPECT_TRUE(m_main->NoReportYet);

    // The layout folder falls back to the module's folder when the data source's cannot be used.
    m_registry.writeString(std::string(PluginKey), "LastDataSource", "NOPATH");
    auto other = dialog();
    EXPECT_EQ(other->cbDataSource->currentText(), QStringLiteral("NOPATH"));
    EXPECT_EQ(other->lblLayoutFolder->text(), QStringLiteral("/opt/helmgate/lib/"));
}

TEST_F(SelectTest, StoredShiftsAndZonesThatDoNotReadAreLeftOut)
{
    // The hour does not read, so the first shift keeps its default of 08:00 to 15:59.
    m_registry.writeString(std::string(PluginKey), "1stShift", "xx:00-15:59");
    m_registry.writeString(std::string(PluginKey), "2ndShift", "16:00-24:00"); // the last quarter
    // Times are widened to whole quarter hours: 00:10 lies in quarter 0, which begins at 00:00,
    // and 07:50 lies in quarter 31, which ends at 07:59.
    m_registry.writeString(std::string(PluginKey), "3rdShift", "00:10-07:50");
    m_registry.writeString(std::string(TimezonesKey), "Bogus", "five");
    auto select = dialog();
    ASSERT_FALSE(select->SetupFailed);
    // ShiftTimes is indexed by the shift's number, so 1 is the first shift.
    EXPECT_EQ(select->ShiftTimes[1], (std::pair<std::string, std::string>{"08:00", "15:59"}));
    EXPECT_EQ(select->ShiftTimes[2], (std::pair<std::string, std::string>{"16:00", "23:59"}));
    EXPECT_EQ(select->ShiftTimes[3], (std::pair<std::string, std::string>{"00:00", "07:59"}));
    EXPECT_EQ(select->cbTimezone->findText(QStringLiteral("Bogus")), -1);
    ASSERT_EQ(select->TimeZones.size(), 12u); // the eleven first-run zones and "(Local)", sorted
    EXPECT_EQ(select->TimeZones.front().Name, "(Local)");
    EXPECT_EQ(select->TimeZones[1].Name, "Alaska");
    EXPECT_EQ(select->TimeZones[1].Hours, -9);
    // Looked up by name, because the list is sorted and its rows say nothing about the hours.
    select->cbTimezone->setCurrentIndex(select->cbTimezone->findText(QStringLiteral("Pacific")));
    // Moves the chosen zone into ChartDef, both as a name and as its offset in hours; the checks
    // below read it from there.
    ASSERT_TRUE(select->TakeChoices());
    EXPECT_EQ(select->ChartDef.ZoneName, "Pacific");
    EXPECT_EQ(select->ChartDef.ZoneOffset, -8);
}

TEST_F(SelectTest, ShiftButtonsFollowTheTableAndTheSpinButtonsWrap)
{
    auto select = dialog();
    const struct
    {
        std::vector<int> pressed; // shift buttons clicked in turn
        int32_t shifts;
        const char* from;
        // The shifts form a bit mask: the buttons stand for 1, 2 and 4. Buttons 1 and 3 give 5 and
        // the span 00:00 to 15:59, since the third shift comes before the first in the day.
        // Buttons 2 and 3 give 6 and run over midnight, 16:00 to 07:59. All three give 7, a whole
        // day counted from 08:00. Pressing button 1 twice returns to 0, the full day.
        const char* to;
    } cases[] = {
        {{1}, 1, "08:00", "15:59"},       {{2}, 2, "16:00", "23:59"},    {{1, 2}, 3, "08:00", "23:59"},
        {{3}, 4, "00:00", "07:59"},       {{1, 3}, 5, "00:00", "15:59"}, {{2, 3}, 6, "16:00", "07:59"},
        {{1, 2, 3}, 7, "08:00", "07:59"}, {{1, 1}, 0, "00:00", "23:59"},
    };
    for (const auto& c : cases) {
        // Shift buttons toggle, so each case starts from Full day; otherwise the shifts left
        // pressed by the case before would be switched off or added in.
        select->btnFullDay->click();
        for (const int shift : c.pressed)
            select->btnShifts[size_t(shift - 1)]->click();
        EXPECT_EQ(select->ChartDef.Shifts, c.shifts);
        EXPECT_EQ(select->btnFullDay->isChecked(), c.shifts == 0);
        EXPECT_EQ(select->edFrom->text(), QLatin1String(c.from)) << c.shifts;
        EXPECT_EQ(select->edTo->text(), QLatin1String(c.to)) << c.shifts;
    }
    // Full day releases the shifts.
    select->btnShifts[0]->click();
    select->btnFullDay->click();
    EXPECT_FALSE(select->btnShifts[0]->isChecked());
    EXPECT_EQ(select->ChartDef.Shifts, 0);

    select->btnToUp->click(); // 95 wraps to 0
    EXPECT_EQ(select->ChartDef.EndQuarter, 0);
    // Quarter 0 as an end is shown by its last minute, hence 00:14 and not 00:00.
    EXPECT_EQ(select->edTo->text(), QStringLiteral("00:14"));
    select->btnFromDown->click(); // 0 wraps to 95
    EXPECT_EQ(select->ChartDef.StartQuarter, 95);
    // As a start, quarter 95 is shown by its first minute: 95 * 15 = 1425 minutes, which is 23:45.
    EXPECT_EQ(select->edFrom->text(), QStringLiteral("23:45"));
    select->btnFromUp->click();
    EXPECT_EQ(select->edFrom->text(), QStringLiteral("00:00"));

    // The box starts out checked, so one click turns it off, and the explanation beside it changes
    // to the matching text.
    select->cbContinuous->click();
    EXPECT_FALSE(select->ChartDef.Continuous);
    EXPECT_EQ(select->lblContinuous->text().toStdString(), std::string(NotContinuousExplanation));
}

TEST_F(SelectTest, CalendarsLinkMonthsAndRefuseAnEndBeforeTheStart)
{
    auto select = dialog();
    // The end lies before the start here. Which date gives way depends on the calendar clicked
    // afterwards.
    pickDates(*select, QDate(2025, 3, 10), QDate(2025, 3, 5));
    select->calStartClick(); // the start after the end moves the end to its month's last day
    EXPECT_EQ(select->calEnd->selectedDate(), QDate(2025, 3, 31));
    pickDates(*select, QDate(2025, 3, 10), QDate(2025, 2, 5));
    // After a click on the end calendar the start gives way: it goes to the first day of the end's
    // month.
    select->calEndClick();
    EXPECT_EQ(select->calStart->selectedDate(), QDate(2025, 2, 1));
    // Linking takes effect at once: the end moves to the last day of the start's month, from
    // February 5 to February 28.
    select->cbLinkMonths->click();
    EXPECT_TRUE(select->ChartDef.LinkMonths);
    EXPECT_EQ(select->calEnd->selectedDate(), QDate(2025, 2, 28));
    select->calStart->setSelectedDate(QDate(2025, 4, 3));
    select->calStartClick();
    EXPECT_EQ(select->calEnd->selectedDate(), QDate(2025, 4, 30));
    // The end never passes today.
    const QDate today = QDate::currentDate();
    // With the months linked the end would go to the last day of this month, which usually lies
    // ahead, so it stops at today.
    select->calStart->setSelectedDate(QDate(today.year(), today.month(), 1));
    select->calStartClick();
    EXPECT_EQ(select->calEnd->selectedDate(), today);

    const QString refusal = QStringLiteral("End date and time must be greater than the start date and time.");
    // Set without the click handlers, which would repair the order before TakeChoices() could see
    // it.
    select->calStart->setSelectedDate(QDate(2025, 3, 5));
    select->calEnd->setSelectedDate(QDate(2025, 3, 4));
    m_boxes.answer(ui::ModalResult::Ok);
    EXPECT_FALSE(select->TakeChoices()); // an earlier end date, whatever the quarters
    select->calEnd->setSelectedDate(QDate(2025, 3, 5));
    // Up moves the start from quarter 0 to 1; on the next line the end wraps from 95 to 0.
    select->btnFromUp->click();
    select->btnToUp->click(); // the same day, the end (00:14) before the start (00:15)
    m_boxes.answer(ui::ModalResult::Ok);
    EXPECT_FALSE(select->TakeChoices());
    EXPECT_EQ(m_boxes.texts(), (std::vector<QString>{refusal, refusal}));
    // The date is compared before the quarter: with the end a day later, an end time earlier than
    // the start time is accepted.
    select->calEnd->setSelectedDate(QDate(2025, 3, 6));
    EXPECT_TRUE(select->TakeChoices());
    EXPECT_EQ(select->ChartDef.EndDay, 6);
}

TEST_F(SelectTest, PickedFilesGiveTheRangeAndTheCustomSource)
{
    // The four digits before the extension are year and month, and what stands before them is the
    // prefix: qn0102.PDF gives qn and February 2001. Two-digit years up to 37 fall in the 2000s
    // and 38 onward in the 1900s. The range runs from the first day of the earliest month to the
    // last day of the latest. In the fifth case the names with another prefix or form add nothing
    // to the range.
    const struct
    {
        QStringList names;
        bool taken;
        const char* prefix;
        QDate first;
        QDate last;
    } cases[] = {
        {{"/d/qn0011.PDF", "/d/qn0102.PDF"}, true, "qn", QDate(2000, 11, 1), QDate(2001, 2, 28)},
        {{"/d/0103.pdf"}, true, "", QDate(2001, 3, 1), QDate(2001, 3, 31)},     // 8 characters
        {{"/d/a9912.Pdf"}, true, "a", QDate(1999, 12, 1), QDate(1999, 12, 31)}, // 9 characters
        {{"/d/qn3801.PDF"}, true, "qn", QDate(1938, 1, 1), QDate(1938, 1, 31)},
        {{"/d/qn3701.PDF", "/d/xy9901.PDF", "/d/notes.PDF"}, true, "qn", QDate(2037, 1, 1), QDate(2037, 1, 31)},
        {{"/d/qn0113.PDF"}, false, "", {}, {}}, // month 13
        {{"/d/abcde0101.PDF"}, false, "", {}, {}},
        {{"/d/qn01a1.PDF"}, false, "", {}, {}},
        {{"/d/qn0101.VDF"}, false, "", {}, {}},
    };
    for (const auto& c : cases) {
        const std::optional<TPickedMonths> picked = pickedMonths(c.names);
        // An assertion, because a wrongly empty result must not be dereferenced below.
        ASSERT_EQ(picked.has_value(), c.taken) << c.names.join(QLatin1Char(' ')).toStdString();
        if (!picked)
            continue;
        EXPECT_EQ(picked->Prefix, c.prefix);
        EXPECT_EQ(picked->First, c.first);
        EXPECT_EQ(picked->Last, c.last);
    }

    auto select = dialog();
    // A prefix that differs from the files' one, to show that picking files replaces it.
    select->edPrefix->setText(QStringLiteral("ab"));
    ui::FileRequest asked;
    // Stands in for the system's file dialog and keeps the request, so its kind and title can be
    // checked. The earlier chooser is put back before the test ends, because this one refers to
    // local variables.
    const ui::FileChooser previous = ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        asked = request;
        return std::optional<QStringList>(
            QStringList{QStringLiteral("/srv/perf/qn0011.PDF"), QStringLiteral("/srv/perf/qn0102.PDF")});
    });
    select->btnBrowse->click();
    EXPECT_EQ(asked.kind, ui::FileRequest::Kind::OpenFiles);
    EXPECT_EQ(asked.title, QStringLiteral("Select PDF Files"));
    EXPECT_EQ(select->calStart->selectedDate(), QDate(2000, 11, 1));
    EXPECT_EQ(select->calEnd->selectedDate(), QDate(2001, 2, 28));
    // Picked files belong to no listed source, so the list goes back to its first entry and the
    // source's name is built from the prefix. The data path is the files' folder with a closing
    // slash.
    EXPECT_EQ(select->cbDataSource->currentText(), QStringLiteral("(none)"));
    EXPECT_EQ(select->ChartDef.SourceName, "Custom (qn)");
    EXPECT_EQ(select->ChartDef.Prefix, "qn");
    EXPECT_EQ(select->ChartDef.DataPath, "/srv/perf/");

    // A name of another form shows the box and changes nothing.
    ui::setFileChooser([](QWidget*, const ui::FileRequest&) {
        return std::optional<QStringList>(QStringList{QStringLiteral("/tmp/report.PDF")});
    });
    m_boxes.answer(ui::ModalResult::Ok);
    select->btnBrowse->click();
    ui::setFileChooser(previous);
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QStringLiteral("Invalid file name selected.")});
    EXPECT_EQ(select->ChartDef.DataPath, "/srv/perf/");
    EXPECT_EQ(select->calStart->selectedDate(), QDate(2000, 11, 1));

    // Typing a prefix chooses "(none)".
    chooseSource(*select, QStringLiteral("ARK1"));
    // A key event, so the field takes it as typing. The x lands behind the qn that choosing ARK1
    // put there, which makes qnx.
    QTest::keyClick(select->edPrefix, Qt::Key_X);
    EXPECT_EQ(select->cbDataSource->currentText(), QStringLiteral("(none)"));
    EXPECT_EQ(select->ChartDef.SourceName, "Custom (qnx)");
}

TEST_F(SelectTest, StylesDecideTheSummaryLevelsAndFormats)
{
    auto select = dialog();
    // A Unit Summary has one value per unit, so Combined is the one level left enabled and is
    // selected for the user.
    select->rbStyles[StyleUnitSummary]->click();
    for (int level = 0; level < 6; ++level)
        EXPECT_EQ(select->rbSummaries[size_t(level)]->isEnabled(), level == LevelCombined) << level;
    EXPECT_TRUE(select->rbSummaries[LevelCombined]->isChecked());
    EXPECT_EQ(select->ChartDef.SummaryLevel, LevelCombined);

    // A Correlation is drawn as format 5, Scatter; the four other formats are switched off and the
    // format changes along with the style.
    select->rbStyles[StyleCorrelation]->click();
    EXPECT_TRUE(select->btnFormats[5]->isChecked());
    EXPECT_EQ(select->ChartDef.Format, 5);
    for (int format = 1; format <= 4; ++format)
        EXPECT_FALSE(select->btnFormats[size_t(format)]->isEnabled());
    EXPECT_EQ(select->ChartDef.SummaryLevel, LevelNone); // Combined is not allowed: the lowest one
    select->rbStyles[StyleDailyProfile]->click();
    EXPECT_TRUE(select->btnFormats[1]->isEnabled());
    EXPECT_TRUE(select->rbSummaries[LevelHourly]->isEnabled());
    // A Daily Profile shows the course of a day, so the daily level is disabled while the hourly
    // one stays available.
    EXPECT_FALSE(select->rbSummaries[LevelDaily]->isEnabled());
    select->rbStyles[StyleWeeklyProfile]->click();
    EXPECT_EQ(select->ChartDef.SummaryLevel, LevelDaily);

    // A report without a Correlation takes Trend in its place.
    select->rbStyles[StyleCorrelation]->click();
    int32_t without = 0;
    // Looks the report up by its style mask instead of fixing a number. VSET, user-defined and
    // per-drive reports are passed over because choosing them can open a further dialog, which
    // this test does not answer.
    for (int32_t report = 1; report <= ReportCount && without == 0; ++report)
        if ((reportDef(report)->NoStyles & NoCorrelation) != 0 && !isVSETReport(report) &&
            report != UserDefinedReport && !isPerDriveReport(report))
            without = report;
    ASSERT_NE(without, 0);
    // Correlation is still selected when this report is chosen, so the dialog has to replace the
    // style as well as disable its button.
    select->ReportClick(without);
    EXPECT_FALSE(select->rbStyles[StyleCorrelation]->isEnabled());
    EXPECT_EQ(select->ChartDef.Style, StyleTrend);
    select->pcSetup->setCurrentIndex(1);
    EXPECT_EQ(select->pcSetup->currentIndex(), 1);
    EXPECT_FALSE(ui::testing::saveScreenshot(*select, QStringLiteral("arkeo-select-reports")).isEmpty());
}

TEST_F(SelectTest, CreateAsksOnlyWhenThePointsPassTheLimit)
{
    auto select = dialog();
    // No box answer is queued, since Create is expected to go through without asking.
    select->ReportClick(4); // Open Files
    pickDates(*select, QDate(2025, 3, 1), QDate(2025, 3, 31));
    select->btnCreateClick();
    EXPECT_TRUE(m_boxes.texts().empty());
    // 31 days of 96 quarter hours are 2976 points, which stays within the limit.
    EXPECT_EQ(select->ChartDef.PointCount, 31 * 96);
    EXPECT_EQ(m_main->LastReport.PointCount, 31 * 96);
    EXPECT_FALSE(m_main->NoReportYet);
    // Create also stores the source, so that a later first dialog can start from it.
    EXPECT_EQ(m_registry.readString(std::string(PluginKey), "LastDataSource").valueOr(""), "ARK1");

    auto second = dialog(); // starts from the report just made
    EXPECT_EQ(second->lbReports->currentItem()->text(), QStringLiteral("Open Files"));
    EXPECT_EQ(second->calStart->selectedDate(), QDate(2025, 3, 1));
    // 61 days of 96 quarter hours would be 5856 points, which passes the limit and brings up the
    // question.
    pickDates(*second, QDate(2025, 4, 1), QDate(2025, 5, 31));
    m_boxes.answer(ui::ModalResult::Cancel);
    second->btnCreateClick();
    // Cancel makes no report and leaves the level as it was, so the second Create asks the same
    // question again.
    EXPECT_EQ(second->ChartDef.SummaryLevel, LevelNone);
    m_boxes.answer(ui::ModalResult::Ok);
    second->btnCreateClick();
    ASSERT_EQ(m_boxes.records().size(), 2u);
    EXPECT_EQ(m_boxes.records()[1].buttons, (ui::Buttons{ui::ModalResult::Ok, ui::ModalResult::Cancel}));
    // Ok accepts the coarser level in place of quarter hours: 61 * 24 = 1464 points. The radio
    // button follows, so the page shows what was used.
    EXPECT_EQ(second->ChartDef.SummaryLevel, LevelHourly);
    EXPECT_TRUE(second->rbSummaries[LevelHourly]->isChecked());
    EXPECT_EQ(m_main->LastReport.PointCount, 1464);
}

TEST_F(SelectTest, ACreateThatMakesNoReportRefusesTheCloseItAsksFor)
{
    m_boxes.answer(ui::ModalResult::Ok);
    auto select = dialog();
    // ShowModal() blocks, so the steps are queued first and run in its event loop. The inner timer
    // gives the refused close a turn of the loop before the dialog's state is looked at.
    QTimer::singleShot(0, select.get(), [&] {
        select->btnCreate->click(); // no report: the box, and the dialog stays
        QTimer::singleShot(0, select.get(), [&] {
            EXPECT_TRUE(select->isVisible());
            // The refusal holds for one close: the flag is down again, so the next Create can end
            // the dialog.
            EXPECT_FALSE(select->StayOpen);
            select->ReportClick(4);
            pickDates(*select, QDate(2025, 3, 1), QDate(2025, 3, 2));
            select->btnCreate->click();
        });
    });
    EXPECT_EQ(select->ShowModal(), ui::ModalResult::Ok);
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QStringLiteral("No report type selected.")});
}

TEST_F(SelectTest, TheDataPageNeedsAPathAndPrefixFromThePreferences)
{
    auto select = dialog();
    chooseSource(*select, QStringLiteral("NOPATH"));
    select->show();
    hgtesting::FormWatch watch;
    const QString dataFolder = QString::fromStdString((m_folder.path() / "nopath").string());
    std::filesystem::create_directories(m_folder.path() / "nopath");
    // Registered before the page change, because the preferences open from inside
    // setCurrentIndex() and would otherwise wait for someone to close them.
    watch.whenShown<TfrmPreferences>([](TfrmPreferences& preferences) { preferences.btnCancel->click(); });
    m_boxes.answer(ui::ModalResult::Ok);
    select->pcSetup->setCurrentIndex(1);
    EXPECT_EQ(select->pcSetup->currentIndex(), 0); // Cancel there: the page stays
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], QStringLiteral("You need to configure the preferences for the selected\ndata "
                                                 "source.  It must at least have a data path and prefix."));

    watch.whenShown<TfrmPreferences>([&](TfrmPreferences& preferences) {
        // The preferences open on the source chosen in this dialog, so what is entered goes to the
        // right entry.
        EXPECT_EQ(preferences.cbDataSource->currentText(), QStringLiteral("NOPATH"));
        preferences.edtDataPath->setText(dataFolder);
        preferences.edtPrefix->setText(QStringLiteral("np"));
        preferences.btnOK->click();
    });
    m_boxes.answer(ui::ModalResult::Ok);
    // The layouts page has the same condition as the reports page. Once a path and prefix are
    // stored, the move goes ahead without another click.
    select->pcSetup->setCurrentIndex(2);
    EXPECT_EQ(select->pcSetup->currentIndex(), 2);
    // The new values are taken into the open dialog as well as the registry, and the path gains a
    // closing slash.
    EXPECT_EQ(select->ChartDef.DataPath, dataFolder.toStdString() + "/");
    EXPECT_EQ(select->edPrefix->text(), QStringLiteral("np"));
    EXPECT_EQ(m_registry.readString(Systems + "NOPATH", "DefaultPrefix").valueOr(""), "np");
}

TEST_F(SelectTest, ReportClicksOpenTheVSETLibraryAndWizardDialogs)
{
    // Writes files for March 2025 with four VSETs into the folder ARK1 reads from; the VSET dialog
    // takes its list of names from there.
    perfgen::Options data;
    data.Folder = m_folder.path() / "data";
    data.StartYear = 2025;
    data.StartMonth = 3;
    data.VSETs = 4;
    data.AccessesPerDay = 10;
    perfgen::generate(data);
    auto select = dialog();
    hgtesting::FormWatch watch;

    // Volume Set Activity (R/W): two VSETs, two series each.
    watch.whenShown<TfrmVSETSelect>([](TfrmVSETSelect& vsets) {
        ASSERT_EQ(vsets.lbVSets->count(), 4);
        vsets.lbVSets->item(3)->setSelected(true);
        vsets.lbVSets->item(1)->setSelected(true);
        vsets.btnOK->click();
    });
    select->ReportClick(23);
    // Two chosen VSETs times the 2 series this report has for each.
    EXPECT_EQ(select->ChartDef.SeriesCount, 4);
    std::vector<int32_t> selections;
    for (const TVSETEntry& entry : select->ChartDef.VSETList)
        selections.push_back(entry.Selection);
    // The list keeps all four VSETs. The two chosen ones carry the numbers 1 and 2, and the checks
    // look for one of each.
    EXPECT_EQ(selections.size(), 4u);
    EXPECT_EQ(std::count(selections.begin(), selections.end(), 1), 1);
    EXPECT_EQ(std::count(selections.begin(), selections.end(), 2), 1);
    // Cancel keeps the choice made before.
    watch.whenShown<TfrmVSETSelect>([](TfrmVSETSelect& vsets) { vsets.btnCancel->click(); });
    select->ReportClick(12);
    EXPECT_EQ(select->ChartDef.VSETList.size(), 4u);

    // Without a name file: the reader's box.
    select->edPrefix->setText(QStringLiteral("zz"));
    // The box comes in place of the VSET dialog, so no watch is registered for this click.
    m_boxes.answer(ui::ModalResult::Ok);
    select->ReportClick(12);
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith(QStringLiteral("Unable to open VSET name file: ")));
    // Put back so that the rest of the test has its files again.
    select->edPrefix->setText(QStringLiteral("qn"));

    // A per-drive report with three libraries asks for one.
    int32_t perDrive = 0;
    // Takes the first per-drive report in the table, so the test does not depend on its number.
    for (int32_t report = 1; report <= ReportCount && perDrive == 0; ++report)
        if (isPerDriveReport(report))
            perDrive = report;
    watch.whenShown<TfrmLibSelect>([](TfrmLibSelect& libraries) {
        EXPECT_EQ(libraries.lbLibs->count(), 3);
        // Rows count from zero and libraries from one: row 2 is library 3.
        libraries.lbLibs->setCurrentRow(2);
        libraries.btnDone->click();
    });
    select->ReportClick(perDrive);
    EXPECT_EQ(select->ChartDef.Library, 3);
    EXPECT_EQ(select->ChartDef.SeriesCount, 4); // the devices

    // The user-defined report: its wizard, cancelled, then Create refuses.
    watch.whenShown<TfrmUserSelect>([](TfrmUserSelect& page) { page.btnCancel->click(); });
    select->ReportClick(UserDefinedReport);
    // -1 marks the end of the measures, so in the first place it means that none were chosen.
    EXPECT_EQ(select->ChartDef.Measures[0], -1);
    m_boxes.answer(ui::ModalResult::Ok);
    select->btnCreateClick();
    EXPECT_EQ(m_boxes.texts().back(), QStringLiteral("No measures selected for user defined report."));
}

TEST_F(SelectTest, CreateCountsTheSeriesFromTheChoicesOfNow)
{
    auto select = dialog();
    pickDates(*select, QDate(2025, 3, 1), QDate(2025, 3, 2));
    select->ReportClick(4);
    // Sets the fields directly to leave out the wizard. The click on report 4 above is what gives
    // the list a selected report, which Create asks for.
    select->ChartDef.ReportNumber = UserDefinedReport; // as the wizard leaves it
    select->ChartDef.Measures = TChartDef::filledMeasures();
    select->ChartDef.Measures[0] = 11;
    select->ChartDef.Measures[1] = 17;
    // A count made for three libraries: one series from one measure and one per library from the
    // other. It is out of date as soon as the spin edit below says five.
    select->ChartDef.SeriesCount = 1 + 3;
    select->seLibraries->setValue(5);
    select->btnCreateClick();
    // Counted again by Create: 1 + 5 = 6.
    EXPECT_EQ(m_main->LastReport.SeriesCount, 6);

    auto vsets = dialog();
    pickDates(*vsets, QDate(2025, 3, 1), QDate(2025, 3, 2));
    vsets->ChartDef.ReportNumber = 23;
    // A Selection of 0 means not chosen, so A and C count: two VSETs with 2 series each make 4,
    // whatever number was stored.
    vsets->ChartDef.VSETList = {{"A", 1}, {"B", 0}, {"C", 2}};
    vsets->ChartDef.SeriesCount = 1; // as a layout's Sets may leave it
    vsets->btnCreateClick();
    EXPECT_EQ(m_main->LastReport.SeriesCount, 4);
}

TEST_F(SelectTest, ALayoutAppliesItsReportKeys)
{
    // Intervals are quarter hours of the day: 32 * 15 minutes is 08:00, and interval 63 ends at
    // 15:59. Bare holds just the two keys a layout must have, which shows the fallback for a
    // missing description.
    const auto file = layoutFile("[Office hours]\n"
                                 "Description=Hit rate by the hour\n"
                                 "Shift=1\nWeekdays=0~1~1~1~1~1~0\nStartInterval=32\nEndInterval=63\n"
                                 "ReportType=Hit Rate\nChartStyle=2\nSummary=1\nContinuous=0\nRepFormat=3\nLib=0\n"
                                 "SelectedMeasures=-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1~-1\n"
                                 "OverlayMeasure=0\nSets=1\n"
                                 "[Bare]\nWeekdays=1~1~1~1~1~1~1\nSelectedMeasures=-1\n",
                                 "Looks.QPL");
    // Set before the dialog is made, since set-up fills the list of layout files from this folder.
    m_registry.writeString(Systems + "ARK1", "LayoutPath", file.parent_path().string());
    auto select = dialog();
    ASSERT_EQ(select->lbLayoutFiles->count(), 1); // the mask in either case
    EXPECT_EQ(select->lbLayoutFiles->item(0)->text(), QStringLiteral("Looks.QPL"));
    select->LayoutFileClick(QString::fromStdString(file.string()));
    EXPECT_EQ(select->lbLayouts->count(), 2);
    // Choosing a file merely lists its layouts; Apply waits until one of them is clicked.
    EXPECT_FALSE(select->btnApplyLayout->isEnabled());
    select->LayoutClick(QStringLiteral("Bare"));
    EXPECT_EQ(select->lblLayoutDescription->text(), QStringLiteral("No description provided."));
    select->LayoutClick(QStringLiteral("Office hours"));
    EXPECT_EQ(select->lblLayoutDescription->text(), QStringLiteral("Hit rate by the hour"));
    EXPECT_TRUE(select->btnApplyLayout->isEnabled());
    EXPECT_TRUE(select->btnDeleteLayout->isEnabled());
    select->btnApplyLayoutClick();
    const TChartDef& settings = select->ChartDef;
    EXPECT_EQ(select->lblUsingLayout->text(), QStringLiteral("Office hours"));
    EXPECT_EQ(select->lbReports->currentItem()->text(), QStringLiteral("Hit Rate"));
    // The list is sorted by name, so the report's number is kept in the item's user data and
    // cannot be taken from the row.
    EXPECT_EQ(settings.ReportNumber, select->lbReports->currentItem()->data(Qt::UserRole).toInt());
    EXPECT_EQ(settings.Shifts, 1);
    EXPECT_TRUE(select->btnShifts[0]->isChecked());
    EXPECT_EQ(settings.Weekdays, (std::array<bool, 7>{false, true, true, true, true, true, false}));
    EXPECT_FALSE(select->btnDays[0]->isChecked());
    EXPECT_EQ(select->edFrom->text(), QStringLiteral("08:00"));
    EXPECT_EQ(select->edTo->text(), QStringLiteral("15:59"));
    EXPECT_EQ(settings.Style, StyleTrend);
    EXPECT_EQ(settings.SummaryLevel, LevelHourly);
    EXPECT_FALSE(settings.Continuous);
    EXPECT_EQ(settings.Format, 3);
    EXPECT_TRUE(settings.LayoutApplied);
    EXPECT_EQ(settings.LayoutName, "Office hours");
    EXPECT_TRUE(select->btnClearLayout->isEnabled());
    // The layout in use cannot be deleted, while Clear becomes available.
    EXPECT_FALSE(select->btnDeleteLayout->isEnabled());
    select->pcSetup->setCurrentIndex(2);
    EXPECT_FALSE(ui::testing::saveScreenshot(*select, QStringLiteral("arkeo-select-layouts")).isEmpty());

    // Choosing a format clears the layout; so does Clear.
    select->btnFormats[2]->click();
    EXPECT_FALSE(select->ChartDef.LayoutApplied);
    EXPECT_EQ(select->lblUsingLayout->text(), QStringLiteral("None"));
    EXPECT_FALSE(select->btnClearLayout->isEnabled());
}

TEST_F(SelectTest, LayoutsWhoseReportKeysDoNotFitAreRefusedWhole)
{
    // The two keys a layout must have, in a valid form. Adding one bad key to them makes that key
    // the sole reason for the refusal.
    const std::string measures = "SelectedMeasures=-1\n";
    const std::string days = "Weekdays=1~1~1~1~1~1~1\n";
    // Several values lie one step outside their range: Shift 8 after the mask's 7, EndInterval 96
    // after quarter 95, RepFormat 6 after format 5. Others are a list that is too short, a word
    // where a number belongs, a measure of 0 and a report name that is not in the table.
    const struct
    {
        const char* name;
        std::string body;
    } cases[] = {
        {"no days", measures},
        {"no measures", days},
        {"short days", "Weekdays=1~1~1\n" + measures},
        {"style", days + measures + "ChartStyle=7\n"},
        {"summary", days + measures + "Summary=-1\n"},
        {"format", days + measures + "RepFormat=6\n"},
        {"shift", days + measures + "Shift=8\n"},
        {"interval", days + measures + "EndInterval=96\n"},
        {"overlay", days + measures + "OverlayMeasure=38\n"},
        {"measure", days + "SelectedMeasures=11~0~-1\n"},
        {"word", days + measures + "Lib=one\n"},
        {"list word", days + "SelectedMeasures=11~x\n"},
        {"report", days + measures + "ReportType=No Such Report\n"},
    };
    std::string text;
    for (const auto& c : cases)
        text += "[" + std::string(c.name) + "]\n" + c.body;
    const auto file = layoutFile(text);
    auto select = dialog();
    // Chosen beforehand so that a layout applied in part would show as a changed report number.
    select->ReportClick(4);
    for (const auto& c : cases) {
        m_boxes.answer(ui::ModalResult::Ok);
        applyLayout(*select, file, QString::fromLatin1(c.name));
        // The box is the same for all of the cases, so the case's name is printed to tell them
        // apart.
        EXPECT_EQ(m_boxes.texts().back(), QStringLiteral("Unable to open layout file.")) << c.name;
        EXPECT_FALSE(select->ChartDef.LayoutApplied) << c.name;
        EXPECT_EQ(select->ChartDef.ReportNumber, 4) << c.name;
    }
    // One box per case: a refusal must not bring up a second message.
    EXPECT_EQ(m_boxes.texts().size(), std::size(cases));
}

TEST_F(SelectTest, LayoutReportKeysReadAsTheFileHasThem)
{
    // More than 21 measures: the first 21 and the end mark. What follows the end mark is only kept.
    std::string many;
    // Builds 1~2~ and so on up to 25~, four entries more than the settings can hold.
    for (int i = 1; i <= 25; ++i)
        many += std::to_string(i) + "~";
    many += "-1";
    const auto file = layoutFile("[Many]\r\nWeekdays=1~0~1~0~1~0~1\r\nSelectedMeasures=" + many +
                                 "\r\n[Tail]\r\nWeekdays=1~1~1~1~1~1~1\r\nSelectedMeasures=3~-1~99~-7\r\n"
                                 "UserTitle=Caf\xe9 hours\r\n");
    // Asked for in lower case while the file has Many: section names match in either case.
    const std::optional<TLayoutReport> layout = ReadLayoutReport(file, "many");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->Measures[0], 1);
    EXPECT_EQ(layout->Measures[20], 21);
    // The array has 22 places; the last is kept for the end mark, so measures 22 to 25 are dropped
    // without refusing the layout.
    EXPECT_EQ(layout->Measures[21], -1);
    // This layout leaves out the keys checked from here to Continuous, so these are the reader's
    // defaults: no report, the whole day and chart style 1.
    EXPECT_EQ(layout->ReportType, "None");
    EXPECT_EQ(layout->EndInterval, 95);
    EXPECT_EQ(layout->ChartStyle, 1);
    EXPECT_TRUE(layout->Continuous);
    EXPECT_EQ(layout->Weekdays, (std::array<bool, 7>{true, false, true, false, true, false, true}));
    const std::optional<TLayoutReport> tail = ReadLayoutReport(file, "Tail");
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->Measures[0], 3);
    EXPECT_EQ(tail->Measures[1], -1);
    // 99 and -7 follow the end mark, so they are neither taken as measures nor checked against the
    // range, and the place holds -1.
    EXPECT_EQ(tail->Measures[2], -1);
    EXPECT_EQ(tail->UserTitle, "Caf\xc3\xa9 hours"); // Latin-1 read as such
    // A missing section and a missing file both give an empty result, so the caller needs one
    // check for the two.
    EXPECT_FALSE(ReadLayoutReport(file, "Missing"));
    EXPECT_FALSE(ReadLayoutReport(m_folder.path() / "none.qpl", "Many"));
}

TEST_F(SelectTest, DeletingTheLastLayoutDeletesTheFile)
{
    // Two layouts, so that the first deletion leaves a file with one section and the second leaves
    // nothing worth keeping.
    const auto file = layoutFile("[One]\nWeekdays=1~1~1~1~1~1~1\nSelectedMeasures=-1\n"
                                 "[Two]\nWeekdays=1~1~1~1~1~1~1\nSelectedMeasures=-1\n");
    m_registry.writeString(Systems + "ARK1", "LayoutPath", file.parent_path().string());
    auto select = dialog();
    select->LayoutFileClick(QString::fromStdString(file.string()));
    select->LayoutClick(QStringLiteral("One"));
    m_boxes.answer(ui::ModalResult::Cancel);
    select->btnDeleteLayoutClick();
    // Cancel at the question leaves the file and the list as they were, and the layout stays
    // selected for the next try.
    EXPECT_EQ(select->lbLayouts->count(), 2);
    m_boxes.answer(ui::ModalResult::Ok);
    select->btnDeleteLayoutClick();
    EXPECT_EQ(m_boxes.texts()[0], QStringLiteral("Are you sure you want to delete layout\n\"One\"?"));
    ASSERT_EQ(select->lbLayouts->count(), 1);
    // Nothing is selected after a deletion, so Apply is disabled until another layout is clicked.
    EXPECT_FALSE(select->btnApplyLayout->isEnabled());
    select->LayoutClick(QStringLiteral("Two"));
    m_boxes.answer(ui::ModalResult::Ok);
    select->btnDeleteLayoutClick();
    EXPECT_FALSE(std::filesystem::exists(file));
    // The file is gone from the folder, and the list on the page has to follow.
    EXPECT_EQ(select->lbLayoutFiles->count(), 0);
}

// Covers the reader of lists separated by ~, which takes one number per call and moves the
// position past it. It returns false at the end of the text, so a loop such as the one below stops
// by itself.
TEST_F(SelectTest, NextListNumberReadsEachEntry)
{
    const struct
    {
        const char* text;
        std::vector<int32_t> numbers;
    } cases[] = {
        {"2~0~0~0", {2, 0, 0, 0}}, {"105~150", {105, 150}}, {"-1", {-1}}, {"", {}}, {"7~", {7}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> read;
        // Positions count from 1, not 0.
        size_t position = 1;
        int32_t value = 0;
        while (NextListNumber(c.text, position, value))
            read.push_back(value);
        EXPECT_EQ(read, c.numbers) << c.text;
    }
    size_t position = 1;
    int32_t value = 0;
    // Position 3 is the second ~, where an empty entry stands between two separators. An empty
    // entry is an error there, whereas a ~ at the very end, as in 7~, just closes the list.
    EXPECT_THROW(NextListNumber("1~~2", position = 3, value), LayoutValueError);
    EXPECT_THROW(NextListNumber("x", position = 1, value), LayoutValueError);
    // 0 lies before the first position and reads as no entry; it does not throw.
    EXPECT_FALSE(NextListNumber("12", position = 0, value));
}

} // namespace
} // namespace arkeo::testing

namespace arkeo::testing {
namespace {

TEST_F(SelectTest, ChangeReportDefinitionMakesAVSETReportOfTwoVSETs)
{
    // The folder is the one ARK1 reads, and five VSETs leave some unchosen when two are picked.
    perfgen::Options data;
    data.Folder = m_folder.path() / "data";
    data.StartYear = 2025;
    data.StartMonth = 3;
    data.VSETs = 5;
    data.AccessesPerDay = 40;
    perfgen::generate(data);
    hgtesting::FormWatch watch;
    // Registered before the menu action, which opens the selection and returns after Create has
    // closed it. The handler therefore does the user's whole part.
    watch.whenShown<TfrmSelect>([](TfrmSelect& select) {
        select.calStart->setSelectedDate(QDate(2025, 3, 3));
        select.calEnd->setSelectedDate(QDate(2025, 3, 3));
        select.ReportClick(4);
        select.btnCreate->click();
    });
    m_main->aNewReport->trigger();
    // The new chart becomes the shell's active window, which is how the test gets hold of it.
    auto* first = dynamic_cast<TfrmChart*>(m_shell.intf->ActiveWindow.data());
    ASSERT_NE(first, nullptr);

    // The chart's pop-up item opens the selection on its Reports page, from the chart's settings.
    watch.whenShown<TfrmSelect>([&](TfrmSelect& select) {
        EXPECT_EQ(select.pcSetup->currentIndex(), 1);
        EXPECT_EQ(select.lbReports->currentItem()->text(), QStringLiteral("Open Files"));
        // Registered from inside the outer handler, ahead of ReportClick(), because the VSET
        // dialog opens during that call.
        watch.whenShown<TfrmVSETSelect>([](TfrmVSETSelect& vsets) {
            vsets.lbVSets->item(0)->setSelected(true);
            vsets.lbVSets->item(2)->setSelected(true);
            EXPECT_FALSE(ui::testing::saveScreenshot(vsets, QStringLiteral("arkeo-select-vsets")).isEmpty());
            vsets.btnOK->click();
        });
        const QListWidgetItem* vsetReport =
            select.lbReports->findItems(QStringLiteral("Volume Set Activity (R/W)"), Qt::MatchExactly).value(0);
        ASSERT_NE(vsetReport, nullptr);
        select.ReportClick(vsetReport->data(Qt::UserRole).toInt());
        select.btnCreate->click();
    });
    first->mnuChangeDefinition->trigger();
    auto* second = dynamic_cast<TfrmChart*>(m_shell.intf->ActiveWindow.data());
    ASSERT_NE(second, nullptr);
    // Changing the definition opens a second chart; the first window is not reused.
    ASSERT_NE(second, first);
    EXPECT_EQ(second->ChartDef.ReportNumber, 23);
    EXPECT_EQ(second->ChartDef.SeriesCount, 4); // a read and a write series for each of the two
    EXPECT_TRUE(second->windowTitle().endsWith(QStringLiteral("Volume Set Activity (R/W) Trend")))
        << second->windowTitle().toStdString();
    // The text after the check is evaluated only if the check fails, and then there is a box, so
    // front() has something to return.
    EXPECT_TRUE(m_boxes.texts().empty()) << m_boxes.texts().front().toStdString();
    EXPECT_FALSE(ui::testing::saveScreenshot(*second, QStringLiteral("arkeo-vset-report")).isEmpty());
}

} // namespace
} // namespace arkeo::testing

namespace arkeo::testing {
namespace {

TEST_F(SelectTest, AUserDefinedReportThroughTheWizardDrawsItsOverlay)
{
    hgtesting::FormWatch watch;
    // Drops a measure as the mouse would: the radio buttons decide whether it goes to the primary
    // axis or the overlay, and the handler gets the measure's number from the item's user data.
    // Going by name keeps the test apart from the order of the list.
    const auto dropNamed = [](TfrmUserSelect& page, const char* name, bool overlay) {
        page.rbOverlay->setChecked(overlay);
        page.rbPrimary->setChecked(!overlay);
        const QListWidgetItem* item = page.lbMeasures->findItems(QLatin1String(name), Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << name;
        page.lbSelectedDragDrop(item->data(Qt::UserRole).toInt());
    };
    watch.whenShown<TfrmSelect>([&](TfrmSelect& select) {
        select.calStart->setSelectedDate(QDate(2025, 3, 3));
        select.calEnd->setSelectedDate(QDate(2025, 3, 3));
        // The wizard's two pages open from within ReportClick(), so both watches are in place
        // before it is called. Next on the first page leads to the titles page, where Finish ends
        // the wizard.
        watch.whenShown<TfrmUserSelect>([&](TfrmUserSelect& page) {
            dropNamed(page, "MB Read", false);
            dropNamed(page, "MB Written", false);
            dropNamed(page, "Time QN Was Unavailable", true);
            page.btnNext->click();
        });
        watch.whenShown<TfrmUserTitles>([](TfrmUserTitles& page) {
            page.edChartTitle->setText(QStringLiteral("Traffic and outages"));
            page.btnFinish->click();
        });
        select.ReportClick(UserDefinedReport);
        select.btnCreate->click();
    });
    m_main->aNewReport->trigger();
    auto* chart = dynamic_cast<TfrmChart*>(m_shell.intf->ActiveWindow.data());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->ChartDef.OverlayMeasure, 14);
    // The two primary measures count as series; the overlay is held in OverlayMeasure and is not
    // included.
    EXPECT_EQ(chart->ChartDef.SeriesCount, 2);
    // The test types no axis titles, so these come from the measures: one for the primary pair and
    // one for the overlay.
    EXPECT_EQ(chart->ChartDef.YTitle, "MBytes");
    EXPECT_EQ(chart->ChartDef.OverlayTitle, "Seconds");
    EXPECT_EQ(chart->GSGraph1->model().graphTitle, QStringLiteral("Traffic and outages"));
    EXPECT_NE(chart->GSGraph1->settings().overlayGraph, 0);
    EXPECT_TRUE(m_boxes.texts().empty()) << m_boxes.texts().front().toStdString();
    EXPECT_FALSE(ui::testing::saveScreenshot(*chart, QStringLiteral("arkeo-user-defined-overlay")).isEmpty());
}

} // namespace
} // namespace arkeo::testing

namespace arkeo::testing {
namespace {

TEST_F(SelectTest, BrowsingForALayoutFileMovesTheLayoutFolder)
{
    std::filesystem::create_directories(m_folder.path() / "elsewhere");
    const auto file = m_folder.path() / "elsewhere" / "Team.QPL";
    std::ofstream(file, std::ios::binary) << "[Weekly]\nWeekdays=1~1~1~1~1~1~1\nSelectedMeasures=-1\n";
    // A file the layout list must leave out; the count of 1 below depends on it.
    std::ofstream(m_folder.path() / "elsewhere" / "notes.txt") << "not a layout";
    auto select = dialog();
    ui::FileRequest asked;
    const ui::FileChooser previous = ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        asked = request;
        return std::optional<QStringList>(QStringList{QString::fromStdString(file.string())});
    });
    select->btnBrowseLayouts->click();
    ui::setFileChooser(previous);
    EXPECT_EQ(asked.filter, QStringLiteral("Quorvane EO Layout (*.qpl)|*.QPL"));
    // Browsing starts in the layout folder used so far, and picking a file elsewhere then moves
    // that folder.
    EXPECT_EQ(asked.folder.toStdString(), (m_folder.path() / "data").string() + "/");
    EXPECT_EQ(select->ChartDef.LayoutPath, (m_folder.path() / "elsewhere").string() + "/");
    EXPECT_EQ(select->lblLayoutFolder->text().toStdString(), select->ChartDef.LayoutPath);
    ASSERT_EQ(select->lbLayoutFiles->count(), 1);
    // The picked file is selected in the list and its layouts are read at once, without a separate
    // click.
    EXPECT_EQ(select->lbLayoutFiles->currentRow(), 0);
    EXPECT_EQ(select->ChartDef.LayoutFile, file.string());
    ASSERT_EQ(select->lbLayouts->count(), 1);
    EXPECT_EQ(select->lbLayouts->item(0)->text(), QStringLiteral("Weekly"));

    // Per-library reports follow the Libraries spin edit.
    int32_t perLibrary = 0;
    // Takes the first per-library report from the table, so that the series count can be seen to
    // follow the libraries.
    for (int32_t report = 1; report <= ReportCount && perLibrary == 0; ++report)
        if (isPerLibraryReport(report))
            perLibrary = report;
    select->ReportClick(perLibrary);
    EXPECT_EQ(select->ChartDef.SeriesCount, 3);
    select->seLibraries->setValue(5);
    // The count is updated as the spin edit changes, before Create: 3 libraries gave 3 series, and
    // 5 give 5.
    EXPECT_EQ(select->ChartDef.SeriesCount, 5);
    select->seDevices->setValue(2); // not a per-drive report
    EXPECT_EQ(select->ChartDef.SeriesCount, 5);
}

} // namespace
} // namespace arkeo::testing
