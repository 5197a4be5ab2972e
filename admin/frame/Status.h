// TfrmStatus: the working window "Arkelon Status". Created hidden by the start-up and registered with the shell
// when the chain ends.
//
// Not yet: the operator messages, device list, statistics and chart; the window only holds its main form.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"

namespace arkadmin {

class TfrmStatus : public TPCForm
{
public:
    explicit TfrmStatus(QWidget* parent);
    //! Right after creation: the main form the window belongs to.
    void Setup(TfrmMain* main);
};

} // namespace arkadmin
