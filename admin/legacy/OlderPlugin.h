// The older build's instance: RunDLL of libreladmin.so makes the plug-in instance in the older configuration and
// adds what only that build's menus have, "&Locks..." at the end of the Storage menu's File submenu (enabled with
// that submenu). The shell copies the menu after RunDLL, so the item is there before the merge.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/Main.h"

class QAction;

namespace arkadmin::legacy {

//! RunPlugin with the older configuration, then the older build's menu items.
TfrmMain* RunOlderPlugin(QWidget* parentWnd, hgshared::THGInterface*& intf, PluginEnvironment environment);

//! Adds "&Locks..." (miLocks) to the main form's File submenu; the item.
QAction* addLocksItem(TfrmMain& main);

//! "&Locks...": the File Locks dialog, centred on the main form, modally; released afterwards.
void miLocksClick(TfrmMain& main);

} // namespace arkadmin::legacy
