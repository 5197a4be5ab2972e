// TTaskForm: the base of the windows and dialogs that work on a console-server connection of their own (task and
// script windows, consoles, own-session dialogs), so that long commands leave the main session free. The main
// form of the instance hands the messages and events of that connection to the form whose SessionID it is.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"

#include <cstdint>
#include <span>

namespace arkadmin {

class TTaskForm : public TPCForm
{
public:
    using TPCForm::TPCForm;

    //! The form's own connection (a NetId), 0 while it has none.
    int32_t SessionID = 0;

    //! A message on the form's connection; the bytes are valid only during the call. Empty in the base.
    virtual void ProcessSessionMsg(std::span<const uint8_t> message);
    //! An event of the form's connection (transport status). Empty in the base.
    virtual void ProcessSessionStatus(int16_t status);
};

} // namespace arkadmin
