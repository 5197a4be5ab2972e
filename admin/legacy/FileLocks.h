// TfrmFileLocks ("File Locks"), the older build's dialog of the storage manager's file locks: it lists the locks
// whose file id matches a pattern (SHOW LOCKS) and releases the selected ones one command at a time (UNLOCK
// <fid> /REPORT), each after the reply to the one before, then lists again. Opened modally by the main form's
// "&Locks..." (LocksMenu.h). Neither the typed pattern nor a file id read from a reply goes into a command line
// unless it is made of the characters a file id has.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"

#include "ui/ListView.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace arkadmin::legacy {

class TfrmFileLocks : public TPCForm
{
public:
    //! The kind of the pending request.
    enum Kind : uint8_t
    {
        LockList = 1,
        UnlockOne = 2,
        UnlockSeveral = 3,
    };

    explicit TfrmFileLocks(QWidget* owner);

    QLineEdit* edtFileID;
    ui::TListView* lvLocks;
    QLabel* pnlCount;
    QPushButton* btnFind;
    QPushButton* btnCancel;
    QToolButton* btnPrint;
    QMenu* pumLocks;
    QAction* miUnlock;

    uint8_t ReqKind = 0;
    //! The form's pixels per inch for the column widths (the screen's unless a test sets another).
    int PixelsPerInch;
    //! Opens the pop-up menu at the point (screen coordinates); QMenu::popup unless a test replaces it.
    std::function<void(QPoint)> popupMenu;

    void FormActivate() override;
    void GetLocks();
    void edtFileIDChange();
    //! A mouse press on the list at the point (screen coordinates).
    void lvLocksMouseDown(Qt::MouseButton button, QPoint globalPoint);
    void miUnlockClick();
    void btnPrintClick();

    void ProcessMsg(std::span<const uint8_t> message) override;
    void ParseLocks(std::string_view text);
    void UnlockNext();
    void AfterUnlock(std::string_view text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setIdle(bool idle);
    void sendCommand(const std::string& command);
};

} // namespace arkadmin::legacy
