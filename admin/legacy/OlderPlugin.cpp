/*
 * Starts the plug-in in its older configuration and adds the locks item to its File submenu, whose
 * click runs the File Locks dialog modally and then deletes it.
 */
#include "admin/legacy/OlderPlugin.h"

#include "admin/legacy/FileLocks.h"
#include "admin/legacy/FileWaitOpener.h"

#include "ui/Handlers.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace arkadmin::legacy {

TfrmMain* RunOlderPlugin(QWidget* parentWnd, hgshared::THGInterface*& intf, PluginEnvironment environment)
{
    environment.configuration = Configuration::Older;
    // Installed before the main form exists, so no listing can be asked for without its runner.
    installOlderListings();
    TfrmMain* main = RunPlugin(parentWnd, intf, environment);
    // A null main form is handed back as it is; addLocksItem dereferences its argument.
    if (main)
        addLocksItem(*main);
    return main;
}

QAction* addLocksItem(TfrmMain& main)
{
    QMenu* file = main.menuItem(MenuCommand::File)->menu();
    QAction* item = file->addAction(QStringLiteral("&Locks..."));
    item->setObjectName(QStringLiteral("miLocks"));
    ui::connect(item, &QAction::triggered, &main, [&main] { miLocksClick(main); });
    return item;
}

void miLocksClick(TfrmMain& main)
{
    if (main.Closing())
        return;
    // Owned by the main form, which stays until the modal call has returned.
    const QPointer<TfrmFileLocks> form = new TfrmFileLocks(&main);
    form->frmMain = &main;
    main.CentreForm(form);
    (void)main.ShowModalForm(*form);
    delete form.data();
}

} // namespace arkadmin::legacy
