// The older build's dialogs keep their help contexts on their controls (property "HelpContext"); there is no help
// file to open, so F1 shows the focused control's own What's This text (one sentence of ours) at the control.
//
// Threading: GUI thread only.
#pragma once

#include <QString>

class QWidget;

namespace arkadmin::legacy {

//! F1 in the dialog shows the What's This text of the focused control or of the nearest parent that has one.
void installContextHelp(QWidget& dialog);
//! That text for a control (empty when neither it nor a parent inside its window has one).
QString contextHelpText(const QWidget* control);

} // namespace arkadmin::legacy
