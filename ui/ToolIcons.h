// The suite's own tool-bar icons: drawn here, so that the shell and the plug-ins look alike on every desktop and
// need no icon theme or image plug-in. Each icon is painted at the sizes a tool bar asks for; its disabled form is
// the same picture in grey and faded, so that a button that cannot be used also looks it.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"

#include <QIcon>

namespace ui {

enum class ToolIcon
{
    // The shell's tool bar.
    SelectionBar,
    CloseWorkingWindow,
    CloseModule,
    Exit,
    // The administration plug-in's tool bar.
    FileSearch,
    VolumeSearch,
    Properties,
    Create,
    Copy,
    Delete,
    Print,
    Export,
    ContextHelp,
};

inline constexpr int ToolIconCount = int(ToolIcon::ContextHelp) + 1;

//! The icon with its normal and disabled pictures.
HG_UI_EXPORT QIcon toolIcon(ToolIcon which);

} // namespace ui
