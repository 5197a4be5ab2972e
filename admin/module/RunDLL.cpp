// The entry of the administration plug-in module (libarkadmin.so): the shell calls it once for every opened
// administration shortcut. Each call makes one instance of the plug-in, with the machine's registry.
#include "admin/browser/Base.h"
#include "admin/frame/BrowserFactory.h"
#include "admin/frame/Main.h"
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
    arkadmin::RunPlugin(parentWnd, intf, {platform::Registry::machine(), platform::installationFolder()});
}
