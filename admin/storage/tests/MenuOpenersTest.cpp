// The main form's menu items of the system operations on the fake shell, with the browser started on the sample
// site: each item opens its dialog (the schedule in browse mode), the session defaults send only the boxes
// changed and the main form takes them over, and an accepted shutdown "now" ends the plug-in after its warning,
// while a delayed one leaves it running.
#include "admin/frame/CommandDialogs.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/frame/CommandStates.h"
#include "admin/storage/ChkPnt.h"
#include "admin/storage/CurrUser.h"
#include "admin/storage/Migrate.h"
#include "admin/storage/NewLog.h"
#include "admin/storage/RsrvSys.h"
#include "admin/storage/Schedule.h"
#include "admin/storage/SendMsg.h"
#include "admin/storage/ShutDown.h"

#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

class MenuOpeners : public ObjectDialogs
{
protected:
    // The base class comes first because it starts the browser and answers the start-up chain; the
    // session values are set after that so that they are the ones the dialogs find.
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        main->Account = "ADMIN";
        main->UserID = "0042";
        main->LoginTime = "05-Dec-2026 14:00";
        main->DefGroup = "USERS";
        main->DefVSET = "PRIMARY1";
        main->DefFSET = "DATA";
        main->AccountVSET = "PRIMARY1";
    }

    // QAction::trigger does nothing on a disabled item, so the item is enabled first and the test
    // does not depend on the state the main form gave it.
    void trigger(MenuCommand command)
    {
        QAction* item = main->menuItem(command);
        item->setEnabled(true);
        item->trigger();
    }

    // Qt emits activated for a choice by the user and not for setCurrentIndex, so the signal is
    // sent by hand. A text that is not in the box gives index -1 and clears the choice.
    static void choose(QComboBox* box, const QString& text)
    {
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }

    static QStringList items(const QComboBox& box)
    {
        QStringList texts;
        for (int index = 0; index < box.count(); ++index)
            texts << box.itemText(index);
        return texts;
    }
};

TEST_F(MenuOpeners, EachItemOpensItsDialog)
{
    struct Case
    {
        MenuCommand command;
        const char* name;
        const char* caption;
    };
    const Case cases[] = {
        {MenuCommand::Checkpoint, "frmChkPnt", "Checkpoint"},
        {MenuCommand::CurrUser, "frmCurrUser", "Session Defaults"},
        {MenuCommand::NewLog, "frmNewLog", "New Log"},
        {MenuCommand::ReserveSys, "frmRsrvSys", "Reserve System"},
        {MenuCommand::SendMessage, "frmSendMsg", "Send Message"},
        {MenuCommand::Shutdown, "frmShutDown", "Shut Down Arkelon"},
        {MenuCommand::Migrate, "frmMigrate", "Migrate"},
        {MenuCommand::Schedule, "frmSchedule", "Schedule"},
    };
    for (const Case& c : cases) {
        // The names live outside the body: if the dialog never shows they stay empty and the
        // comparisons after the trigger fail.
        QString name, caption;
        whileShown<TStorageDialog>([&](TStorageDialog& dialog) {
            name = dialog.objectName();
            caption = dialog.windowTitle();
            EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "menu-" + name).isEmpty());
        });
        trigger(c.command);
        // Takes away whatever the dialog sent while it was open, so that the next case starts with
        // nothing pending.
        commands();
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(caption, c.caption);
    }

    // The menu's schedule comes up in browse mode: nothing chosen, every event listed.
    bool fromMenu = false;
    // The body has to be registered before the trigger, because the dialog is modal and the
    // trigger returns after it has closed.
    whileShown<TfrmSchedule>([&](TfrmSchedule& dialog) {
        fromMenu = dialog.FromMenu;
        answerAll(dialog);
        EXPECT_EQ(dialog.cbxCmd->currentIndex(), -1);
        EXPECT_TRUE(dialog.edtParams->text().isEmpty());
    });
    trigger(MenuCommand::Schedule);
    EXPECT_TRUE(fromMenu);
}

TEST_F(MenuOpeners, SessionDefaultsSendTheChangedBoxesAndTheMainFormTakesThemOver)
{
    whileShown<TfrmCurrUser>([&](TfrmCurrUser& dialog) {
        EXPECT_EQ(dialog.edtName->text(), "ADMIN - 0042");
        EXPECT_EQ(dialog.edtLogin->text(), "05-Dec-2026 14:00");
        EXPECT_EQ(items(*dialog.cbxGroup).first(), "(Account Default)");
        EXPECT_TRUE(items(*dialog.cbxGroup).contains("SQLDATA"));
        EXPECT_EQ(dialog.cbxGroup->currentText(), "USERS");
        EXPECT_EQ(dialog.cbxVSET->currentText(), "PRIMARY1");
        // Nothing differs from the session's defaults yet, so there is nothing to send.
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        // The FSET list depends on the VSET shown, so it is requested for PRIMARY1; once the reply
        // is in, the session's own FSET is the one selected.
        EXPECT_EQ(answerAll(dialog), std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /XML"});
        EXPECT_EQ(dialog.cbxFSET->currentText(), "DATA");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "session-defaults").isEmpty());

        // Only the FSET changed; an advisory keeps the dialog for another attempt.
        choose(dialog.cbxFSET, "LOGFS");
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        // This Ok is for the box that the error reply raises. The second attempt succeeds and
        // needs none.
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        EXPECT_EQ(commands(), std::vector<std::string>{"SET USER /FSET=LOGFS"});
        answer(dialog, "%QN-E-NOPRIV, insufficient privilege");
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);

        // The group back to the account's default goes as a bare qualifier.
        choose(dialog.cbxGroup, "(Account Default)");
        // The refused attempt changed no default, so the FSET still counts as changed and goes out
        // again next to the group. The VSET is still PRIMARY1 and is left out.
        dialog.btnOK->click();
        EXPECT_EQ(commands(), std::vector<std::string>{"SET USER /GROUP /FSET=LOGFS"});
        answer(dialog, "APICMDEND");
    });
    trigger(MenuCommand::CurrUser);
    // The entry for the account's default is kept as an empty text, not as its caption.
    EXPECT_EQ(main->DefGroup, "");
    EXPECT_EQ(main->DefVSET, "PRIMARY1");
    EXPECT_EQ(main->DefFSET, "LOGFS");
    EXPECT_TRUE(main->DefaultsChanged);
    EXPECT_TRUE(main->panelText(0).contains("FSET=LOGFS")) << main->panelText(0).toStdString();

    // The account's default VSET lists its FSETs with the account's default first.
    main->DefaultsChanged = false;
    whileShown<TfrmCurrUser>([&](TfrmCurrUser& dialog) {
        // Answers the FSET request of the opening first; otherwise its line would turn up among
        // those expected for BACKUP1.
        answerAll(dialog);
        choose(dialog.cbxVSET, "BACKUP1");
        EXPECT_EQ(answerAll(dialog), std::vector<std::string>{"SHOW FSET * /VSET=BACKUP1 /XML"});
        EXPECT_EQ(items(*dialog.cbxFSET), QStringList{"BKFS"});
        // The caption itself never goes into the command: the account's VSET, PRIMARY1 in this
        // fixture, stands in for it, so BACKUP1's list with its single BKFS is replaced.
        choose(dialog.cbxVSET, "(Account Default)");
        EXPECT_EQ(answerAll(dialog), std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /XML"});
        EXPECT_EQ(items(*dialog.cbxFSET).first(), "(Account Default)");
        dialog.btnCancel->click();
    });
    trigger(MenuCommand::CurrUser);
    EXPECT_FALSE(main->DefaultsChanged);
}

TEST_F(MenuOpeners, AShutdownNowEndsThePluginAfterItsWarning)
{
    whileShown<TfrmShutDown>([&](TfrmShutDown& dialog) {
        // The delayed form goes out as /DELAY=1, and its two boxes are answered in advance. After
        // the reply the main form must not be closing.
        dialog.radAfter->setChecked(true);
        m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
        dialog.btnOKClick();
        EXPECT_EQ(commands(), std::vector<std::string>{"SHUTDOWN /DELAY=1 /NOCONFIRM"});
        answer(dialog, "Arkelon QN: SHUTDOWN COMMENCES IN 1 MINUTES");
    });
    trigger(MenuCommand::Shutdown);
    EXPECT_FALSE(main->Closing());

    whileShown<TfrmShutDown>([&](TfrmShutDown& dialog) {
        EXPECT_TRUE(dialog.radNow->isChecked());
        // One answer more than in the delayed case, for the warning that follows the reply. The
        // boxes take their answers in order, so a missing one would leave the last box without an
        // answer.
        m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok);
        dialog.btnOKClick();
        EXPECT_EQ(commands(), std::vector<std::string>{"SHUTDOWN /NOW /NOCONFIRM"});
        answer(dialog, "APICMDEND");
    });
    trigger(MenuCommand::Shutdown);
    // The warning has to be the last box, with the main form closing once the dialog is done.
    EXPECT_EQ(m_boxes.texts().back(), kShutdownWarning);
    EXPECT_TRUE(main->Closing());
}

} // namespace
