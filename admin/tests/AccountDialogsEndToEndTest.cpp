// The account and group dialogs end to end: signed on through hgserver2 to the simulated storage manager's sample
// site, the browser's account and group actions open the dialogs on its real lists. A new account is created
// with a password and its rights, a setting goes to three selected accounts, a group is created with a
// reservation and read back; an account that may change only its own password changes it through the storage
// manager's prompts, and a task window then signs on with the new one. No password reaches the diagnostics.
#include "admin/browser/Base.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Debug.h"
#include "admin/frame/QNTask.h"
#include "admin/storage/AcctNew.h"
#include "admin/storage/AcctSet.h"
#include "admin/storage/GrpCreate.h"
#include "admin/storage/Openers.h"

#include "../storage/tests/TestDialog.h"
#include "StorageOperationsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

class AccountDialogsEndToEnd : public StorageOperationsEndToEnd
{
protected:
    void TearDown() override
    {
        StorageOperationsEndToEnd::TearDown();
        AdminPrefs.Debug = false;
    }

    //! Signs on, waits for the browser's start-up chain and the cursor, and opens the diagnostics.
    TfrmBase* signOnWithDiagnostics(const QString& account, const QString& password)
    {
        TfrmBase* browser = signOn(account, password);
        if (m_main && !m_main->frmDebug) {
            AdminPrefs.Debug = true;
            m_main->OpenDebug();
        }
        return browser;
    }

    QString diagnostics() const
    {
        return m_main && m_main->frmDebug ? m_main->frmDebug->mmoDebug->toPlainText() : QString();
    }

    static bool idle() { return ui::Screen::instance().cursor() == ui::Cursor::Default; }
};

TEST_F(AccountDialogsEndToEnd, ANewAccountASettingOnThreeAccountsAndAGroupReachTheStorageManager)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOnWithDiagnostics("admin", "admin1");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->lvAccts->findCaption("OPER"), nullptr) << serverOutput();

    bool created = false;
    whenShown<TfrmAcctNew>(m_pollers.get(), [&](TfrmAcctNew& dialog) {
        QTest::keyClicks(dialog.edtAcctName, "newacct");
        AccountControls::select(*dialog.Props.cbxGroups, "USERS");
        dialog.Props.chkRead->setChecked(true);
        dialog.Props.chkWrite->setChecked(true);
        dialog.Props.pwAcct->PWResult.assign("FRESH42");
        m_boxes.answer(ModalResult::Ok); // "The new account was successfully created."
        dialog.btnOK->click();
        created = QTest::qWaitFor([&] { return dialog.Hint == "Modified" && dialog.btnCancel->isEnabled(); }, 30000);
        dialog.btnCancel->click();
    });
    base->CreateAccount();
    EXPECT_TRUE(created) << serverOutput();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && base->lvAccts->findCaption("NEWACCT"); }, 30000));
    EXPECT_EQ(base->lvAccts->findCaption("NEWACCT")->SubItem(4), "R:W:");

    // One setting for three accounts: each row deselected as its line goes, the list read again at the end.
    base->lvAccts->clearSelection();
    for (const char* account : {"NEWACCT", "CLERK", "RETIRED"})
        base->lvAccts->findCaption(account)->setSelected(true);
    QString closedWith;
    whenShown<TfrmAcctSet>(m_pollers.get(), [&](TfrmAcctSet& dialog) {
        EXPECT_EQ(dialog.edtAcctName->text(), "Multiple...");
        AccountControls::select(*dialog.Props.cbxGroups, "SQLDATA");
        dialog.Props.chkDel->click();
        dialog.Props.radDisabled->click();
        dialog.btnOK->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.modalResult() != ModalResult::None; }, 30000));
        closedWith = dialog.Hint;
        if (dialog.modalResult() == ModalResult::None)
            dialog.setModalResult(ModalResult::Cancel);
    });
    base->SetAccounts();
    EXPECT_EQ(closedWith, "Modified") << serverOutput();
    EXPECT_EQ(base->lvAccts->selCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const ui::TListItem* row = idle() ? base->lvAccts->findCaption("RETIRED") : nullptr;
            return row && row->SubItem(1) == "SQLDATA";
        },
        30000));
    for (const char* account : {"NEWACCT", "CLERK", "RETIRED"}) {
        const ui::TListItem* row = base->lvAccts->findCaption(account);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->SubItem(0), "DISABLED") << account;
        EXPECT_EQ(row->SubItem(1), "SQLDATA") << account;
    }

    // A group with 2 MB reserved, read back by Set Group.
    whenShown<TfrmGrpCreate>(m_pollers.get(), [&](TfrmGrpCreate& dialog) {
        QTest::keyClicks(dialog.edtName, "g1");
        dialog.chkReserve->click();
        QTest::keyClicks(dialog.edtReserve, "2");
        dialog.cbxReserve->setCurrentText("MB");
        dialog.btnOK->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.modalResult() != ModalResult::None; }, 30000));
    });
    base->CreateGroup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && base->lvGroups->findCaption("G1"); }, 30000));
    base->lvGroups->findCaption("G1")->setSelected(true);
    QString amount, unit;
    whenShown<TfrmGrpCreate>(m_pollers.get(), [&](TfrmGrpCreate& dialog) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.chkReserve->isChecked(); }, 30000));
        amount = dialog.edtReserve->text();
        unit = dialog.cbxReserve->currentText();
        dialog.setModalResult(ModalResult::Cancel);
    });
    base->SetGroup();
    EXPECT_EQ(amount, "2");
    EXPECT_EQ(unit, "MB");

    const QString shown = diagnostics();
    EXPECT_TRUE(shown.contains("CREATE ACCOUNT NEWACCT /REPORT ")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("FRESH42"));
    // The one box of the run: the creation's.
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"The new account was successfully created."}) << serverOutput();
}

TEST_F(AccountDialogsEndToEnd, AnAccountWithThePasswordPrivilegeChangesItsOwnAndATaskSignsOnWithIt)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOnWithDiagnostics("oper", "oper1");
    ASSERT_NE(base, nullptr);
    ui::TListItem* own = base->lvAccts->findCaption("OPER");
    ASSERT_NE(own, nullptr) << serverOutput();
    base->lvAccts->clearSelection();
    own->setSelected(true);

    QString closedWith;
    bool read = false;
    whenShown<TfrmAcctSet>(m_pollers.get(), [&](TfrmAcctSet& dialog) {
        read = QTest::qWaitFor(
            [&] { return dialog.Props.cbxFSET->currentText() == "DATA" && dialog.btnCancel->isEnabled(); }, 30000);
        dialog.chkChangePW->click();
        dialog.Props.pwAcct->PWResult.assign("OPERNEW9");
        dialog.btnOK->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.modalResult() != ModalResult::None; }, 30000));
        closedWith = dialog.Hint;
        if (dialog.modalResult() == ModalResult::None)
            dialog.setModalResult(ModalResult::Cancel);
    });
    base->SetAccounts();
    EXPECT_TRUE(read) << serverOutput();
    ASSERT_EQ(closedWith, "Modified") << serverOutput();
    EXPECT_EQ(m_main->Password.reveal(), "OPERNEW9");

    // A task window signs on with the main form's account and its new password.
    ASSERT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, 30000));
    whenShown<TfrmTestGroup>(m_pollers.get(), [](TfrmTestGroup& dialog) {
        QTest::keyClicks(dialog.edtName, "PWGRP");
        dialog.btnOK->click();
    });
    openDialog<TfrmTestGroup>(*m_main, m_main, [](TfrmTestGroup& dialog) { dialog.Mode = TfrmTestGroup::kTaskMode; });
    auto* task = dynamic_cast<TfrmQNTask*>(m_main->LastTask.data());
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return task->mmoMsg->toPlainText().contains("GROUP PWGRP Created"); }, 30000))
        << task->mmoMsg->toPlainText().toStdString() << serverOutput();

    const QString shown = diagnostics();
    EXPECT_TRUE(shown.contains("SET ACCOUNT /REPORT")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("/NEWPASSWORD")) << shown.toStdString();
    for (const char* secret : {"OPERNEW9", "OPER1"})
        EXPECT_FALSE(shown.contains(secret, Qt::CaseInsensitive)) << secret << "\n" << shown.toStdString();
}

} // namespace
