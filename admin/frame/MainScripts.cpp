// The main form's commands of scripts, SQL and command help: the script editor, the script player and its window,
// the SQL console and the command help viewer.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/BrowserLink.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ModalDialogs.h"
#include "admin/frame/ModalScope.h"
#include "admin/frame/QNHelp.h"
#include "admin/frame/SQLCons.h"
#include "admin/frame/ScrMaker.h"
#include "admin/frame/ScrPlayer.h"
#include "admin/frame/WorkingWindow.h"

#include "ui/FileChooser.h"
#include "ui/Handlers.h"

#include <QAction>
#include <QLabel>
#include <QPointer>

namespace arkadmin {

// Binds each menu item to its handler through one table, so another script command needs only
// another row.
void TfrmMain::connectScriptCommands()
{
    const std::pair<MenuCommand, void (TfrmMain::*)()> commands[] = {
        {MenuCommand::ScrMaker, &TfrmMain::miScrMakerClick},
        {MenuCommand::ScrPlayer, &TfrmMain::miScrPlayerClick},
        {MenuCommand::CmdLangHelp, &TfrmMain::miCmdLangHelpClick},
        {MenuCommand::ISQL, &TfrmMain::miISQLClick},
    };
    for (const auto& [command, handler] : commands) {
        QAction* item = menuItem(command);
        // Must come before the connect, as it removes every receiver of the item's triggered
        // signal. It also means that running this method twice does not make a handler fire twice.
        QObject::disconnect(item, &QAction::triggered, nullptr, nullptr); // the "not available" box of old
        ui::connect(item, &QAction::triggered, this, handler);
    }
}

TfrmScrPlayer* TfrmMain::OpenScrPlayer(std::string_view FileName)
{
    TfrmScrPlayer* player = openWorkingWindow<TfrmScrPlayer>(
        *this, "Attempt to create ScriptPlayer window failed.",
        [&](TfrmScrPlayer& created) {
            const QString file = QString::fromStdString(std::string(FileName));
            // Only the file name goes into the caption: "/scripts/nightly.scr" gives "Script:
            // nightly.scr", while Hint below keeps the full path.
            const QString caption = QStringLiteral("Script: ") +
                                    QString::fromStdString(std::filesystem::path(file.toStdString()).filename());
            created.Hint = file;
            created.setWindowTitle(caption);
            created.lblTitle->setText(caption);
        },
        [](TfrmScrPlayer& created) { created.Connect(); });
    if (player)
        LastScrPlayer = player;
    return player;
}

// The caption comes from DBName but the connection id comes from the browser's current database,
// so a caller should pass the name of that same database, as miISQLClick does.
TfrmSQLCons* TfrmMain::OpenSQLCons(std::string_view DBName)
{
    const BrowserLink* link = browser();
    // Read before the window is created, so the id belongs to the database that was current when
    // the command was given.
    const std::optional<BrowserLink::DatabaseNode> node = link ? link->currentDatabase() : std::nullopt;
    TfrmSQLCons* console = openWorkingWindow<TfrmSQLCons>(
        *this, "Attempt to create ISQL window failed.",
        [&](TfrmSQLCons& created) {
            created.setWindowTitle(QStringLiteral("Interactive SQL - DB: ") +
                                   QString::fromStdString(std::string(DBName)));
            // 0 stands for no current database, which includes having no browser.
            created.ConnId = node ? node->connId : 0;
        },
        [](TfrmSQLCons&) {});
    if (console)
        LastSQLCons = console;
    return console;
}

void TfrmMain::miISQLClick()
{
    const BrowserLink* link = browser();
    const std::optional<BrowserLink::DatabaseNode> node = link ? link->currentDatabase() : std::nullopt;
    // The node is empty both without a browser and without a current database; one warning covers
    // the two cases.
    if (!node) {
        GenFuncs::ShowWarningBox("It's not clear which database you want to work with.  Please select a database and "
                                 "retry this procedure.");
        return;
    }
    (void)OpenSQLCons(node->name);
}

void TfrmMain::miScrMakerClick()
{
    openModalDialog<TfrmScrMaker>(*this);
}

void TfrmMain::miCmdLangHelpClick()
{
    openCommandHelp(*this);
}

void TfrmMain::miScrPlayerClick()
{
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::OpenFile;
    request.filter = QStringLiteral("Script files (*.scr)|*.SCR");
    // The user's script folder wins; when it is empty, the chooser starts in the default folder
    // derived from the installation folder.
    request.folder = QString::fromStdString(AdminPrefs.ScriptDir.empty()
                                                ? defaultScriptFolder(environment().installationFolder).string()
                                                : AdminPrefs.ScriptDir);
    // The chooser and the confirmation both run nested event loops in which this form may go away,
    // so the pointer is tested after each of them.
    const QPointer<TfrmMain> self(this);
    std::optional<QString> chosen;
    {
        // The inner block ends the scope as soon as the chooser returns. ConfirmBox opens a scope
        // of its own for the next modal call.
        const ModalScope modal;
        chosen = ui::chooseFile(this, request);
    }
    // self is tested first because Closing() would otherwise be called on a destroyed form. A
    // cancelled chooser leaves chosen empty.
    if (!self || Closing() || !chosen || chosen->isEmpty())
        return;
    const std::string file = chosen->toStdString();
    const bool start = GenFuncs::ConfirmBox("Start playback of script file\r\n" + file + "'?", ui::ModalResult::Ok);
    // Repeats the test, since the form may have begun to close while the question was on screen.
    if (!self || Closing() || !start)
        return;
    (void)OpenScrPlayer(file);
}

} // namespace arkadmin
