// The VSET contents report on the fake shell: the databases named by the console server, each with its files in
// the VSET, its own session and its catalogue; a table looked up by its first file row, indexes placed only under
// their own table, names matched without regard to case, a refused connect skipped, the disconnect after each
// database and on close, names that cannot go into the command line, and no databases at all.
#include "DatabaseDialogFixture.h"

#include "admin/database/QDObjs.h"
#include "admin/database/VSETReport.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include <QLabel>
#include <QProgressBar>

#include <map>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// ADMIN.ORDERS has two files in the VSET; OTHER.ORDERS has none there, but its index OTH_PK has one.
const char* const s_arkdb1 = R"(database ARKDB1 account=ADMIN
tablespace id=4 name=TS1
table id=101 owner=ADMIN name=ORDERS tablespace=TS1
column name=ID type=INTEGER width=4
index id=301 name=ORD_PK columns=ID owner=ADMIN
segment id=1
file name=ARKDB1.T.0101.0001 group=SQLDATA segment=1
file name=ARKDB1.T.0101.0002 group=SQLDATA segment=1
file name=ARKDB1.V.0301.0001 group=SQLDATA segment=1 type=V index=ORD_PK
table id=102 owner=OTHER name=ORDERS tablespace=TS1
column name=ID type=INTEGER width=4
index id=302 name=OTH_PK columns=ID owner=OTHER
segment id=1
file name=ARKDB1.T.0102.0001 group=SQLDATA segment=1
file name=ARKDB1.V.0302.0001 group=SQLDATA segment=1 type=V index=OTH_PK
database TESTDB account=ADMIN
tablespace id=4 name=TS1
table id=101 owner=SYSADM name=SAMPLES tablespace=TS1
column name=ID type=INTEGER width=4
segment id=1
file name=TESTDB.T.0101.0001 group=SQLDATA segment=1
)";

// Each name becomes one FILEINFO element with the name in quotes inside FILE, the form the XML
// reply to SHOW FILE takes here. The names go in as they are, without escaping, so keep them free
// of quotes and markup. An empty list gives a QNXML element with nothing in it.
std::string fileList(std::initializer_list<const char*> names)
{
    std::string text = "<QNXML>";
    for (const char* name : names)
        text += std::string("<FILEINFO><FILE>\"") + name + "\"</FILE><VSET>PRIMARY1</VSET></FILEINFO>";
    return text + "</QNXML>";
}

// Reads four bytes, lowest first, so 0B 00 00 00 gives 11. The record must hold at least offset +
// 4 bytes. The top byte is widened to uint32_t before its shift because a value of 0x80 or more
// would not fit an int once moved up by 24.
int32_t int32At(const Bytes& record, size_t offset)
{
    return int32_t(record[offset] | record[offset + 1] << 8 | record[offset + 2] << 16 |
                   uint32_t(record[offset + 3]) << 24);
}

// Three scripts stand in for the server: recordScript answers the session records, commandScript
// the console lines, and script the SQL. They also note what was asked, and the tests compare
// those notes once the report has finished or been closed.
class VSETReport : public DatabaseDialogs
{
protected:
    // The two tokens must differ: the SQL script uses them to choose a catalogue, and the tests
    // use them to tell whose session a query or a disconnect belonged to.
    static constexpr int32_t kArkToken = 11;
    static constexpr int32_t kTestToken = 12;

    void SetUp() override
    {
        DatabaseDialogs::SetUp();
        connected("3.3", Priv::ALLPRIVILEGE, s_arkdb1);
        // Both catalogues are read from the same text; the second argument picks the TESTDB
        // section. Table id 101 occurs in both databases, so a query sent on the wrong session
        // would bring back the wrong table.
        testdb = std::make_unique<SimulatedCatalogue>(s_arkdb1, "TESTDB");
        recordScript = [this](const Bytes& record, uint16_t formId) -> std::vector<Bytes> {
            // The list is read through this at the time of the request, so a test may change
            // databases after SetUp or between two reports.
            if (record[0] == MT_QDNAMES)
                return {namesReply(formId, 0, databases)};
            // Bytes 4 to 7 hold 0 for a connect and 1 for a disconnect. The empty answer matters
            // to disconnects(), which finds the disconnect records among the unanswered ones.
            if (record[0] != MT_QDCONNECT || int32At(record, 4) != 0)
                return {}; // a disconnect is not answered
            // The name starts at byte 12 and is read up to its terminating zero, so the record has
            // to contain that zero.
            const std::string name(reinterpret_cast<const char*>(record.data()) + 12);
            // Noted before the answer is chosen, so that a refused database shows up in connects
            // as well.
            connects.push_back(name);
            if (name == "ARKDB1")
                return {connectReply(formId, kArkToken)};
            if (name == "TESTDB")
                return {connectReply(formId, kTestToken)};
            return {databaseError(MT_QDCONNECT, formId, 17, "too many sessions")};
        };
        commandScript = [this](const std::string& line, uint16_t formId) {
            lines.push_back(line);
            // Taken while the command is being answered, which shows that the panel named the
            // database before the reply arrived. Entry n belongs to entry n of lines.
            statuses.push_back(report->pnlStatus->text());
            // The search text includes both quotes and the dot, as in "ARKDB1.*", so a database
            // whose name merely begins with ARKDB1 does not match. A database without an entry
            // here gets the XTNOFIND text, and the report then opens no session for it.
            for (const auto& [mask, text] : fileReplies)
                if (line.find("\"" + mask + ".*\"") != std::string::npos)
                    return std::vector<Bytes>{commandReply(formId, text)};
            return std::vector<Bytes>{commandReply(formId, "XTNOFIND - no files found")};
        };
        // Each session's queries go to its own database's catalogue.
        script = [this](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
            // An empty list means that no answer comes at all, while std::nullopt further down
            // hands the query to the fixture's own catalogue. Mixing the two up would either hang
            // a report or answer a query meant to stay open.
            if (holdQueries)
                return std::vector<Bytes>{};
            // The last entry of sent is the query now being answered, so its connection tells
            // which session asked.
            if (sent.back().connection == kTestToken)
                return testdb->reply(formId, sql);
            return std::nullopt;
        };
    }

    // Opens the report and waits until the status panel ends with "found", the sign that the loop
    // over the databases is over. The wait is checked with EXPECT, so the dialog is returned even
    // when it times out and the later checks then fail too.
    TfrmQDObjs& run()
    {
        auto* dialog = new TfrmQDObjs(main); // owned by the main form
        // Must be set before show(), because commandScript reads the status panel through this
        // pointer as soon as the first line goes out. A second run() moves it to the new dialog.
        report = dialog;
        dialog->frmMain = main;
        dialog->Tag = 37;
        dialog->Hint = "PRIMARY1";
        dialog->show();
        EXPECT_TRUE(until([&] { return dialog->pnlStatus->text().endsWith("found"); }));
        return *dialog;
    }

    //! The disconnect records sent: their session tokens.
    std::vector<int32_t> disconnects() const
    {
        std::vector<int32_t> tokens;
        // A disconnect is a connect record with 1 at offset 4; its session token follows at offset
        // 8.
        for (const Bytes& record : unanswered)
            if (record[0] == MT_QDCONNECT && int32At(record, 4) == 1)
                tokens.push_back(int32At(record, 8));
        return tokens;
    }

    std::unique_ptr<SimulatedCatalogue> testdb;
    // One database for each outcome: ARKDB1 and TESTDB are listed, the 17-character name has no
    // files in the VSET, and BUSYDB has files but refuses the connect.
    std::vector<std::string> databases{"ARKDB1", "TESTDB", "ABCDEFGHIJKLMNOPQ", "BUSYDB"};
    // The ARKDB1 reply leaves out ARKDB1.T.0102.0001, which keeps OTHER.ORDERS off the list, and
    // gives the file of ORD_PK in lower case to exercise the matching without regard to case.
    std::map<std::string, std::string> fileReplies{
        {"ARKDB1", fileList({"ARKDB1.T.0101.0001", "ARKDB1.T.0101.0002", "arkdb1.v.0301.0001", "ARKDB1.V.0302.0001"})},
        {"TESTDB", fileList({"TESTDB.T.0101.0001"})},
        {"BUSYDB", fileList({"BUSYDB.T.0001.0001"})},
    };
    std::vector<std::string> lines;
    std::vector<QString> statuses;
    std::vector<std::string> connects;
    // When true, SQL stays unanswered and the report is held in the middle of a database with its
    // session open.
    bool holdQueries = false;
    TfrmQDObjs* report = nullptr;
};

TEST_F(VSETReport, ListsTheObjectsOfEveryDatabaseWithFilesInTheVSET)
{
    auto& dialog = run();
    EXPECT_EQ(dialog.windowTitle(), "Tables & Indexes Stored in VSET PRIMARY1");
    ASSERT_EQ(dialog.lvObjects->columnCount(), 3);
    EXPECT_EQ(dialog.lvObjects->column(2).caption, "Database");
    EXPECT_EQ(lines, (std::vector<std::string>{"SHOW FILE \"ARKDB1.*\" /BRIEF /XML /GROUP=* /VSET=PRIMARY1",
                                               "SHOW FILE \"TESTDB.*\" /BRIEF /XML /GROUP=* /VSET=PRIMARY1",
                                               "SHOW FILE \"ABCDEFGHIJKLMNOPQ.*\" /BRIEF /XML /GROUP=* /VSET=PRIMARY1",
                                               "SHOW FILE \"BUSYDB.*\" /BRIEF /XML /GROUP=* /VSET=PRIMARY1"}));
    // A 17-character name is cut in the status panel.
    EXPECT_EQ(statuses[2], " Database: ABCDEFGHIJKLMNOP...");
    EXPECT_EQ(statuses[0], " Database: ARKDB1");
    // ORDERS is looked up by its first file row only; ORD_PK (its file named in another case) goes under its
    // table; OTH_PK belongs to OTHER.ORDERS, which is not listed, so it goes to the end of the database's items.
    EXPECT_EQ(rowTexts(*dialog.lvObjects), (QStringList{"ORDERS/ADMIN/ARKDB1", "ORD_PK/ADMIN/ARKDB1",
                                                        "OTH_PK/OTHER/ARKDB1", "SAMPLES/SYSADM/TESTDB"}));
    EXPECT_EQ(dialog.lvObjects->item(1)->ImageIndex(), TfrmQDObjs::kImageIndex);
    // Three objects from ARKDB1 and one from TESTDB. The database without files and the refused
    // one add no row and no count.
    EXPECT_EQ(dialog.pnlStatus->text(), " 4 objects found");
    EXPECT_FALSE(dialog.pbSegFiles->isVisible());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    // The refused connect of BUSYDB is skipped without a box; each open session was closed before the next.
    EXPECT_EQ(connects, (std::vector<std::string>{"ARKDB1", "TESTDB", "BUSYDB"}));
    // BUSYDB got no token, so there is nothing to disconnect for it.
    EXPECT_EQ(disconnects(), (std::vector<int32_t>{kArkToken, kTestToken}));
    EXPECT_TRUE(m_boxes.texts().empty());
    const std::vector<SentQuery> queries = sent;
    // Four queries over two sessions, the first on ARKDB1's and the last on TESTDB's; the other
    // two databases cause none.
    ASSERT_EQ(queries.size(), 4u);
    EXPECT_EQ(queries[0].connection, kArkToken);
    // The pattern takes in every file of the database, whatever its VSET. OTHER.ORDERS therefore
    // comes back from the catalogue too and is dropped because its file is missing from the SHOW
    // FILE reply.
    EXPECT_EQ(queries[0].sql, "SELECT TBL, OWNER, FILENAME FROM SYSADM.SYSTABLES, SYSADM.SYSARKFILES WHERE "
                              "SYSADM.SYSTABLES.ID = SYSADM.SYSARKFILES.ID AND FILENAME LIKE 'ARKDB1.%' AND "
                              "OBJECT_TYPE IN ('T', 'L') ORDER BY TBL, OWNER");
    EXPECT_EQ(queries[3].connection, kTestToken);
    ui::testing::saveScreenshot(dialog, "report-vset-contents");
}

TEST_F(VSETReport, ClosingMidLoopDisconnectsTheOpenSession)
{
    holdQueries = true; // the tables query of ARKDB1 is never answered
    // Set up by hand, since run() would wait for a "found" that cannot come while the queries are
    // held.
    auto* dialog = new TfrmQDObjs(main);
    report = dialog;
    dialog->frmMain = main;
    dialog->Tag = 37;
    dialog->Hint = "PRIMARY1";
    dialog->show();
    // A query on its way proves that the connect was answered, so there is a session to close.
    ASSERT_TRUE(until([&] { return !sent.empty(); }));
    EXPECT_TRUE(disconnects().empty());
    dialog->close();
    settle();
    // Exactly one token: closing the dialog must end the open session, and end it once.
    EXPECT_EQ(disconnects(), std::vector<int32_t>{kArkToken});
    EXPECT_EQ(connects, std::vector<std::string>{"ARKDB1"}); // the loop went no further
    EXPECT_EQ(cursor(), ui::Cursor::Default);                // the browser takes requests again
}

TEST_F(VSETReport, NamesThatCannotGoIntoTheLineAndNoDatabases)
{
    // The quote in the name would end the quoted file mask early. No line is sent for that
    // database; a "Data retrieval error" row with an empty owner takes its place and is counted,
    // hence 2 objects.
    databases = {"BAD\"DB", "TESTDB"};
    auto& dialog = run();
    EXPECT_EQ(lines, std::vector<std::string>{"SHOW FILE \"TESTDB.*\" /BRIEF /XML /GROUP=* /VSET=PRIMARY1"});
    EXPECT_EQ(rowTexts(*dialog.lvObjects), (QStringList{"Data retrieval error//BAD\"DB", "SAMPLES/SYSADM/TESTDB"}));
    EXPECT_EQ(dialog.pnlStatus->text(), " 2 objects found");

    databases.clear();
    auto& none = run();
    EXPECT_EQ(none.lvObjects->count(), 0);
    EXPECT_EQ(none.pnlStatus->text(), " 0 objects found");
}

class OlderVSETReport : public VSETReport
{
protected:
    // Set in the constructor, which GoogleTest runs before SetUp(), so the older configuration is
    // in place when the session is connected.
    OlderVSETReport() { m_configuration = Configuration::Older; }
};

TEST_F(OlderVSETReport, FindsFilesByNameAndLooksUpEachComponentOnce)
{
    // Replaces the command script of SetUp(); the connect and SQL scripts stay in force. The older
    // report first asks for the site id and puts it, in upper case, into each file mask.
    commandScript = [this](const std::string& line, uint16_t formId) {
        lines.push_back(line);
        if (line == "SHOW SYSTEM SITE_ID")
            return std::vector<Bytes>{commandReply(formId, "SITE_ID = \"qvs01\"")};
        // The files come out of order to show the sorting. Sorted, 000000101 with two files leads
        // to one query, 000000301 to one, and X1 to the last, which finds nothing and adds no row.
        if (line.find("\"ARKDB1.QVS01.*\"") != std::string::npos)
            return std::vector<Bytes>{commandReply(formId, "FILE=\"ARKDB1.QVS01.000000301.V.0001\" GROUP=SQLDATA\r\n"
                                                           "FILE=\"ARKDB1.QVS01.000000101.T.0002\" GROUP=SQLDATA\r\n"
                                                           "FILE=\"ARKDB1.QVS01.000000101.T.0001\" GROUP=SQLDATA\r\n"
                                                           "FILE=ARKDB1.QVS01.X1.T.0001 GROUP=SQLDATA\r\n")};
        if (line.find("\"BUSYDB.QVS01.*\"") != std::string::npos)
            return std::vector<Bytes>{commandReply(formId, "FILE=\"BUSYDB.QVS01.000000001.T.0001\"")};
        return std::vector<Bytes>{commandReply(formId, "XTNOFIND - no files found")};
    };
    databases = {"ARKDB1", "BUSYDB"};
    m_boxes.answer(ModalResult::Ok);
    auto* dialog = new TfrmQDObjs(main);
    report = dialog;
    dialog->frmMain = main;
    dialog->Tag = 33;
    dialog->Hint = "PRIMARY1";
    dialog->show();
    ASSERT_TRUE(until([&] { return dialog->pnlStatus->text().endsWith("found"); }));
    EXPECT_EQ(dialog->windowTitle(), "Tables & Indexes Stored in VSET PRIMARY1");
    EXPECT_EQ(dialog->lvObjects->column(1).caption, "Database");
    EXPECT_EQ(lines, (std::vector<std::string>{"SHOW SYSTEM SITE_ID",
                                               "SHOW FILE \"ARKDB1.QVS01.*\" /BRIEF /GROUP=* /VERS=* /VSET=PRIMARY1",
                                               "SHOW FILE \"BUSYDB.QVS01.*\" /BRIEF /GROUP=* /VERS=* /VSET=PRIMARY1"}));
    // Sorted by name; the table's second file asks nothing more; an id that is no number is asked as 000000000.
    EXPECT_EQ(takeSQL(),
              (std::vector<std::string>{"SELECT DISTINCT TBL, OWNER FROM SYSADM.SYSTABLES WHERE ID='000000101'",
                                        "SELECT DISTINCT IDXNAME, IDXOWNER FROM SYSADM.SYSINDEXES WHERE ID='000000301'",
                                        "SELECT DISTINCT TBL, OWNER FROM SYSADM.SYSTABLES WHERE ID='000000000'"}));
    EXPECT_EQ(rowTexts(*dialog->lvObjects), (QStringList{"ORDERS/ARKDB1/ADMIN", "ORD_PK/ARKDB1/ADMIN"}));
    EXPECT_EQ(dialog->lvObjects->item(1)->ImageIndex(), TfrmQDObjs::kImageIndex);
    EXPECT_FALSE(dialog->pbSegFiles->isVisible());
    // Unlike the newer report, this one tells the user about a refused connect, so one box answer
    // was queued before the dialog opened.
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"Results may be inaccurate: could not connect to database BUSYDB"});
    EXPECT_EQ(dialog->pnlStatus->text(), " 2 objects found");
    EXPECT_EQ(disconnects(), std::vector<int32_t>{kArkToken});
}

TEST(VSETReportRecords, DisconnectAndConnectAnswer)
{
    const Bytes record = database::buildDisconnectRequest(7, 11, "ARKDB1");
    ASSERT_EQ(record.size(), kConnectRequestSize);
    EXPECT_EQ(record[0], MT_QDCONNECT);
    EXPECT_EQ(int32At(record, 4), 1);
    EXPECT_EQ(int32At(record, 8), 11);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()) + 12), "ARKDB1");
    EXPECT_EQ(database::readConnectAnswer(connectReply(7, 11)).token, 11);
    EXPECT_EQ(database::readConnectAnswer(connectReply(7, 11)).error, 0);
    Bytes cut = connectReply(7, 11);
    // Nine bytes are too few for a whole answer; the reader has to report an error instead of a
    // token made from what is left.
    cut.resize(9);
    EXPECT_NE(database::readConnectAnswer(cut).error, 0);
    // Sixteen characters are shown whole; from the seventeenth on the name is cut to sixteen and
    // three dots follow.
    EXPECT_EQ(database::statusName("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(database::statusName("ABCDEFGHIJKLMNOPQ"), "ABCDEFGHIJKLMNOP...");
    // A blank and a slash in the VSET name would add a qualifier of their own to the command, so
    // no line is built.
    EXPECT_FALSE(database::vsetFilesLine("ARKDB1", "PRIMARY1 /ALL"));
    EXPECT_FALSE(database::vsetFilesLine("A~B", "PRIMARY1"));
    // The quote is doubled, which keeps it inside the SQL literal.
    EXPECT_NE(database::vsetTablesQuery("O'X").find("LIKE 'O''X.%'"), std::string::npos);

    // The older build's readers.
    EXPECT_EQ(database::siteIdOf("SITE_ID = \"qvs01\"\r\n"), "QVS01");
    EXPECT_EQ(database::siteIdOf("SITE_ID = QVS01"), "QVS01");
    EXPECT_EQ(database::siteIdOf("XTNOFIND"), "");
    // Three forms at once: a doubled quote inside a quoted name stands for one quote, an unquoted
    // name ends at the blank, and an empty quoted name is left out. Lines may end with or without
    // a carriage return.
    EXPECT_EQ(database::plainFileNames("FILE=\"A.\"\"B\" GROUP=G\r\nFILE=C.D SIZE=5\nFILE=\"\""),
              (std::vector<std::string>{"A.\"B", "C.D"}));
    EXPECT_FALSE(database::olderVSETFilesLine("ARKDB1", "", "PRIMARY1"));
    bool replaced = false;
    // Of the dotted parts the third is the id and the fourth the kind, T for a table and V for an
    // index. 12'3 is no number, so zeros go into the literal and the flag reports it.
    EXPECT_EQ(database::olderComponentQuery("DB.S.12'3.T.1", &replaced),
              "SELECT DISTINCT TBL, OWNER FROM SYSADM.SYSTABLES WHERE ID='000000000'");
    EXPECT_TRUE(replaced);
    EXPECT_EQ(database::olderComponentQuery("DB.S.000000301.V.1", &replaced),
              "SELECT DISTINCT IDXNAME, IDXOWNER FROM SYSADM.SYSINDEXES WHERE ID='000000301'");
    // The flag was still true from the call before, so this shows that it is also written when the
    // id is kept.
    EXPECT_FALSE(replaced);
}

} // namespace
