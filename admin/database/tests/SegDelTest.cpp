// The segment deletion below release 3.3 on the fake shell, against the simulated catalogue of ARKDB1: the tag path
// and the storage path into the browser's work list, the storage command of the criteria, a file of no segment of
// the table left out, the refusals and failures that leave Start enabled, and Cancel during the closing pause.
#include "admin/database/SegDel.h"

#include "ui/testing/Screenshot.h"

#include "DatabaseDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Tests open the dialog on the selected table, start it, and wait with until() while the catalogue
// queries are answered. Storage requests are answered by hand with reply(). The result is read
// from the browser's work list, which the dialog fills before it closes.
class SegmentDeletion : public DatabaseDialogs
{
protected:
    void SetUp() override
    {
        DatabaseDialogs::SetUp();
        // A release below 3.3, the range this dialog serves.
        connected("3.2");
        // The browser's table list with EMPLOYEES selected: name, creator, owner, tablespace, id.
        browser->lvGeneral->clear();
        for (const QStringList& row : {QStringList{"DEPARTMENTS", "SYSADM", "SYSADM", "SYSTEM", "102"},
                                       QStringList{"EMPLOYEES", "SYSADM", "SYSADM", "TS1", "101"}}) {
            ui::TListItem* item = browser->lvGeneral->add(row.front());
            for (const QString& cell : row.mid(1))
                item->addSubItem(cell);
        }
        // Selected before a dialog is opened, because the dialog takes its TableName and
        // TableOwner from this row.
        browser->lvGeneral->item(1)->setSelected(true);
    }

    // Cuts both closing pauses to 10 ms so that a successful run ends quickly. The Cancel test
    // sets its own long pause instead.
    TfrmSegDel& opened()
    {
        return shown<TfrmSegDel>([](TfrmSegDel& dialog) {
            dialog.TagPauseMs = 10;
            dialog.StoragePauseMs = 10;
        });
    }

    //! The work list's rows: file, group and picture.
    QStringList workRows() const
    {
        QStringList rows;
        for (int index = 0; index < browser->lvWork->count(); ++index) {
            const ui::TListItem* row = browser->lvWork->item(index);
            // A row reads like "DB1.T.0001.0001/SQLDATA/3", where the last part is the image
            // index.
            rows << row->Caption() + "/" + row->SubItem(0) + "/" + QString::number(row->ImageIndex());
        }
        return rows;
    }

    // The answer to the confirmation is queued before the click that raises it. Where the input is
    // refused before that question, tests click btnStart themselves and queue the answer for the
    // refusal.
    void start(TfrmSegDel& dialog)
    {
        m_boxes.answer(ModalResult::Ok);
        dialog.btnStart->click();
    }
};

TEST_F(SegmentDeletion, TheTagPathFillsTheWorkListAndClosesAfterThePause)
{
    TfrmSegDel& dialog = opened();
    EXPECT_EQ(dialog.TableName, "EMPLOYEES");
    EXPECT_EQ(dialog.TableOwner, "SYSADM");
    EXPECT_EQ(dialog.cbxGroup->itemText(0), "*");
    EXPECT_EQ(dialog.cbxGroup->currentText(), "*"); // the default group is none
    EXPECT_EQ(dialog.cbxVSET->currentIndex(), -1);
    EXPECT_FALSE(dialog.grpStorage->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "delete-segments").isEmpty());
    dialog.edtTag->setText("LOAD2026A");
    start(dialog);
    EXPECT_EQ(m_boxes.texts().back(), "Ready to automatically delete all segments that meet the specified criteria, "
                                      "without further review by you. Continue?");
    // The run goes on through queued replies and a timer, so the test must keep events moving
    // until the dialog closes itself.
    ASSERT_TRUE(until([&] { return dialog.modalResult() != ModalResult::None; }));
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    // Each query feeds the next: name and owner give table id 101, the tag and that id give
    // segment 1, and segment 1 gives the four files expected in the work list.
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT ID FROM SYSADM.SYSTABLES WHERE TBL = 'EMPLOYEES' AND OWNER = 'SYSADM' AND TBLTYPE "
                             "= 'T'",
                             "SELECT SEGID FROM SYSADM.SYSARKSEGMENTS WHERE SEGMENT_TAG = 'LOAD2026A' AND TBLID = 101",
                             "SELECT FILENAME, OBJECT_TYPE, GROUPID FROM SYSADM.SYSARKFILES WHERE SEGID=1"}));
    EXPECT_EQ(dialog.pnlStatus->text(), TfrmSegDel::kClosing);
    EXPECT_EQ(browser->lvWork->Hint, "Begin");
    EXPECT_EQ(workRows(), (QStringList{"DB1.T.0001.0001/SQLDATA/3", "DB1.L.0001.0001/SQLDATA/23",
                                       "DB1.V.0301.0001/SQLDATA/23", "DB1.H.0302.0001/SQLDATA/23"}));
}

TEST_F(SegmentDeletion, TheStoragePathListsOnlyTheTablesFilesThatMeetTheCriteria)
{
    TfrmSegDel& dialog = opened();
    dialog.radStorage->setChecked(true);
    EXPECT_TRUE(dialog.grpStorage->isEnabled());
    EXPECT_FALSE(dialog.edtTag->isEnabled());
    // storageLine() builds the command from the controls without sending it, so the criteria can
    // be checked before any run.
    EXPECT_EQ(dialog.storageLine(), "SHOW FILE * /BRIEF /XML /GROUP=* /ORDER=ANY");
    // VSET and Volume exclude each other.
    dialog.chkVSET->setChecked(true);
    // Ticking Volume clears VSET, so the command can carry just one of the two.
    dialog.chkVolume->setChecked(true);
    EXPECT_FALSE(dialog.chkVSET->isChecked());
    EXPECT_TRUE(dialog.edtVolume->isEnabled());
    dialog.edtVolume->setText("VOL001");
    dialog.chkCrBefore->setChecked(true);
    dialog.dtpCBDate->setDate(QDate(2026, 12, 1));
    dialog.dtpCBTime->setTime(QTime(8, 5, 0));
    EXPECT_EQ(dialog.storageLine(),
              R"(SHOW FILE * /BRIEF /XML /GROUP=* /VOLUME="VOL001" /BEFORE=01-DEC-2026:08:05:00 /ORDER=ANY)");
    // These two criteria served only to check the command text and are cleared before the real
    // run.
    dialog.chkVolume->setChecked(false);
    dialog.chkCrBefore->setChecked(false);

    start(dialog);
    // The reply must carry the tag of the storage request, so it can be built only once that
    // request is out. By then the table id has been looked up.
    ASSERT_TRUE(until([&] { return dialog.ReqKind == TfrmSegDel::kStorageFiles; }));
    EXPECT_EQ(dialog.TableId, "101");
    // The first two files belong to EMPLOYEES and the third, 0999, does not. The work list must
    // hold what the storage answer and the catalogue have in common: 0999 drops out, and so do the
    // table's L and H files, which this answer does not name.
    reply(commandReply(uint16_t(dialog.Tag),
                       "<QNXML><FILEINFO><FILE>\"DB1.T.0001.0001\"</FILE></FILEINFO><FILEINFO><FILE>\"DB1.V.0301.0001\""
                       "</FILE></FILEINFO><FILEINFO><FILE>\"DB1.T.0999.0001\"</FILE></FILEINFO></QNXML>",
                       SEQ_ONLY));
    ASSERT_TRUE(until([&] { return dialog.modalResult() != ModalResult::None; }));
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    const std::vector<std::string> sql = takeSQL();
    ASSERT_EQ(sql.size(), 3u);
    // Files of types T and L are found by the table's own id, 101. Those of types H and V are
    // stored under the id of an index, so the next query reaches them through SYSINDEXES.
    EXPECT_EQ(sql[1], "SELECT DISTINCT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE ID = 101 AND OBJECT_TYPE IN "
                      "('T', 'L')");
    EXPECT_EQ(sql[2], "SELECT DISTINCT FILENAME, GROUPID FROM SYSADM.SYSINDEXES, SYSADM.SYSARKFILES WHERE "
                      "SYSADM.SYSINDEXES.TBL = 'EMPLOYEES' AND SYSADM.SYSINDEXES.TBLOWNER = 'SYSADM' AND "
                      "SYSADM.SYSARKFILES.ID = SYSADM.SYSINDEXES.ID AND OBJECT_TYPE IN ('H', 'V')");
    // The file of no segment of the table is not listed.
    EXPECT_EQ(workRows(), (QStringList{"DB1.T.0001.0001/SQLDATA/3", "DB1.V.0301.0001/SQLDATA/23"}));
}

// One dialog goes through all the failures in turn, which works only because each leaves it open
// with Start usable.
TEST_F(SegmentDeletion, FailuresLeaveStartEnabled)
{
    TfrmSegDel& dialog = opened();
    m_boxes.answer(ModalResult::Ok);
    dialog.btnStart->click();
    EXPECT_EQ(m_boxes.texts().back(), "You must provide a segment tag or load ID.");

    dialog.edtTag->setText("NEVER");
    start(dialog);
    // This second answer is for the failure message. It can be queued after the click because the
    // catalogue's replies are handled later, inside until().
    m_boxes.answer(ModalResult::Ok);
    ASSERT_TRUE(until([&] { return dialog.btnStart->isEnabled(); }));
    EXPECT_EQ(m_boxes.texts().back(),
              "There is no record of the specified segment tag  or load ID having been used with a load.");
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);

    dialog.radStorage->setChecked(true);
    // Ticked with an empty box: the dialog asks for a value instead of leaving the criterion out.
    dialog.chkVolume->setChecked(true);
    m_boxes.answer(ModalResult::Ok);
    dialog.btnStart->click();
    EXPECT_EQ(m_boxes.texts().back(), "Please specify a volume ID or clear the Volume check box.");
    // A pasted volume that would add a qualifier is refused before the question.
    dialog.edtVolume->setText("V1\" /ALL");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnStart->click();
    EXPECT_TRUE(m_boxes.texts().back().contains("Volume")) << m_boxes.texts().back().toStdString();
    takeSQL();
    // With the box unticked the pasted text no longer blocks the run, and the request goes out.
    dialog.chkVolume->setChecked(false);
    start(dialog);
    ASSERT_TRUE(until([&] { return dialog.ReqKind == TfrmSegDel::kStorageFiles; }));
    // Queued before reply(), because the message appears while the reply is being handled.
    m_boxes.answer(ModalResult::Ok);
    reply(commandReply(uint16_t(dialog.Tag), "%QN-W-XTNOFIND, no files found", SEQ_ONLY));
    EXPECT_EQ(m_boxes.texts().back(), "No segments were found for this table using the specified storage criteria.");
    EXPECT_TRUE(dialog.btnStart->isEnabled());
    // A new run sends a new storage request, so the next reply takes the tag afresh.
    start(dialog);
    ASSERT_TRUE(until([&] { return dialog.ReqKind == TfrmSegDel::kStorageFiles; }));
    m_boxes.answer(ModalResult::Ok);
    // XML that breaks off inside FILEINFO is reported as an error with its code, not taken for an
    // empty result.
    reply(commandReply(uint16_t(dialog.Tag), "<QNXML><FILEINFO>", SEQ_ONLY));
    EXPECT_TRUE(m_boxes.texts().back().endsWith(" (X230)"));
    EXPECT_TRUE(dialog.btnStart->isEnabled());
}

TEST_F(SegmentDeletion, CancelDuringTheClosingPauseDeletesNothing)
{
    // Ten minutes, so that the click on Cancel is sure to fall within the pause. opened() would
    // set 10 ms and the dialog could close first.
    TfrmSegDel& dialog = shown<TfrmSegDel>([](TfrmSegDel& each) { each.TagPauseMs = 600000; });
    dialog.edtTag->setText("LOAD2026A");
    start(dialog);
    ASSERT_TRUE(until([&] { return dialog.pnlStatus->text() == TfrmSegDel::kClosing; }));
    // The list is already filled when the pause begins, so Cancel has to empty it again as well as
    // close the dialog.
    EXPECT_EQ(browser->lvWork->count(), 4);
    dialog.btnCancel->click();
    EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    EXPECT_EQ(browser->lvWork->count(), 0);
}

} // namespace
