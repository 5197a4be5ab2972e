// The program's help: one page compiled into the program, shown from its top or at the topic of a control's help
// context (the number F1 finds on the control or its nearest parent).
#pragma once

class QWidget;

namespace eoxfer {

//! Shows the help window over the parent; context 0 shows the page from its top.
void showHelp(QWidget* parent, int context);

} // namespace eoxfer
