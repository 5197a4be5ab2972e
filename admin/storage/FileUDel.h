// TfrmFileUDel, caption "Undelete": brings back the most recently deleted version of each selected file of the
// browser's file list, one UNDELETE request per file on the main session, with the directory of the last file
// search when it named one. Hands back "Modified" once every file is done (the browser lists the files again).
// An advisory stops the run there: the dialog stays open with its buttons disabled and is closed from its title
// bar. A listed name that would change the command line stops the run in the same way, with a box naming it.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

#include <QPointer>

class QPushButton;

namespace ui {
class TListItem;
}

namespace arkadmin {

class TfrmBase;

class TfrmFileUDel : public TStorageDialog
{
public:
    static constexpr uint8_t kUndelete = 1;
    static constexpr int kOneFile = 2;
    static constexpr int kSeveralFiles = 3;

    explicit TfrmFileUDel(QWidget* owner);

    QPushButton* btnYes;
    QPushButton* btnNo;
    //! The browser whose file list is undeleted from (set by the opener).
    QPointer<TfrmBase> Browser;

    void btnYesClick();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    void sendNext();
    //! The request for the row; false after the box of a name that may not go into the line.
    bool sendFor(const ui::TListItem& row);
    void stop();
};

} // namespace arkadmin
