// The main form's command table on a fake shell: every dialog command opens its dialog (here its least form) with
// the main form and the table's presets, and the follow-ups take what the dialog left: new session defaults, the
// end of the instance after a shutdown, the status window after a volume move; the two searches wait for an
// outstanding request and the file search asks for its rights.
#include "PluginFixture.h"

#include "admin/frame/CommandDialogs.h"
#include "admin/frame/LeastDialogs.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/TaskSession.h"

#include "ui/Screen.h"

#include <QComboBox>
#include <QTimer>
#include <QToolButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Each test starts with a main form open on a fake shell, with all rights, all menu entries and
// both search buttons enabled, and no request outstanding. The tests then trigger a command
// through shownBy, which stands in for the user at the dialog, and check what the form did
// afterwards.
class MainCommands : public PluginTest
{
protected:
    void SetUp() override
    {
        main = open(shell);
        main->Account = "ADMIN";
        main->UserID = "00001";
        // With every right held, no command is turned away for missing rights. The search test
        // narrows this down on its own.
        main->Privs = Priv::ALLPRIVILEGE;
        // An action that was disabled does not trigger and a disabled button ignores click(), so
        // without these two loops the tests would see no dialog at all.
        for (const MenuEntry& entry : kMainMenu)
            main->menuItem(entry.command)->setEnabled(true);
        for (QToolButton* button : {main->btnFileSearch, main->btnVolSearch})
            button->setEnabled(true);
        // The cursor belongs to the one Screen object of the process, so a busy cursor left set
        // elsewhere would hold back both searches here.
        ui::Screen::instance().setCursor(ui::Cursor::Default); // no request outstanding
    }
    void TearDown() override
    {
        // The hook is global and may still refer to locals of a finished test, as it does after
        // the test with the throwing dialog. The same holds for the opener reset on the next line.
        least::aboutToShow = nullptr;
        setCommandDialogOpener({});
        ui::Screen::instance().setCursor(ui::Cursor::Default);
    }

    //! Runs the trigger with each least form answered by `answer`; the dialogs shown, by class name.
    std::vector<QString> shownBy(const std::function<void()>& trigger,
                                 std::function<void(least::TLeastDialog&)> answer = {})
    {
        std::vector<QString> shown;
        // The hook captures the local vector and the arguments by reference, so it must not stay
        // installed after this call returns.
        least::aboutToShow = [&](least::TLeastDialog& dialog) {
            shown.push_back(dialog.objectName());
            EXPECT_EQ(dialog.frmMain, main);
            if (answer)
                answer(dialog);
            // Closed as soon as its modal loop runs.
            QTimer::singleShot(0, &dialog, [&dialog] { dialog.setModalResult(ModalResult::Cancel); });
        };
        // The modal loop runs inside the trigger, so when it returns the dialog has been answered
        // and closed, and the follow-up of the command has run too.
        trigger();
        least::aboutToShow = nullptr;
        return shown;
    }

    FakeShell shell;
    TfrmMain* main = nullptr;
};

// Walks through all rows with one form. A command added to the main form's table is covered here
// only once it gets a row of its own.
TEST_F(MainCommands, EveryDialogCommandOpensItsForm)
{
    struct Case
    {
        MenuCommand command;
        const char* className;
        const char* caption;
    };
    const Case cases[] = {
        {MenuCommand::SendMessage, "frmSendMsg", "Send Message"},
        {MenuCommand::PrnLabel, "frmPrnLabel", "Print Label"},
        {MenuCommand::CurrUser, "frmCurrUser", "Session Defaults"},
        {MenuCommand::ExtractDir, "frmExtract", "Extract Directory"},
        {MenuCommand::RestoreDir, "frmRestoreDir", "Restore Directory"},
        {MenuCommand::Archive, "frmArchive", "Archive"},
        {MenuCommand::FileBkUp, "frmFileBkUp", "Backup"},
        {MenuCommand::CopyMove, "frmFileXfer", "Copy/Move File"},
        {MenuCommand::CreatePri, "frmCrPrimary", "Create Primary"},
        {MenuCommand::Relocate, "frmFileRelo", "Relocate"},
        {MenuCommand::Migrate, "frmMigrate", "Migrate"},
        {MenuCommand::WriteBack, "frmFileWrBack", "Write-back"},
        {MenuCommand::Purge, "frmPurge", "Purge"},
        {MenuCommand::FileRemove, "frmFileRemove", "Remove"},
        {MenuCommand::FileSearch, "frmFileWiz1", "File Search Criteria"},
        {MenuCommand::FreeExp, "frmFreeExp", "Free Expired Volumes"},
        {MenuCommand::VolMove, "frmVolMove", "Move Volume"},
        {MenuCommand::VolRecover, "frmVolRecov", "Recover Volume"},
        {MenuCommand::VolRetire, "frmRetire", "Retire Volume"},
        {MenuCommand::VolSearch, "frmVolWiz", "Volume Search Criteria"},
        {MenuCommand::Checkpoint, "frmChkPnt", "Checkpoint"},
        {MenuCommand::NewLog, "frmNewLog", "New Log"},
        {MenuCommand::ReserveSys, "frmRsrvSys", "Reserve System"},
        {MenuCommand::SysConfig, "frmSysParam", "System Configuration"},
        {MenuCommand::Schedule, "frmSchedule", "Schedule"},
        {MenuCommand::Shutdown, "frmShutDown", "Shut Down Arkelon"},
    };
    for (const Case& c : cases) {
        // Names the row in any failure message, since all rows share the same checks.
        SCOPED_TRACE(c.className);
        EXPECT_TRUE(TfrmMain::commandTableHandles(c.command));
        QString caption;
        // A value the form is not expected to have, so the check for 0 below passes only if the
        // hook really read StartMode from the volume form.
        int startMode = -2;
        const std::vector<QString> shown = shownBy([&] { main->menuItem(c.command)->trigger(); },
                                                   [&](least::TLeastDialog& dialog) {
                                                       // Title and start mode are read in the hook, as the
                                                       // dialog is at hand only while it is being shown.
                                                       caption = dialog.windowTitle();
                                                       if (auto* move = dynamic_cast<least::TfrmVolMove*>(&dialog))
                                                           startMode = move->StartMode;
                                                   });
        // Comparing the whole list also fails when a command opens no dialog or more than one.
        EXPECT_EQ(shown, std::vector<QString>{c.className});
        EXPECT_EQ(caption, c.caption);
        if (c.command == MenuCommand::VolMove) {
            EXPECT_EQ(startMode, 0);
        }
    }
    // No row may raise a message box. That includes Shutdown, whose form is closed here without
    // its hint, so the end of the instance is not announced.
    EXPECT_TRUE(m_boxes.texts().empty());
}

// The hint decides, not the modal result: shownBy closes both dialogs with Cancel, yet the second
// set of values is taken.
TEST_F(MainCommands, SessionDefaultsAreTakenOnlyWhenModified)
{
    main->DefGroup = "SYSTEM";
    main->DefVSET = "DEFAULT";
    main->DefFSET = "STD";
    const auto choose = [](const char* group, const char* vset, const char* fset, const char* hint) {
        return [=](least::TLeastDialog& dialog) {
            // The cast to a reference throws std::bad_cast if the command opened another form, so
            // a wrong dialog cannot pass unnoticed.
            auto& user = dynamic_cast<least::TfrmCurrUser&>(dialog);
            user.cbxGroup->setEditText(group);
            user.cbxVSET->setEditText(vset);
            user.cbxFSET->setEditText(fset);
            user.Hint = hint;
        };
    };
    // Without the hint the typed G1, V1 and F1 are dropped and the old defaults stay.
    shownBy([&] { main->menuItem(MenuCommand::CurrUser)->trigger(); }, choose("G1", "V1", "F1", ""));
    EXPECT_EQ(main->DefGroup, "SYSTEM");
    EXPECT_FALSE(main->DefaultsChanged);

    // The entry "(Account Default)" is stored as an empty group, BACKUP1 is taken as typed, and
    // the empty file set stays empty.
    shownBy([&] { main->menuItem(MenuCommand::CurrUser)->trigger(); },
            choose("(Account Default)", "BACKUP1", "", "Modified"));
    EXPECT_EQ(main->DefGroup, "");
    EXPECT_EQ(main->DefVSET, "BACKUP1");
    EXPECT_EQ(main->DefFSET, "");
    EXPECT_TRUE(main->DefaultsChanged);
    EXPECT_EQ(main->panelText(0), " Account: ADMIN  User: 00001   Defaults:  Group=  VSET=BACKUP1  FSET=");
    // A task session then sends the empty defaults.
    EXPECT_EQ(setUserLine({true, main->DefGroup, main->DefVSET, main->DefFSET}),
              "SET USER /GROUP= /VSET=BACKUP1 /FSET=");
}

TEST_F(MainCommands, AShutdownEndsTheInstanceWhateverTheResult)
{
    // The answer has to be waiting before the trigger, because the box comes up while the trigger
    // is still running.
    m_boxes.answer(ModalResult::Ok);
    // The dialog still closes with Cancel, so the hint alone brings about the message and the
    // closing.
    shownBy([&] { main->menuItem(MenuCommand::Shutdown)->trigger(); },
            [](least::TLeastDialog& dialog) { dialog.Hint = "Shutdown"; });
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "The Arkelon system with which this console was communicating has been shut down or "
                                  "will shut down shortly. Therefore, this instance of Arkelon/Admin will now "
                                  "terminate.");
    EXPECT_TRUE(main->Closing());
}

TEST_F(MainCommands, SwitchBringsTheStatusWindowForward)
{
    for (MenuCommand command : {MenuCommand::VolMove, MenuCommand::VolRecover, MenuCommand::VolRetire}) {
        // The fake shell keeps adding to this list, so it is emptied before each command to see
        // only that command's selection.
        shell.selected.clear();
        shownBy([&] { main->menuItem(command)->trigger(); },
                [](least::TLeastDialog& dialog) { dialog.Hint = "Switch"; });
        EXPECT_EQ(shell.selected, std::vector<QString>{"Arkelon Status"});
    }
    shell.selected.clear();
    // The same command without the hint leaves the windows as they are.
    shownBy([&] { main->menuItem(MenuCommand::VolMove)->trigger(); });
    EXPECT_TRUE(shell.selected.empty());
}

TEST_F(MainCommands, SearchesWaitForRequestsAndTheFileSearchForItsRights)
{
    // Each of the three busy cursors must hold back both ways in, the tool button and the menu
    // item.
    for (const ui::Cursor busy : {ui::Cursor::HourGlass, ui::Cursor::SQLWait, ui::Cursor::AppStart}) {
        ui::Screen::instance().setCursor(busy);
        EXPECT_TRUE(shownBy([&] { main->btnFileSearch->click(); }).empty());
        EXPECT_TRUE(shownBy([&] { main->menuItem(MenuCommand::VolSearch)->trigger(); }).empty());
    }
    // Back to the default cursor, so that the missing right is the only thing left to stop the
    // file search.
    ui::Screen::instance().setCursor(ui::Cursor::Default);

    main->Privs = Priv::SHOW; // no SETGROUP
    m_boxes.answer(ModalResult::Ok);
    EXPECT_TRUE(shownBy([&] { main->menuItem(MenuCommand::FileSearch)->trigger(); }).empty());
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].contains("( SHOW or FILE ) and SETGROUP"));

    // FILE meets the first half of the condition without SHOW, and SETGROUP the second, so the
    // search now opens.
    main->Privs = Priv::FILE | Priv::SETGROUP;
    shell.selected.clear();
    EXPECT_EQ(shownBy([&] { main->btnFileSearch->click(); }), std::vector<QString>{"frmFileWiz1"});
    EXPECT_EQ(shell.selected, std::vector<QString>{"Arkelon Resources"});
    shell.selected.clear();
    EXPECT_EQ(shownBy([&] { main->btnVolSearch->click(); }), std::vector<QString>{"frmVolWiz"});
    EXPECT_EQ(shell.selected, std::vector<QString>{"Arkelon Resources"});
}

TEST_F(MainCommands, AnInstalledOpenerTakesItsDialogsAndAThrowingDialogIsReleasedFirst)
{
    std::vector<CommandDialog> asked;
    // The opener is asked first for every dialog here. An outcome means it has dealt with the
    // dialog, while nullopt passes it on to the least form, so Schedule shows nothing and Archive
    // shows frmArchive.
    setCommandDialogOpener([&](TfrmMain&, CommandDialog kind) -> std::optional<CommandDialogOutcome> {
        asked.push_back(kind);
        if (kind != CommandDialog::Schedule)
            return std::nullopt;
        return CommandDialogOutcome{};
    });
    EXPECT_TRUE(shownBy([&] { main->menuItem(MenuCommand::Schedule)->trigger(); }).empty());
    EXPECT_EQ(shownBy([&] { main->menuItem(MenuCommand::Archive)->trigger(); }), std::vector<QString>{"frmArchive"});
    EXPECT_EQ(asked, (std::vector<CommandDialog>{CommandDialog::Schedule, CommandDialog::Archive}));

    // A QPointer turns null when its object is destroyed, which lets the test see whether the
    // dialog outlived the exception.
    QPointer<least::TLeastDialog> thrown;
    least::aboutToShow = [&](least::TLeastDialog& dialog) {
        thrown = &dialog;
        throw std::runtime_error("dialog failed");
    };
    // The opener from above is still installed and declines Purge, so the least form is made and
    // the hook throws before its modal loop starts. The expected exception also proves that the
    // hook ran, without which the null pointer below would mean nothing.
    EXPECT_THROW(openCommandDialog(*main, CommandDialog::Purge), std::runtime_error);
    EXPECT_TRUE(thrown.isNull());
}

} // namespace
