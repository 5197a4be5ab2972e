// TfrmSegFilter: the segment list filter " Filter List", shown modally before the segments of a table are
// listed. It leaves its result in Hint: "ALL" (every segment of the table), "CANCEL", or a query of the
// segments; a window closed another way leaves it empty. This version offers the whole list or Cancel; the
// criteria (tag, load dates, validation state) come later. It sends no request.
#pragma once

#include "admin/frame/PCForm.h"

#include <string>

class QPushButton;

namespace arkadmin {

class TfrmSegFilter : public TPCForm
{
public:
    explicit TfrmSegFilter(QWidget* owner);

    QPushButton* btnOK;
    QPushButton* btnCancel;

    void btnOKClick();
    void btnCancelClick();

    //! Shows the filter modally for the instance and gives its result.
    static std::string ask(TfrmMain* main);
};

} // namespace arkadmin
