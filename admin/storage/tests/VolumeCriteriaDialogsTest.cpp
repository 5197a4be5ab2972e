// Retire, Recover and Move Volume on the fake shell: the checks of their volume ids and criteria, the lines they
// build (dates with the English month, masks as typed, ids quoted, the release gates), their connections (Retire
// keeps its own, Recover's preview goes to a task window), their answers, and Move Volume's single-volume layout
// opened from the browser with its destinations and the rows cut after "Switch".
#include "admin/frame/Main.h"
#include "admin/frame/Privileges.h"
#include "admin/storage/Retire.h"
#include "admin/storage/VSMove.h"
#include "admin/storage/VolMove.h"
#include "admin/storage/VolRecov.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// The tests share one procedure: open a dialog, fill in criteria, click Run, bring its connection
// up by hand and compare the command line that follows. shown() opens the dialog, runLine()
// carries a Run as far as the command, answerOn() plays the storage manager's reply and sentOn()
// reads what one connection sent. runLine() expects a new connection per Run; Retire keeps its
// first one, so its later Runs click btnOK and use sentOn() directly. The clock is fixed, so the
// dates in the lines can be written out.
class CriteriaDialogs : public ObjectDialogs
{
protected:
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        // The dialogs take their starting dates from this hook, so a default deadline comes out as
        // 05-DEC-2026:14:30:00 on whatever day the tests run.
        criteriaClock = [] { return QDateTime(QDate(2026, 12, 5), QTime(14, 30, 0)); };
        listVolumes();
        // Throws away what went out during the set-up, so that a test sees only the lines of its
        // own dialog.
        shell.takeSent();
    }

    void TearDown() override
    {
        // The hook is not part of the fixture and outlives it, so it is cleared here, or later
        // tests would go on with the fixed time.
        criteriaClock = {};
        ObjectDialogs::TearDown();
    }

    //! What went out on the connection since the last call ("<sign-on>", "<sign-off>" or the command).
    std::vector<std::string> sentOn(int32_t session)
    {
        std::vector<std::string> lines;
        // takeSent() empties the shell's store, so messages of other connections are dropped by
        // this call, not kept for a later one.
        for (const SentMessage& message : shell.takeSent()) {
            if (message.netId != uint16_t(session))
                continue;
            // Sign-on and sign-off share one message type; byte 50 tells them apart. Fixed words
            // replace them, so they can stand in a list beside command texts.
            if (message.bytes[0] == MT_SIGNON)
                lines.push_back(message.bytes[50] == SO_SIGNON ? "<sign-on>" : "<sign-off>");
            else
                lines.push_back(message.text());
        }
        return lines;
    }

    void answerOn(int32_t session, std::string_view text)
    {
        shell.receive(uint32_t(session), commandReply(0, text, SEQ_ONLY));
    }

    //! Run clicked: the command the dialog sends once its connection is up and signed on; empty when it opened
    //! none (a refusal).
    std::string runLine(TOwnSessionDialog& dialog)
    {
        EXPECT_TRUE(dialog.btnAction->isEnabled());
        // A refused Run opens no connection, so an unchanged count means a refusal. A Run on a
        // connection that is already open leaves the count unchanged too and would also come back
        // as empty.
        const size_t connects = shell.connects.size();
        dialog.btnAction->click();
        if (shell.connects.size() == connects)
            return {};
        const int32_t session = dialog.sessionId();
        // The dialog holds its command back until the connection is up and the sign-on answered,
        // so both are played here in that order. The sign-on precedes the command in the collected
        // lines, hence the last one is returned.
        shell.status(uint32_t(session), 3);
        shell.receive(uint32_t(session), buildSignonRecord(1, "ADMIN", "", 0, "ARK1"));
        const std::vector<std::string> lines = sentOn(session);
        return lines.empty() ? std::string() : lines.back();
    }

    template <typename Dialog> void shown(std::function<void(Dialog&)> body, std::function<void(Dialog&)> preset = {})
    {
        // Registered first, because openDialog() shows the dialog modally and returns only when it
        // is closed.
        whileShown<Dialog>(std::move(body));
        (void)openDialog<Dialog>(*main, main, preset);
    }
};

TEST_F(CriteriaDialogs, RetireChecksTheIdAndBuildsItsLineInOrder)
{
    shown<TfrmRetire>([&](TfrmRetire& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Retire Volume");
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        EXPECT_FALSE(dialog.chkErrors->isHidden()); // the sample's release is 5.6
        EXPECT_EQ(dialog.Deadline.date->date(), QDate(2026, 12, 5));
        EXPECT_EQ(dialog.cbxVSET->count(), browser->lvVSETs->count());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "retire-volume").isEmpty());

        // Typed in upper case; a side given with the id goes at once.
        QTest::keyClicks(dialog.edtVolName, "oe");
        EXPECT_EQ(dialog.edtVolName->text(), "OE");
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        dialog.edtVolName->setText("OEB001:A");
        EXPECT_EQ(dialog.edtVolName->text(), "OEB001");
        m_boxes.answer(ModalResult::Ok);
        // OE is enough to enable OK but not to run: the media type is incomplete. The refusal
        // comes before a connection is opened, so runLine() gives "".
        dialog.edtVolName->setText("OE");
        EXPECT_EQ(runLine(dialog), "");
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_EQ(m_boxes.texts().back(), "Please enter a valid volume ID; at a minimum this should include a media "
                                          "type and wildcard, such as OEB*.");
        EXPECT_TRUE(dialog.btnOK->isEnabled());

        // OEB alone is accepted and goes out as OEB"": the first three characters are the media
        // type and the rest is put in quotes, here nothing, later "001" for OEB001. The cleared
        // mounts field gives /MOUNTS without a number.
        dialog.edtVolName->setText("OEB");
        dialog.edtMounts->clear();
        dialog.chkVSET->setChecked(true);
        dialog.cbxVSET->setCurrentText("ARCHIVE1");
        dialog.chkErase->setChecked(true);
        dialog.chkLimit->setChecked(true);
        dialog.edtLimit->setText("3");
        dialog.chkErrors->setChecked(true);
        dialog.edtErrors->setText("2");
        dialog.chkWait->setChecked(true);
        dialog.chkDeadline->setChecked(true);
        const std::string first = runLine(dialog);
        EXPECT_EQ(first, "RETIRE VOLUME OEB\"\" /VSET=ARCHIVE1 /MOUNTS /ERASE /LIMIT=3 /MAX_ERRORS=2 /WAIT "
                         "/DEADLINE=05-DEC-2026:14:30:00 /REPORT");
        const int32_t session = dialog.sessionId();
        m_boxes.answer(ModalResult::Ok);
        // The count in the answer decides: retired=0 brings a box and leaves the dialog ready for
        // another Run. The retired=1 answers further down bring none, so the test ends with two
        // boxes, the refusal and this one.
        answerOn(session, "retired=0");
        EXPECT_EQ(m_boxes.texts().back(), "No volumes were retired because no volumes met the selection criteria.");
        EXPECT_TRUE(dialog.btnOK->isEnabled());

        // The second Run goes on the same connection: no second sign-on.
        const size_t connects = shell.connects.size();
        for (QCheckBox* check :
             {dialog.chkVSET, dialog.chkErase, dialog.chkLimit, dialog.chkErrors, dialog.chkWait, dialog.chkDeadline})
            check->setChecked(false);
        dialog.edtVolName->setText("OEB001");
        // "Default" stands for no number and gives plain /MOUNTS; 12 gives /MOUNTS=12, and the No
        // Mounts button replaces both with /NOMOUNTS.
        dialog.edtMounts->setText("Default");
        dialog.btnOK->click();
        EXPECT_EQ(shell.connects.size(), connects);
        EXPECT_EQ(sentOn(session), std::vector<std::string>{"RETIRE VOLUME OEB\"001\" /MOUNTS /REPORT"});
        answerOn(session, "retired=1");
        dialog.edtMounts->setText("12");
        dialog.btnOK->click();
        EXPECT_EQ(sentOn(session), std::vector<std::string>{"RETIRE VOLUME OEB\"001\" /MOUNTS=12 /REPORT"});
        answerOn(session, "retired=1");
        dialog.radNoMounts->setChecked(true);
        EXPECT_FALSE(dialog.edtMounts->isEnabled());
        dialog.btnOK->click();
        EXPECT_EQ(sentOn(session), std::vector<std::string>{"RETIRE VOLUME OEB\"001\" /NOMOUNTS /REPORT"});
        answerOn(session, "retired=1");
    });
    EXPECT_EQ(m_boxes.texts().size(), 2u);
}

TEST_F(CriteriaDialogs, MaxErrorsComesWithRelease54)
{
    main->QNVer.Release = "5.3";
    shown<TfrmRetire>([&](TfrmRetire& dialog) {
        EXPECT_TRUE(dialog.chkErrors->isHidden());
        QTest::keyClicks(dialog.edtVolName, "OEB*");
        // Ticked from code although hidden, and still the line has no /MAX_ERRORS: the release
        // counts when the line is built, not just for what is shown.
        dialog.chkErrors->setChecked(true);
        EXPECT_EQ(runLine(dialog), "RETIRE VOLUME OEB* /MOUNTS /REPORT");
    });
    shown<TfrmVolRecov>([&](TfrmVolRecov& dialog) {
        EXPECT_TRUE(dialog.chkErrors->isHidden());
        EXPECT_TRUE(dialog.chkErase->isHidden()); // from 5.6
    });
}

TEST_F(CriteriaDialogs, RecoverWritesMasksAsTypedAndIdsQuoted)
{
    shown<TfrmVolRecov>([&](TfrmVolRecov& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Recover Volume");
        EXPECT_TRUE(dialog.chkDisabled->isChecked());
        EXPECT_EQ(dialog.cbxOrder->currentText(), "REVERSE");
        EXPECT_EQ(dialog.cbxDir->currentText(), "Primary");
        EXPECT_FALSE(dialog.chkErase->isHidden());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "recover-volume").isEmpty());
        QTest::keyClicks(dialog.edtVolName, "oeb:*");
        EXPECT_EQ(dialog.edtVolName->text(), "OEB*"); // no ":" to type
        // Disabled is ticked and the directory and order lists show values, yet the line mentions
        // none of them. A list counts only with its box ticked, and Disabled adds a word only when
        // cleared, /NODISABLED in the next Run.
        EXPECT_EQ(runLine(dialog), "RECOVER VOLUME OEB* /REPORT");
        answerOn(dialog.sessionId(), "recovered=0");

        const int32_t firstSession = dialog.sessionId();
        dialog.edtVolName->setText("OEB001");
        dialog.chkDisabled->setChecked(false);
        dialog.chkDir->setChecked(true);
        dialog.chkLastAlloc->setChecked(true);
        dialog.chkOrder->setChecked(true);
        dialog.chkErase->setChecked(true);
        // Both ends of the allocation range start at the fixed clock, so they are equal. The
        // directory, shown as Primary in the list, is sent in upper case.
        EXPECT_EQ(runLine(dialog), "RECOVER VOLUME OEB\"001\" /DIRECTORY=PRIMARY /NODISABLED "
                                   "/LAST_ALLOCATION=(05-DEC-2026:14:30:00, 05-DEC-2026:14:30:00) /ORDER=REVERSE "
                                   "/ERASE /REPORT");
        EXPECT_NE(dialog.sessionId(), firstSession); // a connection per Run
        EXPECT_EQ(shell.disconnects.back(), firstSession);
        m_boxes.answer(ModalResult::Ok);
        answerOn(dialog.sessionId(), "%QN-E-XRNOVOL, no volume");
        EXPECT_TRUE(dialog.btnOK->isEnabled());

        m_boxes.answer(ModalResult::Ok);
        dialog.edtVolName->clear();
        EXPECT_EQ(runLine(dialog), "");
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_EQ(m_boxes.texts().back(), "You must provide a valid volume name.");
    });
}

TEST_F(CriteriaDialogs, RecoverPreviewRunsInATaskWindowAndCloses)
{
    // Taken before the dialog opens, so a connection made by Recover itself would count too. One
    // more in the end means the preview was handed to the task window and the dialog opened none.
    const size_t connects = shell.connects.size();
    shown<TfrmVolRecov>([&](TfrmVolRecov& dialog) {
        QTest::keyClicks(dialog.edtVolName, "OEB*");
        dialog.chkPreview->setChecked(true);
        EXPECT_EQ(dialog.btnOK->text(), "Preview");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "recover-volume-preview").isEmpty());
        dialog.btnOK->click();
    });
    EXPECT_EQ(shell.connects.size(), connects + 1); // the task window's own
    ASSERT_NE(main->LastTask, nullptr);
    EXPECT_EQ(main->LastTask->Hint, "RECOVER VOLUME OEB* /PREVIEW /REPORT /NOCONFIRM");
}

TEST_F(CriteriaDialogs, MoveVolumeChecksItsCriteria)
{
    shown<TfrmVolMove>(
        [&](TfrmVolMove& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Move Volume");
            EXPECT_TRUE(dialog.edtVol->text().isEmpty());
            EXPECT_FALSE(dialog.grpSelectBy->isHidden());
            EXPECT_FALSE(dialog.chkNeedsClean->isHidden());
            EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "move-volume-menu").isEmpty());
            EXPECT_FALSE(dialog.btnOK->isEnabled());
            // A destination typed into the list enables Move as a picked one does.
            QTest::keyClicks(dialog.cbxTarget->lineEdit(), "S01");
            EXPECT_TRUE(dialog.btnOK->isEnabled());
            EXPECT_EQ(dialog.cbxTarget->currentText(), "S01");
            QTest::keyClicks(dialog.edtVol, "OEB*");
            m_boxes.answer(ModalResult::Ok);
            EXPECT_EQ(runLine(dialog), "");
            ASSERT_FALSE(m_boxes.texts().empty());
            EXPECT_EQ(m_boxes.texts().back(), "If you specify a wild card in the volume ID, you must also specify a "
                                              "selection VSET or location");
            dialog.chkLocn->setChecked(true);
            dialog.cbxLocn->setCurrentText("L00");
            dialog.chkUnused->setChecked(true);
            dialog.edtUnused->setText("150");
            // The entry is checked against its unit: 150 is refused as a percentage, but with
            // M-bytes the same number is valid and goes out as /UNUSED=150M.
            dialog.cbxUnused->setCurrentText("Percent");
            m_boxes.answer(ModalResult::Ok);
            EXPECT_EQ(runLine(dialog), "");
            EXPECT_EQ(m_boxes.texts().back(), "Unused space entry invalid; cannot exceed 100 percent.");
            dialog.cbxUnused->setCurrentText("M-bytes");
            dialog.chkDir->setChecked(true);
            dialog.chkFirstAlloc->setChecked(true);
            dialog.chkWLock->setChecked(true);
            // Move writes the directory as its list shows it, Archive, and the month as Dec, where
            // Recover sends PRIMARY and DEC.
            EXPECT_EQ(runLine(dialog), "MOVE VOLUME OEB* S01 /DIRECTORY=Archive /LOCATION=L00 /UNUSED=150M "
                                       "/FIRST_ALLOCATION=(05-Dec-2026:14:30:00, 05-Dec-2026:14:30:00) /WRITELOCK "
                                       "/REPORT");
            // A VSET and a directory exclude each other.
            dialog.chkVSET->setEnabled(true);
            // Ticking the directory had switched this box off, hence the setEnabled() before it;
            // ticking the VSET now switches the directory off in turn.
            dialog.chkVSET->setChecked(true);
            EXPECT_FALSE(dialog.chkDir->isEnabled());
            m_boxes.answer(ModalResult::Ok);
            answerOn(dialog.sessionId(), "%QN-E-XRINCOMPAT, incompatible");
            EXPECT_EQ(m_boxes.texts().back(),
                      "The volume's current location and the selected destination are incompatible.");
            m_boxes.answer(ModalResult::Ok);
            // Only the first 20 characters, up to the destination, are compared: the criteria were
            // checked above and have changed since.
            EXPECT_EQ(runLine(dialog).substr(0, 20), "MOVE VOLUME OEB* S01");
            answerOn(dialog.sessionId(), "moved=0");
            EXPECT_EQ(m_boxes.texts().back(), "No volumes were moved because no volumes met the selection criteria.");
            EXPECT_TRUE(dialog.btnOK->isEnabled());
        },
        [](TfrmVolMove& dialog) { dialog.StartMode = 0; });
}

TEST_F(CriteriaDialogs, MoveVolumeFromTheBrowserOffersTheOtherLocationsAndCutsBothSidesAfterSwitch)
{
    const QString caption = "OEB001:A";
    selectRows(*browser->lvGeneral, {caption});
    ui::TListItem* row = browser->lvGeneral->findCaption(caption);
    ASSERT_NE(row, nullptr);
    // The dialog leaves the volume's own location out of its destinations. With L00 here and S01
    // added to the devices below, L01 and S01 remain.
    row->setSubItem(2, "L00"); // the volume stands in L00
    // Only the row of side A is selected; the row after it stands for the other side and must be
    // cut as well in the end.
    ui::TListItem* other = browser->lvGeneral->item(row->Index() + 1);
    ASSERT_NE(other, nullptr);
    main->Devices.addRow({"S01", "UP", "", ""});
    int32_t session = 0;
    watch.whenShown<TfrmVolMove>([&](TfrmVolMove& dialog) {
        // A QPointer turns null when the dialog is destroyed, so the wait below can ask whether it
        // is still there without touching a dead object.
        const QPointer<TfrmVolMove> alive(&dialog);
        EXPECT_EQ(dialog.edtVol->text(), "OEB001");
        EXPECT_TRUE(dialog.edtVol->isReadOnly());
        EXPECT_TRUE(dialog.grpSelectBy->isHidden());
        EXPECT_FALSE(dialog.lblMulti->isHidden());
        QStringList targets;
        for (int index = 0; index < dialog.cbxTarget->count(); ++index)
            targets << dialog.cbxTarget->itemText(index);
        EXPECT_EQ(targets, (QStringList{"L01", "S01"}));
        EXPECT_EQ(dialog.cbxTarget->currentIndex(), -1); // two are left: none chosen
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "move-volume-single").isEmpty());
        EXPECT_TRUE(dialog.btnOK->isEnabled()) << "the volume is given";
        QTest::keyClicks(dialog.cbxTarget->lineEdit(), "S01");
        EXPECT_EQ(dialog.cbxTarget->currentText(), "S01");
        // The command gets no answer in this test. After this interval the dialog reports that the
        // operation has started, so a short one keeps the wait short.
        dialog.ReportIntervalMs = 20;
        EXPECT_EQ(runLine(dialog), "MOVE VOLUME OEB\"001\" S01 /REPORT");
        session = dialog.sessionId();
        m_boxes.answer(ModalResult::Ok);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || alive->modalResult() != ModalResult::None; }, 30000));
        // A dialog still open after 30 seconds is cancelled, so that MoveVolume() returns and the
        // checks fail instead of the test hanging.
        if (alive && alive->modalResult() == ModalResult::None)
            alive->setModalResult(ModalResult::Cancel);
    });
    browser->MoveVolume();
    EXPECT_EQ(m_boxes.texts().back(), operationStartedText("Move Volume"));
    EXPECT_EQ(shell.selected, std::vector<QString>{"Arkelon Status"});
    EXPECT_TRUE(row->Cut());
    EXPECT_TRUE(other->Cut());
    // runLine() has already taken the sign-on and the command, so the sign-off is what remains on
    // this connection.
    EXPECT_EQ(sentOn(session), std::vector<std::string>{"<sign-off>"});
}

TEST_F(CriteriaDialogs, MoveVolumeWithOneDestinationLeftChoosesIt)
{
    // With two devices and the volume placed in S01, L00 is the one destination left and is chosen
    // at once; in the test before, two were left and none was.
    main->Devices.clear();
    main->Devices.addRow({"L00", "UP", "AUTO", "TFA:24"});
    main->Devices.addRow({"S01", "UP", "", ""});
    selectRows(*browser->lvGeneral, {"OEB001:B"});
    browser->lvGeneral->selected()->setSubItem(2, "S01");
    whileShown<TfrmVolMove>([&](TfrmVolMove& dialog) {
        EXPECT_EQ(dialog.cbxTarget->count(), 1);
        EXPECT_EQ(dialog.cbxTarget->currentText(), "L00");
    });
    browser->MoveVolume();
}

TEST_F(CriteriaDialogs, TheMenuOpensTheFullFormsAndSwitchBringsTheStatusWindow)
{
    struct Case
    {
        MenuCommand command;
        const char* name;
    };
    for (const Case& c : {Case{MenuCommand::VolRetire, "frmRetire"}, Case{MenuCommand::VolRecover, "frmVolRecov"},
                          Case{MenuCommand::VolMove, "frmVolMove"}}) {
        SCOPED_TRACE(c.name);
        // The list grows with each window brought up, so it is cleared for the comparison with a
        // single entry below.
        shell.selected.clear();
        // Watching for the common base class lets one handler serve the three dialogs; what
        // differs is the name of the id field and Move's need for a destination.
        watch.whenShown<TOwnSessionDialog>([&](TOwnSessionDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), c.name);
            const QPointer<TOwnSessionDialog> alive(&dialog);
            dialog.ReportIntervalMs = 20;
            auto* id = dialog.findChild<QLineEdit*>(c.command == MenuCommand::VolMove ? "edtVol" : "edtVolName");
            ASSERT_NE(id, nullptr);
            QTest::keyClicks(id, "OEB001");
            if (auto* move = dynamic_cast<TfrmVolMove*>(&dialog)) {
                EXPECT_EQ(move->StartMode, 0);
                move->cbxTarget->setEditText("L01");
            }
            EXPECT_FALSE(runLine(dialog).empty());
            m_boxes.answer(ModalResult::Ok);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || alive->modalResult() != ModalResult::None; }, 30000));
            if (alive && alive->modalResult() == ModalResult::None)
                alive->setModalResult(ModalResult::Cancel);
        });
        main->menuItem(c.command)->trigger();
        EXPECT_EQ(shell.selected, std::vector<QString>{"Arkelon Status"});
    }
}

//! The older configuration: no Max errors, no erase for Recover, no XRINCOMPAT reading, the plain VSET read.
class OlderCriteriaDialogs : public CriteriaDialogs
{
protected:
    // GoogleTest runs the constructor before SetUp(), so the configuration is in place when the
    // base fixture sets itself up.
    OlderCriteriaDialogs() { m_configuration = Configuration::Older; }
};

TEST_F(OlderCriteriaDialogs, TheOlderDialogsLeaveOutWhatTheOlderStorageManagerLacks)
{
    shown<TfrmRetire>([&](TfrmRetire& dialog) { EXPECT_TRUE(dialog.chkErrors->isHidden()); });
    shown<TfrmVolRecov>([&](TfrmVolRecov& dialog) {
        EXPECT_TRUE(dialog.chkErrors->isHidden());
        EXPECT_TRUE(dialog.chkErase->isHidden());
    });
    shown<TfrmVolMove>([&](TfrmVolMove& dialog) {
        QTest::keyClicks(dialog.edtVol, "OEB001");
        dialog.cbxTarget->setEditText("L01");
        EXPECT_FALSE(runLine(dialog).empty());
        // Not read as XRINCOMPAT: the answer is the storage manager's advisory.
        m_boxes.answer(ModalResult::Ok);
        answerOn(dialog.sessionId(), "%QN-E-XRINCOMPAT, incompatible");
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_NE(m_boxes.texts().back(),
                  "The volume's current location and the selected destination are incompatible.");
    });

    if (!browser->lvVSETs->findCaption("BACKUP1"))
        browser->lvVSETs->add("BACKUP1"); // the older start-up lists no VSETs here
    selectRows(*browser->lvVSETs, {"BACKUP1"});
    whileShown<TfrmVSMove>([&](TfrmVSMove& dialog) {
        // This dialog has its connection from the start and reads the VSET as soon as it is signed
        // on, without a click on Run, so runLine() does not fit here.
        const int32_t session = dialog.sessionId();
        shell.status(uint32_t(session), 3);
        shell.receive(uint32_t(session), buildSignonRecord(1, "ADMIN", "", 0, "ARK1"));
        const std::vector<std::string> read = sentOn(session);
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(read.back(), "SHOW VSET BACKUP1 /FULL");
        // The older answer is a plain line of NAME=value pairs instead of XML. The memo has quotes
        // inside its quotes: its end is still found before CYCLE=, and the inner quotes are
        // dropped, which gives Nightly backups.
        answerOn(session, "VSET=BACKUP1 DIRECTORY=BACKUP MEMO=\"Nightly \"backups\"\" CYCLE=30");
        EXPECT_EQ(dialog.edtMemo->text(), "Nightly backups");
    });
    browser->MoveVSET();
}

} // namespace
