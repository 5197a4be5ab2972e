// The account and group dialogs on the fake shell, opened through the browser's account and group actions and
// answered by the sample site: Create Account (rights, privileges, the copied account, the duplicate name, the
// split line), Clone, Account Properties, Set Account on one account and on several, the own password by the
// signed-on account's privileges, and Create and Set Group with the reservation.
#include "admin/storage/AcctNew.h"
#include "admin/storage/AcctProps.h"
#include "admin/storage/AcctSet.h"
#include "admin/storage/GrpCreate.h"

#include "ui/Beep.h"
#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

//! Moves the named privileges of `from` into `to`, as a drag of the selected names does.
void assign(PrivilegeList& from, PrivilegeList& to, const QStringList& names)
{
    // The move takes whatever is selected in the partner list, so a selection left over from an
    // earlier step would go along. `from` must be the partner of `to`, since nothing here connects
    // the two.
    from.clearSelection();
    for (const QString& name : names) {
        const QList<QListWidgetItem*> found = from.findItems(name, Qt::MatchExactly);
        // A failed ASSERT leaves only this helper, not the test that called it: nothing is moved
        // then, and the test goes on with the old lists.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        found.front()->setSelected(true);
    }
    to.takeSelectedFromPartner();
}

// The names in row order, so that a comparison with a list of strings also checks the sorting.
QStringList texts(const QListWidget& list)
{
    QStringList names;
    for (int row = 0; row < list.count(); ++row)
        names << list.item(row)->text();
    return names;
}

// Lists the accounts and the groups before each test. The dialogs are opened through the browser,
// the tests select rows in these lists, and the copy box of Create Account is expected to offer
// the listed accounts. A listing has to be answered before the next one is requested. A fatal
// failure in SetUp keeps the test body from running.
class AccountDialogs : public ObjectDialogs
{
protected:
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        browser->ListAccounts("*", true);
        answered();
        browser->ListGroups("*", false);
        answered();
        ASSERT_EQ(cursor(), ui::Cursor::Default);
    }
};

// The function given to whileShown does not run where it is written: it runs while
// browser->CreateAccount() further down has the dialog open. What it collects in `lines` can
// therefore be compared only after that call. An ASSERT inside it ends the function, not the whole
// test.
TEST_F(AccountDialogs, CreateSendsRightsGroupAndPrivilegesAndListsTheAccountsAgain)
{
    std::vector<std::string> lines;
    whileShown<TfrmAcctNew>([&](TfrmAcctNew& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Create Account");
        EXPECT_EQ(dialog.cbxCopy->currentText(), "<new>");
        EXPECT_EQ(dialog.cbxCopy->count(), 6); // <new> and the five accounts
        EXPECT_EQ(dialog.Props.cbxGroups->itemText(0), "");
        EXPECT_EQ(dialog.Props.cbxVSET->itemText(0), "");
        EXPECT_EQ(dialog.Props.lstAvailable->count(), 32);
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        EXPECT_EQ(dialog.btnCancel->text(), "Done");
        // The name field filters and raises what is typed: from "new.a b_1" the dot and the blank
        // are dropped and the letters become capitals, which gives "NEWAB_1".
        QTest::keyClicks(dialog.edtAcctName, "new.a b_1");
        EXPECT_EQ(dialog.edtAcctName->text(), "NEWAB_1");
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_EQ(dialog.btnCancel->text(), "Cancel");
        AccountControls::select(*dialog.Props.cbxGroups, "USERS");
        dialog.Props.chkRead->setChecked(true);
        dialog.Props.chkWrite->setChecked(true);
        assign(*dialog.Props.lstAvailable, *dialog.Props.lstAssigned, {"SHOW", "ALLPRIVILEGE"});
        // The assigned list sorts itself: SHOW was named first, yet ALLPRIVILEGE stands first. The
        // command below keeps this order and shortens the names to four letters, as in ALLP.
        EXPECT_EQ(texts(*dialog.Props.lstAssigned), QStringList({"ALLPRIVILEGE", "SHOW"}));
        dialog.Props.pwAcct->PWResult.assign("SECRET1");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "create-account").isEmpty());
        dialog.btnOK->click();
        lines = commands();
        ASSERT_EQ(lines.size(), 1u);
        // Both buttons are off while the line waits for its answer, so the account cannot be sent
        // twice and the dialog cannot be left before the result is known.
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        EXPECT_FALSE(dialog.btnCancel->isEnabled());
        // The answer to a message box is laid down before the reply is given, because the box
        // opens while the dialog handles that reply.
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, siteReply(lines[0]));
        EXPECT_EQ(m_boxes.texts().back(), "The new account was successfully created.");
        EXPECT_EQ(dialog.Hint, "Modified");
        EXPECT_EQ(dialog.btnCancel->text(), "Done");
        EXPECT_TRUE(dialog.btnCancel->isEnabled());

        // The same name again: the storage manager's duplicate, the dialog stays with the focus on the name.
        dialog.edtAcctName->setText("NEWAB_1");
        // Calls the handler itself, so this step does not depend on whether the button is enabled
        // after the first success.
        dialog.btnOKClick();
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, siteReply(commands().at(0)));
        EXPECT_EQ(m_boxes.texts().back(), "An account named \"NEWAB_1\" already exists. Please choose another name.");
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        // The failed second attempt does not undo the first one: the dialog closes through its
        // button and the browser still lists the accounts again below.
        dialog.btnCancel->click();
    });
    browser->CreateAccount();
    EXPECT_EQ(lines.at(0), "CREATE ACCOUNT NEWAB_1 /REPORT SECRET1 /GROUP=USERS /RIGHTS=R:W: /PRIV=(ALLP,SHOW)");
    const std::vector<std::string> listed = answered();
    ASSERT_EQ(listed.size(), 1u);
    // rfind with position 0 is a test for the beginning of the line; the switches behind "SHOW
    // ACCOUNT *" are left open here.
    EXPECT_EQ(listed[0].rfind("SHOW ACCOUNT *", 0), 0u) << listed[0];
    const ui::TListItem* row = browser->lvAccts->findCaption("NEWAB_1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->SubItem(1), "USERS");
    EXPECT_EQ(row->SubItem(4), "R:W:");
}

// Goes through the checks in the order in which the dialog makes them: the name, the reserved
// name, a group without rights, rights without a group, the characters of the password, and last
// the question about a missing password. Each step mends only the fault just reported, so a check
// moved to another place would show the wrong text.
TEST_F(AccountDialogs, CreateChecksNameRightsGroupAndPassword)
{
    whileShown<TfrmAcctNew>([&](TfrmAcctNew& dialog) {
        // One refused attempt: the box is answered with OK, no command may have gone out, and the
        // last box must hold exactly the given text.
        const auto refused = [&](const QString& text) {
            m_boxes.answer(ModalResult::Ok);
            dialog.btnOKClick();
            EXPECT_TRUE(commands().empty());
            EXPECT_EQ(m_boxes.texts().back(), text);
        };
        refused("A new account name is required.");
        dialog.edtAcctName->setText("PUBLIC");
        refused("The account name \"PUBLIC\" is reserved. Please use a different name.");
        dialog.edtAcctName->setText("NEWB");
        AccountControls::select(*dialog.Props.cbxGroups, "USERS");
        refused("You must assign file access rights if you want to specify a default group.");
        dialog.Props.cbxGroups->setCurrentIndex(0);
        dialog.Props.chkDel->setChecked(true);
        refused("You must specify a default group if you want to assign file access rights .");
        dialog.Props.chkDel->setChecked(false);
        // A pasted password outside the storage manager's set.
        dialog.Props.pwAcct->PWResult.assign("BAD PW");
        refused("The password may hold only letters, digits, \"$\" and \"_\".");
        // No password with a relational manager: the question, Cancel sends nothing, OK the line without one.
        dialog.Props.pwAcct->PWResult.clear();
        m_boxes.answer(ModalResult::Cancel);
        dialog.btnOKClick();
        EXPECT_TRUE(commands().empty());
        EXPECT_TRUE(m_boxes.texts().back().startsWith("This account does not have a login password"));
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOKClick();
        // With no privilege assigned the line still carries /PRIV, with the two words that take
        // privileges away. The password has no placeholder: /PRIV follows /REPORT directly.
        EXPECT_EQ(commands(), std::vector<std::string>{"CREATE ACCOUNT NEWB /REPORT /PRIV=(NOEVERY,NOALLPRIV)"});
        dialog.setModalResult(ModalResult::Cancel);
    });
    browser->CreateAccount();
}

// Copying takes two requests in a row: the account first, then the FSET list of the VSET that the
// account's answer names. The second cannot be sent earlier, since PRIMARY1 is known only from the
// first answer.
TEST_F(AccountDialogs, CopyFromReadsTheAccountAndItsFSETList)
{
    whileShown<TfrmAcctNew>([&](TfrmAcctNew& dialog) {
        dialog.cbxCopy->setCurrentText("OPER");
        // Setting the text in code does not raise activated, which Qt sends only for a choice by
        // the user, so the test raises it itself. Without it no request would go out.
        emit dialog.cbxCopy->activated(dialog.cbxCopy->currentIndex());
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW ACCOUNT OPER /FULL /XML"});
        answer(dialog, siteReply("SHOW ACCOUNT OPER /FULL /XML"));
        // OPER holds ANYGROUP but not GROUP.
        const QStringList assigned = texts(*dialog.Props.lstAssigned);
        EXPECT_TRUE(assigned.contains("ANYGROUP"));
        // One name is contained in the other, so a search for parts of words in the answer would
        // assign GROUP too. Only whole names may count.
        EXPECT_FALSE(assigned.contains("GROUP"));
        EXPECT_TRUE(texts(*dialog.Props.lstAvailable).contains("GROUP"));
        // Privileges move between the two lists: together they must still hold all 32, with none
        // lost and none in both.
        EXPECT_EQ(assigned.size() + dialog.Props.lstAvailable->count(), 32);
        EXPECT_EQ(dialog.Props.cbxGroups->currentText(), "USERS");
        EXPECT_EQ(dialog.Props.cbxVSET->currentText(), "PRIMARY1");
        EXPECT_TRUE(dialog.Props.chkRead->isChecked());
        EXPECT_TRUE(dialog.Props.chkWrite->isChecked());
        EXPECT_FALSE(dialog.Props.chkDel->isChecked());
        const std::vector<std::string> fsets = commands();
        ASSERT_EQ(fsets, std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /XML"});
        answer(dialog, siteReply(fsets[0]));
        EXPECT_EQ(dialog.Props.cbxFSET->itemText(0), "");
        // The FSET comes from the account's answer but can be selected only now, when the list
        // that contains it has arrived.
        EXPECT_EQ(dialog.Props.cbxFSET->currentText(), "DATA");
        EXPECT_TRUE(dialog.btnOK->isEnabled());

        // An invalid document: the parser's text and "(X202)" with no blank.
        dialog.cbxCopy->setCurrentText("CLERK");
        emit dialog.cbxCopy->activated(dialog.cbxCopy->currentIndex());
        // Takes the request for CLERK out of the way without looking at it; the answer that
        // follows is the test's own document, whose elements are not closed.
        commands();
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, "<QNXML><ACCTINFO>");
        EXPECT_TRUE(m_boxes.texts().back().endsWith("(X202)"));
        EXPECT_FALSE(m_boxes.texts().back().endsWith(" (X202)"));
        // The failed read must also give the cursor back, or the dialog would look busy after the
        // message.
        EXPECT_EQ(cursor(), ui::Cursor::Default);

        // Back to <new>: enabled, nothing assigned.
        dialog.Props.radDisabled->setChecked(true);
        // "Disabled" was chosen just before, so that the return to enabled is a change that can be
        // seen and not merely the state the dialog already had.
        dialog.cbxCopy->setCurrentIndex(0);
        emit dialog.cbxCopy->activated(0);
        EXPECT_TRUE(dialog.Props.radEnabled->isChecked());
        EXPECT_EQ(dialog.Props.lstAssigned->count(), 0);
        EXPECT_EQ(dialog.Props.lstAvailable->count(), 32);
        dialog.setModalResult(ModalResult::Cancel);
    });
    browser->CreateAccount();
}

// With every privilege assigned the command is too long for one line and is split. The first line
// creates the account with password, group and rights in 97 characters; the second is a SET
// ACCOUNT that adds the privileges. It goes out only after the first has been answered, and the
// success message waits for the second answer. Sent the other way round, SET ACCOUNT would name an
// account that does not exist yet.
TEST_F(AccountDialogs, ALongCreateGoesInTwoLinesAndTheAccountGetsEveryPrivilege)
{
    std::vector<std::string> lines;
    whileShown<TfrmAcctNew>([&](TfrmAcctNew& dialog) {
        dialog.edtAcctName->setText("EVERYTHING12");
        AccountControls::select(*dialog.Props.cbxGroups, "SQLDATA");
        for (QCheckBox* right : {dialog.Props.chkRead, dialog.Props.chkWrite, dialog.Props.chkDel})
            right->setChecked(true);
        for (int row = 0; row < dialog.Props.lstAvailable->count(); ++row)
            dialog.Props.lstAvailable->item(row)->setSelected(true);
        dialog.Props.lstAssigned->takeSelectedFromPartner();
        // The longest part of the first line apart from its fixed words: 32 characters that stand
        // in it unshortened, right behind /REPORT.
        dialog.Props.pwAcct->PWResult.assign(std::string(32, 'P'));
        dialog.btnOKClick();
        lines = commands();
        ASSERT_EQ(lines.size(), 1u);
        answer(dialog, siteReply(lines[0]));
        const std::vector<std::string> followUp = commands();
        ASSERT_EQ(followUp.size(), 1u);
        lines.push_back(followUp[0]);
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, siteReply(followUp[0]));
        EXPECT_EQ(m_boxes.texts().back(), "The new account was successfully created.");
        dialog.btnCancel->click();
    });
    browser->CreateAccount();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "CREATE ACCOUNT EVERYTHING12 /REPORT " + std::string(32, 'P') + " /GROUP=SQLDATA /RIGHTS=R:W:D");
    // No blank stands between /REPORT and /PRIV in the second line, unlike in a create that fits
    // into one. Only the beginning is compared, with the first three shortened names.
    EXPECT_EQ(lines[1].rfind("SET ACCOUNT EVERYTHING12 /REPORT/PRIV=(ACCO,ALLO,ALLP,", 0), 0u) << lines[1];
    answered();
    std::string reply = siteReply("SHOW ACCOUNT EVERYTHING12 /FULL /XML");
    // The first line held no /PRIV, so SQLEXECUTE can be in the account only if the second line
    // was carried out.
    EXPECT_NE(reply.find("SQLEXECUTE"), std::string::npos) << reply;
}

// Clone reads its account as soon as it is shown, with no choice in the copy box, and asks with
// narrower switches than Copy from, which uses /FULL. The group, rights, VSET, FSET and privileges
// of SQLBK must then all reappear in the new account's line, although the test enters nothing but
// the name.
TEST_F(AccountDialogs, CloneReadsTheSelectedAccount)
{
    selectRows(*browser->lvAccts, {"SQLBK"});
    whileShown<TfrmAcctNew>([&](TfrmAcctNew& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Clone Account SQLBK");
        EXPECT_FALSE(dialog.cbxCopy->isVisible());
        const std::vector<std::string> sent = commands();
        ASSERT_EQ(sent, std::vector<std::string>{"SHOW ACCOUNT SQLBK /FSET /VSET /PRIVILEGE /XML"});
        answer(dialog, siteReply(sent[0]));
        EXPECT_EQ(dialog.Props.cbxGroups->currentText(), "SQLDATA");
        EXPECT_EQ(dialog.Props.cbxVSET->currentText(), "BACKUP1");
        EXPECT_TRUE(texts(*dialog.Props.lstAssigned).contains("SQLADMIN"));
        // The second request is the FSET list for BACKUP1; before its answer there is no entry
        // BKFS to select.
        answer(dialog, siteReply(commands().at(0)));
        EXPECT_EQ(dialog.Props.cbxFSET->currentText(), "BKFS");
        dialog.edtAcctName->setText("SQLBK2");
        m_boxes.answer(ModalResult::Ok); // the question for an account without a password
        dialog.btnOKClick();
        EXPECT_EQ(commands(),
                  std::vector<std::string>{"CREATE ACCOUNT SQLBK2 /REPORT /GROUP=SQLDATA /RIGHTS=R:W:D "
                                           "/VSET=BACKUP1 /FSET=BKFS /PRIV=(ANYG,CONS,SHOW,SQLA,SQLC,SQLE)"});
        dialog.setModalResult(ModalResult::Cancel);
    });
    browser->CloneAccount();
}

//! The sample site's OPER as Account Properties shows it.
void expectOperProperties(const TfrmAcctProps& dialog)
{
    // The values are addressed by row: 0 is the name, 1 the FSET, 2 the group, 4 the rights and 6
    // the VSET. Row 3 tells of the last sign-on, so it is compared only with the empty text and
    // "never". The same expectations serve the XML answer and the older plain listing, which must
    // lead to the same display.
    EXPECT_EQ(dialog.value(0), "OPER");
    EXPECT_EQ(dialog.value(1), "DATA");
    EXPECT_EQ(dialog.value(2), "USERS");
    EXPECT_FALSE(dialog.value(3).isEmpty());
    EXPECT_NE(dialog.value(3), "never");
    EXPECT_EQ(dialog.value(4), "R:W:");
    EXPECT_EQ(dialog.value(6), "PRIMARY1");
}

// Properties are shown for exactly one account. With no row or with two rows selected there is one
// beep and no request; the counter is read before each attempt because it keeps counting across
// the loop.
TEST_F(AccountDialogs, PropertiesNeedOneAccountAndShowIt)
{
    for (const QStringList& rows : {QStringList{}, QStringList{"OPER", "CLERK"}}) {
        selectRows(*browser->lvAccts, rows);
        const uint64_t beeps = ui::beepCount();
        browser->ShowAccountProps();
        EXPECT_EQ(ui::beepCount(), beeps + 1);
        EXPECT_TRUE(commands().empty());
    }
    selectRows(*browser->lvAccts, {"OPER"});
    whileShown<TfrmAcctProps>([&](TfrmAcctProps& dialog) {
        const std::vector<std::string> sent = commands();
        ASSERT_EQ(sent, std::vector<std::string>{"SHOW ACCOUNT OPER /FULL /XML"});
        answer(dialog, siteReply(sent[0]));
        expectOperProperties(dialog);
        const QStringList privileges = texts(*dialog.lbxPrivs);
        QStringList sorted = privileges;
        sorted.sort();
        // The list is compared with its own sorted copy, so the test needs no full list of OPER's
        // privileges.
        EXPECT_EQ(privileges, sorted);
        EXPECT_TRUE(privileges.contains("CONSOLE"));
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "account-properties").isEmpty());
        // The key goes to the grid, not to the dialog: the grid must not swallow Escape.
        QTest::keyClick(dialog.grdProps, Qt::Key_Escape);
        EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    });
    browser->ShowAccountProps();

    // An account that never signed on, and a document the parser refuses.
    selectRows(*browser->lvAccts, {"CLERK"});
    whileShown<TfrmAcctProps>([&](TfrmAcctProps& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        EXPECT_EQ(dialog.value(3), "never");
        // The dialog reads its account again only after it has been left. An activation without a
        // deactivation before it must send nothing, otherwise the account would be requested twice
        // on opening.
        dialog.FormActivate(); // shown, never left: not read again
        EXPECT_TRUE(commands().empty());
        dialog.FormDeactivate(); // the user goes elsewhere and comes back: read again
        dialog.FormActivate();
        const std::vector<std::string> again = commands();
        ASSERT_EQ(again, std::vector<std::string>{"SHOW ACCOUNT CLERK /FULL /XML"});
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, "<QNXML><ACCTINFO>");
        // This dialog puts a blank before its code, unlike Create Account with (X202).
        EXPECT_TRUE(m_boxes.texts().back().endsWith(" (X201)"));
        // The message box takes the focus away and gives it back just as a change of window does.
        // If that counted as leaving, a bad answer would bring a new request after each box, and
        // perhaps the next box with it.
        dialog.FormDeactivate();
        dialog.FormActivate(); // back from its own box: no new request
        EXPECT_TRUE(commands().empty());
        dialog.setModalResult(ModalResult::Cancel);
    });
    browser->ShowAccountProps();
}

// Several accounts are set one after the other: one line is sent, and the next goes out only when
// the answer has been handled. The password is locked, since one password cannot be meant for all
// of them, and no account is read, so the line is made from the dialog's controls alone.
TEST_F(AccountDialogs, SetOnThreeAccountsSendsThreeLinesAndDeselectsTheRows)
{
    selectRows(*browser->lvAccts, {"OPER", "CLERK", "SQLBK"});
    std::vector<std::string> lines;
    whileShown<TfrmAcctSet>([&](TfrmAcctSet& dialog) {
        EXPECT_EQ(dialog.edtAcctName->text(), "Multiple...");
        EXPECT_FALSE(dialog.chkChangePW->isEnabled());
        EXPECT_FALSE(dialog.Props.pwAcct->isEnabled());
        EXPECT_TRUE(commands().empty()); // nothing read for several accounts
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        AccountControls::select(*dialog.Props.cbxGroups, "USERS");
        // click() acts like the user and also raises clicked; setChecked would raise only toggled.
        // The Set button must come on by what the user does.
        dialog.Props.chkRead->click();
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        AccountControls::select(*dialog.Props.cbxVSET, "");
        dialog.Props.cbxVSET->setCurrentIndex(-1);
        dialog.btnOK->click();
        for (int step = 0; step < 3; ++step) {
            const std::vector<std::string> sent = commands();
            ASSERT_EQ(sent.size(), 1u) << step;
            lines.push_back(sent[0]);
            // A row loses its selection when its line is sent, not when the answer comes: with
            // three accounts 2, 1 and 0 rows are left while the steps wait. What is still selected
            // is what is still to be sent.
            EXPECT_EQ(browser->lvAccts->selCount(), 2 - step);
            answer(dialog, siteReply(sent[0]));
        }
    });
    browser->SetAccounts();
    // R:: is read alone: the colons stay and the places for write and delete are empty. A VSET and
    // an FSET without a choice become /NOVSET and /NOFSET, which take the old defaults away from
    // each account.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "SET ACCOUNT OPER /REPORT /ENABLED /GROUP=USERS /RIGHTS=R:: /NOVSET /NOFSET",
                         "SET ACCOUNT CLERK /REPORT /ENABLED /GROUP=USERS /RIGHTS=R:: /NOVSET /NOFSET",
                         "SET ACCOUNT SQLBK /REPORT /ENABLED /GROUP=USERS /RIGHTS=R:: /NOVSET /NOFSET",
                     }));
    EXPECT_EQ(browser->lvAccts->selCount(), 0);
    const std::vector<std::string> listed = answered();
    // One listing serves all three changes; it is requested after the dialog has closed and not
    // after each line.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(browser->lvAccts->findCaption("SQLBK")->SubItem(1), "USERS");
}

//! The signed-on ADMIN's own password through Set Account, with the privileges the test gives the session.
class OwnPassword : public AccountDialogs
{
protected:
    //! The line Set sends for ADMIN with the new password; the dialog's hint.
    std::vector<std::string> change(uint32_t privileges, const char* newPassword, bool expectRefusal = false)
    {
        // The privileges and the password of the session have to be in place before the dialog
        // opens, because it takes over the current password then and decides by the privileges how
        // the new one is sent.
        main->Privs = privileges;
        main->Password.assign("ADMIN1");
        selectRows(*browser->lvAccts, {"ADMIN"});
        std::vector<std::string> lines;
        whileShown<TfrmAcctSet>([&](TfrmAcctSet& dialog) {
            EXPECT_EQ(dialog.Props.pwAcct->PWCurrent.reveal(), "ADMIN1");
            answer(dialog, siteReply(commands().at(0)));
            // The first answer is for the account, the second for the FSET list that is requested
            // because of it. Both must be in before Set, or the line would lack the FSET.
            answer(dialog, siteReply(commands().at(0)));
            EXPECT_EQ(dialog.Props.cbxFSET->currentText(), "DATA");
            dialog.chkChangePW->click();
            dialog.Props.pwAcct->PWResult.assign(newPassword);
            if (expectRefusal)
                m_boxes.answer(ModalResult::Ok);
            dialog.btnOK->click();
            lines = commands();
            // A canned answer stands in for the site's reply when a test has set one; without it
            // the site itself carries out the line.
            if (!lines.empty())
                answer(dialog, m_cannedAnswer.empty() ? siteReply(lines.back()) : m_cannedAnswer);
        });
        browser->SetAccounts();
        // Takes the listing that may follow, so that it does not turn up among the next commands.
        answered();
        return lines;
    }

    std::string m_cannedAnswer;
};

// The new password goes twice, separated by "~", and the current one is left out. The line names
// no account, as it is the signed-on one's own. After the success the session must hold the new
// password too.
TEST_F(OwnPassword, WithAnyAccountTheNewPasswordGoesTwiceAndBecomesTheSessionsPassword)
{
    const std::vector<std::string> lines = change(Priv::ANYACCOUNT, "NEWPW2");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "SET ACCOUNT /REPORT /ENABLED /GROUP=USERS /RIGHTS=R:W:D /VSET=PRIMARY1 /FSET=DATA "
                        "/NEWPASSWORD~NEWPW2~NEWPW2");
    EXPECT_EQ(main->Password.reveal(), "NEWPW2");
}

// Here the current password leads, so three parts follow the keyword: ADMIN1, then NEWPW3 twice.
TEST_F(OwnPassword, WithPasswordOnlyTheCurrentOneGoesFirst)
{
    // The site's session is ADMIN's, who may set any password: the storage manager's answer is the test's.
    m_cannedAnswer = "ACCOUNT ADMIN Updated";
    const std::vector<std::string> lines = change(Priv::PASSWORD | Priv::SHOW, "NEWPW3");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" /NEWPASSWORD~ADMIN1~NEWPW3~NEWPW3"), std::string::npos) << lines[0];
    EXPECT_EQ(main->Password.reveal(), "NEWPW3");
}

// The missing privilege stops only the password: after the message the other settings are still
// sent, and this success must not put NEWPW4 into the session, whose real password is still
// ADMIN1.
TEST_F(OwnPassword, WithoutEitherTheLineGoesWithoutThePasswordAndTheSessionKeepsItsOwn)
{
    const std::vector<std::string> lines = change(Priv::SHOW, "NEWPW4", true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("NEWPASSWORD"), std::string::npos) << lines[0];
    EXPECT_TRUE(m_boxes.texts().back().startsWith("You do not have sufficient privileges to  change your password."));
    EXPECT_EQ(main->Password.reveal(), "ADMIN1");
}

// Adds nothing to the account fixture; it gives the group tests a name of their own and the same
// two listings.
class GroupDialogs : public AccountDialogs
{
};

// Runs the dialog twice. With the box checked, "2" and MB become 2M; without it the line says 0
// outright instead of leaving the switch out. The clipboard is filled with other text first, since
// the dialog touches it and must leave alone what is not an account's defaults.
TEST_F(GroupDialogs, CreateSendsTheReservationOrNone)
{
    QGuiApplication::clipboard()->setText("unrelated text");
    for (const auto& [check, expected] :
         {std::pair{true, "CREATE GROUP G1 /REPORT /PERF_BUF=2M"}, {false, "CREATE GROUP G2 /REPORT /PERF_BUF=0"}}) {
        std::vector<std::string> lines;
        // `check` is a structured binding, so the function gets its own copy under the same name;
        // before C++20 such a name could not be captured directly.
        whileShown<TfrmGrpCreate>([&, check = check](TfrmGrpCreate& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Create Group");
            EXPECT_FALSE(dialog.btnOK->isEnabled());
            EXPECT_FALSE(dialog.edtReserve->isEnabled());
            QTest::keyClicks(dialog.edtName, check ? "g1" : "g2");
            if (check) {
                dialog.chkReserve->click();
                EXPECT_TRUE(dialog.edtReserve->isEnabled());
                QTest::keyClicks(dialog.edtReserve, "2");
                dialog.cbxReserve->setCurrentText("MB");
                EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "create-group").isEmpty());
            }
            dialog.btnOK->click();
            lines = commands();
            ASSERT_EQ(lines.size(), 1u);
            answer(dialog, siteReply(lines[0]));
            EXPECT_EQ(dialog.Hint, "Modified");
        });
        browser->CreateGroup();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], expected);
        EXPECT_EQ(answered(), std::vector<std::string>{"SHOW GROUP * /XML /PERF_BUF"});
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "unrelated text");
    EXPECT_NE(browser->lvGroups->findCaption("G1"), nullptr);
    // Asks the site itself whether the reservation was stored, independently of what the browser
    // shows.
    EXPECT_EQ(siteReply("SHOW GROUP G1 /PERF_BUF /XML").find("<PB_MINIMUM>2M</PB_MINIMUM>") != std::string::npos, true);
}

// The function is empty on purpose of the check: showing the dialog is enough to reduce
// "GROUP=USERS VSET=PRIMARY1 FSET=DATA" to "USERS", which can then be pasted as a name.
TEST_F(GroupDialogs, TheClipboardKeepsTheGroupOfAnAccountsDefaults)
{
    QGuiApplication::clipboard()->setText("GROUP=USERS VSET=PRIMARY1 FSET=DATA");
    whileShown<TfrmGrpCreate>([&](TfrmGrpCreate&) {});
    browser->CreateGroup();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "USERS");
}

// Set Group fills in the stored reservation, 512 KB, and keeps its button off until something
// changes. The amount is then checked before sending: text that is no plain number and an empty
// field are refused with different messages, while 3 with GB goes out as 3G.
TEST_F(GroupDialogs, SetReadsTheReservationAndChecksTheAmount)
{
    selectRows(*browser->lvGroups, {"SQLDATA"});
    whileShown<TfrmGrpCreate>([&](TfrmGrpCreate& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Set Group");
        EXPECT_EQ(dialog.btnOK->text(), "Set");
        EXPECT_FALSE(dialog.edtName->isEnabled());
        const std::vector<std::string> sent = commands();
        ASSERT_EQ(sent, std::vector<std::string>{"SHOW GROUP SQLDATA /PERF_BUF /XML"});
        answer(dialog, siteReply(sent[0]));
        EXPECT_TRUE(dialog.chkReserve->isChecked());
        EXPECT_EQ(dialog.edtReserve->text(), "512");
        EXPECT_EQ(dialog.cbxReserve->currentText(), "KB");
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        // Typed "1,024" passes the numbers filter but is no plain number: the range message, nothing sent.
        dialog.edtReserve->clear();
        QTest::keyClicks(dialog.edtReserve, "1,024");
        EXPECT_EQ(dialog.edtReserve->text(), "1,024");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        EXPECT_TRUE(commands().empty());
        EXPECT_EQ(m_boxes.texts().back(),
                  "Valid reservation amount range is 0 - 4,294,967,295 bytes; please re-enter.");
        dialog.edtReserve->clear();
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        EXPECT_EQ(m_boxes.texts().back(), "You must enter an amount to reserve.");
        EXPECT_TRUE(commands().empty());
        dialog.edtReserve->setText("3");
        dialog.cbxReserve->setCurrentText("GB");
        dialog.btnOK->click();
        const std::vector<std::string> line = commands();
        ASSERT_EQ(line, std::vector<std::string>{"SET GROUP SQLDATA /REPORT /PERF_BUF=3G"});
        answer(dialog, siteReply(line[0]));
    });
    browser->SetGroup();
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW GROUP * /XML /PERF_BUF"});

    // An amount above the range, as only the group information can give it, is refused also unchecked.
    selectRows(*browser->lvGroups, {"SQLDATA"});
    whileShown<TfrmGrpCreate>([&](TfrmGrpCreate& dialog) {
        commands();
        // 5000000000 is above 4,294,967,295 even before the K is applied. The document is the
        // test's own, in place of the site's answer.
        answer(dialog, recordDocument("GROUPINFO", {{"GROUP", "SQLDATA"}, {"PB_MINIMUM", "5000000000K"}}));
        EXPECT_EQ(dialog.edtReserve->text(), "5000000000");
        // The box was checked by the reservation just read, so this click clears it. The amount is
        // checked all the same and nothing is sent.
        dialog.chkReserve->click();
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        EXPECT_TRUE(commands().empty());
        EXPECT_EQ(m_boxes.texts().back(),
                  "Valid reservation amount range is 0 - 4,294,967,295 bytes; please re-enter.");
    });
    browser->SetGroup();
}

// The group USERS exists already, so the site answers with an advisory: the dialog closes, but its
// hint stays empty and the browser does not list again. The hint "Modified" is what the successful
// cases leave instead.
TEST_F(GroupDialogs, AnAdvisoryClosesWithoutListingAgainAndAnOlderReleaseSendsNoReservation)
{
    whileShown<TfrmGrpCreate>([&](TfrmGrpCreate& dialog) {
        QTest::keyClicks(dialog.edtName, "USERS");
        dialog.btnOK->click();
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, siteReply(commands().at(0)));
        EXPECT_TRUE(dialog.Hint.isEmpty());
    });
    browser->CreateGroup();
    EXPECT_TRUE(commands().empty());

    // The release is changed between the two dialogs; the second must hide the reservation and
    // leave /PERF_BUF out, not send it as 0.
    main->QNVer.Release = "5.2";
    std::vector<std::string> lines;
    whileShown<TfrmGrpCreate>([&](TfrmGrpCreate& dialog) {
        EXPECT_FALSE(dialog.chkReserve->isVisible());
        QTest::keyClicks(dialog.edtName, "OLDGRP");
        dialog.btnOK->click();
        lines = commands();
        answer(dialog, siteReply(lines.at(0)));
    });
    browser->CreateGroup();
    EXPECT_EQ(lines, std::vector<std::string>{"CREATE GROUP OLDGRP /REPORT"});
}

} // namespace

namespace {

//! The group dialog in the older configuration: the name field only.
class OlderGroupDialog : public AccountDialogs
{
protected:
    void SetUp() override
    {
        // Has to come before the base class's SetUp, which sets up the session and already sends
        // the two listings in the chosen configuration.
        m_configuration = Configuration::Older;
        AccountDialogs::SetUp();
    }
};

// The older configuration has the same effect as the older release above: the three reservation
// controls are hidden and the line ends with /REPORT.
TEST_F(OlderGroupDialog, HasOnlyTheNameAndSendsNoReservation)
{
    // Makes sure that the configuration took effect; otherwise the rest would be checked against
    // the wrong build.
    ASSERT_TRUE(main->OlderBuild());
    std::vector<std::string> lines;
    whileShown<TfrmGrpCreate>([&](TfrmGrpCreate& dialog) {
        EXPECT_FALSE(dialog.chkReserve->isVisible());
        EXPECT_FALSE(dialog.edtReserve->isVisible());
        EXPECT_FALSE(dialog.cbxReserve->isVisible());
        QTest::keyClicks(dialog.edtName, "OLDER1");
        dialog.btnOK->click();
        lines = commands();
        answer(dialog, siteReply(lines.at(0)));
    });
    browser->CreateGroup();
    EXPECT_EQ(lines, std::vector<std::string>{"CREATE GROUP OLDER1 /REPORT"});
}

//! The account dialogs in the older configuration: SHOW ACCOUNT without /XML, its plain listing read by keyword.
class OlderAccountDialogs : public AccountDialogs
{
protected:
    void SetUp() override
    {
        // The same order as in the group fixture: the configuration first, then the listings that
        // depend on it.
        m_configuration = Configuration::Older;
        AccountDialogs::SetUp();
    }

    //! Answers each request of the dialog with the site's reply until it asks for the account; that line.
    std::string answerUntilAccount(const TStorageDialog& dialog)
    {
        // Ten steps bound the loop if the dialog keeps asking for other things. The account's line
        // is returned unanswered, so that the caller can check it and give the answer. If no such
        // line comes, the result is empty and the caller's comparison fails.
        for (int step = 0; step < 10; ++step) {
            const std::vector<std::string> sent = commands();
            if (sent.empty())
                break;
            if (sent.back().starts_with("SHOW ACCOUNT"))
                return sent.back();
            answer(dialog, siteReply(sent.back()));
        }
        return {};
    }
};

// Takes the three dialogs through the plain listing one after the other. They are opened directly,
// not through the browser's actions, so each gets what those would have given it from the test.
TEST_F(OlderAccountDialogs, PropertiesAndSetReadThePlainListing)
{
    ASSERT_TRUE(main->OlderBuild());
    whileShown<TfrmAcctProps>([&](TfrmAcctProps& dialog) {
        const std::string line = answerUntilAccount(dialog);
        ASSERT_EQ(line, "SHOW ACCOUNT OPER /FULL");
        const std::string listing = siteReply(line);
        // Without a "<" the answer cannot be an XML document, so the values that follow were read
        // from the plain text.
        ASSERT_EQ(listing.find("<"), std::string::npos) << listing;
        answer(dialog, listing);
        expectOperProperties(dialog);
        const QStringList privileges = texts(*dialog.lbxPrivs);
        EXPECT_TRUE(privileges.contains("CONSOLE")) << privileges.join(',').toStdString();
        EXPECT_TRUE(privileges.contains("FILE")) << privileges.join(',').toStdString();
        dialog.setModalResult(ModalResult::Cancel);
    });
    // The dialog takes the name of its account from the hint, which has to be set before it is
    // shown and sends its request.
    openDialog<TfrmAcctProps>(*main, browser, [](TfrmAcctProps& dialog) { dialog.Hint = "OPER"; });

    whileShown<TfrmAcctSet>([&](TfrmAcctSet& dialog) {
        const std::string line = answerUntilAccount(dialog);
        ASSERT_EQ(line, "SHOW ACCOUNT OPER /FSET /VSET /PRIVILEGE");
        answer(dialog, siteReply(line));
        // The FSET is held in this field from the account's listing on, before any FSET list has
        // been answered here.
        EXPECT_EQ(dialog.KeptFSET, "DATA");
        EXPECT_TRUE(dialog.Props.chkRead->isChecked());
        EXPECT_TRUE(dialog.Props.chkWrite->isChecked());
        EXPECT_FALSE(dialog.Props.chkDel->isChecked());
        EXPECT_TRUE(dialog.Props.radEnabled->isChecked());
        EXPECT_TRUE(texts(*dialog.Props.lstAssigned).contains("CONSOLE"));
        dialog.setModalResult(ModalResult::Cancel);
    });
    openDialog<TfrmAcctSet>(*main, browser, [this](TfrmAcctSet& dialog) {
        // Both are set before the dialog is shown, because the account in the name field is read
        // on opening.
        dialog.Browser = browser;
        dialog.edtAcctName->setText("OPER");
    });

    // Copy from reads the other account's plain listing.
    whileShown<TfrmAcctNew>([&](TfrmAcctNew& dialog) {
        (void)answerUntilAccount(dialog);
        // The entry is added by hand, so the choice exists whatever the dialog has filled in; the
        // requests made on opening have been answered before.
        dialog.cbxCopy->addItem("CLERK");
        dialog.cbxCopy->setCurrentText("CLERK");
        emit dialog.cbxCopy->activated(dialog.cbxCopy->currentIndex());
        const std::string line = answerUntilAccount(dialog);
        ASSERT_EQ(line, "SHOW ACCOUNT CLERK /FULL");
        answer(dialog, siteReply(line));
        EXPECT_TRUE(dialog.Props.chkRead->isChecked());
        // CLERK may read but not write, so a reader that set the rights without looking at the
        // listing would fail here.
        EXPECT_FALSE(dialog.Props.chkWrite->isChecked());
        EXPECT_TRUE(texts(*dialog.Props.lstAssigned).contains("PASSWORD"))
            << texts(*dialog.Props.lstAssigned).join(',').toStdString();
        dialog.setModalResult(ModalResult::Cancel);
    });
    openDialog<TfrmAcctNew>(*main, browser);
}

} // namespace
