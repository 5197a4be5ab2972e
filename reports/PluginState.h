// What all main windows of one loaded report plug-in share: the help file, the number of main windows alive,
// the application handle adopted from the shell, and the one current data-source settings object every window
// reads. The plug-in's code is its module's own (hidden symbols), so each loaded module has its own copy.
//
// Threading: GUI thread only.
#pragma once

#include "reports/Settings.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>

namespace arkeo {

struct PluginState
{
    std::string HelpFile;        //!< the module's folder + "ARKEO.HLP"; a value only, no help viewer reads it
    int32_t OpenMainWindows = 0; //!< TfrmMain windows alive
    QPointer<QWidget> AppHandle; //!< the shell's frame, kept while a main window lives
    SourceSettings Current;      //!< the current data-source settings
};

PluginState& pluginState();

} // namespace arkeo
