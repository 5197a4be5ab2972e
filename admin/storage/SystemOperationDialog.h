// TSystemOperationDialog: the shape shared by the small system-operation dialogs of the main form's menus (a
// checkpoint, new log versions, a reservation of the system): a text that says what the procedure does, the
// dialog's own controls, and the buttons "Yes", "No" (the default and Escape) and, where the dialog has one,
// "Schedule" (shown only with the SCHEDULE privilege). Yes and Schedule call the dialog's handlers.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QPushButton;
class QVBoxLayout;

namespace arkadmin {

class TSystemOperationDialog : public TStorageDialog
{
public:
    TSystemOperationDialog(QWidget* owner, const char* name, const QString& caption, const QString& text,
                           bool withSchedule);

    QPushButton* btnYes;
    QPushButton* btnCancel;

protected:
    //! Where the dialog puts its controls, between the text and the buttons.
    QVBoxLayout* content() const { return m_content; }
    virtual void btnYesClick() = 0;
    virtual void btnScheduleClick() {}
    //! The information box after an accepted change, then the dialog closes (when it is still open).
    void doneWithInfo(const GenFuncs::MessageText& text);

private:
    QVBoxLayout* m_content;
};

} // namespace arkadmin
