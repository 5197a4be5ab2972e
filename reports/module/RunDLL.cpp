// The entry of the report plug-in module (libarkeo.so): the shell calls it once for every opened report
// shortcut. Each call makes one main window, with the machine's registry.
#include "reports/Main.h"

#include "platform/Registry.h"
#include "ui/PluginExport.h"

HG_PLUGIN_EXPORT void RunDLL(QWidget* parentWnd, hgshared::THGInterface*& intf)
{
    // An exception leaving here makes the shell's load fail, as the interface contract says.
    arkeo::RunPlugin(parentWnd, intf, {platform::Registry::machine()});
}
