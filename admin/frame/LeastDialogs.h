// The least forms of the command dialogs that are not built yet: each is a TPCForm with its caption, the object
// name of its class, the main form, its Hint and what the command table presets or reads back (the volume move's
// start mode, the session defaults' three boxes), with OK and Cancel, for the dialog's own work to fill in.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/CommandDialogs.h"
#include "admin/frame/PCForm.h"

#include <memory>

class QComboBox;

namespace arkadmin::least {

class TLeastDialog : public TPCForm
{
public:
    TLeastDialog(QWidget* owner, const char* className, const char* caption);
};

//! "Move Volume": started in a mode (0 from the main menu).
class TfrmVolMove : public TLeastDialog
{
public:
    explicit TfrmVolMove(QWidget* owner);
    int StartMode = -1;
};

//! "Session Defaults": the group, VSET and FSET boxes, each starting with "(Account Default)".
class TfrmCurrUser : public TLeastDialog
{
public:
    explicit TfrmCurrUser(QWidget* owner);
    QComboBox* cbxGroup;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
};

//! The least form of a dialog, preset as the command table says.
std::unique_ptr<TLeastDialog> makeLeastDialog(CommandDialog kind, QWidget* owner);
//! The caption of each dialog of the command table.
const char* dialogCaption(CommandDialog kind);

//! Called with each least form right before it is shown modally (tests read and close it).
inline std::function<void(TLeastDialog&)> aboutToShow;

} // namespace arkadmin::least
