/*
 * Drives the report wizard, the report window, its export, printout and graphs as a user would, on
 * log files generated into the test's own folder. The usual path is to write the logs, let
 * openReport answer the wizard, and compare the window's list with directReport, which runs the
 * same generator without a window. Dialogs and message boxes open inside the call that causes
 * them, so their answers and watches are set before that call. The file chooser, the default
 * locale and the print presenter are shared by the whole process and are put back after use.
 */
#include "AlogReportFiles.h"
#include "AlogWizard.h"
#include "FakeShell.h"

#include "reports/ALogFilter.h"
#include "reports/AlogChartSel.h"
#include "reports/AlogGenerator.h"
#include "reports/AlogProgress.h"
#include "reports/AlogReportList.h"
#include "reports/Chart.h"
#include "reports/URepts.h"
#include "reports/USelect.h"
#include "reports/actlog/LogFileNameTime.h"
#include "reports/actlog/LogTime.h"
#include "reports/actlog/TALog.h"

#include "ui/ExceptionRoute.h"
#include "ui/FileChooser.h"
#include "ui/Report.h"
#include "ui/Screen.h"
#include "ui/testing/ReportPages.h"
#include "ui/testing/Screenshot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <limits>

namespace arkeo::testing {
namespace {

QString qs(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Reads in binary mode, so the "\r\n" line ends arrive as they were written. A file that cannot be
// opened gives an empty string, which then fails the caller's comparison.
std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

//! The same report generated without the window, to compare with.
TReportList directReport(int report, const std::vector<std::filesystem::path>& files, RuleChoices choices = {})
{
    // Stands in for the progress window, so nothing is shown and nobody can cancel.
    TGenerationProgress quiet;
    QStringList list;
    for (const auto& file : files)
        list << qs(file);
    TRecordFeed feed(list, quiet);
    // The widest possible range, so no record is dropped for its time. The window is bounded by
    // the wizard's From and To instead, and the two reports agree only if those bounds exclude no
    // record that counts.
    TAlogGenerator generator(*reportTable(report), BuildRules(report, choices), std::numeric_limits<int64_t>::min(),
                             std::numeric_limits<int64_t>::max());
    TReportList out;
    generator.Run(feed, out);
    return out;
}

// Adds to the main window tests a folder for the logs, a watch for dialogs, and helpers that open
// a report and answer the save dialog.
class AlogReportWindowTest : public MainWindowTest
{
protected:
    // The locale must be set before any time is displayed, since the wizard and the tests turn
    // times into text and back. The folder must exist before the log writer puts files in it.
    AlogReportWindowTest()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        std::filesystem::create_directories(m_logFolder);
    }
    // Runs even after a failed assertion, so a chooser set by answerSave cannot answer a dialog of
    // the next test.
    ~AlogReportWindowTest() override
    {
        ui::setFileChooser({});
        QLocale::setDefault(QLocale::system());
    }

    //! Opens the report window through the main window's action, the wizard answered for the report.
    TfrmURepts* openReport(FakeShell& shell, TfrmMain* main, int report, std::function<void(TfrmUSelect&)> before = {})
    {
        // Set before the command is triggered, because the wizard runs inside trigger() and the
        // test gets control back only after it has closed. The optional callback is handed on to
        // the wizard's helper.
        finishWizardWhenShown(m_watch, qs(m_logFolder), report, std::move(before));
        const size_t windows = shell.intf->WindowList.size();
        main->aAlogReports->trigger();
        // Drops a watch that did not fire, so that it cannot react to a dialog opened later in the
        // test.
        m_watch.cancel();
        // The command opened a report only if the list of windows grew by one. Otherwise the
        // caller gets null, which the tests assert against before using the window.
        if (shell.intf->WindowList.size() != windows + 1)
            return nullptr;
        // A new window is added at the end of the list. The cast gives null if it is of another
        // class.
        return dynamic_cast<TfrmURepts*>(shell.intf->WindowList.back().data());
    }

    // Answers later save dialogs with the given path and checks what was asked for. The path is
    // captured by value because the chooser stays in place after this call returns.
    void answerSave(const std::filesystem::path& path)
    {
        ui::setFileChooser([path](QWidget*, const ui::FileRequest& request) -> std::optional<QStringList> {
            EXPECT_EQ(request.kind, ui::FileRequest::Kind::Save);
            EXPECT_EQ(request.filter, QStringLiteral("Text Files (*.txt)|*.txt"));
            return QStringList{qs(path)};
        });
    }

    // Built on the base class's folder, which exists by the time this member is initialized. Only
    // the name is made here, and the constructor creates the folder.
    std::filesystem::path m_logFolder = m_folder.path() / "alog";
    hgtesting::FormWatch m_watch;
};

// --- the wizard -------------------------------------------------------------------------------------------------

TEST_F(AlogReportWindowTest, TheWizardTakesThreeFilesAndWritesTheDefinition)
{
    // The names are stamped with days 45, 46 and 47 of 2001, which are 14, 15 and 16 February.
    // Sorting by name therefore also sorts by time.
    const ReportLogs logs = writeReportLogs(m_logFolder, 3, 50);
    // Starts one level above the logs, so the folder list has an entry for them to activate.
    TfrmUSelect wizard(nullptr, qs(m_folder.path()), nullptr);
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Activity Log Report Generator Setup"));
    EXPECT_EQ(wizard.nbWizard->currentWidget()->objectName(), QStringLiteral("FileSelect"));
    // Nothing is selected yet and this is the first page, so neither direction is open.
    EXPECT_FALSE(wizard.btnBack->isEnabled());
    EXPECT_FALSE(wizard.btnNext->isEnabled());
    EXPECT_EQ(wizard.lbRepTypes->count(), 8);
    EXPECT_EQ(wizard.lbRepTypes->item(0)->text(), QStringLiteral("Device Activity")) << "sorted";
    EXPECT_TRUE(wizard.lbRepTypes->selectedItems().isEmpty());
    EXPECT_EQ(wizard.cbTransType->currentText(), QStringLiteral("COMMIT"));

    // Opening the folder from its parent's list.
    for (int i = 0; i < wizard.lbDir->count(); ++i)
        if (wizard.lbDir->item(i)->data(Qt::UserRole).toString() == qs(m_logFolder))
            emit wizard.lbDir->itemActivated(wizard.lbDir->item(i));
    // An assertion, since the checks below index the files of this folder.
    ASSERT_EQ(wizard.folder(), qs(m_logFolder));
    ASSERT_EQ(wizard.lbFiles->count(), 3);
    selectFiles(wizard, qs(m_logFolder));
    EXPECT_EQ(wizard.lblLogDate->text(), actlog::LogFileNameTime(wizard.lbFiles->item(0)->text()));
    EXPECT_TRUE(wizard.btnNext->isEnabled());
    ui::testing::saveScreenshot(wizard, QStringLiteral("alog-wizard-files"));
    wizard.btnNext->click();
    ASSERT_EQ(wizard.nbWizard->currentWidget(), wizard.pgReportSelect);
    EXPECT_FALSE(wizard.btnNext->isEnabled()) << "no report chosen yet";
    // The wizard must keep the files in the order of their stamps, because the start of the range
    // comes from the first one and the end from the last.
    ASSERT_EQ(wizard.LogFiles.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(wizard.LogFiles[i], qs(logs.files[size_t(i)]));
    // The expected text is made from the time in the first record's header, not from a file name.
    // The files' stamps lie later than the start of the records.
    const QString from = actlog::LogTimeToDisplay(QString::fromStdString(logs.records.front().header[4]));
    EXPECT_EQ(wizard.fromText(), from) << "the first file's first record";
    EXPECT_EQ(wizard.EndTime, actlog::DisplayToDateTime(actlog::LogFileNameTime(qs(logs.files.back()))))
        << "the last file's stamp";
    // Remembered here, because the definition on the last page must repeat the range exactly as
    // this page shows it.
    const QString to = wizard.toText();

    // The page of options follows the chosen report: filters for SQL, a VSET filter, or a blank
    // page for a report without options. Report 1 is chosen again at the end, to show that its
    // page comes back.
    chooseReport(wizard, 1);
    EXPECT_EQ(wizard.nbOptions->currentWidget()->objectName(), QStringLiteral("SQL Response Time Filters"));
    chooseReport(wizard, 7);
    EXPECT_EQ(wizard.nbOptions->currentWidget()->objectName(), QStringLiteral("VSET Filter"));
    // Real key presses are needed here, as the upper case is applied while typing.
    QTest::keyClicks(wizard.edVSetFilter, "v1");
    EXPECT_EQ(wizard.edVSetFilter->text(), QStringLiteral("V1"));
    chooseReport(wizard, 4);
    EXPECT_EQ(wizard.nbOptions->currentWidget()->objectName(), QStringLiteral("Blank"));
    chooseReport(wizard, 1);
    wizard.cbTransType->setCurrentText(QStringLiteral("BOTH"));
    ui::testing::saveScreenshot(wizard, QStringLiteral("alog-wizard-report"));
    wizard.btnNext->click();
    ASSERT_EQ(wizard.nbWizard->currentWidget(), wizard.pgFinishUp);
    EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("Finish"));
    EXPECT_EQ(wizard.ReportNo, 1);
    // The definition names the report, its conditions and the range. The lines are compared whole,
    // indents included, as the export and the printout show them too.
    EXPECT_EQ(wizard.definitionLines(),
              (QStringList{"Generate predefined report: SQL Response Time Summary",
                           "    where SQL_STATEMENT PREPARED is not \"0\"", "           or SQL_END OUTCOME is \"\"",
                           "          and SQL_END DATABASE is not \"\"", "    using log records generated from",
                           "          " + from + " to " + to}));
    ui::testing::saveScreenshot(wizard, QStringLiteral("alog-wizard-finish"));
    // Going back must also restore the button's text, which the last page had changed to "Finish".
    wizard.btnBack->click();
    EXPECT_EQ(wizard.nbWizard->currentWidget(), wizard.pgReportSelect);
    EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("&Next >"));
}

// Goes through the refusals in the order a user meets them: a file with the wrong content, a name
// without a stamp, and a From time outside the range. The wizard stays on its page or puts the old
// value back each time.
TEST_F(AlogReportWindowTest, TheWizardRefusesInvalidAndUnstampedFilesAndWiderTimes)
{
    writeReportLogs(m_logFolder, 2, 20);
    {
        // The inner block closes the stream, so the text is on disk before the wizard reads the
        // folder. Day 040 in the name puts the file before the two good ones, which have days 045
        // and 046.
        std::ofstream garbage(m_logFolder / "ACT2001040000000.LOG");
        garbage << "not an activity log";
    }
    // Has valid content without records, so it can be refused only for its name. The lower-case
    // extension also tests the listing.
    actloggen::writeFile(m_logFolder / "UNSTAMPED.log", actloggen::sampleDictionary(), {});
    TfrmUSelect wizard(nullptr, qs(m_logFolder), nullptr);
    wizard.show();
    ASSERT_EQ(wizard.lbFiles->count(), 4) << "\".log\" in any case";

    // The invalid file sorts first.
    m_boxes.answer(ui::ModalResult::Ok);
    // Takes the three files whose names start with ACT. Their contents are first checked when
    // "Next" is clicked, so the selection itself raises no message.
    selectFiles(wizard, qs(m_logFolder), [](const QString& name) { return name.startsWith("ACT"); });
    wizard.btnNext->click();
    EXPECT_EQ(wizard.nbWizard->currentWidget(), wizard.pgFileSelect);
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts().back(), QStringLiteral("The selected file is not a valid Arkelon Activity Log file."));

    // An unstamped file among those selected, though not the one clicked.
    m_boxes.answer(ui::ModalResult::Ok);
    // Leaves out only the garbage file, so the selection holds two good files and the unstamped
    // one. "Next" is enabled because of the stamped file that is current, and the click then finds
    // the other.
    selectFiles(wizard, qs(m_logFolder), [](const QString& name) { return name != "ACT2001040000000.LOG"; });
    EXPECT_TRUE(wizard.btnNext->isEnabled());
    wizard.btnNext->click();
    EXPECT_EQ(wizard.nbWizard->currentWidget(), wizard.pgFileSelect);
    EXPECT_EQ(m_boxes.texts().back(), QStringLiteral("The file name UNSTAMPED.log carries no time stamp."));
    // Clicking it does not enable "Next".
    for (int i = 0; i < wizard.lbFiles->count(); ++i)
        if (wizard.lbFiles->item(i)->text() == QLatin1String("UNSTAMPED.log"))
            wizard.lbFiles->setCurrentRow(i);
    // Setting the row from code emits no click, so the handler is called directly.
    wizard.lbFilesClick();
    EXPECT_FALSE(wizard.btnNext->isEnabled());
    EXPECT_EQ(wizard.lblLogDate->text(), QLatin1String(actlog::InvalidLogFileNameText));

    // The good files; then the range can only narrow.
    selectFiles(wizard, qs(m_logFolder),
                [](const QString& name) { return name.startsWith("ACT200104") && name != "ACT2001040000000.LOG"; });
    wizard.btnNext->click();
    ASSERT_EQ(wizard.nbWizard->currentWidget(), wizard.pgReportSelect);
    // Both are kept as the state that each refused entry must restore.
    const QDateTime start = wizard.StartTime;
    const QString from = wizard.fromText();
    struct Case
    {
        QString text;
        QString box;
    };
    // The first two lie one second outside the range at either end, which shows that the bounds
    // are exact. The third is no date, so it is refused before it can be compared with them.
    const std::vector<Case> refused = {
        {actlog::DateTimeToDisplay(start.addSecs(-1)),
         "The \"From\" field cannot contain a date and time\nearlier than " + FilterDateTimeText(start)},
        {actlog::DateTimeToDisplay(wizard.EndTime.addSecs(1)),
         "The \"From\" field cannot contain a date and time\nlater than " + FilterDateTimeText(wizard.EndTime)},
        {QStringLiteral("Invalid"), QStringLiteral("The \"From\" field does not contain a valid date.")},
    };
    for (const Case& c : refused) {
        m_boxes.answer(ui::ModalResult::Ok);
        wizard.edStartTime->setText(c.text);
        // Stands for leaving the field, which is when the entry is checked. Setting the text alone
        // starts no check.
        wizard.edStartTimeExit();
        EXPECT_EQ(m_boxes.texts().back(), c.box);
        EXPECT_EQ(wizard.fromText(), from) << "reset to the current From";
        EXPECT_EQ(wizard.StartTime, start);
    }
    // One minute after the start is inside the range, so it is accepted and becomes the new lower
    // bound.
    wizard.edStartTime->setText(actlog::DateTimeToDisplay(start.addSecs(60)));
    wizard.edStartTimeExit();
    EXPECT_EQ(wizard.StartTime, start.addSecs(60));
    m_boxes.answer(ui::ModalResult::Ok);
    // Thirty seconds after the original start would have been valid at first. It is refused now
    // because the bound has moved to sixty seconds, so the range cannot be widened again.
    wizard.edStartTime->setText(actlog::DateTimeToDisplay(start.addSecs(30)));
    wizard.edStartTimeExit();
    EXPECT_EQ(m_boxes.texts().back(), "The \"From\" field cannot contain a date and time\nearlier than " +
                                          FilterDateTimeText(start.addSecs(60)));
}

// --- the window -------------------------------------------------------------------------------------------------

TEST_F(AlogReportWindowTest, AReportOpensGeneratesSortsAndExports)
{
    const ReportLogs logs = writeReportLogs(m_logFolder, 3, 400);
    FakeShell shell;
    TfrmMain* main = open(shell);
    TfrmURepts* window = openReport(shell, main, 5);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Device Activity"));
    // The generation runs within the command, so by now it is over: the window is not busy, its
    // progress dialog is gone and the cursor is back to normal.
    EXPECT_FALSE(window->Busy);
    EXPECT_EQ(window->progress(), nullptr);
    // All three files have been read.
    EXPECT_EQ(window->FileIndex, 3);
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    EXPECT_TRUE(main->aExport->isEnabled());
    const TReportList expected = directReport(5, logs.files);
    // Must hold before the loop below, which uses one row count to index both lists.
    ASSERT_EQ(window->list().rowCount(), expected.rowCount());
    EXPECT_EQ(window->lvReport->model()->rowCount(), expected.rowCount());
    EXPECT_EQ(window->lvReport->model()->columnCount(), 7);
    // Compares the displayed texts cell by cell, so differences in order or format count as well
    // as wrong values.
    for (int r = 0; r < expected.rowCount(); ++r)
        EXPECT_EQ(window->list().Rows[size_t(r)].Cells, expected.Rows[size_t(r)].Cells);
    EXPECT_EQ(window->lvReport->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("# Mounts"));
    // The column must be wider than its caption by more than 24 pixels, so the header is not cut
    // off.
    EXPECT_GT(window->lvReport->columnWidth(1),
              window->lvReport->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("# Mounts")) + 24);
    ui::testing::saveScreenshot(*main, QStringLiteral("alog-report-5"));

    // A click on "# Mounts" sorts it ascending; the export follows the list's order.
    window->lvReport->horizontalHeader()->sectionClicked(1);
    // Compares the stored values, not the cell texts, by which 10 would come before 9. Equal
    // neighbours are allowed.
    for (int r = 1; r < window->list().rowCount(); ++r)
        EXPECT_LE(window->list().Rows[size_t(r - 1)].Values[1], window->list().Rows[size_t(r)].Values[1]);
    // The name has no extension on purpose. The export is expected to add ".txt", and the file is
    // read back under that name.
    const std::filesystem::path file = m_folder.path() / "device activity";
    answerSave(file);
    main->aExport->trigger();
    const std::string text = readAll(m_folder.path() / "device activity.txt");
    // The list is asked for its text after the sort, so a match means the file has the order on
    // screen.
    EXPECT_EQ(text, window->list().exportText(QStringLiteral("Device Activity"), window->Definition));
    EXPECT_TRUE(text.starts_with("Device Activity\r\nGenerate predefined report: Device Activity\r\n"
                                 "    where DEVICE DEVICE is not \"\"\r\n    using log records generated from\r\n"));
    // The row must directly follow the line of captions, which ends in "# Mount Retries". Finding
    // it elsewhere in the text would not prove the order.
    const std::string firstRow = window->list().Rows[0].Cells.join('\t').toStdString() + "\r\n";
    EXPECT_NE(text.find("# Mount Retries\r\n" + firstRow), std::string::npos) << "the sorted first row follows";

    // A failed export tells why, and the file written before stays whole.
    std::filesystem::create_directories(m_folder.path() / "taken.txt");
    // The chosen name belongs to a folder, so the file cannot be put there and the export has to
    // fail.
    answerSave(m_folder.path() / "taken.txt");
    m_boxes.answer(ui::ModalResult::Ok);
    main->aExport->trigger();
    ASSERT_FALSE(m_boxes.texts().empty());
    // Only the start is compared, because the reason after the line break comes from the system
    // and varies.
    EXPECT_TRUE(m_boxes.texts().back().startsWith("Unable to export the report to " +
                                                  qs(m_folder.path() / "taken.txt") + ".\n"))
        << m_boxes.texts().back().toStdString();
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.path() / "taken.txt"));
}

TEST_F(AlogReportWindowTest, CancelKeepsTheRowsReadAndClosingWhileGeneratingCloses)
{
    // There are 6000 records, so that the reading is still going on when the progress dialog
    // appears and the cancel takes effect before the end.
    const ReportLogs logs = writeReportLogs(m_logFolder, 2, 3000);
    FakeShell shell;
    TfrmMain* main = open(shell);
    // Set before openReport, as the dialog appears while that call is still running. The click
    // reaches the generation through the dialog, as a user's would.
    m_watch.whenShown<TfrmProgress>([](TfrmProgress& progress) {
        EXPECT_EQ(progress.windowTitle(), QStringLiteral("Activity Log Report Generator"));
        progress.btnCancel->click();
    });
    TfrmURepts* window = openReport(shell, main, 1);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Busy);
    EXPECT_EQ(window->progress(), nullptr);
    const TReportList& list = window->list();
    // Report 1 ends with an empty row and a totals row, so even a very early cancel leaves two.
    ASSERT_GE(list.rowCount(), 2);
    EXPECT_TRUE(list.Rows.back().Totals) << "the report is made of the rows read";
    // A complete run over the same files is the measure. Without it a cancel that came too late
    // would pass unnoticed.
    EXPECT_LT(list.rowCount(), directReport(1, logs.files).rowCount()) << "the reading stopped early";

    // Closing the window during its generation stops it; the window goes afterwards.
    QPointer<TfrmURepts> closing;
    // The report window is already in the list while it generates, so its last entry is the one to
    // close. It is captured by reference, for the check after the command returns.
    m_watch.whenShown<TfrmProgress>([&closing, &shell](TfrmProgress&) {
        closing = dynamic_cast<TfrmURepts*>(shell.intf->WindowList.back().data());
        closing->close();
    });
    // The result is not used, since the window is on its way out by then.
    openReport(shell, main, 4);
    // The window is deleted later, not during close(), because its generation is still on the call
    // stack at that point. No event loop runs here, so the pending deletion has to be carried out
    // by hand before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
}

// Five good records come before the bad one, so the error strikes in the middle of a generation.
// The window must release the cursor and the progress dialog and remain usable.
TEST_F(AlogReportWindowTest, AConversionErrorEndsTheGenerationCleanly)
{
    actloggen::Dictionary dictionary = actloggen::sampleDictionary();
    actloggen::Generator generator(5, dictionary);
    std::vector<actloggen::Record> records;
    for (int i = 0; i < 5; ++i)
        records.push_back(generator.next(17));
    records.push_back(generator.next(17));
    records.back().header[0] = "seventeen"; // a record type that is not a number
    actloggen::writeFile(m_logFolder / actloggen::fileName("ACT", 2001, 45, 0, 0, 0), dictionary, records);
    FakeShell shell;
    TfrmMain* main = open(shell);
    QStringList errors;
    // Errors that leave a command arrive here. Throwing the pointer again is the way to get at the
    // message, which is kept for the check below.
    ui::setExceptionHandler(main, [&errors](QObject*, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors << QString::fromUtf8(e.what());
        }
    });
    TfrmURepts* window = openReport(shell, main, 5);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Busy);
    EXPECT_EQ(window->progress(), nullptr);
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    // Comparing the whole list also proves that the error was reported once and not repeated.
    EXPECT_EQ(errors, QStringList{"'seventeen' is not a valid integer value"}) << "the error reached the command";
    // Five records had been counted by then, yet none shows. A cancel, by contrast, still finishes
    // the report from what was read.
    EXPECT_EQ(window->list().rowCount(), 0) << "a distribution writes its rows at the end";
    EXPECT_TRUE(window->isVisible());
    // Export works again.
    answerSave(m_folder.path() / "after.txt");
    // An empty list can be exported too, so this shows that the command is enabled again and not
    // blocked by the failed run.
    main->aExport->trigger();
    EXPECT_TRUE(std::filesystem::exists(m_folder.path() / "after.txt"));
}

TEST_F(AlogReportWindowTest, ThePrintoutIsLandscapeWithProportionalColumns)
{
    writeReportLogs(m_logFolder, 1, 400);
    FakeShell shell;
    TfrmMain* main = open(shell);
    TfrmURepts* window = openReport(shell, main, 1);
    ASSERT_NE(window, nullptr);
    std::vector<ui::report::Document> shown;
    // Catches the finished document in place of a preview. It is reset right after printing,
    // because it refers to a local list.
    ui::report::setPresenter([&shown](const ui::report::Document& document) { shown.push_back(document); });
    main->aPrint->trigger();
    ui::report::setPresenter({});
    ASSERT_EQ(shown.size(), 1u);
    const ui::report::Document& document = shown.front();
    EXPECT_EQ(document.orientation, QPageLayout::Landscape);
    // Two pages at least, so that the first and the last are different pages in the checks below.
    ASSERT_GE(document.pages.size(), 2u);
    const QStringList first = ui::testing::textsOf(document.pages.front());
    for (const QString& fixed :
         {QStringLiteral("Arkelon/Efficiency Observer"), QStringLiteral("SQL Response Time Summary"),
          QStringLiteral("First Activity Log Record:"), QStringLiteral("Last Activity Log Record:"), window->FromText,
          window->ToText, QStringLiteral("Page 1")})
        EXPECT_TRUE(first.contains(fixed)) << fixed.toStdString();
    // The twelve captions, left to right, as wide as the list's columns in proportion.
    std::vector<const ui::report::PlacedText*> captions;
    // A caption is recognized by its text, bold type and place near the top, since the same words
    // could occur further down. The texts come in the order they were placed, which makes the list
    // run from left to right.
    for (const ui::report::PlacedText& text : document.pages.front().texts)
        for (const TReportColumn& column : window->list().Columns)
            if (text.text == column.Caption && text.font.bold() && text.rect.top() < 2)
                captions.push_back(&text);
    ASSERT_EQ(captions.size(), 12u);
    // One scale must fit the whole table. If a list column of 100 pixels printed 2 units wide, one
    // of 150 would have to print 3 wide.
    const double ratio = captions[0]->rect.width() / window->lvReport->columnWidth(0);
    for (size_t c = 1; c < captions.size(); ++c) {
        // Each caption begins where the one before ends, so the printed columns leave no gaps and
        // do not overlap.
        EXPECT_NEAR(captions[c]->rect.left(), captions[c - 1]->rect.right(), 1e-6);
        EXPECT_NEAR(captions[c]->rect.width() / window->lvReport->columnWidth(int(c)), ratio, 1e-6);
        EXPECT_EQ(bool(captions[c]->alignment & Qt::AlignRight), window->list().Columns[c].rightAligned());
    }
    const QStringList last = ui::testing::textsOf(document.pages.back());
    EXPECT_TRUE(ui::testing::textsOf(document).contains(QStringLiteral("Report Totals ...")));
    // The definition is expected on the last page, while the totals may be on whichever page the
    // rows end.
    for (const QString& line : window->Definition)
        EXPECT_TRUE(last.contains(line)) << line.toStdString();
    ui::testing::savePages(document, QStringLiteral("alog-report-1"));
}

// --- graphs -----------------------------------------------------------------------------------------------------

TEST_F(AlogReportWindowTest, ASummaryOfTenRowsGraphsTenPointsInARegisteredChart)
{
    actloggen::Dictionary dictionary = actloggen::sampleDictionary();
    actloggen::Generator generator(9, dictionary);
    std::vector<actloggen::Record> records;
    for (int i = 0; i < 10; ++i) {
        records.push_back(generator.next(29));
        // The wizard's default keeps committed transactions only. Giving every record this outcome
        // ensures that each of the ten makes a row.
        records.back().body[6] = "COMMIT";
    }
    actloggen::writeFile(m_logFolder / actloggen::fileName("ACT", 2001, 45, 0, 0, 0), dictionary, records);
    FakeShell shell;
    TfrmMain* main = open(shell);
    TfrmURepts* window = openReport(shell, main, 1);
    ASSERT_NE(window, nullptr);
    // Ten records give ten rows, followed by the empty row and the totals row.
    ASSERT_EQ(window->list().rowCount(), 12);
    m_watch.whenShown<TfrmAlogChartSel>([](TfrmAlogChartSel& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Activity Log Graph Definition"));
        EXPECT_EQ(dialog.edAlogRepTitle->text(), QStringLiteral("SQL Response Time Summary"));
        EXPECT_FALSE(dialog.ckSelOnly->isEnabled());
        // Only numeric columns are offered, so a position in this list is not a column number of
        // the report.
        ASSERT_EQ(dialog.chkColumns->count(), 7) << "the numeric columns";
        EXPECT_EQ(dialog.chkColumns->item(1)->text(), QStringLiteral("# Rows"));
        EXPECT_TRUE(dialog.formatButtons->button(3)->isChecked()) << "Line";
        dialog.chkColumns->item(1)->setCheckState(Qt::Checked);
        // Changes the format from the default 3 to 2, which must then arrive in the chart's
        // definition.
        dialog.formatButtons->button(2)->click();
        dialog.edSysName->setText(QStringLiteral("QN1"));
        dialog.btnCreate->click();
    });
    // Counted before the graph is made, so the chart is recognized as the one window added.
    const size_t windows = shell.intf->WindowList.size();
    window->mnuGraph->trigger();
    m_watch.cancel();
    ASSERT_EQ(shell.intf->WindowList.size(), windows + 1);
    auto* chart = dynamic_cast<TfrmChart*>(shell.intf->WindowList.back().data());
    ASSERT_NE(chart, nullptr);
    // Accepts the title with the number in front or the report's name at the end.
    EXPECT_TRUE(chart->windowTitle().endsWith(QStringLiteral(" - SQL Response Time Summary")) ||
                chart->windowTitle().startsWith(QStringLiteral("1 - ")))
        << chart->windowTitle().toStdString();
    const TChartDef& def = chart->ChartDef;
    EXPECT_EQ(def.ReportNumber, 99);
    EXPECT_EQ(def.Style, 7);
    EXPECT_EQ(def.PointCount, 10) << "the empty and totals rows are left out";
    EXPECT_EQ(def.SeriesCount, 1);
    // The second entry of the dialog's list was checked, and it stands for column 7 of the report.
    // The -1 in the next place shows that no other column was taken.
    EXPECT_EQ(def.Measures[0], 7);
    EXPECT_EQ(def.Measures[1], -1);
    EXPECT_EQ(def.Format, 2);
    EXPECT_EQ(def.SourceName, "QN1");
    EXPECT_EQ(def.OverlayMeasure, 0);
    EXPECT_EQ(def.SubTitle, ("Activity log records from " + window->FromText + " to " + window->ToText).toStdString());
    // The chart points to the window's own list and not to a copy. The reference is weak, so the
    // chart does not keep the list alive.
    EXPECT_EQ(def.ReportList.lock().get(), &window->list());
    ui::testing::saveScreenshot(*main, QStringLiteral("alog-report-graph-bar"));
}

TEST_F(AlogReportWindowTest, SeventyRowsWarnThenGraphAndAReportWithoutNumbersOffersNone)
{
    actloggen::Dictionary dictionary = actloggen::sampleDictionary();
    actloggen::Generator generator(11, dictionary);
    std::vector<actloggen::Record> records;
    // The names run from DEV100 to DEV169. As they are all different, no two records merge and the
    // report has exactly 70 rows.
    for (int i = 0; i < 70; ++i) {
        records.push_back(generator.next(17));
        records.back().body[0] = "DEV" + std::to_string(100 + i);
    }
    actloggen::writeFile(m_logFolder / actloggen::fileName("ACT", 2001, 45, 0, 0, 0), dictionary, records);
    FakeShell shell;
    TfrmMain* main = open(shell);
    TfrmURepts* window = openReport(shell, main, 5);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->list().rowCount(), 70);
    // Cancelling the warning must end the command there. No watch is set, so no graph dialog is
    // expected.
    m_boxes.answer(ui::ModalResult::Cancel);
    window->GraphReport();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records()[0].text, QStringLiteral("Your data includes more than 62 points and may not\ngraph "
                                                        "correctly. You can click Cancel, select fewer\nthan 62 "
                                                        "points and try again, or proceed."));
    EXPECT_EQ(m_boxes.records()[0].buttons, (ui::Buttons{ui::ModalResult::Ok, ui::ModalResult::Cancel}));
    // The second attempt meets two windows in turn, first the warning and then the dialog. Both
    // answers must be ready before the call.
    m_boxes.answer(ui::ModalResult::Ok);
    m_watch.whenShown<TfrmAlogChartSel>([](TfrmAlogChartSel& dialog) {
        dialog.chkColumns->item(0)->setCheckState(Qt::Checked);
        dialog.btnCreate->click();
    });
    const size_t windows = shell.intf->WindowList.size();
    window->GraphReport();
    m_watch.cancel();
    ASSERT_EQ(shell.intf->WindowList.size(), windows + 1);
    // Going on after the warning graphs every row, with no cut at 62.
    EXPECT_EQ(dynamic_cast<TfrmChart*>(shell.intf->WindowList.back().data())->ChartDef.PointCount, 70);

    // Selected rows: the check box counts them and the graph takes only them.
    window->lvReport->selectRow(3);
    // Adds row 5 to the selection without clearing row 3. The Rows flag extends it over all
    // columns, so it counts as a selected row.
    window->lvReport->selectionModel()->select(window->lvReport->model()->index(5, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // No answer for a box is set this time, as two selected rows are well below the limit. The
    // check box comes up already checked when several rows are selected.
    m_watch.whenShown<TfrmAlogChartSel>([](TfrmAlogChartSel& dialog) {
        EXPECT_EQ(dialog.ckSelOnly->text(), QStringLiteral("Graph 2 selected rows only"));
        EXPECT_TRUE(dialog.ckSelOnly->isChecked());
        dialog.chkColumns->item(0)->setCheckState(Qt::Checked);
        dialog.btnCreate->click();
    });
    window->GraphReport();
    m_watch.cancel();
    EXPECT_EQ(dynamic_cast<TfrmChart*>(shell.intf->WindowList.back().data())->ChartDef.PointCount, 2);

    // A table without numeric columns: nothing to check, and "Create" is refused.
    TfrmAlogChartSel empty(window, {}, QStringLiteral("Title"), 1);
    EXPECT_EQ(empty.chkColumns->count(), 0);
    EXPECT_EQ(empty.ckSelOnly->text(), QStringLiteral("Graph selected row only"));
    m_boxes.answer(ui::ModalResult::Ok);
    // The handler is called directly, as this dialog was never shown.
    empty.btnCreateClick();
    EXPECT_EQ(m_boxes.texts().back(), QStringLiteral("You must select at least one column to graph."));
    // With no result set, a dialog on screen would stay open for the user to choose a column.
    EXPECT_EQ(empty.modalResult(), ui::ModalResult::None);
}

} // namespace
} // namespace arkeo::testing
