// TPCForm: the base of every dialog and window of the administration plug-in that talks to the console server.
// The opener stores the main form of its plug-in instance in `frmMain` before showing the form; the form keeps the
// tag of its outstanding main-session request in `Tag`, and the main form of that instance hands it the reply
// whose FormId equals the tag (ProcessMsg). Forms of another instance never see the reply.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <cstdint>
#include <span>

namespace arkadmin {

class TfrmMain;

class TPCForm : public ui::TForm
{
public:
    using ui::TForm::TForm;

    //! The main form of the plug-in instance the form belongs to; replies reach only its forms.
    TfrmMain* frmMain = nullptr;

    //! A reply whose FormId equals the form's Tag. The bytes are the delivered message, valid only during the
    //! call; read no further than its end. Empty in the base.
    virtual void ProcessMsg(std::span<const uint8_t> message);
};

} // namespace arkadmin
