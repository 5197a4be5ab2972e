// The storage-dialog pattern end to end: signed on through hgserver2 to the simulated storage manager's sample
// site, a group dialog on the dialog base runs its line on the main session (a change answered "Created", the
// same change answered with the storage manager's error line, a storage manager slower than the reply time-out, a
// reply after the dialog closed) and in a task window; the browser's synchronous lists fill from the real answers,
// and a wait on a slow answer ends at its time-out. The VSET settings and properties dialogs, opened from the
// browser's VSET list, change a VSET and show the change.
#include "admin/browser/Base.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/BrowserFactory.h"
#include "admin/frame/Login.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/QNTask.h"
#include "admin/storage/Openers.h"
#include "admin/storage/VSETProps.h"
#include "admin/storage/VSETSet.h"

#include "../storage/tests/TestDialog.h"
#include "StorageOperationsFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

//! The sample site with these commands answered only after 2.5 seconds.
std::vector<std::pair<std::string, std::string>> slowSite(const std::string& commands)
{
    return {{"SLOW_MS = 0\nSLOW_COMMANDS =\n", "SLOW_MS = 2500\nSLOW_COMMANDS = " + commands + "\n"}};
}

class StorageDialogEndToEnd : public StorageOperationsEndToEnd
{
protected:
    void TearDown() override
    {
        StorageOperationsEndToEnd::TearDown();
        AdminPrefs.TimeOutSecs = 60;
    }

    //! Types the group's name into the dialog once it shows and clicks OK; the buttons while the request is out.
    void createWhenShown(const QString& name, bool* disabledWhileOut)
    {
        whenShown<TfrmTestGroup>(m_pollers.get(), [name, disabledWhileOut](TfrmTestGroup& dialog) {
            QTest::keyClicks(dialog.edtName, name);
            dialog.btnOK->click();
            *disabledWhileOut =
                !dialog.btnOK->isEnabled() && !dialog.btnSchedule->isEnabled() && dialog.requestOutstanding();
        });
    }
};

TEST_F(StorageDialogEndToEnd, ACreatedChangeReturnsModifiedAndTheSameChangeAgainShowsTheErrorLine)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    ASSERT_NE(signOn(), nullptr);

    bool disabled = false;
    createWhenShown("NEWGRP", &disabled);
    DialogResult result = openDialog<TfrmTestGroup>(*m_main, m_main);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(result.hint, "Modified") << serverOutput();
    EXPECT_EQ(result.result, ModalResult::Ok);
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    EXPECT_TRUE(m_boxes.records().empty());

    // Again: the storage manager's error line in the advisory box; the dialog stays with its buttons back.
    bool buttonsBack = false;
    m_boxes.answer(ModalResult::Ok, [&buttonsBack] {
        QTimer::singleShot(0, [&buttonsBack] {
            for (const QPointer<ui::TForm>& form : ui::Screen::instance().forms())
                if (auto* dialog = dynamic_cast<TfrmTestGroup*>(form.data()); dialog && dialog->isVisible()) {
                    buttonsBack = dialog->btnOK->isEnabled() && dialog->btnSchedule->isEnabled() &&
                                  ui::Screen::instance().cursor() == ui::Cursor::Default;
                    dialog->btnCancel->click();
                }
        });
    });
    createWhenShown("NEWGRP", &disabled);
    result = openDialog<TfrmTestGroup>(*m_main, m_main);
    EXPECT_EQ(result.hint, "");
    EXPECT_EQ(result.result, ModalResult::Cancel);
    EXPECT_TRUE(buttonsBack);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Arkelon returned the following advisory message:"));
    EXPECT_TRUE(m_boxes.texts()[0].contains("DUPNAME")) << m_boxes.texts()[0].toStdString();
}

TEST_F(StorageDialogEndToEnd, ALateReplyAfterTheTimeOutBoxIsStillReadWhileTheDialogIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, slowSite("create group"), true));
    ASSERT_NE(signOn(), nullptr);
    AdminPrefs.TimeOutSecs = 1;
    m_boxes.answer(ModalResult::Ok); // the main form's time-out box
    bool disabled = false;
    createWhenShown("LATEGRP", &disabled);
    const DialogResult result = openDialog<TfrmTestGroup>(*m_main, m_main);
    EXPECT_EQ(result.hint, "Modified") << serverOutput();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("No response to the last Command Language request"))
        << m_boxes.texts()[0].toStdString();
}

TEST_F(StorageDialogEndToEnd, AReplyAfterTheDialogClosedIsDroppedWithoutABox)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, slowSite("create group"), true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    whenShown<TfrmTestGroup>(m_pollers.get(), [](TfrmTestGroup& dialog) {
        QTest::keyClicks(dialog.edtName, "GONEGRP");
        dialog.btnOK->click();
        dialog.btnCancel->click();
    });
    const DialogResult result = openDialog<TfrmTestGroup>(*m_main, m_main);
    EXPECT_EQ(result.result, ModalResult::Cancel);
    // The group is created by the storage manager all the same; its answer reaches no form.
    base->ListGroups("*", true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return base->lvGroups->findCaption("GONEGRP") != nullptr; }, 30000))
        << serverOutput();
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(StorageDialogEndToEnd, TheTaskWindowShowsTheCommandsOutputAndTheDialogCloses)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    ASSERT_NE(signOn(), nullptr);
    whenShown<TfrmTestGroup>(m_pollers.get(), [](TfrmTestGroup& dialog) {
        QTest::keyClicks(dialog.edtName, "TASKGRP");
        dialog.btnOK->click();
    });
    const DialogResult result = openDialog<TfrmTestGroup>(
        *m_main, m_main, [](TfrmTestGroup& dialog) { dialog.Mode = TfrmTestGroup::kTaskMode; });
    EXPECT_EQ(result.result, ModalResult::Ok);
    auto* task = dynamic_cast<TfrmQNTask*>(m_main->LastTask.data());
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return task->mmoMsg->toPlainText().contains("GROUP TASKGRP Created"); }, 30000))
        << task->mmoMsg->toPlainText().toStdString() << serverOutput();
}

TEST_F(StorageDialogEndToEnd, TheSynchronousListsFillFromTheStorageManager)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    std::vector<std::string> names;
    EXPECT_EQ(base->GetAccountList(names), 5);

    base->ListAccounts("A*", true);
    ASSERT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, 30000));
    ASSERT_EQ(base->lvAccts->column(0).caption, "Account ID: A*");
    EXPECT_EQ(base->GetAccountList(names), 5);
    EXPECT_EQ(names, (std::vector<std::string>{"ADMIN", "OPER", "CLERK", "SQLBK", "RETIRED"}));
    EXPECT_EQ(base->lvAccts->column(0).caption, "Account ID");

    EXPECT_EQ(base->GetFSETList("PRIMARY1", names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"DATA", "LOGFS"}));
    std::vector<std::string> holders;
    base->GetPrivAccountList(Priv::SQLADMIN, holders);
    EXPECT_EQ(holders, (std::vector<std::string>{"ADMIN", "SQLBK", "SYSADM"}));
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(StorageDialogEndToEnd, AWaitOnASlowStorageManagerEndsAtTheTimeOut)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, slowSite("show fset"), true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    AdminPrefs.TimeOutSecs = 1;
    m_boxes.answer(ModalResult::Ok); // the main form's time-out box
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(base->GetFSETList("PRIMARY1", names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(base->WaitingReply);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_boxes.pendingAnswers() == 0; }, 10000));
    // The late answer fills nothing that the caller still holds.
    ASSERT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, 30000));
    EXPECT_TRUE(names.empty());
}

TEST_F(StorageDialogEndToEnd, SetVSETChangesTheVSETAndItsPropertiesShowTheChange)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    ui::TListItem* backup = base->lvVSETs->findCaption("BACKUP1");
    ASSERT_NE(backup, nullptr);
    base->lvVSETs->clearSelection();
    backup->setSelected(true);

    bool read = false;
    QString closedWith;
    whenShown<TfrmVSSet>(m_pollers.get(), [&](TfrmVSSet& dialog) {
        read = QTest::qWaitFor([&] { return dialog.edtCycle->text() == "30" && dialog.btnCancel->isEnabled(); }, 30000);
        if (!read) {
            dialog.setModalResult(ModalResult::Cancel);
            return;
        }
        dialog.chkCycle->click();
        dialog.edtCycle->setText("45");
        dialog.chkMemo->click();
        dialog.edtMemo->setText("Nightly, kept 45 days");
        dialog.btnOK->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.modalResult() != ModalResult::None; }, 30000));
        closedWith = dialog.Hint;
        if (dialog.modalResult() == ModalResult::None)
            dialog.setModalResult(ModalResult::Cancel);
    });
    base->SetVSETs();
    EXPECT_TRUE(read) << serverOutput();
    EXPECT_EQ(closedWith, "Modified");
    // The browser lists the VSETs again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ui::Screen::instance().cursor() == ui::Cursor::Default && base->lvVSETs->count() == 3; }, 30000));

    backup = base->lvVSETs->findCaption("BACKUP1");
    ASSERT_NE(backup, nullptr);
    backup->setSelected(true);
    QString cycle, memo, hold;
    whenShown<TfrmVSProps>(m_pollers.get(), [&](TfrmVSProps& dialog) {
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.value(6).isEmpty(); }, 30000));
        cycle = dialog.value(6);
        hold = dialog.value(12);
        memo = dialog.value(16);
        dialog.setModalResult(ModalResult::Cancel);
    });
    base->ShowVSETProps();
    EXPECT_EQ(cycle, "45") << serverOutput();
    EXPECT_EQ(memo, "Nightly, kept 45 days");
    EXPECT_EQ(hold, "NOHOLD");
    EXPECT_TRUE(m_boxes.records().empty());
}

} // namespace
