// TfrmSegFilter: the segment list filter " Filter List", shown modally before the segments of a table are
// listed. It leaves its result in Hint: "ALL" (every segment of the table), "CANCEL", or a query of the
// segments by tag or load ID ("*" as wild card), load-date range and validation state (SegmentFilterQuery.h);
// a window closed another way leaves it empty. It sends no request.
#pragma once

#include "admin/frame/PCForm.h"

#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmSegFilter : public TPCForm
{
public:
    explicit TfrmSegFilter(QWidget* owner);

    QLineEdit* edtTag; //!< shows "(case sensitive)" until typed into; that text counts as empty
    QCheckBox* chkLoaded;
    QDateEdit* dtpLBDate;
    QLabel* lblAnd;
    QDateEdit* dtpLEDate;
    QCheckBox* chkStatus;
    QComboBox* cbxStatus;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void FormShow() override;
    void FormActivate() override;
    void chkClick();
    void btnOKClick();
    void btnCancelClick();

    //! Shows the filter modally for the instance and gives its result.
    static std::string ask(TfrmMain* main);
};

} // namespace arkadmin
