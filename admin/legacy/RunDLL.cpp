// The entry of the older administration module (libreladmin.so), for storage managers whose relational manager is
// older than 2.3: the same units as libarkadmin.so in the older configuration, with that build's own dialogs.
#include "admin/browser/Base.h"
#include "admin/frame/BrowserFactory.h"
#include "admin/legacy/OlderPlugin.h"
#include "admin/database/DatabaseOpeners.h"
#include "admin/storage/Openers.h"

#include "platform/InstallFolder.h"
#include "platform/Registry.h"
#include "ui/PluginExport.h"

HG_PLUGIN_EXPORT void RunDLL(QWidget* parentWnd, hgshared::THGInterface*& intf)
{
    arkadmin::setBrowserFactory([](QWidget* parent) { return new arkadmin::TfrmBase(parent); });
    arkadmin::installStorageDialogs();
    arkadmin::installDatabaseDialogs();
    // An exception leaving here makes the shell's load fail, as the interface contract says.
    arkadmin::legacy::RunOlderPlugin(parentWnd, intf, {platform::Registry::machine(), platform::installationFolder()});
}
