/*
 * Drives the activity log browser through its real widgets against generated log files, and checks
 * its filter and printout helpers directly. A browser test writes a log, opens it through the main
 * window's action with a stubbed file chooser, clicks the read button, and compares the rows with
 * texts computed from the same records in m_records. Those records must therefore match the file
 * on disk until the last comparison. Whatever a click runs into, such as a message box, a dialog
 * or a timer, has to be prepared before that click.
 */
#include "FakeShell.h"

#include "reports/ALog.h"
#include "reports/ALogFilter.h"
#include "reports/ALogPrint.h"
#include "reports/Filter.h"
#include "reports/Settings.h"
#include "reports/actlog/ConversionError.h"
#include "reports/actlog/LogTime.h"
#include "reports/actlog/TALog.h"

#include "shell/testing/WhenShown.h"
#include "sim/actlog/ActLogGenerator.h"
#include "ui/FileChooser.h"
#include "ui/ListView.h"
#include "ui/Screen.h"
#include "ui/testing/Screenshot.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace arkeo::testing {
namespace {

// Goes through the production conversion, so the row comparisons prove which records are listed,
// not that the time format itself is right.
QString display(const std::string& logTime)
{
    return actlog::LogTimeToDisplay(QString::fromStdString(logTime));
}

//! Generated logs whose records start on 10 February 2001, their names stamped 14 February; the US locale (the C
//! locale's blank date separator does not read back).
class ALogTest : public MainWindowTest
{
protected:
    // The default locale is shared by the whole process, so it is set before a test body runs. The
    // tests type their dates in US month/day order and depend on it.
    ALogTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~ALogTest() override { QLocale::setDefault(QLocale::system()); }

    // The default name is stamped with day 45 of 2001: 31 days of January leave 14 February.
    // m_records is emptied first, so after the call it holds just the records of this log.
    std::filesystem::path writeLog(size_t count,
                                   const std::string& name = actloggen::fileName("ACT", 2001, 45, 0, 0, 0))
    {
        actloggen::Generator generator(7, m_dictionary);
        m_records.clear();
        for (size_t i = 0; i < count; ++i)
            m_records.push_back(generator.next());
        return write(name);
    }

    // Takes m_records as they stand, so a test can fill them with writeLog, alter a header text
    // and write them again, under the same name or another.
    std::filesystem::path write(const std::string& name)
    {
        const std::filesystem::path path = m_folder.path() / name;
        actloggen::writeFile(path, m_dictionary, m_records);
        return path;
    }

    //! Opens the browser on the file through the main window's action; null when no window opened.
    TfrmALog* openBrowser(FakeShell& shell, const std::filesystem::path& file)
    {
        TfrmMain* main = open(shell);
        const QString chosen = QString::fromStdString(file.string());
        // The stub answers with the path at once, so no dialog waits for a user. The chooser is
        // shared state, hence the previous one goes back as soon as the action has run.
        const ui::FileChooser previous = ui::setFileChooser(
            [chosen](QWidget*, const ui::FileRequest&) -> std::optional<QStringList> { return QStringList{chosen}; });
        main->aActLogBrowser->trigger();
        ui::setFileChooser(previous);
        // The browser is looked up among the main window's children. A file that was refused
        // leaves none there, which gives the null result.
        return main->findChild<TfrmALog*>();
    }

    // The caption of a row is the record's time; the other columns are its sub-items.
    static QStringList captions(const ui::TListView& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->Caption();
        return texts;
    }

    // The range is half open: (10, 21) gives the times of records 10 to 20.
    QStringList expectedTimes(size_t first, size_t last) const
    {
        QStringList texts;
        for (size_t i = first; i < last; ++i)
            texts << display(m_records[i].header[4]);
        return texts;
    }

    // One dictionary generates the records, goes into the file and supplies the expected type and
    // field names, so the three cannot drift apart.
    actloggen::Dictionary m_dictionary = actloggen::sampleDictionary();
    // The source of the expected values. In a header, text 0 is the record type as text, 2 the
    // account and 4 the time.
    std::vector<actloggen::Record> m_records;
};

TEST_F(ALogTest, OpeningFillsTheLeftPane)
{
    FakeShell shell;
    TfrmALog* browser = openBrowser(shell, writeLog(30));
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->OpenFailed);
    EXPECT_EQ(browser->lblSysId->text().toStdString(), m_records[0].header[1]);
    EXPECT_EQ(browser->lblVersion->text(), QStringLiteral("2.0"));
    EXPECT_EQ(browser->edStartTime->text(), display(m_records[0].header[4]));
    // The start limit comes from the first record, but the end limit comes from the stamp in the
    // file name, here midnight of 14 February.
    EXPECT_EQ(browser->edEndTime->text(), display("14-FEB-2001 00:00:00"));
    EXPECT_EQ(browser->StartTime, browser->FileStart);
    ASSERT_EQ(browser->cbRecFilter->count(), int(m_dictionary.types.size()));
    // The list shows a type as its name with the number in brackets, and in the dictionary's
    // order, so row 2 is the third type.
    const actloggen::TypeDef& third = m_dictionary.types[2];
    EXPECT_EQ(browser->cbRecFilter->item(2)->text().toStdString(),
              third.name + " (" + std::to_string(third.typeNumber) + ")");
    EXPECT_EQ(browser->cbRecFilter->item(2)->checkState(), Qt::Checked);
    EXPECT_TRUE(browser->btnRead->isEnabled());
    // The folder of the chosen file is remembered with a trailing slash, so the expected text
    // needs one too.
    EXPECT_EQ(m_registry.readString(std::string(PluginKey), "LastLogDir").valueOr(""), m_folder.path().string() + "/");
}

TEST_F(ALogTest, FilesThatGiveNoLimitsOpenNoWindow)
{
    const QString invalid = QStringLiteral("The selected file is not a valid Arkelon Activity Log file.");
    struct Case
    {
        const char* what;
        // A function and not a path, because the cases share m_records and each must build its
        // file in its own turn.
        std::function<std::filesystem::path()> make;
        QString box;
    };
    // The start limit needs a time in the first record and the end limit a stamp in the name. The
    // first file is no log at all, and each of the other two lacks one limit, which the second
    // line of its box names.
    const std::vector<Case> cases = {
        {"not a log",
         [this] {
             const std::filesystem::path path = m_folder.path() / "ACT2001002000000.LOG";
             std::ofstream(path) << "hello";
             return path;
         },
         invalid},
        {"undated",
         [this] {
             // Only the first record loses its time, and that is enough for the refusal. The
             // altered log gets a name of its own beside the one writeLog made.
             writeLog(3);
             m_records[0].header[4] = "none";
             return write(actloggen::fileName("ACU", 2001, 45, 0, 0, 0));
         },
         invalid + QStringLiteral("\nIt holds no dated record.")},
        {"unstamped", [this] { return writeLog(3, actloggen::fileName("ACT", 0, 0, 0, 0, 0, false)); },
         invalid + QStringLiteral("\nIts name carries no time stamp.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.answer(ui::ModalResult::Ok);
        // A new shell for each case, so its window list shows what this one opening left behind.
        FakeShell shell;
        EXPECT_EQ(openBrowser(shell, c.make()), nullptr);
        ASSERT_FALSE(m_boxes.records().empty());
        EXPECT_EQ(m_boxes.records().back().text, c.box);
        EXPECT_TRUE(shell.intf->WindowList.empty());
    }
}

// 450 records make batches of 200, 200 and 50. A read replaces the rows of the one before, so each
// comparison covers one batch alone.
TEST_F(ALogTest, BatchesOf200ContinueAfterTheLastRecordRead)
{
    FakeShell shell;
    TfrmALog* browser = openBrowser(shell, writeLog(450));
    ASSERT_NE(browser, nullptr);
    browser->btnRead->click();
    EXPECT_EQ(captions(*browser->lvRecs), expectedTimes(0, 200));
    // The browser moves this choice itself after a batch that stopped before the end of the file.
    // That is why the next click goes on without the test setting anything.
    EXPECT_EQ(browser->readFrom(), ReadFrom::LastRead);
    EXPECT_EQ(browser->btnRead->text(), QStringLiteral("Start read"));
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    EXPECT_EQ(browser->main()->panelText(0).toStdString(), "Last rec read: " + m_records[199].header[4]);
    const ui::TListItem* row = browser->lvRecs->item(0);
    // Sub-items do not line up with header indexes, because the time is the caption and not every
    // header field has a column: sub-item 1 is header text 2, and sub-item 4 is header text 6.
    EXPECT_EQ(row->SubItem(0).toStdString(), m_records[0].header[0]);
    EXPECT_EQ(row->SubItem(1).toStdString(), m_records[0].header[2]);
    EXPECT_EQ(row->SubItem(4).toStdString(), m_records[0].header[6]);

    browser->btnRead->click();
    EXPECT_EQ(captions(*browser->lvRecs), expectedTimes(200, 400));
    browser->btnRead->click();
    EXPECT_EQ(captions(*browser->lvRecs), expectedTimes(400, 450));
    EXPECT_EQ(browser->readFrom(), ReadFrom::Beginning); // the end of the file
    // At the end of the file the position goes back too, so a further click would start over at
    // the first record.
    EXPECT_EQ(browser->LastReadPos, browser->FirstRecPos);
}

TEST_F(ALogTest, FromSkipsAndToEndsTheBatch)
{
    FakeShell shell;
    TfrmALog* browser = openBrowser(shell, writeLog(100));
    ASSERT_NE(browser, nullptr);
    // Both limits are inclusive. From at record 10 and To at record 20 give eleven rows.
    browser->StartTime = actlog::LogTimeToDateTime(QString::fromStdString(m_records[10].header[4]));
    browser->EndTime = actlog::LogTimeToDateTime(QString::fromStdString(m_records[20].header[4]));
    browser->btnRead->click();
    EXPECT_EQ(captions(*browser->lvRecs), expectedTimes(10, 21));
    EXPECT_EQ(browser->readFrom(), ReadFrom::LastRead);
    // The record after To was read, and reading goes on after it.
    EXPECT_EQ(browser->main()->panelText(0).toStdString(), "Last rec read: " + m_records[21].header[4]);

    // With no type checked no record can be listed, yet the batch still has to run through the
    // file. To goes back to the file's end first, or it would stop the batch early and leave the
    // choice at LastRead.
    browser->btnUncheckClick();
    browser->EndTime = browser->FileEnd;
    browser->setReadFrom(ReadFrom::Beginning);
    browser->btnRead->click();
    EXPECT_EQ(browser->lvRecs->count(), 0);
    EXPECT_EQ(browser->readFrom(), ReadFrom::Beginning); // the whole file was read
}

// Filters are keyed by record type, with key 0 for the header fields that every record has.
TEST_F(ALogTest, FieldFiltersOfTheHeaderAndOfOneType)
{
    FakeShell shell;
    TfrmALog* browser = openBrowser(shell, writeLog(300));
    ASSERT_NE(browser, nullptr);
    // Raised above the 300 records of the log, so that one click covers the whole file and the
    // expected list needs no batch limit.
    browser->MaxRecsPerRead = 1000;
    TFieldFilterItem account{0, 2, int32_t(FilterKind::Text), ParseTextValues(QStringLiteral("*CT1*")), {}, {}};
    browser->Filters[0] = {account};
    browser->btnRead->click();
    QStringList expected;
    for (const actloggen::Record& record : m_records)
        if (record.header[2].find("CT1") != std::string::npos)
            expected << display(record.header[4]);
    EXPECT_EQ(captions(*browser->lvRecs), expected);
    // Two empty lists would compare equal, so this makes sure that the filter let something
    // through.
    ASSERT_FALSE(expected.isEmpty());

    // A filter on type 3 leaves the other types alone.
    browser->Filters.clear();
    // The value is taken from the first record of type 3, so at least that record passes when the
    // log has one.
    const std::string firstThree = [&] {
        for (const actloggen::Record& record : m_records)
            if (record.type == 3)
                return record.body[0];
        return std::string();
    }();
    browser->Filters[3] = {
        TFieldFilterItem{3, 0, int32_t(FilterKind::Text), {QString::fromStdString(firstThree)}, {}, {}}};
    browser->btnRead->click();
    expected.clear();
    for (const actloggen::Record& record : m_records)
        if (record.type != 3 || record.body[0] == firstThree)
            expected << display(record.header[4]);
    EXPECT_EQ(captions(*browser->lvRecs), expected);
}

TEST_F(ALogTest, ShowingARecordAndReadingFromTheSelection)
{
    FakeShell shell;
    TfrmALog* browser = openBrowser(shell, writeLog(60));
    ASSERT_NE(browser, nullptr);
    m_boxes.answer(ui::ModalResult::Ok);
    browser->setReadFrom(ReadFrom::Selection);
    browser->btnRead->click();
    // With no row selected there is no place to start from, and the read ends in this box.
    EXPECT_EQ(m_boxes.records().back().text, QStringLiteral("No activity log record is selected."));

    browser->setReadFrom(ReadFrom::Beginning);
    browser->btnRead->click();
    // No filter is set and the read began at the first record, so row 5 is record 5.
    browser->lvRecs->item(5)->setSelected(true);
    const actloggen::Record& shown = m_records[5];
    const ui::TListView& fields = *browser->lvFields;
    // The field list holds the header fields, one row in between, then the body fields. The extra
    // 1 here and in firstBody is that row.
    ASSERT_EQ(size_t(fields.count()), m_dictionary.header.fields.size() + 1 + shown.body.size());
    EXPECT_EQ(fields.item(0)->SubItem(0).toStdString(), shown.header[0]);
    EXPECT_EQ(fields.item(2)->SubItem(0).toStdString(), shown.header[2]);
    EXPECT_EQ(fields.item(6)->SubItem(0).toStdString(), shown.header[6]);
    const int firstBody = int(m_dictionary.header.fields.size()) + 1;
    for (size_t i = 0; i < shown.body.size(); ++i)
        EXPECT_EQ(fields.item(firstBody + int(i))->SubItem(0).toStdString(), shown.body[i]) << i;
    // Selecting a field row puts its full content in the memo, below a heading line with the
    // field's name. Type numbers start at 1 and the dictionary's vector at 0, so type 3 is entry
    // 2.
    browser->lvFields->item(firstBody)->setSelected(true);
    EXPECT_EQ(browser->memField->toPlainText().toStdString(),
              m_dictionary.types[size_t(shown.type - 1)].fields[0].name + " field content...\n" + shown.body[0]);
    ui::testing::saveScreenshot(*browser->main(), QStringLiteral("alog-browser"));

    browser->setReadFrom(ReadFrom::Selection);
    browser->btnRead->click();
    // Reading from the selection starts after the selected record: row 5 was selected, so the
    // first row is now record 6.
    EXPECT_EQ(captions(*browser->lvRecs), expectedTimes(6, 60));
}

// The first read gives the undisturbed rows. The second runs over the same records while a row is
// being shown, and must list the same ones.
TEST_F(ALogTest, ARowShownDuringABatchLeavesTheBatchAlone)
{
    FakeShell shell;
    TfrmALog* browser = openBrowser(shell, writeLog(150));
    ASSERT_NE(browser, nullptr);
    browser->btnRead->click();
    const QStringList alone = captions(*browser->lvRecs);
    browser->setReadFrom(ReadFrom::Beginning);
    // Runs in the batch's first event processing, after ten records.
    QTimer::singleShot(0, browser, [browser] {
        // Proves that the timer fired inside the batch and not after it. A failure leaves only
        // this lambda, so the comparison below still runs.
        ASSERT_TRUE(browser->reading());
        browser->lvRecs->item(3)->setSelected(true);
    });
    browser->btnRead->click();
    EXPECT_EQ(captions(*browser->lvRecs), alone);
}

// The log has fewer records than one batch holds, so only the close can stop the read early. The
// QPointer turns null once the window is destroyed, which a plain pointer could not show.
TEST_F(ALogTest, ClosingDuringABatchStopsItAndFreesTheWindow)
{
    FakeShell shell;
    QPointer<TfrmALog> browser = openBrowser(shell, writeLog(150));
    ASSERT_NE(browser, nullptr);
    QTimer::singleShot(0, browser, [browser] { browser->close(); });
    browser->btnRead->click();
    // A deferred delete waits until control is back in an event loop. The test runs none after the
    // click, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(browser.isNull());
}

TEST_F(ALogTest, ARecordTypeThatIsNoNumberEndsTheBatchWithABox)
{
    // This call only fills m_records; the altered records are then written under the same name,
    // and that is the file the browser opens.
    writeLog(30);
    m_records[12].header[0] = "X3";
    FakeShell shell;
    TfrmALog* browser = openBrowser(shell, write(actloggen::fileName("ACT", 2001, 45, 0, 0, 0)));
    ASSERT_NE(browser, nullptr);
    m_boxes.answer(ui::ModalResult::Ok);
    browser->btnRead->click();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.records()[0].text.startsWith(QStringLiteral("The record at file position ")))
        << m_boxes.records()[0].text.toStdString();
    // The rows read before the bad record stay: record 12 fails, so records 0 to 11 are listed.
    // The button text and the cursor must be restored on this path too.
    EXPECT_EQ(captions(*browser->lvRecs), expectedTimes(0, 12));
    EXPECT_EQ(browser->btnRead->text(), QStringLiteral("Start read"));
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    EXPECT_EQ(browser->readFrom(), ReadFrom::LastRead);
}

TEST_F(ALogTest, TimeEntriesStayWithinTheFile)
{
    FakeShell shell;
    TfrmALog* browser = openBrowser(shell, writeLog(10));
    ASSERT_NE(browser, nullptr);
    const QString start = browser->edStartTime->text();
    struct Case
    {
        QString text;
        QString box;
    };
    // One entry that is no date, one on 9 February before the first record of the 10th, and one in
    // March after the file's end on 14 February.
    const std::vector<Case> cases = {
        {QStringLiteral("13/45/2001"), QStringLiteral("The \"From\" field does not contain a valid date.")},
        {QStringLiteral("02/09/2001 10:00:00 PM"),
         QStringLiteral("The \"From\" field cannot contain a date and time\nearlier than ") +
             FilterDateTimeText(browser->FileStart)},
        {QStringLiteral("03/05/2001 10:00:00 AM"),
         QStringLiteral("The \"From\" field cannot contain a date and time\nlater than ") +
             FilterDateTimeText(browser->FileEnd)},
    };
    for (const Case& c : cases) {
        m_boxes.answer(ui::ModalResult::Ok);
        browser->edStartTime->setText(c.text);
        // Called directly, since the check belongs to leaving the field and setText alone does not
        // move the focus.
        browser->edStartTimeExit();
        EXPECT_EQ(m_boxes.records().back().text, c.box) << c.text.toStdString();
        // A refused entry brings the old text back and leaves StartTime alone, so each case starts
        // from the same state.
        EXPECT_EQ(browser->edStartTime->text(), start);
        EXPECT_EQ(browser->StartTime, browser->FileStart);
    }
    browser->edStartTime->setText(QStringLiteral("02/12/2001 12:30:00 PM"));
    browser->edStartTimeExit();
    EXPECT_EQ(browser->StartTime, QDateTime(QDate(2001, 2, 12), QTime(12, 30)));
}

// The dialog's filters must combine with the unchecked type: a record is listed only if it passes
// both.
TEST_F(ALogTest, TheFilterDialogSetsTheFiltersOfTheNextRead)
{
    FakeShell shell;
    TfrmALog* browser = openBrowser(shell, writeLog(120));
    ASSERT_NE(browser, nullptr);
    browser->MaxRecsPerRead = 1000;
    browser->cbRecFilter->item(0)->setCheckState(Qt::Unchecked);
    const std::string account = m_records[5].header[2];
    std::vector<QString> entries;
    hgtesting::FormWatch watch;
    // Registered before the click, because the dialog is filled in and closed while the click is
    // still running. The entries are copied out, as the dialog no longer exists afterwards.
    watch.whenShown<TfrmFilter>([&](TfrmFilter& dialog) {
        for (int i = 0; i < dialog.cbSelectedRecs->count(); ++i)
            entries.push_back(dialog.cbSelectedRecs->itemText(i));
        dialog.lvFilterFields->item(0)->setSelected(true); // ACCOUNT
        // The account is typed without stars, so only an equal text passes, as the expected list
        // assumes.
        QTest::keyClicks(dialog.edTextFilter, QString::fromStdString(account));
        dialog.btnOK->click();
    });
    browser->btnFilter->click();
    // The unchecked first type is left out and the header entry is added, so the count equals the
    // number of types and entry 1 is the second type.
    ASSERT_EQ(entries.size(), m_dictionary.types.size());
    EXPECT_EQ(entries[0], QStringLiteral("Header"));
    EXPECT_EQ(entries[1], browser->cbRecFilter->item(1)->text());
    EXPECT_TRUE(browser->findChildren<TfrmFilter*>().isEmpty());

    browser->btnRead->click();
    QStringList expected;
    for (const actloggen::Record& record : m_records)
        if (record.type != 1 && record.header[2] == account)
            expected << display(record.header[4]);
    EXPECT_EQ(captions(*browser->lvRecs), expected);
    ASSERT_FALSE(expected.isEmpty());
}

TEST_F(ALogTest, HelpContextsAndTheirHints)
{
    FakeShell shell;
    TfrmALog* browser = openBrowser(shell, writeLog(5));
    ASSERT_NE(browser, nullptr);
    const std::pair<QWidget*, int> contexts[] = {
        {browser->btnRead, 1001},    {browser->rgReadFrom, 1002},  {browser->btnCheck, 1005},
        {browser->btnUncheck, 1006}, {browser->cbRecFilter, 1007}, {browser->edStartTime, 1008},
        {browser->edEndTime, 1009},  {browser->lvRecs, 1010},      {browser->lvFields, 1011},
        {browser->memField, 1012},   {browser->btnFilter, 632}};
    for (const auto& [control, context] : contexts) {
        EXPECT_EQ(control->property("HelpContext").toInt(), context) << control->metaObject()->className();
        // The hint and the What's This text must stay the same for each of these controls.
        EXPECT_EQ(control->whatsThis(), control->toolTip());
    }
    EXPECT_EQ(browser->btnRead->whatsThis(), QStringLiteral("Read the next set of records from the activity log."));

    // The window and its panes follow the work panel.
    QWidget* area = browser->parentWidget();
    area->resize(area->width() + 40, area->height() + 30);
    EXPECT_EQ(browser->geometry(), area->rect());
}

namespace {

// Keeps the order of the page's texts and their duplicates, so a caller can count how often one
// was placed.
QStringList textsOf(const ui::report::Page& page)
{
    QStringList texts;
    for (const ui::report::PlacedText& text : page.texts)
        texts << text.text;
    return texts;
}

//! Writes the document as PDF and each page as PNG into the test output folder, for a person to look at.
void writeForLooking(const ui::report::Document& document, const QString& name)
{
    const QString folder = ui::testing::outputFolder();
    // A failed ASSERT here leaves this helper only; the test that called it goes on.
    ASSERT_TRUE(ui::report::writePdf(document, folder + '/' + name + ".pdf"));
    QFile pdf(folder + '/' + name + ".pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    for (size_t index = 0; index < document.pages.size(); ++index)
        EXPECT_TRUE(ui::report::renderPage(document, int(index), 96)
                        .save(folder + QStringLiteral("/%1_%2.png").arg(name).arg(index + 1)));
}

} // namespace

TEST_F(ALogTest, TheRecordPrintoutListsTheShownFields)
{
    FakeShell shell;
    TfrmALog* browser = openBrowser(shell, writeLog(10));
    ASSERT_NE(browser, nullptr);
    browser->btnRead->click();
    browser->lvRecs->item(2)->setSelected(true);
    const std::vector<RecordReportRow> rows = recordReportRows(*browser->lvFields);
    ASSERT_EQ(int(rows.size()), browser->lvFields->count());
    EXPECT_EQ(rows[2].values, QStringList{QString::fromStdString(m_records[2].header[2])});

    // The Print action lays the report out and shows it in the preview.
    std::vector<ui::report::Document> shown;
    // Takes the place of the preview and keeps a copy of each document, so the layout can be
    // examined after the action has returned.
    ui::report::setPresenter([&shown](const ui::report::Document& document) { shown.push_back(document); });
    browser->main()->aPrint->trigger();
    // The presenter outlives the test, and the lambda refers to a local vector, so it must not
    // stay installed.
    ui::report::setPresenter({});
    ASSERT_EQ(shown.size(), 1u);
    const ui::report::Document& document = shown.front();
    EXPECT_EQ(document.title, QStringLiteral("Activity Log Record Report"));
    ASSERT_EQ(document.pages.size(), 1u);
    const QStringList texts = textsOf(document.pages[0]);
    for (const char* fixed : {"Activity Log Record Report", "Arkelon/Efficiency Observer", "Field", "Data", "Page 1"})
        EXPECT_TRUE(texts.contains(QLatin1String(fixed))) << fixed;
    for (const RecordReportRow& row : rows) { // empty texts are not placed
        EXPECT_TRUE(row.field.isEmpty() || texts.contains(row.field)) << row.field.toStdString();
        const QString values = row.values.join('\n');
        EXPECT_TRUE(values.isEmpty() || texts.contains(values)) << row.field.toStdString();
    }
    EXPECT_EQ(document.pages[0].pictures.size(), 1u); // the product picture of the title band
    writeForLooking(document, QStringLiteral("alog-record"));
}

// The print time is passed in, so the footer text can be predicted. Sixty fields of three lines
// each are enough to fill more than one page.
TEST_F(ALogTest, TheRecordPrintoutRunsOntoPagesEachWithItsFooter)
{
    const QDateTime printed(QDate(2026, 3, 4), QTime(13, 5, 6));
    const QString printedText =
        QLocale().toString(printed, QLocale().dateFormat(QLocale::ShortFormat) + ' ' + actlog::localeLongTimeFormat());
    std::vector<RecordReportRow> rows;
    for (int index = 0; index < 60; ++index)
        rows.push_back(
            {QStringLiteral("Field %1").arg(index + 1),
             {QStringLiteral("first %1").arg(index + 1), QStringLiteral("second"), QStringLiteral("third")}});
    ui::report::Report report = recordReport(rows, printed);
    const ui::report::Document document = ui::report::layout(report);
    ASSERT_GE(document.pages.size(), 2u);

    int fields = 0;
    for (size_t index = 0; index < document.pages.size(); ++index) {
        const ui::report::Page& page = document.pages[index];
        const QStringList texts = textsOf(page);
        EXPECT_EQ(texts.count(QStringLiteral("Page %1").arg(index + 1)), 1) << "page " << index + 1;
        EXPECT_EQ(texts.count(printedText), 1) << "page " << index + 1;
        EXPECT_EQ(texts.count(QStringLiteral("Field")), 1) << "page " << index + 1; // the column header
        // The title band belongs to the first page alone, while the column header and the footer
        // are repeated on each page.
        EXPECT_EQ(texts.contains(QStringLiteral("Activity Log Record Report")), index == 0);
        // The values of a field are one text of three lines, kept above the footer.
        double footerTop = 11;
        // The top of the page number marks where the footer starts. The value 11 stays only if no
        // such text is found, and the count above has failed by then.
        for (const ui::report::PlacedText& text : page.texts)
            if (text.text.startsWith(QStringLiteral("Page ")))
                footerTop = text.rect.top();
        for (const ui::report::PlacedText& text : page.texts) {
            if (!text.text.startsWith(QStringLiteral("first ")))
                continue;
            ++fields;
            EXPECT_EQ(text.text.count('\n'), 2);
            EXPECT_GT(text.rect.height(), 0.3);
            // The small tolerance absorbs rounding in the layout's floating-point positions.
            EXPECT_LE(text.rect.bottom(), footerTop + 1e-9) << text.text.toStdString();
        }
    }
    // Counted over all pages, so a field lost or placed twice at a page break shows up here.
    EXPECT_EQ(fields, 60);
    writeForLooking(document, QStringLiteral("alog-record-pages"));
}

// A star counts only at the ends of a pattern: at the front it asks for an ending, at the back for
// a beginning, at both for a part. Case and trailing blanks matter. A lone star does not match a
// star, and two stars do not match an empty value.
TEST(ALogFilterTest, TextPatterns)
{
    struct Case
    {
        const char* pattern;
        const char* value;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"*ove*", "move vol", true},
        {"*ove*", "MOVE", false},
        {"*vol", "move vol", true},
        {"*vol", "vol move", false},
        {"move*", "move vol", true},
        {"move*", "a move", false},
        {"move", "move", true},
        {"move", "move ", false},
        {"", "", true},
        {"", "x", false},
        {"*", "*", false},
        {"**", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextPatternMatches(QString::fromLatin1(c.pattern), QString::fromLatin1(c.value)), c.matches)
            << c.pattern << " / " << c.value;
}

// Values are stored in pairs of low and high, so "10-30 75" gives 10 to 30 and 75 to 75. As plain
// texts "9" would sort after "10"; padded to equal length it sorts before, and "075" equals "75".
TEST(ALogFilterTest, NumericRangesCompareAsPaddedTexts)
{
    TFieldFilterItem item{0, 0, int32_t(FilterKind::Numeric), ParseNumericValues(QStringLiteral("10-30 75")), {}, {}};
    EXPECT_EQ(item.Values, (QStringList{"10", "30", "75", "75"}));
    for (const auto& [value, passes] : std::vector<std::pair<const char*, bool>>{
             {"9", false}, {"10", true}, {"30", true}, {"31", false}, {"075", true}, {"76", false}})
        EXPECT_EQ(FilterItemPasses(item, QString::fromLatin1(value)), passes) << value;
    // The second of two blanks ends an empty entry, which is kept as a pair of empty texts. An
    // open range such as "7-" keeps an empty high end.
    EXPECT_EQ(ParseNumericValues(QStringLiteral("5  6")), (QStringList{"5", "5", "", "", "6", "6"}));
    EXPECT_EQ(ParseNumericValues(QStringLiteral("7-")), (QStringList{"7", ""}));
    // The value 10 passed above with the same ranges, so the kind alone causes the refusal.
    item.Kind = 7;
    EXPECT_FALSE(FilterItemPasses(item, QStringLiteral("10")));
}

TEST(ALogFilterTest, FilterTextsReadBackAsTheyWereShown)
{
    // These tests have no fixture, so the locale is set here and put back at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ParseTextValues(QStringLiteral("\"migrate blank\" \"move vol\"")),
              (QStringList{"migrate blank", "move vol"}));
    // Once there are quotes only the quoted parts count, so a and c are dropped, and a quote left
    // open runs to the end of the text. Without quotes the whole text is one value, blanks
    // included.
    EXPECT_EQ(ParseTextValues(QStringLiteral("a \"b\" c \"d e")), (QStringList{"b", "d e"}));
    EXPECT_EQ(ParseTextValues(QStringLiteral("move vol")), QStringList{"move vol"});

    // A single value is shown bare, several are quoted with a blank after each. That last blank is
    // part of the text that must come back.
    for (const char* text : {"migrate", "\"a b\" \"c\" "}) {
        const TFieldFilterItem item{0,  2, int32_t(FilterKind::Text), ParseTextValues(QString::fromLatin1(text)),
                                    {}, {}};
        EXPECT_EQ(FilterText(item), QString::fromLatin1(text));
    }
    const TFieldFilterItem numbers{0,  2, int32_t(FilterKind::Numeric), ParseNumericValues(QStringLiteral("10-30 75")),
                                   {}, {}};
    // A pair with equal ends is shown as one number, so 75 to 75 reads "75" again.
    EXPECT_EQ(FilterText(numbers), QStringLiteral("10-30 75 "));

    TFieldFilterItem dates{0, 4, int32_t(FilterKind::DateTime), {}, {}, {}};
    const QDateTime from(QDate(2001, 1, 1), QTime(9, 5, 7));
    const QDateTime to(QDate(2001, 1, 3), QTime(17, 0, 0));
    const QString range = FilterDateTimeText(from) + QStringLiteral(" through ") + FilterDateTimeText(to);
    ParseDateRange(range, dates.DateFrom, dates.DateTo);
    EXPECT_EQ(dates.DateFrom, from);
    EXPECT_EQ(dates.DateTo, to);
    EXPECT_EQ(FilterText(dates), range);
    // A single date sets both ends to the same moment, replacing the earlier range. It then passes
    // that second only: 09:05:07 is in and 09:05:08 is out.
    ParseDateRange(FilterDateTimeText(from), dates.DateFrom, dates.DateTo);
    EXPECT_EQ(dates.DateTo, from);
    EXPECT_EQ(FilterText(dates), FilterDateTimeText(from));
    EXPECT_TRUE(FilterItemPasses(dates, QStringLiteral("01-JAN-2001 09:05:07")));
    EXPECT_FALSE(FilterItemPasses(dates, QStringLiteral("01-JAN-2001 09:05:08")));
    EXPECT_THROW(ParseDateRange(QStringLiteral("soon"), dates.DateFrom, dates.DateTo), actlog::ConversionError);
    QLocale::setDefault(QLocale::system());
}

} // namespace
} // namespace arkeo::testing
