// The entry of the server administration plug-in module (libhgadmin2.so): the shell calls it once for every opened
// server administration shortcut. Each call makes one instance of the plug-in, with the machine's registry.
#include "serveradmin/forms/Main.h"

#include "platform/Registry.h"
#include "ui/PluginExport.h"

HG_PLUGIN_EXPORT void RunDLL(QWidget* parentWnd, hgshared::THGInterface*& intf)
{
    hgadmin::RunPlugin(parentWnd, intf, platform::Registry::machine());
}
