// The DDL and metadata exports on the fake shell with scripted catalogue replies: the table statement's exact
// bytes, the index statements (also across pieces), combined and separate files, a declined overwrite, a table
// without indexes between others, names that cannot name a file, and the catalogue tables' CSV files.
#include "BrowserFixture.h"

#include "admin/browser/DatabaseDialogs.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ExpFmt.h"

#include "shell/testing/WhenShown.h"
#include "ui/FileChooser.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <map>
#include <sstream>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

using Values = std::vector<std::string>;
// The order is that of the select list in columnsQuery, and each row a test gives to columns()
// must hold ten values in it. SCALE comes before WIDTH, so "2", "10" means scale 2 and width 10.
const Values s_columnNames{"COL",        "COLTYPE",  "SCALE",          "WIDTH",          "NULLFLAG",
                           "DFLT_VALUE", "LOB_TSID", "LOB_INLINE_MAX", "LOB_STORE_WITH", "ID"};
// The seven columns of indexQuery in its order; the values of a scripted index reply are rows of
// seven laid end to end.
const Values s_indexNames{"IDXNAME", "TBL", "COLNAME", "IDXMETHOD", "IDXSEQ", "TSID", "TSNAME"};

// Binary mode keeps the CR LF pairs as they are on disk, which the exact comparisons need. A file
// that does not exist gives an empty string, so a missing export shows up as a failed comparison.
std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixture that runs an export from the menu item to the finished file. A timer takes the queries
// from the fake shell, looks each up by its text in the scripted replies and sends the pieces back
// through the event loop, while the file chooser, the options dialog and the format chooser are
// answered by callbacks. A test calls connected() first, then scripts replies and boxes, then
// calls run() and settled().
class DDLExport : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        folder = m_folder.path().toStdString();
        // The chooser is replaced for the whole process, so the previous one is kept for TearDown
        // to put back.
        m_previousChooser =
            ui::setFileChooser([this](QWidget*, const ui::FileRequest& request) -> std::optional<QStringList> {
                chooserFolder = request.folder;
                // Read when the chooser is asked, so a test can still set it after connected().
                if (chooseNothing)
                    return std::nullopt;
                return QStringList{QString::fromStdString(folder.string())};
            });
    }
    // The callbacks capture this fixture, so they are taken away before the base class tears down.
    // Destroying the pump also drops replies still waiting in single shots, because it is their
    // context object.
    void TearDown() override
    {
        watch.cancel();
        m_pump.reset();
        ui::setFileChooser(m_previousChooser);
        setDatabaseDialogOpener({});
        BrowserTest::TearDown();
    }

    // Brings the browser to a connected database and only then starts the automatic answers. The
    // replies up to that point are given by hand, and takeSent() throws away the requests they
    // belong to, so that sent later holds only what the export itself asks. qd is the server
    // release that the session reports.
    void connected(const std::string& qd = "2.4")
    {
        Session session;
        session.qd = qd;
        start(session);
        answerChain({"ARKDB1"});
        main->Password.assign("pw");
        browser->tvQNObjects->setSelected(TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1"));
        shell.takeSent();
        reply(connectReply(uint16_t(browser->Tag), 5));
        shell.takeSent();
        reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
        shell.takeSent();
        // A fixed time, so that the time in the file header is the same when the export writes it
        // and when header() builds the expected text.
        browser->Clock = [] { return *makeDateTime(2026, 12, 5, 14, 30, 0); };
        m_pump = std::make_unique<QTimer>();
        m_pump->setInterval(1);
        QObject::connect(m_pump.get(), &QTimer::timeout, [this] { serve(); });
        m_pump->start();
        // Yes stands for one combined file and No for a file per table. The flag is read when the
        // dialog opens, so setting combined after connected() still counts.
        setDatabaseDialogOpener([this](TfrmBase&, DatabaseDialogKind kind, const DatabaseDialogPreset&) {
            optionsAsked += kind == DatabaseDialogKind::DDLOptions ? 1 : 0;
            DatabaseDialogResult result;
            result.result = combined ? ModalResult::Yes : ModalResult::No;
            return result;
        });
        // The format chooser offers its one format and is answered with OK.
        watch.whenShown<TfrmExpFmt>([this](TfrmExpFmt& chooser) {
            formats.push_back(chooser.cbxFormat->currentText());
            chooser.setModalResult(ModalResult::Ok);
        });
    }

    // Answers what the browser has sent since the last tick. The lookup is by the full SQL text; a
    // query without a script gets an empty result with no columns, which is how a test says that a
    // table has no indexes.
    void serve()
    {
        for (const SentMessage& message : shell.takeSent()) {
            // Other messages are taken from the list and dropped without a reply.
            if (message.bytes[0] != MT_QDREQUEST)
                continue;
            const std::string sql = sentQuery(message).sql;
            // The id of the asking form stands in bytes 2 and 3, low byte first: 0x05, 0x01 gives
            // 0x0105. The reply must carry the same id to reach that form.
            const uint16_t formId = uint16_t(message.bytes[2] | message.bytes[3] << 8);
            sent.push_back(sql);
            std::vector<Bytes> pieces;
            if (auto found = replies.find(sql); found != replies.end())
                for (const auto& [sequence, columns, names, values] : found->second)
                    pieces.push_back(sqlResult(formId, sequence, columns, names, values));
            else
                pieces.push_back(sqlResult(formId, SEQ_ONLY, 0, {}, {}));
            // The request has already left shell.sent, so this count is what tells settled() that
            // a reply is still on its way. The reply goes out from a later turn of the event loop,
            // not from within this loop over the messages.
            ++m_pending;
            QTimer::singleShot(0, m_pump.get(), [this, pieces] {
                --m_pending;
                for (const Bytes& piece : pieces)
                    shell.receive(netId, piece);
            });
        }
    }

    // True once the cursor is back to the default, no request or reply is under way and each
    // prepared box answer has been used; false after 20 seconds. A test must therefore prepare
    // exactly as many answers as boxes appear: one too many keeps this waiting until the time runs
    // out.
    bool settled()
    {
        return QTest::qWaitFor(
            [this] {
                return cursor() == ui::Cursor::Default && shell.sent.empty() && m_pending == 0 &&
                       m_boxes.pendingAnswers() == 0;
            },
            20000);
    }

    // One message of a scripted result. The values are flat, row after row, and only the first
    // piece carries the column names. serve() unpacks the members by position, so their order
    // matters.
    struct Piece
    {
        uint8_t sequence;
        int32_t columns;
        Values names, values;
    };
    // The key under which replies are found, so it must match the browser's query byte for byte,
    // including the uneven spacing around the equals signs.
    static std::string columnsQuery(const std::string& owner, const std::string& table)
    {
        return "SELECT COL, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX, LOB_STORE_WITH, "
               "ID FROM SYSADM.SYSCOLUMNS WHERE OWNER = '" +
               owner + "' AND TBL='" + table + "' ORDER BY ID";
    }
    // Also an exact key. The fake shell does not sort, so scripted rows must already be in the
    // order of IDXNAME and IDXSEQ, with the columns of one index next to each other.
    static std::string indexQuery(const std::string& owner, const std::string& table)
    {
        return "SELECT IDXNAME, TBL, COLNAME, IDXMETHOD, IDXSEQ, TSID, TSNAME FROM SYSADM.SYSTBLSPACES, "
               "SYSADM.SYSINDEXES WHERE TBL ='" +
               table + "' AND TBLOWNER='" + owner +
               "' AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSINDEXES.TSID ORDER BY IDXNAME, IDXSEQ";
    }
    // Scripts the column reply of a table of owner O as a single piece. Two rows of ten become
    // twenty values in one list; a second call for the same table replaces the first.
    void columns(const std::string& table, const std::vector<Values>& rows)
    {
        Values values;
        for (const Values& row : rows)
            values.insert(values.end(), row.begin(), row.end());
        replies[columnsQuery("O", table)] = {{SEQ_ONLY, 10, s_columnNames, values}};
    }

    // Fills the object list as if the tables had been listed, and selects each row, since the
    // export works on the selection. The rows are exported in the order given here.
    void tables(const std::vector<std::pair<std::string, std::string>>& nameAndTablespace)
    {
        browser->SetListColumns(BaseListKind::Tables);
        browser->ListKind = BaseListKind::Tables;
        browser->lvGeneral->clear();
        for (const auto& [name, tablespace] : nameAndTablespace) {
            ui::TListItem* row = browser->lvGeneral->add(QString::fromStdString(name));
            for (const QString& cell :
                 {QString("O"), QString("O"), QString::fromStdString(tablespace), QString("101"), QString("ARKDB1")})
                row->addSubItem(cell);
            row->setSelected(true);
        }
        browser->bringToFront(browser->lvGeneral);
    }

    void run(const char* item)
    {
        // The menu item acts on the kind of list that was right-clicked, so this has to be set
        // before the click.
        browser->RClickKind = BaseListKind::Tables;
        browser->menuItemClick(QString::fromLatin1(item));
    }

    // The comment line at the head of each table's section. In a combined file it still names the
    // table's own .ddl, so A.ddl contains a header for B.ddl although no such file is written.
    std::string header(const std::string& table) const
    {
        return "/* " + table + ".ddl   " + dateTimeText(browser->Clock()) + " */\r\n\r\n";
    }

    std::filesystem::path folder;
    QString chooserFolder;
    bool chooseNothing = false;
    bool combined = false;
    int optionsAsked = 0;
    QStringList formats;
    // Scripted results by full SQL text; a query not found here gets an empty result.
    std::map<std::string, std::vector<Piece>> replies;
    // Queries seen by serve(), in the order they were sent.
    std::vector<std::string> sent;
    hgtesting::FormWatch watch;

private:
    // Removes the directory and the exported files when the fixture is destroyed.
    QTemporaryDir m_folder;
    ui::FileChooser m_previousChooser;
    std::unique_ptr<QTimer> m_pump;
    // Replies scheduled but not yet delivered.
    int m_pending = 0;
};

// The flag N becomes NOT NULL and Y adds nothing. INTEGER is written without its width of 4, while
// VARCHAR takes its 20 in brackets. The comma and the space after it stand behind each column but
// the last.
TEST_F(DDLExport, OneTableGivesTheStatementLineByLine)
{
    connected();
    columns("T1", {{"ID", "INTEGER", "0", "4", "N", "", "", "", "", "1"},
                   {"NAME", "VARCHAR", "0", "20", "Y", "", "", "", "", "2"}});
    tables({{"T1", "TS1"}});
    m_boxes.answer(ModalResult::Ok); // "Export completed."
    run("miExpTbl");
    ASSERT_TRUE(settled());
    // With a single table there is nothing to combine, so the options dialog does not open.
    EXPECT_EQ(optionsAsked, 0);
    EXPECT_EQ(formats, QStringList{"SQL - \"CREATE\" statement(s)"});
    EXPECT_EQ(fileText(folder / "T1.ddl"), header("T1") + "CREATE TABLE \"O\".\"T1\"\r\n"
                                                          "(\r\n"
                                                          "\t\"ID\" INTEGER NOT NULL, \r\n"
                                                          "\t\"NAME\" VARCHAR(20)\r\n"
                                                          ")\r\n"
                                                          "TABLE SPACE \"TS1\";\r\n");
    EXPECT_EQ(m_boxes.texts().back(), "Export completed.");
    EXPECT_EQ(browser->statusText(), QString::fromStdString(" DDL exported to " + (folder / "T1.ddl").string()));
}

// NUMERIC with scale 2 and width 10 becomes (10,2), width first. DOUBLE is written as FLOAT with
// its width. The default's double quotes turn into single ones, and the quote inside it's is
// doubled. Tablespace SYSTEM adds the storage manager clause.
TEST_F(DDLExport, SizesDefaultsAndTheSystemTablespace)
{
    connected();
    columns("T2", {{"AMOUNT", "NUMERIC", "2", "10", "Y", "", "", "", "", "1"},
                   {"BORN", "DATE", "0", "10", "Y", "\"2026-01-01\"", "", "", "", "2"},
                   {"RATE", "DOUBLE", "0", "8", "Y", "it's", "", "", "", "3"}});
    tables({{"T2", "SYSTEM"}});
    m_boxes.answer(ModalResult::Ok);
    run("miExpTbl");
    ASSERT_TRUE(settled());
    EXPECT_EQ(fileText(folder / "T2.ddl"), header("T2") + "CREATE TABLE \"O\".\"T2\"\r\n(\r\n"
                                                          "\t\"AMOUNT\" NUMERIC(10,2), \r\n"
                                                          "\t\"BORN\" DATE DEFAULT '2026-01-01', \r\n"
                                                          "\t\"RATE\" FLOAT(8) DEFAULT 'it''s'\r\n"
                                                          ")\r\n"
                                                          "TABLE SPACE \"SYSTEM\" STORAGE_MANAGER 'DICT';\r\n");
}

// The combined file takes the name of the first table. The index methods B, H and R become VALUE,
// HASH and RANGE, and the two rows of A_KL, with sequence 1 and 2, merge into one statement on K
// and L. One blank line separates the statements, with none after the last.
TEST_F(DDLExport, ThreeTablesCombinedWithTheirIndexesAndOneWithout)
{
    connected();
    combined = true;
    columns("A", {{"K", "INTEGER", "0", "4", "N", "", "", "", "", "1"}});
    columns("B", {{"K", "INTEGER", "0", "4", "N", "", "", "", "", "1"}});
    columns("C", {{"K", "INTEGER", "0", "4", "N", "", "", "", "", "1"}});
    // A: two indexes in different tablespaces, the second on two columns and starting a new piece.
    replies[indexQuery("O", "A")] = {
        {SEQ_FIRST, 7, s_indexNames, {"A_K", "A", "K", "B", "1", "4", "TS1"}},
        {SEQ_LAST, 7, {}, {"A_KL", "A", "K", "H", "1", "5", "TS2", "A_KL", "A", "L", "H", "2", "5", "TS2"}},
    };
    // B has none (the empty reply); C one range index.
    replies[indexQuery("O", "C")] = {{SEQ_ONLY, 7, s_indexNames, {"C_K", "C", "K", "R", "1", "4", "TS1"}}};
    tables({{"A", "TS1"}, {"B", "TS1"}, {"C", "TS1"}});
    m_boxes.answer(ModalResult::Ok);
    run("miExpTblIdx");
    ASSERT_TRUE(settled());
    EXPECT_EQ(optionsAsked, 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "B.ddl"));
    EXPECT_EQ(fileText(folder / "A.ddl"), header("A") +
                                              "CREATE TABLE \"O\".\"A\"\r\n(\r\n\t\"K\" INTEGER NOT NULL\r\n)\r\n"
                                              "TABLE SPACE \"TS1\";\r\n"
                                              "\r\n"
                                              "CREATE VALUE INDEX \"A_K\"\r\n\tON \"O\".\"A\"(\"K\") TABLE SPACE "
                                              "\"TS1\";\r\n"
                                              "\r\n"
                                              "CREATE HASH INDEX \"A_KL\"\r\n\tON \"O\".\"A\"(\"K\", \"L\") TABLE "
                                              "SPACE \"TS2\";\r\n"
                                              "\r\n" +
                                              header("B") +
                                              "CREATE TABLE \"O\".\"B\"\r\n(\r\n\t\"K\" INTEGER NOT NULL\r\n)\r\n"
                                              "TABLE SPACE \"TS1\";\r\n"
                                              "\r\n" +
                                              header("C") +
                                              "CREATE TABLE \"O\".\"C\"\r\n(\r\n\t\"K\" INTEGER NOT NULL\r\n)\r\n"
                                              "TABLE SPACE \"TS1\";\r\n"
                                              "\r\n"
                                              "CREATE RANGE INDEX \"C_K\"\r\n\tON \"O\".\"C\"(\"K\") TABLE SPACE "
                                              "\"TS1\";\r\n");
    EXPECT_EQ(m_boxes.texts().back(), "Export completed.");
}

// No index reply is scripted, so the query comes back empty. The closing box then says so in place
// of the plain "Export completed.", which the combined export above still shows because its last
// table has an index.
TEST_F(DDLExport, TheLastTableWithoutIndexesEndsWithItsBox)
{
    connected();
    columns("A", {{"K", "INTEGER", "0", "4", "N", "", "", "", "", "1"}});
    tables({{"A", "TS1"}});
    m_boxes.answer(ModalResult::Ok);
    run("miExpTblIdx");
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_boxes.texts().back(), "Table DDL export completed, however, there are no indexes to export.");
}

TEST_F(DDLExport, ADeclinedOverwriteSkipsTheTableAndSaysCancelledWhenItWasTheLast)
{
    connected();
    columns("A", {{"K", "INTEGER", "0", "4", "N", "", "", "", "", "1"}});
    columns("B", {{"K", "INTEGER", "0", "4", "N", "", "", "", "", "1"}});
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // export looks for the file.
    std::ofstream(folder / "B.ddl") << "kept";
    tables({{"A", "TS1"}, {"B", "TS1"}});
    // Answers are used in the order of the boxes: Cancel for the overwrite question, Ok for the
    // closing box.
    m_boxes.answer(ModalResult::Cancel).answer(ModalResult::Ok);
    run("miExpTbl");
    ASSERT_TRUE(settled());
    const std::vector<QString> boxes = m_boxes.texts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], QString::fromStdString("Overwrite existing file " + (folder / "B.ddl").string() + "?"));
    EXPECT_EQ(m_boxes.records()[0].defaultButton, ModalResult::Ok);
    EXPECT_EQ(boxes[1], "Export cancelled.");
    EXPECT_EQ(fileText(folder / "B.ddl"), "kept");
    EXPECT_TRUE(std::filesystem::exists(folder / "A.ddl"));
}

// Two refusals in one run. The name ".." is reported and skipped, and the export goes on to GOOD,
// whose column type is refused before a file is created. The empty folder at the end shows that
// neither left a partial file.
TEST_F(DDLExport, NamesThatCannotNameAFileAndUnsafeTypesWriteNothing)
{
    connected();
    columns("GOOD", {{"K", "INT); DROP TABLE X;--", "0", "4", "N", "", "", "", "", "1"}});
    tables({{"..", "TS1"}, {"GOOD", "TS1"}});
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    run("miExpTbl");
    ASSERT_TRUE(settled());
    const std::vector<QString> boxes = m_boxes.texts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "The table name \"..\" cannot name a file; its DDL is not exported.");
    EXPECT_TRUE(boxes[1].startsWith("The column K of GOOD has a type or size that cannot be written"));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The box must show the name whole, comma included, and no file with only a header may be left
// behind.
TEST_F(DDLExport, AColumnResultWithoutRowsWritesNothing)
{
    connected();
    // The catalogue answers with its columns but no row; the table name holds a comma, where a cut before the last
    // comma would fall.
    replies[columnsQuery("O", "A,B")] = {{SEQ_ONLY, 10, s_columnNames, {}}};
    tables({{"A,B", "TS1"}});
    m_boxes.answer(ModalResult::Ok);
    run("miExpTbl");
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_boxes.texts().back(), "No column definitions of A,B were found; the export stops.");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(DDLExport, AnEmptyScriptFolderStartsTheChooserAtHome)
{
    connected();
    const std::string scriptDir = AdminPrefs.ScriptDir;
    // AdminPrefs is shared by the whole program and outlives the test, so the old folder is put
    // back right after the run.
    AdminPrefs.ScriptDir.clear();
    chooseNothing = true;
    tables({{"A", "TS1"}});
    run("miExpTbl");
    AdminPrefs.ScriptDir = scriptDir;
    EXPECT_EQ(chooserFolder, QDir::homePath());
    // Cancelling the folder chooser ends the export before a format is asked for.
    EXPECT_TRUE(formats.isEmpty());
    EXPECT_TRUE(sent.empty());
}

//! The LOB clauses by release and build: a CLOB in a tablespace of its own and a BLOB stored with it, in a table of
//! tablespace SYSTEM.
class LobClausesOfTheDDL : public DDLExport
{
protected:
    // Exports table L and returns what follows the header and the opening bracket, so the tests
    // compare only the column lines and the closing clauses. The two extra replies resolve ids to
    // names: LOB_TSID 5 of DOC is tablespace TS2, and LOB_STORE_WITH 1 of PIC is the column with
    // ID 1, DOC.
    std::string lobTableExport(const std::string& qd)
    {
        connected(qd);
        replies["SELECT ID, COL FROM SYSADM.SYSCOLUMNS WHERE OWNER = 'O' AND TBL = 'L' ORDER BY ID"] = {
            {SEQ_ONLY, 2, {"ID", "COL"}, {"1", "DOC", "2", "PIC"}}};
        replies["SELECT ID, TSNAME FROM SYSADM.SYSTBLSPACES ORDER BY ID"] = {
            {SEQ_ONLY, 2, {"ID", "TSNAME"}, {"1", "SYSTEM", "5", "TS2"}}};
        columns("L", {{"DOC", "CLOB", "0", "0", "Y", "", "5", "", "", "1"},
                      {"PIC", "BLOB", "0", "0", "Y", "", "", "500", "1", "2"}});
        tables({{"L", "SYSTEM"}});
        m_boxes.answer(ModalResult::Ok);
        run("miExpTbl");
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(settled());
        EXPECT_EQ(m_boxes.texts().back(), "Export completed.");
        const std::string text = fileText(folder / "L.ddl");
        const std::string start = header("L") + "CREATE TABLE \"O\".\"L\"\r\n(\r\n";
        EXPECT_TRUE(text.starts_with(start)) << text;
        // substr throws when the start lies past the end. Limiting it to the text's size makes a
        // short or missing file return an empty string, and the caller's comparison fails
        // normally.
        return text.substr(std::min(text.size(), start.size()));
    }
};

// DOC has no inline size, so it gets NOT INLINE and its own tablespace; PIC has 500 and gets
// INLINE(500) together with the column it is stored with.
TEST_F(LobClausesOfTheDDL, FromRelease30TheLobColumnsGetTheirClauses)
{
    EXPECT_EQ(lobTableExport("3.0"), "\t\"DOC\" CLOB(0) NOT INLINE TABLESPACE \"TS2\", \r\n"
                                     "\t\"PIC\" BLOB(0) INLINE(500) STORE WITH \"DOC\"\r\n"
                                     ")\r\nTABLE SPACE \"SYSTEM\" STORAGE_MANAGER 'DICT';\r\n");
}

TEST_F(LobClausesOfTheDDL, BelowRelease30TheyAreLeftOutAndNoNamesAreAskedFor)
{
    EXPECT_EQ(lobTableExport("2.4"), "\t\"DOC\" CLOB(0), \r\n"
                                     "\t\"PIC\" BLOB(0)\r\n"
                                     ")\r\nTABLE SPACE \"SYSTEM\" STORAGE_MANAGER 'DICT';\r\n");
    // Both name lookups begin with this prefix, while the column query begins with "SELECT COL, "
    // and does not match.
    for (const std::string& sql : sent)
        EXPECT_FALSE(sql.starts_with("SELECT ID, ")) << sql;
}

class OlderLobClausesOfTheDDL : public LobClausesOfTheDDL
{
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, so the value is in place
    // before anything is started.
    OlderLobClausesOfTheDDL() { m_configuration = Configuration::Older; }
};

// Release 3.3 would qualify for the LOB clauses, so their absence here comes from the build and
// not from the server's release.
TEST_F(OlderLobClausesOfTheDDL, TheOlderBuildWritesNeitherLobClausesNorTheStorageManager)
{
    EXPECT_EQ(lobTableExport("3.3"), "\t\"DOC\" CLOB(0), \r\n"
                                     "\t\"PIC\" BLOB(0)\r\n"
                                     ")\r\nTABLE SPACE \"SYSTEM\";\r\n");
}

// --- Metadata -----------------------------------------------------------------------------------------------------

TEST_F(DDLExport, CatalogueTablesGiveCSVFilesAndAnEmptyOneIsNotCounted)
{
    connected();
    // The second row holds quotes inside a value, to exercise the CSV quoting.
    replies["SELECT * FROM SYSADM.SYSTABLES"] = {{SEQ_ONLY, 2, {"TBL", "OWNER"}, {"EMP", "O", "SAY \"HI\"", "O"}}};
    browser->SetListColumns(BaseListKind::Tables);
    browser->lvGeneral->clear();
    // One name for each outcome: SYSTABLES has a scripted reply, SYSRANGES_REAL gets the empty
    // one, and the blank in BAD NAME has it refused.
    for (const char* name : {"SYSTABLES", "SYSRANGES_REAL", "BAD NAME"})
        browser->lvGeneral->add(name)->setSelected(true);
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok);
    browser->RClickKind = BaseListKind::Tables;
    browser->menuItemClick("miExportMData");
    ASSERT_TRUE(settled());
    EXPECT_EQ(formats, QStringList{"CSV - Comma-separated Values"});
    const std::vector<QString> boxes = m_boxes.texts();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "SYSRANGES_REAL: This table contains no metadata to export.");
    EXPECT_EQ(boxes[1], "The catalogue table \"BAD NAME\" cannot be exported by that name.");
    EXPECT_EQ(boxes[2], "Export completed.");
    // Only the table that gave a file is counted, not the three selected.
    EXPECT_EQ(browser->statusText(), " 1 system table exported");
    const std::string csv = fileText(folder / "SYSTABLES.csv");
    // The value SAY "HI" is enclosed in quotes and its own quotes are doubled.
    EXPECT_NE(csv.find("\"SAY \"\"HI\"\"\""), std::string::npos) << csv;
    EXPECT_FALSE(std::filesystem::exists(folder / "SYSRANGES_REAL.csv"));
}

} // namespace
