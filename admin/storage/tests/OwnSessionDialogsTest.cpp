// The dialogs that run on connections of their own (export, import, moves of VSETs), opened through the browser's
// actions on the fake shell: the connection opened by Run (or, for Move VSET, when shown), the sign-on record and
// its echo judged, "SET USER" when the defaults changed, the command with its report timer, answers collected
// from their pieces and judged once, "Switch" with the status window brought forward, the session events' texts,
// and the sign-off and disconnect on every way of closing.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Debug.h"
#include "admin/frame/Privileges.h"
#include "admin/storage/ExportDialogs.h"
#include "admin/storage/ImportDialogs.h"
#include "admin/storage/Schedule.h"
#include "admin/storage/VSMove.h"

#include "ui/Timer.h"
#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// A distinct text, so that the debug log can be searched for it: it has to be in the sign-on
// record and must not be in the log.
constexpr const char* s_password = "S3cr3tPw";

class OwnSessionDialogs : public ObjectDialogs
{
protected:
    // The debug preference is set before the debug window is opened. The volume list comes next,
    // since the tests select its rows, and the traffic of all this is taken away last so that the
    // first sentOn sees what the dialog sent and nothing older.
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        main->Password.assign(s_password);
        main->QNName = "ARK1";
        AdminPrefs.Debug = true;
        main->OpenDebug();
        listVolumes();
        shell.takeSent();
    }

    // The preference is global and outlives the fixture, so it is put back before the base class
    // takes the forms down.
    void TearDown() override
    {
        AdminPrefs.Debug = false;
        ObjectDialogs::TearDown();
    }

    //! What went out on the connection since the last call: "<sign-on F>0>" style marks for the sign-on records
    //! (whether its tag is set), the text of a command. Messages of other connections are dropped.
    std::vector<std::string> sentOn(int32_t session)
    {
        // Taking the messages empties the shell's list for all connections. With two sessions in
        // play, asking for one loses what the other has sent, so the order of the calls matters.
        std::vector<std::string> lines;
        for (const SentMessage& message : shell.takeSent()) {
            // Messages carry the connection's number in 16 bits, so the session is narrowed before
            // the two are compared.
            if (message.netId != uint16_t(session))
                continue;
            // The first byte tells a sign-on record from a command. Sign-on and sign-off share one
            // layout of 59 bytes and differ in byte 50.
            if (message.bytes[0] == MT_SIGNON) {
                EXPECT_EQ(message.bytes.size(), 59u);
                const bool on = message.bytes[50] == SO_SIGNON;
                lines.push_back(std::string(on ? "<sign-on" : "<sign-off") +
                                (message.formId() != 0 ? " tagged>" : " untagged>"));
                continue;
            }
            lines.push_back(message.text());
        }
        return lines;
    }

    // Status 3 is the notice on which the dialog sends its sign-on record; until then it sends
    // nothing.
    void connected(int32_t session) { shell.status(uint32_t(session), 3); }
    // The storage manager's reply to the sign-on. Result 0 accepts it and lets the dialog go on to
    // its command; the tests pass 2 for a refusal.
    void echo(int32_t session, uint8_t result = 0)
    {
        shell.receive(uint32_t(session), buildSignonRecord(1, "ADMIN", "", result, "ARK1"));
    }
    // Replies on a dialog's own connection carry tag 0, unlike the fixture's answer(), which
    // addresses a request by the dialog's tag on the shared connection.
    void answerOn(int32_t session, std::string_view text, uint8_t sequence = SEQ_ONLY)
    {
        shell.receive(uint32_t(session), commandReply(0, text, sequence));
    }
    //! Connected and signed on: what the dialog sent on the connection after its sign-on.
    std::vector<std::string> signOn(int32_t session)
    {
        // The sign-on is read and checked before the echo, so what is left for the return value is
        // what the echo set off: the command, or SET USER when the defaults changed.
        connected(session);
        EXPECT_EQ(sentOn(session), std::vector<std::string>{"<sign-on tagged>"});
        echo(session);
        return sentOn(session);
    }

    QString debugText() const { return main->frmDebug->mmoDebug->toPlainText(); }

    //! Selects the VSET row and runs the action with the body on its dialog.
    template <typename Dialog>
    void onVSET(const QString& vset, void (TfrmBase::*action)(), std::function<void(Dialog&)> body)
    {
        // The action works on the selected row and does not return until its modal dialog has
        // closed, so both the selection and the body must be in place before it is called.
        selectRows(*browser->lvVSETs, {vset});
        whileShown<Dialog>(std::move(body));
        (browser->*action)();
    }
};

// The marks as sentOn writes them. The sign-on carries a form tag and the sign-off does not, so a
// sign-off that kept the tag would fail the comparison.
const std::string s_signOn = "<sign-on tagged>";
const std::string s_signOff = "<sign-off untagged>";

TEST_F(OwnSessionDialogs, ExportVolumeRunsOnItsOwnConnectionAndEndsOnANotUncatalogedVolume)
{
    selectRows(*browser->lvGeneral, {"OEB001:A"});
    // Read from the row before the dialog opens, so that both the dialog's VSET and the command
    // can be compared with what the list showed.
    const std::string vset = browser->lvGeneral->selected()->SubItem(0).toStdString();
    int32_t session = 0;
    whileShown<TfrmVolExport>([&](TfrmVolExport& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Export Volume");
        EXPECT_EQ(dialog.edtName->text(), "OEB001");
        EXPECT_TRUE(dialog.edtName->isReadOnly());
        EXPECT_EQ(dialog.VSET, vset);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "export-volume").isEmpty());
        // Earlier connections are in the same list, so the test counts one more instead of
        // expecting a fixed number.
        const size_t connectsBefore = shell.connects.size();
        dialog.btnYes->click();
        ASSERT_EQ(shell.connects.size(), connectsBefore + 1);
        EXPECT_EQ(shell.connects.back().second, main->ServerAddress);
        session = dialog.sessionId();
        ASSERT_NE(session, 0);
        // Both buttons stay disabled while the operation runs, so a second click cannot start
        // another connection.
        EXPECT_FALSE(dialog.btnYes->isEnabled());
        EXPECT_FALSE(dialog.btnNo->isEnabled());
        EXPECT_TRUE(sentOn(session).empty()); // nothing before the connection is up

        connected(session);
        // Taken raw instead of through sentOn, because the fields of the record are checked one by
        // one here.
        const std::vector<SentMessage> sent = shell.takeSent();
        ASSERT_EQ(sent.size(), 1u);
        const Bytes& record = sent[0].bytes;
        ASSERT_EQ(record.size(), 59u);
        EXPECT_EQ(record[0], MT_SIGNON);
        // The fields are zero-terminated texts at fixed offsets: the user at 4, the password at
        // 17, the server's name at 51. Building a string from the pointer stops at the first zero
        // byte.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[4])), "ADMIN");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[17])), s_password);
        EXPECT_EQ(record[50], SO_SIGNON);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[51])), "ARK1");

        // The command waits for the echo. The volume's name is split in it, with the digits in
        // quotes: OEB001 becomes OEB"001".
        echo(session);
        EXPECT_EQ(sentOn(session),
                  std::vector<std::string>{"EXPORT " + vset + " /DIVIDE=OEB\"001\" /NOCONFIRM /REPORT"});
        // The timer starts with the command. If it runs out first, the operation counts as
        // started; an answer within the 3000 ms stops it.
        EXPECT_TRUE(dialog.tmrReport->enabled());
        EXPECT_EQ(dialog.tmrReport->interval(), 3000);
        EXPECT_EQ(cursor(), ui::Cursor::HourGlass);
        // Queued before the reply, because the box comes up while the reply is being received.
        m_boxes.answer(ModalResult::Ok);
        answerOn(session, "%QN-E-XRNOTUNCAT, volume OEB001 is cataloged");
        EXPECT_FALSE(dialog.tmrReport->enabled());
    });
    browser->ExportVolume();
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(m_boxes.texts().back(),
              "One or more of the volumes you are trying to export has not been uncataloged. Uncatalog the desired "
              "volume(s) and retry this operation.");
    // Read after the dialog has closed: the sign-off belongs to the closing, whatever the outcome
    // of the command was.
    EXPECT_EQ(sentOn(session), std::vector<std::string>{s_signOff});
    EXPECT_EQ(shell.disconnects, std::vector<int32_t>{session});
    // The operation did not start, so the status window must not be brought forward.
    EXPECT_TRUE(shell.selected.empty());
    const QString log = debugText();
    EXPECT_TRUE(log.contains(QStringLiteral(">> N%1: New connection log-in sent").arg(session)));
    EXPECT_TRUE(log.contains(QStringLiteral("N%1: Error: Volumes not uncataloged").arg(session)));
    EXPECT_TRUE(log.contains(QStringLiteral(">> N%1: Connection log-off sent").arg(session)));
    // The log records that a log-in was sent but never the password that went with it.
    EXPECT_FALSE(log.contains(QString::fromLatin1(s_password)));
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(OwnSessionDialogs, WithoutAnAnswerInTimeTheOperationIsStartedAndTheStatusWindowComesForward)
{
    selectRows(*browser->lvGeneral, {"OEB001:A"});
    int32_t session = 0;
    // Registered directly because the body waits while events are handled. The dialog may close
    // and be destroyed during that wait, so the body needs a guarded pointer of its own.
    watch.whenShown<TfrmVolExport>([&](TfrmVolExport& dialog) {
        const QPointer<TfrmVolExport> alive(&dialog);
        // Set before the click, since the interval is used when the command goes out during
        // signOn. It replaces the 3000 ms so that the test does not have to wait for them.
        dialog.ReportIntervalMs = 20;
        dialog.btnYes->click();
        session = dialog.sessionId();
        ASSERT_EQ(signOn(session).size(), 1u);
        m_boxes.answer(ModalResult::Ok);
        // The 30 seconds are a ceiling for slow machines; the wait ends as soon as the dialog has
        // a result or is gone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || alive->modalResult() != ModalResult::None; }, 30000));
        // If the wait ran out, the dialog is cancelled by hand, or the modal loop would never
        // return to the test.
        if (alive && alive->modalResult() == ModalResult::None)
            alive->setModalResult(ModalResult::Cancel);
    });
    browser->ExportVolume();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], operationStartedText("Export Volume"));
    EXPECT_EQ(shell.selected, std::vector<QString>{"Arkelon Status"});
    // Running out of time is an ordinary end: the connection is signed off and disconnected as
    // after an answer.
    EXPECT_EQ(sentOn(session), std::vector<std::string>{s_signOff});
    EXPECT_EQ(shell.disconnects, std::vector<int32_t>{session});
    // The answer that comes after the dialog closed finds nobody: no box, nothing sent.
    answerOn(session, "%QN-E-XRNOTUNCAT");
    EXPECT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(shell.takeSent().empty());
}

TEST_F(OwnSessionDialogs, AnAnswerBeforeTheReportTimeIsJudgedAndTheTimerNeverFires)
{
    selectRows(*browser->lvGeneral, {"OEB001:A"});
    whileShown<TfrmVolExport>([&](TfrmVolExport& dialog) {
        dialog.btnYes->click();
        const int32_t session = dialog.sessionId();
        ASSERT_EQ(signOn(session).size(), 1u);
        // Judged once, at the last piece: the first piece alone says nothing of the operation.
        answerOn(session, "Export of ", SEQ_FIRST);
        EXPECT_FALSE(dialog.tmrReport->enabled());
        EXPECT_TRUE(m_boxes.texts().empty());
        // Queued after the check for no box and before the last piece, which completes "Export of
        // OEB001 queued". That is no known error, so the operation counts as started.
        m_boxes.answer(ModalResult::Ok);
        answerOn(session, "OEB001 queued", SEQ_LAST);
    });
    browser->ExportVolume();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], operationStartedText("Export Volume"));
    EXPECT_EQ(shell.selected, std::vector<QString>{"Arkelon Status"});
}

TEST_F(OwnSessionDialogs, SessionEventsGiveTheirTextsAndCloseTheDialogWithoutSigningOffAGoneConnection)
{
    struct Case
    {
        bool volume; // Export Volume writes "Re-try"
        int16_t status;
        const char* text;
        bool gone; // the connection never came up or the server ended it: nothing to sign off from
    };
    // A negative status is a failed connection, 10 an end by the server, and 4 stands for other
    // codes, which are shown by their number.
    const Case cases[] = {
        {true, -5,
         "The server communications session failed. The server application may be down or the network may be having "
         "difficulties. Consult your in-house technical support staff.",
         true},
        {true, 10,
         "The server ended the network connection for this task. The server application may be down or the network "
         "may be having difficulties. Re-try this task or consult your in-house technical support staff.",
         true},
        {false, 10,
         "The server ended the network connection for this task. The server application may be down or the network "
         "may be having difficulties. Retry this task or consult your in-house technical support staff.",
         true},
        {false, 4, "Network Error: 4 occurred.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t session = 0;
        m_boxes.answer(ModalResult::Ok);
        // Written against the common base class, so one body serves both export dialogs; btnAction
        // is the button that starts the operation in either.
        const auto body = [&](TOwnSessionDialog& dialog) {
            dialog.btnAction->click();
            session = dialog.sessionId();
            // The status arrives in place of the "connected" notice, so no sign-on has been sent
            // in any case. Whether a sign-off follows depends on the kind of event: status 4
            // leaves the connection standing and still gets one.
            shell.status(uint32_t(session), c.status);
        };
        if (c.volume) {
            selectRows(*browser->lvGeneral, {"OEB001:A"});
            whileShown<TfrmVolExport>(body);
            browser->ExportVolume();
        } else {
            selectRows(*browser->lvVSETs, {"ARCHIVE1"});
            whileShown<TfrmVSExport>(body);
            browser->ExportVSET();
        }
        // Asserted first because back() on an empty list is undefined.
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_EQ(m_boxes.texts().back(), c.text);
        EXPECT_EQ(sentOn(session), c.gone ? std::vector<std::string>{} : std::vector<std::string>{s_signOff});
        // The disconnect is due in every case, also for a connection that is already gone.
        ASSERT_FALSE(shell.disconnects.empty());
        EXPECT_EQ(shell.disconnects.back(), session);
    }
}

TEST_F(OwnSessionDialogs, ARefusedOrShortSignOnEchoSendsNoCommandAndCloses)
{
    struct Case
    {
        int cut;        // bytes of the echo dropped from its end
        uint8_t result; // the echo's result byte
        const char* text;
    };
    // In the first case the echo is whole and carries result 2. In the second it was built with
    // the accepting result 0 but is cut short, so it must count as a refusal without a result, not
    // as a success.
    const Case cases[] = {
        {0, 2, "The storage manager refused the sign-on for this task (result 2)."},
        {10, 0, "The storage manager refused the sign-on for this task (result none)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t session = 0;
        m_boxes.answer(ModalResult::Ok);
        selectRows(*browser->lvGeneral, {"OEB001:A"});
        whileShown<TfrmVolExport>([&](TfrmVolExport& dialog) {
            dialog.btnYes->click();
            session = dialog.sessionId();
            connected(session);
            EXPECT_EQ(sentOn(session), std::vector<std::string>{s_signOn});
            // Built whole and then cut at its end, so the remaining bytes are those of a valid
            // echo.
            Bytes record = buildSignonRecord(1, "ADMIN", "", c.result, "ARK1");
            record.resize(record.size() - size_t(c.cut));
            shell.receive(uint32_t(session), record);
        });
        browser->ExportVolume();
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_EQ(m_boxes.texts().back(), c.text);
        // The refused connection is up all the same, so it is signed off.
        EXPECT_EQ(sentOn(session), std::vector<std::string>{s_signOff}); // no command
    }
}

TEST_F(OwnSessionDialogs, RepeatedConnectionNoticesAndEchoesSendNothingMore)
{
    // Signed on and the command answered (Import stays open): a second "connected" and a second echo send nothing.
    int32_t session = 0;
    // Import is used because it stays open after its answer; the repeated notices then reach a
    // dialog that has finished its command and could wrongly start over.
    whileShown<TfrmVSImport>([&](TfrmVSImport& dialog) {
        // Typed key by key so that the field's own handling runs and enables the button, as it
        // would for a user.
        QTest::keyClicks(dialog.edtVSET, "NEW1");
        dialog.btnOK->click();
        session = dialog.sessionId();
        EXPECT_EQ(signOn(session), std::vector<std::string>{"IMPORT NEW1 /REPORT /NOCONFIRM"});
        answerOn(session, "Import of NEW1 complete");
        connected(session);
        echo(session);
        // Neither a second sign-on nor a second IMPORT may go out, or the operation would run
        // twice on the server.
        EXPECT_TRUE(sentOn(session).empty());
        dialog.btnCancel->click();
    });
    browser->ImportVSET();
    EXPECT_EQ(sentOn(session), std::vector<std::string>{s_signOff});

    // A refused echo, then (before the dialog has closed) an accepted one: still no command.
    m_boxes.answer(ModalResult::Ok);
    selectRows(*browser->lvGeneral, {"OEB001:A"});
    whileShown<TfrmVolExport>([&](TfrmVolExport& dialog) {
        dialog.btnYes->click();
        session = dialog.sessionId();
        connected(session);
        // Both echoes arrive inside the body, before the modal loop gets the chance to end. The
        // refusal has to stand: the accepting echo after it must not release the EXPORT.
        echo(session, 2);
        echo(session);
        EXPECT_EQ(sentOn(session), std::vector<std::string>{s_signOn});
    });
    browser->ExportVolume();
    // One sign-off, although two echoes came in.
    EXPECT_EQ(sentOn(session), std::vector<std::string>{s_signOff});
}

TEST_F(OwnSessionDialogs, ChangedDefaultsSetTheUserBeforeTheCommand)
{
    struct Case
    {
        bool changed;
        const char* group;
        std::vector<std::string> lines;
    };
    const std::string command = "EXPORT ARCHIVE1 /NOCONFIRM /REPORT";
    // The word "none" stands for a default without a qualifier, so three of them give a bare SET
    // USER. In the first case the group is USERS, but nothing was changed, so no SET USER goes out
    // at all.
    const Case cases[] = {
        {false, "USERS", {command}},
        {true, "none", {"SET USER", command}},
        {true, "USERS", {"SET USER /GROUP=USERS", command}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        main->DefaultsChanged = c.changed;
        main->DefGroup = c.group;
        main->DefVSET = "none";
        main->DefFSET = "none";
        // Each case opens a dialog of its own, so the changed flag and the defaults must be set
        // before it opens and signs on.
        onVSET<TfrmVSExport>("ARCHIVE1", &TfrmBase::ExportVSET, [&](TfrmVSExport& dialog) {
            EXPECT_TRUE(dialog.radNoDivide->isChecked());
            dialog.btnYes->click();
            const int32_t session = dialog.sessionId();
            std::vector<std::string> lines = signOn(session);
            // With changed defaults signOn returns SET USER alone, because the command is held
            // back until that line is answered. An empty answer is enough to release it, and the
            // two readings together give the order on the wire.
            if (c.changed) {
                answerOn(session, "");
                const std::vector<std::string> more = sentOn(session);
                lines.insert(lines.end(), more.begin(), more.end());
            }
            EXPECT_EQ(lines, c.lines);
        });
    }
}

TEST_F(OwnSessionDialogs, ExportVSETEndsWithoutUncatalogedVolumesAndShowsItselfAgainOnAnyOtherAnswer)
{
    // Only uncataloged volumes, of which there are none: the warning, and no "Switch".
    onVSET<TfrmVSExport>("ARCHIVE1", &TfrmBase::ExportVSET, [&](TfrmVSExport& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Export VSET ");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "export-vset").isEmpty());
        // The divided export covers uncataloged volumes only, which is why a bare end mark as the
        // answer means that there were none.
        dialog.radDivide->setChecked(true);
        dialog.btnYes->click();
        EXPECT_EQ(signOn(dialog.sessionId()), std::vector<std::string>{"EXPORT ARCHIVE1 /NOCONFIRM /DIVIDE /REPORT"});
        // One Ok for the warning. A further box would add to the count checked after the dialog.
        m_boxes.answer(ModalResult::Ok);
        answerOn(dialog.sessionId(), "APICMDEND");
    });
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0],
              "There are no uncataloged volumes in the selected VSET; therefore, no volumes will be exported.");
    EXPECT_TRUE(shell.selected.empty());

    // Neither an error nor "Processed", with and without "/DIVIDE": the dialog again, its buttons enabled.
    for (const bool divide : {false, true}) {
        SCOPED_TRACE(divide);
        onVSET<TfrmVSExport>("ARCHIVE1", &TfrmBase::ExportVSET, [&](TfrmVSExport& dialog) {
            dialog.radDivide->setChecked(divide);
            dialog.btnYes->click();
            ASSERT_EQ(signOn(dialog.sessionId()).size(), 1u);
            answerOn(dialog.sessionId(), "APICMDEND ");
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(dialog.btnYes->isEnabled());
            EXPECT_TRUE(dialog.btnNo->isEnabled());
            EXPECT_EQ(cursor(), ui::Cursor::Default);
            EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        });
    }
    // Still the one warning from the first part: neither pass of the loop raised a box.
    EXPECT_EQ(m_boxes.texts().size(), 1u);

    // "Processed" in a later piece: started.
    onVSET<TfrmVSExport>("ARCHIVE1", &TfrmBase::ExportVSET, [&](TfrmVSExport& dialog) {
        dialog.btnYes->click();
        ASSERT_EQ(signOn(dialog.sessionId()).size(), 1u);
        // Cut between the words, so "Processed" can be found in the answer only once the pieces
        // are joined or the last one is looked at. The box is queued after the first piece, which
        // must not raise any.
        answerOn(dialog.sessionId(), "3 volumes ", SEQ_FIRST);
        m_boxes.answer(ModalResult::Ok);
        answerOn(dialog.sessionId(), "Processed", SEQ_LAST);
    });
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    EXPECT_EQ(m_boxes.texts()[1], operationStartedText("Export Volume Set"));
    // The list covers the whole test, so its single entry also shows that the earlier openings
    // never switched to the status window.
    EXPECT_EQ(shell.selected, std::vector<QString>{"Arkelon Status"});
}

TEST_F(OwnSessionDialogs, ASecondImportEndsTheFirstConnectionAndClosingEndsOnlyTheSecond)
{
    int32_t first = 0;
    int32_t second = 0;
    whileShown<TfrmVSImport>([&](TfrmVSImport& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Import VSET");
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        EXPECT_EQ(dialog.cbxDirectory->currentText(), "Primary");
        // The libraries of three characters, the first selected with its media.
        EXPECT_EQ(dialog.cbxLibrary->count(), 2);
        // The fixture has L00, L00D01, F00 and L01, of which L00 and L01 are offered. L00 is
        // listed with TFA:24, and the part before the colon becomes the media.
        EXPECT_EQ(dialog.cbxLibrary->currentText(), "L00");
        EXPECT_EQ(dialog.cbxMedia->currentText(), "TFA");
        // The box is filled in advance but stays disabled until its check box is set, and an
        // unchecked one adds no qualifier to the command.
        EXPECT_FALSE(dialog.cbxLibrary->isEnabled());
        // The slash is dropped while typing, since it would begin a qualifier in the command; the
        // digit and the dot stay.
        QTest::keyClicks(dialog.edtVSET, "new/1.x");
        EXPECT_EQ(dialog.edtVSET->text(), "NEW1.X"); // upper case, the name filter
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        dialog.chkLibrary->setChecked(true);
        EXPECT_TRUE(dialog.cbxLibrary->isEnabled());
        dialog.chkMedia->setChecked(true);
        dialog.chkDirectory->setChecked(true);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "import-vset").isEmpty());
        dialog.btnOK->click();
        first = dialog.sessionId();
        EXPECT_EQ(signOn(first), std::vector<std::string>{"IMPORT NEW1.X /LIBRARY=L00 /DIRECTORY=Primary /MEDIA=TFA "
                                                          "/REPORT /NOCONFIRM"});
        answerOn(first, "Import of NEW1.X complete");
        // A finished import leaves the dialog ready for the next one, with its first connection
        // still open.
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_TRUE(dialog.isVisible());

        dialog.chkLibrary->setChecked(false);
        dialog.chkMedia->setChecked(false);
        dialog.chkDirectory->setChecked(false);
        dialog.btnOK->click();
        // The second click opens a new connection and ends the first, instead of using the first
        // again.
        second = dialog.sessionId();
        EXPECT_NE(second, first);
        // Read before the second connection is reported up: at this point the second has sent
        // nothing, so taking the messages for the first loses none of it.
        EXPECT_EQ(sentOn(first), std::vector<std::string>{s_signOff});
        EXPECT_EQ(shell.disconnects, std::vector<int32_t>{first});
        EXPECT_EQ(signOn(second), std::vector<std::string>{"IMPORT NEW1.X /REPORT /NOCONFIRM"});
        answerOn(second, "Import of NEW1.X complete");
        dialog.btnCancel->click();
    });
    browser->ImportVSET();
    EXPECT_EQ(sentOn(second), std::vector<std::string>{s_signOff});
    // Each connection is disconnected once, in the order opened. Closing the dialog must not end
    // the first a second time.
    EXPECT_EQ(shell.disconnects, (std::vector<int32_t>{first, second}));
    EXPECT_TRUE(debugText().contains(QStringLiteral("N%1: Import of NEW1.X complete").arg(first)));
}

TEST_F(OwnSessionDialogs, ClosingWhileTheAnswerIsPendingSignsOffAndDropsTheAnswer)
{
    int32_t session = 0;
    onVSET<TfrmVSMerge>("ARCHIVE1", &TfrmBase::ImportIntoVSET, [&](TfrmVSMerge& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Import Into VSET");
        EXPECT_EQ(dialog.edtVSET->text(), "ARCHIVE1");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "import-into-vset").isEmpty());
        dialog.btnYes->click();
        session = dialog.sessionId();
        EXPECT_EQ(signOn(session), std::vector<std::string>{"IMPORT ARCHIVE1 /MERGE /REPORT /NOCONFIRM"});
        // Closed as a window, not through a button, while the command is still without an answer.
        dialog.close();
    });
    EXPECT_EQ(sentOn(session), std::vector<std::string>{s_signOff});
    EXPECT_EQ(shell.disconnects, std::vector<int32_t>{session});
    // The reply would raise an error box in an open dialog. No answer is queued for one, and none
    // may appear now.
    answerOn(session, "%QN-E-XRNOVOL, no volumes to import");
    EXPECT_TRUE(m_boxes.texts().empty());
    EXPECT_TRUE(shell.takeSent().empty());
}

TEST_F(OwnSessionDialogs, ImportIntoLogsTheStorageManagersErrorAndStaysOpen)
{
    onVSET<TfrmVSMerge>("ARCHIVE1", &TfrmBase::ImportIntoVSET, [&](TfrmVSMerge& dialog) {
        dialog.btnYes->click();
        const int32_t session = dialog.sessionId();
        ASSERT_EQ(signOn(session).size(), 1u);
        // The box for the error reply. Unlike the export of a volume, this dialog comes back with
        // its button enabled so that the user can try again.
        m_boxes.answer(ModalResult::Ok);
        answerOn(session, "%QN-E-XRNOVOL, no volumes to import");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.btnYes->isEnabled());
        EXPECT_TRUE(debugText().contains(QStringLiteral("N%1: QN Error returned").arg(session)));
    });
    EXPECT_EQ(m_boxes.texts().size(), 1u);
}

TEST_F(OwnSessionDialogs, MoveVSETReadsTheMemoOverTheConnectionItOpenedWhenShownAndRunsOnIt)
{
    int32_t session = 0;
    onVSET<TfrmVSMove>("BACKUP1", &TfrmBase::MoveVSET, [&](TfrmVSMove& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Move VSET");
        // The connection exists as soon as the dialog shows, before any button is clicked, because
        // the memo has to be read over it.
        session = dialog.sessionId();
        ASSERT_NE(session, 0);
        const std::vector<std::string> read = signOn(session);
        ASSERT_EQ(read, std::vector<std::string>{"SHOW VSET BACKUP1 /FULL /XML"});
        // Reading the memo is no operation, so it must not start the timer that would report one
        // as started.
        EXPECT_FALSE(dialog.tmrReport->enabled());
        // The sample site's reply to exactly the line that was sent. The memo comes from it, with
        // its double quotes removed for editing.
        answerOn(session, siteReply(read[0]));
        EXPECT_FALSE(dialog.edtMemo->text().isEmpty());
        EXPECT_FALSE(dialog.edtMemo->text().contains('"'));
        EXPECT_EQ(dialog.cbxTarget->currentText(), "L00"); // L00 and L01; F00 is no shelf or library
        EXPECT_EQ(dialog.cbxTarget->count(), 2);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "move-vset").isEmpty());

        // Counted after the dialog's own connection was opened, so an equal count after the click
        // proves that the move runs on that one.
        const size_t connects = shell.connects.size();
        // S01 is not among the two targets listed; a typed target is taken as it stands.
        dialog.cbxTarget->setEditText("S01");
        dialog.chkMemo->setChecked(true);
        dialog.edtMemo->setText("to shelf");
        dialog.btnYes->click();
        EXPECT_EQ(shell.connects.size(), connects); // the open connection
        // The quotes removed for editing are put back around the memo, which is why a memo may not
        // contain any itself.
        EXPECT_EQ(sentOn(session), std::vector<std::string>{"MOVE VSET BACKUP1 S01 /MEMO=\"to shelf\" /REPORT"});
        EXPECT_TRUE(dialog.tmrReport->enabled());
        answerOn(session, "moved");
        EXPECT_TRUE(dialog.btnYes->isEnabled());
        // A memo with a quote never reaches the wire.
        m_boxes.answer(ModalResult::Ok);
        // The memo is refused before anything is sent. The box explains it, and the dialog keeps
        // its button enabled for a corrected text.
        dialog.edtMemo->setText("a \"b\"");
        dialog.btnYes->click();
        EXPECT_TRUE(sentOn(session).empty());
        EXPECT_TRUE(dialog.btnYes->isEnabled());
    });
    EXPECT_EQ(sentOn(session), std::vector<std::string>{s_signOff});
}

TEST_F(OwnSessionDialogs, MoveVSETMemoWithoutQuotesAndAnInvalidDocument)
{
    struct Case
    {
        std::string answer;
        QString memo;
        const char* box; // the start of the error box, or none
    };
    // A pair of quotes is an empty memo and clears the field. An invalid document raises a box and
    // leaves the field alone, and so does a valid one without a VSETINFO record, but silently.
    const Case cases[] = {
        {recordDocument("VSETINFO", {{"NAME", "BACKUP1"}, {"MEMO", "\"\""}}), "", nullptr},
        {recordDocument("VSETINFO", {{"NAME", "BACKUP1"}, {"MEMO", "\"off site\""}}), "off site", nullptr},
        {"<QNXML><VSETINFO>", "", " (X213)"},
        {recordDocument("VOLINFO", {{"VOLID", "OEB001"}, {"MEMO", "\"other\""}}), "before", nullptr}, // none read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        if (c.box)
            m_boxes.answer(ModalResult::Ok);
        onVSET<TfrmVSMove>("BACKUP1", &TfrmBase::MoveVSET, [&](TfrmVSMove& dialog) {
            // Set before the reply so that a field cleared by it can be told from one left
            // untouched.
            dialog.edtMemo->setText("before");
            ASSERT_EQ(signOn(dialog.sessionId()).size(), 1u);
            answerOn(dialog.sessionId(), c.answer);
            // Where a box is expected the memo of the case is not used: the field must still hold
            // its earlier text.
            EXPECT_EQ(dialog.edtMemo->text(), c.box ? QStringLiteral("before") : c.memo);
        });
        if (c.box) {
            ASSERT_FALSE(m_boxes.texts().empty());
            // The comparison is made on the end of the box's text, so the wording ahead of the
            // code may change freely.
            EXPECT_TRUE(m_boxes.texts().back().endsWith(QString::fromLatin1(c.box)));
        }
    }
}

TEST_F(OwnSessionDialogs, TheOlderConfigurationsPlainMemo)
{
    // The value is ended by the next keyword, not by the next quote: quotes inside the memo are
    // dropped and the text around them is kept. In the second line the memo is empty, and the
    // quoted NAME behind it must not be taken for it.
    EXPECT_EQ(plainVSETMemo("VSET=BACKUP1 MEMO=\"off \"site\"\" CYCLE=0"), "off site");
    EXPECT_EQ(plainVSETMemo("VSET=BACKUP1 MEMO=\"\" CYCLE=0 NAME=\"X\""), "");
    EXPECT_EQ(plainVSETMemo("VSET=BACKUP1 CYCLE=0"), "");
}

TEST_F(OwnSessionDialogs, TheScheduleButtonShowsOnlyWithThePrivilegeAndHandsTheLineOverWithoutASession)
{
    // These two privileges are not enough for the button. The body starts nothing, so the helper
    // cancels the dialog after it.
    main->Privs = Priv::OPERATOR | Priv::SHOW;
    onVSET<TfrmVSMerge>("ARCHIVE1", &TfrmBase::ImportIntoVSET,
                        [&](TfrmVSMerge& dialog) { EXPECT_FALSE(dialog.btnSchedule->isVisible()); });

    main->Privs = Priv::ALLPRIVILEGE;
    bool handed = false;
    // Registered before the export dialog opens, because the schedule comes up from within that
    // dialog's click, while its body is still running.
    watch.whenShown<TfrmSchedule>([&handed](TfrmSchedule& schedule) {
        EXPECT_EQ(schedule.cbxCmd->currentText(), "EXPORT");
        // The same line as the direct export but without /REPORT, and with the verb split off into
        // the command box.
        EXPECT_EQ(schedule.edtParams->text(), "ARCHIVE1 /NOCONFIRM /DIVIDE");
        handed = true;
        schedule.btnCancel->click();
    });
    const size_t connects = shell.connects.size();
    onVSET<TfrmVSExport>("ARCHIVE1", &TfrmBase::ExportVSET, [&](TfrmVSExport& dialog) {
        ASSERT_TRUE(dialog.btnSchedule->isVisible());
        dialog.radDivide->setChecked(true);
        dialog.btnSchedule->click();
    });
    // Without this flag the checks inside the schedule's body would pass unnoticed if the schedule
    // never showed.
    EXPECT_TRUE(handed);
    // Handing the line over needs no session, so neither opening the export dialog nor its
    // schedule button may have opened a connection.
    EXPECT_EQ(shell.connects.size(), connects);
}

} // namespace
