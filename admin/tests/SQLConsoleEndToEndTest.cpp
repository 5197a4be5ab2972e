// The SQL console end to end: the simulated storage manager with the sample site, hgserver2 in front of it with
// the SQLite data source, and a signed-on instance with the real browser. "IS&QL..." on ARKDB1 creates, fills and
// queries a table, then exports the rows and prints them; without a database selected it warns.
#include "admin/browser/Base.h"
#include "admin/browser/NodeObjects.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ExpFmt.h"
#include "admin/frame/SQLCons.h"

#include "ui/FileChooser.h"
#include "ui/ListView.h"
#include "ui/Report.h"
#include "ui/testing/Screenshot.h"

#include "BrowserSignedOnFixture.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// The fixture drops the process-wide file chooser and report presenter after each test and tells
// when a console can take its next command. The test is one long sequence in which later steps
// need the earlier ones: the connected database gives the console its connection, the inserted
// rows feed the query, and the two rows left in the result list are what the export and the print
// work on.
class SQLConsoleEndToEnd : public BrowserSignedOnTest
{
protected:
    void TearDown() override
    {
        // Both hooks are lambdas holding references to locals of the test body, so they are
        // emptied here before the base fixture takes down the windows that could still call them.
        ui::setFileChooser({});
        ui::report::setPresenter({});
        BrowserSignedOnTest::TearDown();
    }

    // The cursor belongs to the whole application, so a wait cursor set for another window's work
    // also counts as busy, even while this console's Execute button is enabled.
    static bool idle(const TfrmSQLCons& console)
    {
        return console.btnExecute->isEnabled() && ui::Screen::instance().cursor() == ui::Cursor::Default;
    }
};

TEST_F(SQLConsoleEndToEnd, ATableIsCreatedFilledQueriedExportedAndPrinted)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true, Catalogue::Sample));
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    TfrmMain* main = m_main.data();

    // The answer is queued first because the warning box comes and goes inside trigger().
    m_boxes.answer(ui::ModalResult::Ok);
    // A disabled QAction ignores trigger(), so the item is enabled by hand to reach the warning
    // with no database selected.
    main->menuItem(MenuCommand::ISQL)->setEnabled(true);
    main->menuItem(MenuCommand::ISQL)->trigger();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "It's not clear which database you want to work with.  Please select a database "
                                  "and retry this procedure.");

    ui::TTreeNode* database = TfrmBase::FindChildNode(base->tnDatabases, "ARKDB1");
    ASSERT_NE(database, nullptr);
    base->tvQNObjects->setSelected(database);
    const auto* info = dynamic_cast<const TDBInfo*>(database->Data());
    // The connect completes through the event loop, which qWaitFor keeps running; ConnId is
    // compared with the console's only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return info->State == TDBInfo::Connected; }, 30000)) << serverOutput();
    main->menuItem(MenuCommand::ISQL)->trigger();
    auto* console = dynamic_cast<TfrmSQLCons*>(main->LastSQLCons.data());
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->windowTitle(), "Interactive SQL - DB: ARKDB1");
    EXPECT_EQ(console->ConnId, info->ConnId);
    console->FormShow();
    console->btnLogging->setChecked(true); // the log's own box is not asked for

    // The third statement spans two lines, so the expected count of 3 shows that statements end at
    // the semicolon and not at the line break.
    console->mmoCmd->setPlainText("CREATE TABLE HELMGATE_T (A INT, B VARCHAR(20));\n"
                                  "INSERT INTO HELMGATE_T VALUES (1, 'one');\n"
                                  "INSERT INTO HELMGATE_T\n  VALUES (2, 'two');");
    // The browser's own requests after the connect run first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(*console); }, 60000));
    console->btnExecute->click();
    // Being idle may already hold before the run has begun, so a status text is awaited as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(*console) && !console->statusText().isEmpty(); }, 60000))
        << "status: " << console->statusText().toStdString() << " cursor " << int(ui::Screen::instance().cursor())
        << " execute " << console->btnExecute->isEnabled() << "\n"
        << serverOutput();
    EXPECT_EQ(console->statusText(), " 3 ISQL statements executed successfully, 0 failed");

    console->mmoCmd->setPlainText("SELECT A, B FROM HELMGATE_T ORDER BY A;");
    console->btnExecute->click();
    // The status still holds the text of the previous run, so here the two result rows mark the
    // end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(*console) && console->lvResults->count() == 2; }, 60000))
        << console->statusText().toStdString() << "\n"
        << serverOutput();
    EXPECT_TRUE(console->statusText().startsWith(" 2 rows returned, elapsed time: "));
    // Item 1 is the second row in order of A, and subitem 0 is column B, the first column after
    // the item's own text.
    EXPECT_EQ(console->lvResults->item(1)->SubItem(0), "two");
    m_shell->host.show();
    ui::testing::runPendingEvents();
    EXPECT_FALSE(ui::testing::saveScreenshot(*console, "sql-console").isEmpty());

    const std::string log = fileText(console->logFile().string());
    // Logged rows are tab-separated and end in CR LF, unlike the quoted, comma-separated export
    // below.
    EXPECT_NE(log.find("1\tone\r\n"), std::string::npos) << log;

    const std::filesystem::path csv = m_pluginHome.filePath("rows.csv").toStdString();
    ui::setFileChooser([&](QWidget*, const ui::FileRequest&) {
        return std::optional<QStringList>(QStringList{QString::fromStdString(csv.string())});
    });
    // The handler must be in place before the Export click, which returns only once the format
    // dialog has been closed and the file written.
    whenShown<TfrmExpFmt>(m_pollers.get(), [](TfrmExpFmt& chooser) { chooser.btnOK->click(); });
    m_boxes.answer(ui::ModalResult::Ok);
    console->btnExport->click();
    // The last text is taken because the warning from the start of the test was also recorded.
    EXPECT_EQ(m_boxes.texts().back().toStdString(), "Result set exported to " + csv.string());
    const std::string exported = fileText(csv.string());
    EXPECT_NE(exported.find("\"A\",\"B\""), std::string::npos) << exported;
    EXPECT_NE(exported.find("\"2\",\"two\""), std::string::npos) << exported;

    std::vector<ui::report::Document> shown;
    // The presenter keeps a copy of the document, so it can still be examined and written as a PDF
    // after the click has returned.
    ui::report::setPresenter([&](const ui::report::Document& document) { shown.push_back(document); });
    console->btnPrint->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].orientation, QPageLayout::Landscape);
    EXPECT_TRUE(ui::report::writePdf(shown[0], ui::testing::outputFolder() + "/sql-results.pdf"));
}

} // namespace
