// The database integrity tests against a generated catalogue: owners compared without regard to case, groups of
// segment files, segment files against their records (sizes in KB, the files left over), the subspace resources
// with their marks, the three result texts, the not-run outcomes, Cancel, and pieces delivered during an FSET
// fetch read in their order.
#include "DatabaseDialogFixture.h"

#include "admin/browser/ListKinds.h"
#include "admin/database/Integrity.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// ORDERS is owned by an account in another letter case; GHOST is no account. The index file's group is unknown.
const char* const s_catalogue = R"(database ARKDB1 account=ADMIN
tablespace id=4 name=TS1
table id=101 owner=admin name=ORDERS tablespace=TS1
column name=ID type=INTEGER width=4
index id=301 name=ORD_PK columns=ID owner=GHOST
segment id=1
file name=ARKDB1.T.0101.0001 group=SQLDATA segment=1
file name=ARKDB1.T.0101.0002 group=sqldata segment=1
file name=ARKDB1.V.0301.0001 group=NOGROUP segment=1 type=V index=ORD_PK
table id=102 owner=GHOST name=GHOSTLY tablespace=TS1
column name=ID type=INTEGER width=4
segment id=1
file name=ARKDB1.T.0102.0001 group=SQLDATA segment=1
synonym name=MY_ORDERS owner=GHOST object=ORDERS object_owner=admin
)";

// The table has no segment or file lines, so the count of file records is zero. The last line is a
// column of ORDERS, so lines appended to this text continue that table.
const char* const s_withoutFiles = R"(database ARKDB1 account=ADMIN
tablespace id=4 name=TS1
table id=101 owner=ADMIN name=ORDERS tablespace=TS1
column name=ID type=INTEGER width=4
)";

// Builds one file entry of the storage manager's XML reply. The size is passed as text because a
// reply may carry thousands separators, as in "1,536,000". The date is the same for all entries.
std::string fileInfo(const std::string& name, const std::string& size, const std::string& group = "SQLDATA")
{
    return "<FILEINFO><FILE>\"" + name + "\"</FILE><VERSION>1</VERSION><SIZE>" + size +
           "</SIZE><DATE>06-DEC-2026 15:45:00</DATE><GROUP>" + group + "</GROUP><FID>77</FID></FILEINFO>";
}

class Integrity : public DatabaseDialogs
{
protected:
    // Opens a dialog and selects one of its tests. The parameter is a pointer to a member, so
    // callers name the radio button before any dialog exists.
    TfrmIntegrity& dialog(QRadioButton* TfrmIntegrity::*test)
    {
        auto& form = shown<TfrmIntegrity>();
        (form.*test)->setChecked(true);
        return form;
    }

    //! Starts the test and waits until it has closed the dialog (or stopped, when `closes` is false).
    void run(TfrmIntegrity& form, bool closes = true)
    {
        // A test that ends, even one reported as not run, closes the dialog with Ok, and that is
        // the sign waited for. A test that stops on an error leaves the dialog open, so there is
        // no such sign and settle() has to do.
        form.btnStart->click();
        if (closes)
            EXPECT_TRUE(until([&] { return form.modalResult() == ModalResult::Ok; }));
        else
            settle();
    }

    // One string per row with the columns joined by "/". A heading therefore ends in slashes for
    // its empty columns.
    QStringList results() const { return rowTexts(*browser->lvGeneral); }
    // Commands recorded by the case with the refused database name. It is a member, so the
    // callback reaches it through the fixture.
    std::vector<std::string> lines_sent;
    std::vector<int> images() const
    {
        std::vector<int> list;
        for (int index = 0; index < browser->lvGeneral->count(); ++index)
            list.push_back(browser->lvGeneral->item(index)->ImageIndex());
        return list;
    }
    //! The rows from the first one that starts with the heading up to (not including) the next heading.
    QStringList section(const QString& heading) const
    {
        const QStringList all = results();
        QStringList rows;
        bool in = false;
        for (int index = 0; index < all.size(); ++index) {
            // A heading is recognised by its image, not its text. The text is then compared by its
            // start, because the row string goes on with the slashes of the empty columns.
            const bool isHeading = browser->lvGeneral->item(index)->ImageIndex() == TfrmIntegrity::kImageHeading;
            if (isHeading)
                in = all[index].startsWith(heading);
            else if (in)
                rows << all[index];
        }
        return rows;
    }
};

TEST_F(Integrity, OwnerAccountsAreComparedWithoutRegardToCase)
{
    connected("3.3", Priv::ALLPRIVILEGE, s_catalogue);
    auto& form = dialog(&TfrmIntegrity::radAccts);
    EXPECT_EQ(form.windowTitle(), " Database Integrity Tests");
    EXPECT_TRUE(form.radAccts->isChecked());
    EXPECT_EQ(form.radSegs->text(), "Segment Integrity Test");
    EXPECT_TRUE(form.radSegs->font().bold());
    EXPECT_FALSE(form.pbStatus->isVisible());
    ui::testing::saveScreenshot(form, "integrity-tests");
    // Connecting and opening the dialog may have sent SQL of their own; it is dropped so that the
    // next comparison covers the test alone.
    takeSQL();
    run(form);
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{"SELECT OWNER, TBL FROM SYSADM.SYSTABLES ORDER BY TBL",
                                                   "SELECT IDXOWNER, IDXNAME FROM SYSADM.SYSINDEXES ORDER BY IDXNAME",
                                                   "SELECT SOWNER, SNAME FROM SYSADM.SYSSYNONYMS ORDER BY SNAME"}));
    EXPECT_EQ(editState(), "DDDDEE");
    EXPECT_EQ(browser->title(), "  ARKDB1 Account Test Results");
    EXPECT_EQ(browser->ListKind, BaseListKind::OwnerAccountTest);
    EXPECT_TRUE(browser->inFront(browser->lvGeneral));
    // ORDERS (owner "admin") is not reported; the catalogue's own tables belong to SYSADM, which is no account.
    const QStringList tables = section("SYSTABLES records with invalid owners:");
    // A row is the object's name followed by its owner. The test looks for one entry instead of
    // comparing the section, because the catalogue's own tables are listed there too.
    EXPECT_TRUE(tables.contains("GHOSTLY/GHOST"));
    EXPECT_FALSE(tables.filter("ORDERS").size());
    EXPECT_EQ(section("SYSINDEXES records with invalid owners:"), QStringList{"ORD_PK/GHOST"});
    EXPECT_EQ(section("SYSSYNONYMS records with invalid owners:"), QStringList{"MY_ORDERS/GHOST"});
    EXPECT_EQ(results().first(), "SYSTABLES records with invalid owners:/");
    const int index = int(results().indexOf("ORD_PK/GHOST"));
    EXPECT_EQ(browser->lvGeneral->item(index)->ImageIndex(), TfrmIntegrity::kImageIndex);
    // The row after ORD_PK is the heading of the synonym section, so the synonym itself is two
    // rows further on.
    EXPECT_EQ(browser->lvGeneral->item(index + 2)->ImageIndex(), TfrmIntegrity::kImageSynonym);
    const qsizetype found = results().size() - 3; // less the three headings
    // The number is worked out from the rows because it includes the catalogue's own tables, whose
    // count is not fixed by this test.
    EXPECT_EQ(browser->statusText(), " " + QString::number(found) + " inconsistencies found");
    EXPECT_EQ(form.Inconsistencies, found);
    EXPECT_EQ(form.pnlStatus->text(), "");
}

TEST_F(Integrity, GroupTestReportsUnknownGroupsAndRefusesAnEmptyCatalogue)
{
    connected("3.3", Priv::ALLPRIVILEGE, s_catalogue);
    auto& form = dialog(&TfrmIntegrity::radGroups);
    takeSQL();
    run(form);
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{"SELECT COUNT(*) FROM SYSADM.SYSARKFILES",
                                                   "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES"}));
    EXPECT_EQ(browser->title(), "  ARKDB1 Group Test Results");
    // "sqldata" names the group SQLDATA.
    EXPECT_EQ(results(), (QStringList{"Segment files with invalid Group resources:/", "ARKDB1.V.0301.0001/NOGROUP"}));
    EXPECT_EQ(images(), (std::vector<int>{TfrmIntegrity::kImageHeading, TfrmIntegrity::kImageSegment}));
    EXPECT_EQ(browser->statusText(), " 1 inconsistency found");
    EXPECT_EQ(form.pbStatus->value(), form.pbStatus->maximum());
    // The catalogue has four file lines, and the bar ends at four: every record has been stepped
    // through, not just the faulty one.
    EXPECT_EQ(form.pbStatus->maximum(), 4);

    // Exchanges the catalogue under the open connection, so the next dialog meets a database
    // without file records.
    catalogue = std::make_unique<SimulatedCatalogue>(s_withoutFiles);
    m_boxes.answer(ModalResult::Ok);
    auto& empty = dialog(&TfrmIntegrity::radGroups);
    run(empty);
    EXPECT_EQ(m_boxes.texts().back(), "The test cannot be run. There were no segment metadata records found for this "
                                      "database, which probably means no data has been loaded yet.");
    EXPECT_EQ(browser->statusText(), " Test was not run: no segments were found");
    // The row found by the first run is gone: a test that is not run leaves no old results under
    // its status text.
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(Integrity, SegmentTestListsFilesWithoutRecordsAndRecordsWithoutFiles)
{
    connected("3.3", Priv::ALLPRIVILEGE, s_catalogue);
    std::vector<std::string> lines;
    // The file list in three pieces: one file differs from its record only in letter case, two have no record
    // (500 bytes and 1,536,000 bytes), and the record of ARKDB1.T.0102.0001 has no file.
    commandScript = [&](const std::string& line, uint16_t formId) {
        lines.push_back(line);
        const std::string files = "<QNXML>" + fileInfo("ARKDB1.T.0101.0001", "4096") +
                                  fileInfo("arkdb1.t.0101.0002", "8192") + fileInfo("ARKDB1.V.0301.0001", "1024") +
                                  fileInfo("ARKDB1.T.0999.0001", "500", "USERS") +
                                  fileInfo("ARKDB1.T.0999.0002", "1,536,000") + "</QNXML>";
        // The cuts fall wherever the length divides, possibly inside a tag or a name, so the
        // dialog has to join the pieces before it reads the XML. The last piece runs to the end of
        // the text and so takes the one or two characters a division by three may leave over.
        const size_t third = files.size() / 3;
        return std::vector<Bytes>{commandReply(formId, files.substr(0, third), SEQ_FIRST),
                                  commandReply(formId, files.substr(third, third), SEQ_NEXT),
                                  commandReply(formId, files.substr(2 * third), SEQ_LAST)};
    };
    auto& form = dialog(&TfrmIntegrity::radSegs);
    takeSQL();
    run(form);
    EXPECT_EQ(lines, std::vector<std::string>{"SHOW FILE ARKDB1.*  /GROUP=* /BRIEF /XML"});
    // Files of tables (types T and L) and of indexes (V and H) are read by separate queries, since
    // their names and owners come from different catalogue tables.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT FILENAME, TBL, OWNER FROM SYSADM.SYSTABLES, SYSADM.SYSARKFILES WHERE OBJECT_TYPE "
                             "IN ('T', 'L') AND FILENAME LIKE 'ARKDB1.%' AND SYSADM.SYSTABLES.ID = "
                             "SYSADM.SYSARKFILES.ID",
                             "SELECT DISTINCT FILENAME, IDXNAME, IDXOWNER FROM SYSADM.SYSINDEXES, SYSADM.SYSARKFILES "
                             "WHERE OBJECT_TYPE IN ('V', 'H') AND FILENAME LIKE 'ARKDB1.%' AND SYSADM.SYSINDEXES.ID = "
                             "SYSADM.SYSARKFILES.ID"}));
    EXPECT_EQ(browser->title(), "  ARKDB1 Segment Test Results");
    // The expected date goes through the same conversion as the dialog's, so the test does not
    // depend on the display format.
    const QString created = QString::fromStdString(GenFuncs::QNDateToStr("06-DEC-2026 15:45:00"));
    // Of five files and four records, three pairs match, one of them despite its letter case. That
    // leaves the record 0102.0001 and the two files 0999. Sizes are rounded up to whole KB: 500
    // bytes give 1, and 1,536,000 / 1024 gives 1,500.
    EXPECT_EQ(results(),
              (QStringList{"SYSARKFILES records without files://////", "ARKDB1.T.0102.0001/GHOSTLY/GHOST////",
                           "Files without a SYSARKFILES record://////", "ARKDB1.T.0999.0001///USERS/" + created + "/1",
                           "ARKDB1.T.0999.0002///SQLDATA/" + created + "/1,500"}));
    // One record and two files make three; the two heading rows are not counted.
    EXPECT_EQ(browser->statusText(), " 3 inconsistencies found");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(Integrity, SegmentTestStopsOnADocumentItCannotReadAndOnANameItCannotSend)
{
    connected("3.3", Priv::ALLPRIVILEGE, s_catalogue);
    commandScript = [](const std::string&, uint16_t formId) {
        // The elements are never closed, so the reply is complete as a message but cannot be read
        // as a document.
        return std::vector<Bytes>{commandReply(formId, "<QNXML><FILEINFO>")};
    };
    m_boxes.answer(ModalResult::Ok);
    auto& form = dialog(&TfrmIntegrity::radSegs);
    takeSQL();
    run(form, false);
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(m_boxes.texts().back().endsWith(" (X228)"));
    // The file list is read first. When it fails, the two catalogue queries are not sent and no
    // comparison is made against a partial list.
    EXPECT_TRUE(takeSQL().empty());
    EXPECT_EQ(form.modalResult(), ModalResult::None);
    // Nothing found: the catalogue's records are all without files.
    commandScript = [](const std::string&, uint16_t formId) {
        // This reply is plain text, not XML, yet it counts as an empty file list and not as an
        // unreadable document.
        return std::vector<Bytes>{commandReply(formId, "XTNOFIND - no files found")};
    };
    auto& none = dialog(&TfrmIntegrity::radSegs);
    run(none);
    // With no files to match, each of the catalogue's four file records is reported.
    EXPECT_EQ(section("SYSARKFILES records without files:").size(), 4);
    EXPECT_EQ(browser->statusText(), " 4 inconsistencies found");

    // A database name that would add to the command line is not sent.
    browser->tnCurrDB->setText("ARK DB1");
    lines_sent.clear();
    commandScript = [this](const std::string& line, uint16_t) {
        lines_sent.push_back(line);
        // No reply is given, since none should be asked for; a command that did go out would show
        // up in the list checked below.
        return std::vector<Bytes>{};
    };
    m_boxes.answer(ModalResult::Ok);
    auto& refused = dialog(&TfrmIntegrity::radSegs);
    // The refusal leaves the dialog open, hence the wait without a closing result.
    run(refused, false);
    EXPECT_EQ(m_boxes.texts().back(), "The database name ARK DB1 cannot be used in a storage-manager command.");
    EXPECT_TRUE(lines_sent.empty());
}

TEST_F(Integrity, NoInconsistencyGivesItsRowAndText)
{
    // The two added lines give ORDERS one segment file in a known group, so there is a record to
    // test and nothing wrong with it.
    connected("3.3", Priv::ALLPRIVILEGE,
              std::string(s_withoutFiles) + "segment id=1\nfile name=ARKDB1.T.0101.0001 group=SQLDATA segment=1\n");
    auto& form = dialog(&TfrmIntegrity::radGroups);
    run(form);
    EXPECT_EQ(results(), QStringList{"No inconsistencies found/"});
    EXPECT_EQ(images(), std::vector<int>{TfrmIntegrity::kImageHeading});
    // The status text has three forms: this one for none, "1 inconsistency found" for one, and a
    // number with the plural for more.
    EXPECT_EQ(browser->statusText(), " No inconsistencies found - integrity good");
}

class Subspaces : public Integrity
{
protected:
    //! The subspace rows, one per piece: all resources known; an unknown group and FSET; an unknown VSET.
    std::vector<Bytes> subspacePieces(uint16_t formId) const
    {
        // The values follow this order: number, group, VSET, FSET, tablespace. Column names go
        // with the first piece alone; the later pieces pass an empty list.
        const std::vector<std::string> names{"TSSUBSPACE_NUM", "TSGROUP", "TSVSET", "TSFSET", "TSNAME"};
        return {sqlResult(formId, SEQ_FIRST, 5, names, {"1", "SQLDATA", "PRIMARY1", "DATA", "TS1"}),
                sqlResult(formId, SEQ_NEXT, 5, {}, {"2", "NOGROUP", "PRIMARY1", "NOFSET", "TS1"}),
                sqlResult(formId, SEQ_NEXT, 5, {}, {"1", "sqldata", "GONEVSET", "DATA", "TS2"}),
                sqlResult(formId, SEQ_LAST, 5, {}, {"2", "SQLDATA", "PRIMARY1", "data", "TS2"})};
    }

    //! Answers the subspace count and rows: the first row alone when `holdRest`, the others kept in `held`.
    void answerSubspaces(const std::string& count, bool holdRest)
    {
        // The count and the flag are captured by value because the callback runs after this
        // function has returned. The fixture itself is captured so that the callback can fill
        // held.
        script = [this, count, holdRest](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
            if (sql == "SELECT COUNT(*) FROM SYSADM.SYSARKSPACES")
                return std::vector<Bytes>{sqlResult(formId, SEQ_ONLY, 1, {"COUNT(*)"}, {count})};
            // Any other statement is left to the simulated catalogue.
            if (sql.find("TSSUBSPACE_NUM") == std::string::npos)
                return std::nullopt;
            std::vector<Bytes> pieces = subspacePieces(formId);
            if (!holdRest)
                return pieces;
            // The first row goes out now; rows two to four wait for the first storage-manager
            // command.
            held.assign(pieces.begin() + 1, pieces.end());
            return std::vector<Bytes>{pieces.front()};
        };
        commandScript = [this](const std::string& line, uint16_t formId) {
            fetches.push_back(line);
            // The rows held back come while the browser waits for the FSET names.
            std::vector<Bytes> replies = std::move(held);
            // A moved-from vector has no guaranteed content, so it is cleared explicitly.
            // Otherwise a later fetch might deliver the same rows again.
            held.clear();
            // The names asked for come last, behind the rows held back. The dialog thus receives
            // rows two to four while it is still busy with row one, and must keep them until that
            // row is finished.
            replies.push_back(commandReply(formId, siteReply(line)));
            return replies;
        };
    }

    // Shared by both ways of delivery. The four rows name PRIMARY1, PRIMARY1, GONEVSET and
    // PRIMARY1: the second row reuses the names just fetched, while the fourth fetches them again
    // because only the latest VSET's names are kept. That makes three commands, and their order
    // also shows that the rows were handled in sequence.
    void expectMarkedRows()
    {
        // Rows one and four are correct, "sqldata" and "data" being accepted in lower case. In the
        // third row DATA is marked as well: it exists in PRIMARY1, but the VSET named there is
        // unknown and so offers no FSET.
        EXPECT_EQ(results(), (QStringList{"Subspaces with invalid (*) resources:////",
                                          "TS1/2/*NOGROUP/PRIMARY1/*NOFSET", "TS2/1/sqldata/*GONEVSET/*DATA"}));
        EXPECT_EQ(images(), (std::vector<int>{TfrmIntegrity::kImageHeading, TfrmIntegrity::kImageSubspace,
                                              TfrmIntegrity::kImageSubspace}));
        // Rows are counted, not marks: four marks in two rows give 2.
        EXPECT_EQ(browser->statusText(), " 2 inconsistencies found");
        // The FSETs are fetched again only when the VSET named changes.
        EXPECT_EQ(fetches,
                  (std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /XML", "SHOW FSET * /VSET=GONEVSET /XML",
                                            "SHOW FSET * /VSET=PRIMARY1 /XML"}));
    }

    // Pieces waiting to be sent with the next command's reply; empty when everything was delivered
    // at once.
    std::vector<Bytes> held;
    // Every storage-manager command in the order sent, so a needless or missing fetch shows up.
    std::vector<std::string> fetches;
};

TEST_F(Subspaces, UnknownResourcesAreMarked)
{
    connected("3.3", Priv::ALLPRIVILEGE, s_catalogue);
    // The count agrees with the four rows that follow. With false they all come in answer to the
    // query itself.
    answerSubspaces("4", false);
    auto& form = dialog(&TfrmIntegrity::radSubs);
    run(form);
    EXPECT_EQ(browser->title(), "  ARKDB1 Subspace Test Results");
    EXPECT_EQ(browser->ListKind, BaseListKind::SubspaceTest);
    expectMarkedRows();
}

TEST_F(Subspaces, PiecesDeliveredDuringAnFSETFetchAreReadInOrder)
{
    connected("3.3", Priv::ALLPRIVILEGE, s_catalogue);
    // With true the last three rows arrive in the middle of the first FSET fetch. Rows, marks and
    // number of fetches must come out as in the plain case.
    answerSubspaces("4", true);
    auto& form = dialog(&TfrmIntegrity::radSubs);
    run(form);
    expectMarkedRows();
}

TEST_F(Subspaces, NoSubspacesIsNotRun)
{
    connected("3.3", Priv::ALLPRIVILEGE, s_catalogue);
    answerSubspaces("0", false);
    m_boxes.answer(ModalResult::Ok);
    auto& form = dialog(&TfrmIntegrity::radSubs);
    run(form);
    EXPECT_EQ(m_boxes.texts().back(), "There are no subspaces defined for any tablespaces");
    EXPECT_EQ(browser->statusText(), " Test was not run: no subspaces were found");
    // A count of zero ends the test before any FSET is asked for.
    EXPECT_TRUE(fetches.empty());
}

TEST_F(Integrity, CancelEndsTheTestAndLaterRepliesChangeNothing)
{
    connected("3.3", Priv::ALLPRIVILEGE, s_catalogue);
    // Zero means that no command has been sent yet. The callback notes the form id and gives no
    // reply, which holds the test at its first step.
    uint16_t awaited = 0;
    commandScript = [&](const std::string&, uint16_t formId) {
        awaited = formId;
        return std::vector<Bytes>{};
    };
    auto& form = dialog(&TfrmIntegrity::radSegs);
    takeSQL();
    // The button is clicked directly because run() would wait for an end that does not come.
    form.btnStart->click();
    // Cancel has to meet a test that is really waiting, so the click below is held until the
    // command has gone out.
    ASSERT_TRUE(until([&] { return awaited != 0; }));
    EXPECT_FALSE(form.btnStart->isEnabled());
    form.btnCancel->click();
    EXPECT_EQ(form.modalResult(), ModalResult::Cancel);
    EXPECT_TRUE(form.Cancelled);
    EXPECT_TRUE(form.btnStart->isEnabled());
    EXPECT_EQ(form.pnlStatus->text(), " Test cancelled by user");
    // Dialog and browser both report the cancel: the dialog closes, and the browser's status line
    // keeps the text.
    EXPECT_EQ(browser->statusText(), " Test cancelled by user");
    EXPECT_FALSE(form.pbStatus->isVisible());
    // The reply that comes late starts no catalogue step.
    form.ProcessMsg(commandReply(awaited, "<QNXML>" + fileInfo("ARKDB1.T.0999.0001", "500") + "</QNXML>"));
    // The first copy was handed straight to the dialog, this one takes the usual way of a reply.
    // Neither may have an effect: the file has no record and would otherwise appear as a result
    // row.
    reply(commandReply(awaited, "<QNXML>" + fileInfo("ARKDB1.T.0999.0001", "500") + "</QNXML>"));
    settle();
    // In a running test the file list is followed by the catalogue queries, so an empty record
    // shows that the late reply did not start the next step.
    EXPECT_TRUE(takeSQL().empty());
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(Integrity, CancelBeforeStartClosesTheDialog)
{
    connected("3.3", Priv::ALLPRIVILEGE, s_catalogue);
    auto& form = dialog(&TfrmIntegrity::radAccts);
    takeSQL();
    form.btnCancel->click();
    EXPECT_EQ(form.modalResult(), ModalResult::Cancel);
    // The button and the closing result are the same as in the case above, but this flag is set
    // just when a running test is broken off.
    EXPECT_FALSE(form.Cancelled);
    settle();
    EXPECT_TRUE(takeSQL().empty());
}

} // namespace
