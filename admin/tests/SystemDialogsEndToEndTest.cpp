// The system-operation dialogs end to end: signed on as ADMIN through hgserver2 to the simulated storage manager's
// sample site, the main form's menu items open the dialogs and their lines reach the storage manager. The schedule
// lists the sample's events and proposes the storage manager's time plus a minute, adds, changes and removes an
// event; New Log, Reserve System, Send Message, Migrate and a delayed and cancelled shutdown give their answers;
// a shutdown "now" ends the plug-in and a silent storage manager is reported as shutting down after five seconds;
// the metadata backup hides journaling for a journaled database and runs its script in a task window.
#include "admin/browser/Base.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/CommandStates.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/QNTask.h"
#include "admin/storage/ChkPnt.h"
#include "admin/storage/MDBackup.h"
#include "admin/frame/CommandDialogs.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/Migrate.h"
#include "admin/storage/NewLog.h"
#include "admin/storage/Openers.h"
#include "admin/storage/RsrvSys.h"
#include "admin/storage/Schedule.h"
#include "admin/storage/SendMsg.h"
#include "admin/storage/ShutDown.h"

#include "ui/ListView.h"

#include "BrowserSignedOnFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Milliseconds, and an upper bound rather than a delay: qWaitFor returns as soon as its condition
// holds, so a generous value costs time only when a test fails.
constexpr int s_wait = 30000;

//! The sample site with the storage manager's clock fixed in the future, so that its time plus a minute is a
//! start the workstation accepts.
const std::vector<std::pair<std::string, std::string>> s_futureClock = {
    {"CLOCK =\n", "CLOCK = 05-DEC-2030 14:30:00\n"}};

// Drives a dialog in two steps: whileShown arms a body for the dialog's type, then trigger opens
// the dialog. The order matters, because trigger comes back only after the dialog has closed, so a
// body armed later would find nothing to act on. Answers to message boxes are queued in m_boxes
// before the click that raises them.
class SystemDialogsEndToEnd : public BrowserSignedOnTest
{
protected:
    void SetUp() override
    {
        // The base sets up first and the openers are added to it. The ConfirmDel preference is
        // global, so its value is kept here for TearDown to put back.
        BrowserSignedOnTest::SetUp();
        installStorageDialogs();
        m_confirmDel = AdminPrefs.ConfirmDel;
    }
    void TearDown() override
    {
        // The base takes down the browser while the openers are still installed; they are removed
        // afterwards so that they don't outlast the test.
        BrowserSignedOnTest::TearDown();
        setStorageDialogOpener({});
        removeCommandDialogs();
        AdminPrefs.ConfirmDel = m_confirmDel;
    }

    // Hides the base's signOn, fixing the administrator's account. The default cursor shows that
    // the requests made at sign-on have been answered. A wait that runs out is recorded without
    // stopping, and the browser may be null, so callers assert on the result.
    TfrmBase* signOn()
    {
        TfrmBase* browser = BrowserSignedOnTest::signOn("admin", "admin1");
        EXPECT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, s_wait));
        return browser;
    }

    //! Runs the body once the dialog shows and waits for the dialog to close on the storage manager's answer; a
    //! dialog still open then (a failed check) is cancelled.
    template <typename Dialog> void whileShown(std::function<void(Dialog&)> body)
    {
        // The body is captured by value because it runs after whileShown has returned. What the
        // body itself captures by reference must still live when trigger is called.
        whenShown<Dialog>(m_pollers.get(), [body](Dialog& dialog) {
            // The dialog can be destroyed while the waits below run the event loop; the QPointer
            // then turns null instead of dangling.
            const QPointer<Dialog> alive(&dialog);
            // A failed ASSERT in the body returns from the body alone, not from the test, so
            // control always comes on to the wait and the cancel below.
            body(dialog);
            (void)QTest::qWaitFor([&] { return !alive || alive->modalResult() != ModalResult::None; }, s_wait);
            // Without this a dialog left open would keep trigger from returning and the test would
            // hang.
            if (alive && alive->modalResult() == ModalResult::None)
                alive->setModalResult(ModalResult::Cancel);
        });
    }

    void trigger(MenuCommand command)
    {
        // QAction::trigger does nothing on a disabled action, so the item is enabled by hand. The
        // tests therefore say nothing about when the menu itself enables it.
        QAction* item = m_main->menuItem(command);
        item->setEnabled(true);
        item->trigger();
    }

    //! Whether the storage manager was sent the line.
    bool received(const std::string& line) const
    {
        // For example RESERVE SYSTEM "Back at noon" is searched for as "RESERVE SYSTEM \"Back at
        // noon\"", outer quotes included. The log is read once without waiting, so the caller
        // first waits for a sign that the command was answered.
        std::string logged = "\""; // as the log writes a field: in quotes, with '"' and '\' escaped
        for (const char ch : line)
            logged += (ch == '"' || ch == '\\') ? std::string{'\\', ch} : std::string(1, ch);
        // The closing quote makes the match cover the whole field: SHUTDOWN /NOW alone would not
        // be found in SHUTDOWN /NOW /NOCONFIRM.
        return storageManagerLog().find(logged + "\"") != std::string::npos;
    }

    static void choose(QComboBox* box, const QString& text)
    {
        // Setting the index in code doesn't emit activated, which Qt reserves for a choice by the
        // user, so the signal is emitted by hand. A text the box doesn't hold gives index -1,
        // which clears the choice.
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }

    static int rowOf(const ui::TListView& list, const QString& command, const QString& frequency)
    {
        // The frequency is compared as well as the command, since a changed event keeps its
        // command and differs only in how often it runs. The first match wins; -1 means none.
        for (int row = 0; row < list.count(); ++row)
            if (list.item(row)->SubItem(3) == command && list.item(row)->SubItem(2) == frequency)
                return row;
        return -1;
    }

    bool m_confirmDel = true;
};

TEST_F(SystemDialogsEndToEnd, TheMenusScheduleListsAddsChangesAndRemovesEvents)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, s_futureClock, true));
    ASSERT_NE(signOn(), nullptr);
    AdminPrefs.ConfirmDel = true;
    bool done = false;
    whileShown<TfrmSchedule>([&](TfrmSchedule& dialog) {
        // The events arrive after the dialog shows, so nothing is checked before the count line is
        // filled. The leading space belongs to the text.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.pnlCount->text() == " 2 events found"; }, s_wait))
            << dialog.pnlCount->text().toStdString() << serverOutput();
        // The fixed clock says 14:30:00 on 5 December 2030; a minute later is 14:31:00.
        EXPECT_EQ(dialog.dtpDate->date(), QDate(2030, 12, 5));
        EXPECT_EQ(dialog.dtpTime->time(), QTime(14, 31, 0));
        EXPECT_EQ(dialog.cbxCmd->currentIndex(), -1);
        EXPECT_TRUE(dialog.edtParams->text().isEmpty());

        // A weekly NEWLOG /USER is added.
        choose(dialog.cbxCmd, "NEWLOG");
        dialog.edtParams->setText("/USER");
        choose(dialog.cbxFreq, "Weekly");
        dialog.btnAdd->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.pnlCount->text() == " 3 events found"; }, s_wait));
        const int added = rowOf(*dialog.lvEvents, "NEWLOG /USER", "Weekly");
        ASSERT_GE(added, 0);
        // Weekly is sent as every seven days, DAILY:7, and the start is the proposed time, left
        // untouched, with a colon between date and time.
        EXPECT_TRUE(received("SCHEDULE /REPORT /START=05-DEC-2030:14:31:00 /SCHEDULE=DAILY:7 !NEWLOG /USER"));

        // Edit, then Change to Daily:2: the event is listed anew.
        dialog.lvEvents->item(added)->setSelected(true);
        dialog.lvEvents->OnSelectItem();
        // The button has two roles: the first press takes the selected event into the fields and
        // turns the caption to Change, the second sends the change.
        dialog.btnEdit->click();
        ASSERT_EQ(dialog.btnEdit->text(), "Change");
        choose(dialog.cbxFreq, "Daily");
        dialog.edtMultiplier->setText("2");
        m_boxes.answer(ModalResult::Ok); // "Change event ID #<id>?"
        dialog.btnEdit->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(*dialog.lvEvents, "NEWLOG /USER", "Daily:2") >= 0; }, s_wait))
            << storageManagerLog();
        // The old frequency must be gone too, or the change would have added a second event
        // instead of replacing the first.
        EXPECT_EQ(rowOf(*dialog.lvEvents, "NEWLOG /USER", "Weekly"), -1);

        // Removed after the question.
        const int changed = rowOf(*dialog.lvEvents, "NEWLOG /USER", "Daily:2");
        // Leaves the changed event as the one selected row before Remove is pressed.
        dialog.lvEvents->clearSelection();
        dialog.lvEvents->item(changed)->setSelected(true);
        dialog.lvEvents->OnSelectItem();
        m_boxes.answer(ModalResult::Ok); // "Remove event ID #<id>?"
        dialog.btnRemove->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.pnlCount->text() == " 2 events found"; }, s_wait));
        // Reached only when no ASSERT above left the body early; the test checks it after the
        // dialog has closed.
        done = true;
        dialog.btnCancel->click();
    });
    trigger(MenuCommand::Schedule);
    EXPECT_TRUE(done);
    EXPECT_TRUE(m_boxes.texts().size() >= 2 && m_boxes.texts().back().startsWith("Remove event ID #"));
}

TEST_F(SystemDialogsEndToEnd, TheSystemDialogsLinesReachTheStorageManager)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    ASSERT_NE(signOn(), nullptr);

    whileShown<TfrmNewLog>([](TfrmNewLog& dialog) { dialog.btnYes->click(); });
    // Queued after the body is armed but still in time, since neither acts until trigger opens the
    // dialog.
    m_boxes.answer(ModalResult::Ok);
    trigger(MenuCommand::NewLog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_boxes.texts().empty(); }, s_wait))
        << storageManagerLog() << serverOutput();
    EXPECT_EQ(m_boxes.texts().back(), "The new log(s) were opened successfully.");
    EXPECT_TRUE(received("NEWLOG /ADMINISTRATION /USER /REPORT"));

    whileShown<TfrmRsrvSys>([](TfrmRsrvSys& dialog) {
        dialog.edtLoginMsg->setText("Back at noon");
        dialog.btnYes->click();
    });
    m_boxes.answer(ModalResult::Ok);
    trigger(MenuCommand::ReserveSys);
    EXPECT_EQ(m_boxes.texts().back(), "The system reservation status was set successfully.");
    EXPECT_TRUE(received("RESERVE SYSTEM \"Back at noon\""));

    whileShown<TfrmSendMsg>([this](TfrmSendMsg& dialog) {
        // More than one row means that accounts have joined the "All Users" entry in row 0.
        // Ticking that entry is what yields /UID=* below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.clbAccts->count() > 1; }, s_wait)) << serverOutput();
        EXPECT_EQ(dialog.clbAccts->item(0)->text(), "All Users");
        EXPECT_FALSE(dialog.clbAccts->findItems("SQLBK - 0901", Qt::MatchExactly).isEmpty());
        dialog.clbAccts->item(0)->setCheckState(Qt::Checked);
        dialog.edtMsg->setText("Backup at five");
        dialog.chkBell->setChecked(true);
        dialog.btnSend->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.modalResult() != ModalResult::None; }, s_wait));
    });
    // Taken before the message is sent, so an equal count afterwards proves that no box appeared.
    // The migration below waits for the count to exceed the same number.
    const size_t boxes = m_boxes.texts().size();
    trigger(MenuCommand::SendMessage);
    EXPECT_EQ(m_boxes.texts().size(), boxes); // no advisory
    EXPECT_TRUE(received("MESSAGE \"Backup at five\" /UID=* /BELL"));

    whileShown<TfrmMigrate>([](TfrmMigrate& dialog) { dialog.btnMigrate->click(); });
    m_boxes.answer(ModalResult::Ok);
    trigger(MenuCommand::Migrate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.texts().size() > boxes; }, s_wait));
    EXPECT_EQ(m_boxes.texts().back(), "Your migration request has been successfully queued.");

    // From release 5.0 a minimum of 5 migrates by VSET, without a maximum, in a task window.
    whileShown<TfrmMigrate>([](TfrmMigrate& dialog) {
        dialog.radByVSET->setChecked(true);
        dialog.cbxSource->setCurrentIndex(dialog.cbxSource->findText("PRIMARY1"));
        dialog.cbxTarget->setCurrentIndex(dialog.cbxTarget->findText("BACKUP1"));
        dialog.chkMinMax->setChecked(true);
        dialog.edtMin->setText("5");
        dialog.btnMigrate->click();
    });
    trigger(MenuCommand::Migrate);
    auto* task = dynamic_cast<TfrmQNTask*>(m_main->LastTask.data());
    ASSERT_NE(task, nullptr);
    // The window's Hint carries the command line: the 5 typed as minimum becomes /MINIMUM=5K, and
    // the untouched maximum adds nothing.
    EXPECT_EQ(task->Hint, "MIGRATE /BY_VSET PRIMARY1 /MINIMUM=5K BACKUP1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return task->mmoMsg->toPlainText().contains("complete"); }, s_wait))
        << task->mmoMsg->toPlainText().toStdString();

    // A delayed shutdown, then its cancellation.
    whileShown<TfrmShutDown>([](TfrmShutDown& dialog) {
        dialog.radAfter->setChecked(true);
        dialog.edtDelay->setValue(10);
        dialog.chkTimeout->setChecked(true);
        dialog.btnOK->click();
    });
    // Two boxes are answered, the last being the announcement checked below. The delay of 10
    // appears in both the text and the command, while /TIMEOUT=30 comes from the dialog's preset
    // value.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    trigger(MenuCommand::Shutdown);
    EXPECT_EQ(m_boxes.texts().back().trimmed(), "The Arkelon system shutdown commences in 10 minutes");
    EXPECT_TRUE(received("SHUTDOWN /DELAY=10 /TIMEOUT=30 /NOCONFIRM"));
    whileShown<TfrmShutDown>([this](TfrmShutDown& dialog) {
        dialog.radCancel->setChecked(true);
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.texts().back().contains("cancelled"); }, s_wait));
        EXPECT_EQ(dialog.modalResult(), ModalResult::None); // stays open
        // A cancellation leaves the dialog open, so the body closes it; otherwise whileShown would
        // wait its full time before cancelling.
        dialog.btnCancel->click();
    });
    trigger(MenuCommand::Shutdown);
    EXPECT_EQ(m_boxes.texts().back(), "The Arkelon system shutdown has been cancelled.");
    EXPECT_FALSE(m_main->Closing());
}

TEST_F(SystemDialogsEndToEnd, AShutdownNowEndsThePlugin)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    ASSERT_NE(signOn(), nullptr);
    // No option is chosen, so this also pins the dialog's preset to an immediate shutdown, sent as
    // /NOW.
    whileShown<TfrmShutDown>([](TfrmShutDown& dialog) { dialog.btnOK->click(); });
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok);
    trigger(MenuCommand::Shutdown);
    // The pointer turns null once the main form is gone. From here on the test may use the boxes
    // and the log but not m_main.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_main; }, 60000));
    // Fatal on purpose: the indexes 1 and 2 below need exactly three boxes.
    ASSERT_EQ(m_boxes.texts().size(), 3u);
    EXPECT_EQ(m_boxes.texts()[1], "The Arkelon system shutdown process has begun.");
    EXPECT_EQ(m_boxes.texts()[2], kShutdownWarning);
    EXPECT_TRUE(received("SHUTDOWN /NOW /NOCONFIRM"));
}

TEST_F(SystemDialogsEndToEnd, ASilentStorageManagerIsReportedAsShuttingDownAfterFiveSeconds)
{
    // Only SHUTDOWN is delayed, by 15 seconds, so sign-on keeps its normal speed. The answer comes
    // well after the five seconds, and the 60 second timeout set below lies beyond both, so
    // neither can account for the report.
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running,
                                  {{"SLOW_MS = 0\nSLOW_COMMANDS =\n", "SLOW_MS = 15000\nSLOW_COMMANDS = SHUTDOWN\n"}},
                                  true));
    ASSERT_NE(signOn(), nullptr);
    AdminPrefs.TimeOutSecs = 60;
    whileShown<TfrmShutDown>([](TfrmShutDown& dialog) {
        dialog.radAfter->setChecked(true);
        dialog.btnOK->click();
    });
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    trigger(MenuCommand::Shutdown);
    EXPECT_EQ(m_boxes.texts().back(), "The Arkelon system shutdown process has begun.");
    EXPECT_FALSE(m_main->Closing()); // only "now" ends the plug-in
}

TEST_F(SystemDialogsEndToEnd, TheMetadataBackupAsksAboutJournalingAndRunsItsScript)
{
    // Two backup events beside the sample's: one of each script; only the current script's is listed.
    const std::vector<std::pair<std::string, std::string>> backupEvents = {
        {"[user 0901]", "[schedule 3]\nSTART = 08-DEC-2026 01:00:00\nACCOUNT = SQLBK\nSCHEDULE = WEEKDAYS\n"
                        "COMMAND = RUN HELMGATE \"./arkdb_backup -n -force ARKDB1\"\n\n"
                        "[schedule 4]\nSTART = 08-DEC-2026 01:30:00\nACCOUNT = SQLBK\nSCHEDULE = EOM\n"
                        "COMMAND = RUN HELMGATE \"./meta_bkup -n TESTDB\"\n\n[user 0901]"}};
    // The inserted text ends with the [user 0901] heading it replaced, so the account's section
    // stays intact behind the two new events.
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, backupEvents, true));
    ASSERT_NE(signOn(), nullptr);
    ASSERT_TRUE(GenFuncs::ReleaseAtLeast(m_main->QDVer.Release, "3.3")) << m_main->QDVer.Release;
    for (const auto& [database, journaled] : {std::pair{"ARKDB1", true}, std::pair{"TESTDB", false}}) {
        bool listed = false;
        // Structured bindings are copied into the capture by name, because C++17 doesn't let a
        // lambda capture them directly.
        whileShown<TfrmMDBackup>([&, journaled = journaled](TfrmMDBackup& dialog) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.pnlCount->text() == " 1 Event found"; }, s_wait))
                << dialog.pnlCount->text().toStdString() << serverOutput();
            listed = true;
            EXPECT_EQ(dialog.lvEvents->item(0)->SubItem(2), "Weekdays");
            // Holds in both passes: the list shows the script's event for ARKDB1 even when the
            // dialog was opened for TESTDB.
            EXPECT_EQ(dialog.lvEvents->item(0)->SubItem(3), "ARKDB1");
            // The two values must agree: hidden for the journaled ARKDB1, offered for TESTDB.
            EXPECT_EQ(dialog.chkJournal->isHidden(), journaled);
            dialog.btnRun->click();
            // Run starts the script without closing the dialog, so the body cancels it.
            EXPECT_EQ(dialog.modalResult(), ModalResult::None);
            dialog.btnCancel->click();
        });
        // Opened directly rather than from a menu item, with the database handed over by the
        // callback.
        openDialog<TfrmMDBackup>(*m_main, m_main,
                                 [database = database](TfrmMDBackup& dialog) { dialog.Database = database; });
        EXPECT_TRUE(listed) << database;
        EXPECT_TRUE(received("RUN HLMG_ISJOUR \"" + std::string(database) + "\""));
        auto* task = dynamic_cast<TfrmQNTask*>(m_main->LastTask.data());
        ASSERT_NE(task, nullptr);
        // The database name in the line also shows that LastTask is this pass's window and not the
        // one from the pass before.
        EXPECT_EQ(task->Hint.toStdString(), "RUN HELMGATE \"./arkdb_backup -n " + std::string(database) + "\"");
        // The storage manager's script runner answers in the task window.
        const QString done = QString("arkdb_backup: metadata backup of database %1 complete").arg(database);
        // The task window may close during the wait, so both the condition and the failure text
        // test the pointer before reading the output.
        const QPointer<TfrmQNTask> window(task);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window && window->mmoMsg->toPlainText().contains(done); }, s_wait))
            << (window ? window->mmoMsg->toPlainText().toStdString() : "the task window closed");
    }
}

} // namespace
