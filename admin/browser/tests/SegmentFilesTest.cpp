// The files of a table segment with scripted catalogue replies and the sample site's file replies: table files
// (a row across two pieces), index ids (one that is no number is skipped), index files, one SHOW FILE per file,
// the pictures by file kind, the end in display and in script mode, and the chain's error endings.
#include "BrowserFixture.h"

#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// GetSegmentFiles builds this text from what SetUp prepares: 12 is the ID in the table node's
// TTblInfo, 3 the last cell of the selected segment row. The whole string is compared, so even
// changed spacing in the browser's query fails the tests.
const std::string s_tableFiles = "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE ID = 12 AND OBJECT_TYPE IN "
                                 "('T', 'L') AND SEGID = 3";
const std::string s_indexIds =
    "SELECT DISTINCT ID FROM SYSADM.SYSINDEXES WHERE TBLOWNER='SYSADM' AND TBL='PAYROLL' AND IDXMETHOD<>'R'";

std::string indexFiles(const char* id)
{
    return "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE SEGID = 3 AND ID = " + std::string(id) +
           " AND (OBJECT_TYPE='H' OR OBJECT_TYPE='V')";
}

// Serves both as the expected command and as the text for which siteReply gives the sample answer.
// The group is the GROUPID that the tests' rows carry.
std::string showFile(const std::string& file)
{
    return "SHOW FILE \"" + file + "\" /FULL /GROUP=SQLDATA /VERS=0 /ORDER=ANY /XML";
}

// The name is quoted here, yet the list is searched for it without quotes. The size is in bytes:
// 2048 enters the total as 2 KB, 512 as 1 KB.
std::string fileDocument(const std::string& file, const std::string& size)
{
    return "<QNXML><FILEINFO><FILE>\"" + file +
           "\"</FILE><GROUP>SQLDATA</GROUP><VSET>PRIMARY1</VSET><FSET>DATA</FSET>"
           "<SIZE>" +
           size + "</SIZE><DATE>10-NOV-2026 02:00:00</DATE><FID>41.1</FID></FILEINFO></QNXML>";
}

class SegmentFiles : public BrowserTest
{
protected:
    // The steps depend on each other: the start-up chain makes the database nodes, selecting
    // ARKDB1 with the password in place starts the connection, and its replies come before a table
    // is hung below a user. The requests are taken away in between, so that a test's first sent()
    // holds only its own.
    void SetUp() override
    {
        BrowserTest::SetUp();
        start();
        answerChain({"ARKDB1"});
        main->Password.assign("admin1");
        browser->tvQNObjects->setSelected(TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1"));
        shell.takeSent();
        reply(connectReply(uint16_t(browser->Tag), 5));
        shell.takeSent();
        reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {})); // own privileges: no row
        ui::TTreeNode* user = browser->tnCurrDB->Item(2)->Item(0);
        ui::TTreeNode* table = browser->tvQNObjects->addChild(user, "PAYROLL");
        auto data = std::make_unique<TTblInfo>();
        data->ID = "12";
        data->Owner = "SYSADM";
        table->setData(std::move(data));
        browser->tnCurrTbl = table;
        segment("3");
    }

    // Clearing first leaves one row, the selected one, however often a test calls this. The id is
    // text, so that a test can also put in something that is no number.
    void segment(const char* id)
    {
        browser->lvSegments->clear();
        ui::TListItem* row = browser->lvSegments->add("LOAD1");
        for (const char* cell : {"", "100", "", id})
            row->addSubItem(cell);
        row->setSelected(true);
    }

    //! The queries or command lines sent since the last call.
    std::vector<std::string> sent()
    {
        std::vector<std::string> lines;
        // The first byte tells the kinds apart: a query request has to be unpacked for its SQL, a
        // command's text is taken directly. One vector keeps the order of sending across both.
        for (const SentMessage& message : shell.takeSent())
            lines.push_back(message.bytes[0] == MT_QDREQUEST ? sentQuery(message).sql : message.text());
        return lines;
    }

    // The values run on row by row and columns says where a row ends; a later piece gives no
    // names. Zero columns with no values stands for a reply without a result set.
    void sqlRows(uint8_t sequence, std::vector<std::string> names, std::vector<std::string> values, int32_t columns = 2)
    {
        reply(sqlResult(uint16_t(browser->Tag), sequence, columns, names, values));
    }
};

TEST_F(SegmentFiles, TableAndIndexFilesEndInOneShowFileEach)
{
    browser->GetSegmentFiles(true);
    EXPECT_EQ(sent(), std::vector<std::string>{s_tableFiles});
    EXPECT_EQ(browser->ReqKind, ReqKind::SegmentTableFiles);
    EXPECT_EQ(browser->title(), "  Files in Segment: LOAD1");
    EXPECT_EQ(browser->ListKind, BaseListKind::SegmentFiles);
    // The second file's row continues in the last piece.
    sqlRows(SEQ_FIRST, {"FILENAME", "GROUPID"}, {"DB1.T.0001.0001", "SQLDATA", "DB1.L.0001.0001"});
    // Three values at two columns make one whole row and the name of a second, so only one file
    // counts, and the next query waits for the last piece.
    EXPECT_EQ(browser->statusText(), " 1 segment table files found...");
    EXPECT_TRUE(sent().empty());
    sqlRows(SEQ_LAST, {}, {"SQLDATA"});
    EXPECT_EQ(browser->lvWork->count(), 2);
    EXPECT_EQ(sent(), std::vector<std::string>{s_indexIds});
    EXPECT_EQ(browser->ReqKind, ReqKind::SegmentIndexIds);

    sqlRows(SEQ_ONLY, {"ID"}, {"40", "4x", "41"}, 1);
    EXPECT_EQ(sent(), std::vector<std::string>{indexFiles("40")});
    EXPECT_EQ(browser->ReqKind, ReqKind::IndexSegmentFiles);
    sqlRows(SEQ_ONLY, {"FILENAME", "GROUPID"}, {"DB1.H.0040.0003", "SQLDATA"});
    // "4x" is no number: it is skipped, and 41 is asked for.
    EXPECT_EQ(sent(), std::vector<std::string>{indexFiles("41")});
    // No files for index 41 is no error: what was gathered before stands, and the SHOW FILE
    // requests begin.
    sqlRows(SEQ_ONLY, {}, {}, 0);
    EXPECT_EQ(sent(), std::vector<std::string>{showFile("DB1.T.0001.0001")});
    EXPECT_EQ(browser->ReqKind, ReqKind::SegmentFileInfo);
    // One request at a time, in the order gathered: table files first, then index files, each sent
    // only after the previous reply.
    replyText(siteReply(showFile("DB1.T.0001.0001")));
    EXPECT_EQ(sent(), std::vector<std::string>{showFile("DB1.L.0001.0001")});
    replyText(fileDocument("DB1.L.0001.0001", "2048"));
    EXPECT_EQ(sent(), std::vector<std::string>{showFile("DB1.H.0040.0003")});
    replyText(fileDocument("DB1.H.0040.0003", "512"));
    EXPECT_TRUE(sent().empty());

    ASSERT_EQ(browser->lvGeneral->count(), 3);
    EXPECT_EQ(browser->lvGeneral->findCaption("DB1.T.0001.0001")->ImageIndex(), 3);
    EXPECT_EQ(browser->lvGeneral->findCaption("DB1.L.0001.0001")->ImageIndex(), 27);
    EXPECT_EQ(browser->lvGeneral->findCaption("DB1.H.0040.0003")->ImageIndex(), 23);
    EXPECT_EQ(browser->lvGeneral->findCaption("DB1.T.0001.0001")->SubItem(3), "1,024");
    // 1,024 KB from the sample reply, 2 from 2048 bytes and 1 from 512 bytes, which are rounded
    // up.
    EXPECT_EQ(browser->statusText(), " 3 files found, using 1,027 KB of storage");
    EXPECT_EQ(browser->SortColumn, 6);
    EXPECT_TRUE(browser->SortAscending);
    EXPECT_EQ(editState(), "DDDDEE");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(SegmentFiles, TableFilesWithoutIndexIdsEndWithTheTableFilesOnly)
{
    browser->GetSegmentFiles(true);
    sent();
    sqlRows(SEQ_ONLY, {"FILENAME", "GROUPID"}, {"DB1.T.0001.0001", "SQLDATA"});
    EXPECT_EQ(sent(), std::vector<std::string>{s_indexIds});
    // The same empty reply that ends the chain with an error at the table files only means here
    // that there are no indexes.
    sqlRows(SEQ_ONLY, {}, {}, 0);
    EXPECT_EQ(sent(), std::vector<std::string>{showFile("DB1.T.0001.0001")});
    replyText(siteReply(showFile("DB1.T.0001.0001")));
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"DB1.T.0001.0001"}));
    EXPECT_EQ(browser->statusText(), " 1 file found, using 1,024 KB of storage");
}

TEST_F(SegmentFiles, ErrorEndings)
{
    // A reply without columns: no files.
    browser->GetSegmentFiles(true);
    sent();
    sqlRows(SEQ_ONLY, {}, {}, 0);
    EXPECT_EQ(browser->statusText(), " Error: no segment files found");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // A database error.
    browser->GetSegmentFiles(true);
    sent();
    reply(databaseError(MT_QDREQUEST, uint16_t(browser->Tag), 1, "no such table"));
    EXPECT_EQ(browser->statusText(), " Error: segment file information unavailable");
    EXPECT_TRUE(sent().empty());

    // A file the storage manager does not know is left out; the chain goes on.
    browser->GetSegmentFiles(true);
    sent();
    sqlRows(SEQ_ONLY, {"FILENAME", "GROUPID"}, {"GONE.T.1", "SQLDATA", "DB1.T.0001.0001", "SQLDATA"});
    sent();
    // The answer is queued before the reply, because the box opens while the reply is handled.
    m_boxes.answer(ui::ModalResult::Ok);
    // Unlike at the table files, an error at the index ids does not end the chain: the files
    // already found are still asked for.
    reply(databaseError(MT_QDREQUEST, uint16_t(browser->Tag), 1, "no such table"));
    EXPECT_EQ(m_boxes.records().size(), 1u); // the index ids' error is shown
    EXPECT_EQ(sent(), std::vector<std::string>{showFile("GONE.T.1")});
    replyText("%QN-E-XTNOFIND, file not found");
    EXPECT_EQ(sent(), std::vector<std::string>{showFile("DB1.T.0001.0001")});
    replyText(siteReply(showFile("DB1.T.0001.0001")));
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"DB1.T.0001.0001"}));

    // A segment id that is no number sends nothing.
    segment("3 OR 1=1");
    browser->GetSegmentFiles(true);
    // The id would become part of the query, where 3 OR 1=1 would match the files of other
    // segments too. It is refused before anything is sent, and the cursor is not left busy.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(browser->statusText(), " Error: segment file information unavailable");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

// With false the same chain runs, but it ends by calling SegmentScriptDone with the value of
// RClickKind, and the title of the list on show stays.
TEST_F(SegmentFiles, InScriptModeTheFilesGoToTheScriptOfThePopUpKind)
{
    for (int kind : {3, 4, 24}) {
        // Zero is none of the three kinds, so a callback that never comes fails the check.
        int handed = 0;
        browser->SegmentScriptDone = [&handed](int listKind) { handed = listKind; };
        browser->RClickKind = kind;
        browser->setTitle("  Segments");
        browser->GetSegmentFiles(false);
        EXPECT_EQ(browser->title(), "  Segments");
        sent();
        sqlRows(SEQ_ONLY, {"FILENAME", "GROUPID"}, {"DB1.T.0001.0001", "SQLDATA"});
        sent();
        sqlRows(SEQ_ONLY, {}, {}, 0);
        sent();
        replyText(siteReply(showFile("DB1.T.0001.0001")));
        EXPECT_EQ(handed, kind);
        EXPECT_EQ(browser->lvGeneral->count(), 1);
        EXPECT_EQ(cursor(), ui::Cursor::Default);
    }
}

} // namespace
