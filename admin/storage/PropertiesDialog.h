// TPropertiesDialog: the base of the read-only property dialogs of a storage object. A two-column grid (grdProps)
// of titles and values, filled from one SHOW reply read as a document; its pop-up menu copies the value of the
// current row ("Copy Property"), and the Escape key closes the dialog wherever the focus is.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

#include <string>
#include <vector>

class QAction;
class QMenu;
class QTableWidget;

namespace arkadmin {

class TPropertiesDialog : public TStorageDialog
{
public:
    //! `titles` fill column 0; `valueWidth` of column 1 and, when given, `titleWidth` of column 0 are pixels at 96
    //! pixels per inch, scaled to the screen.
    TPropertiesDialog(QWidget* owner, const std::vector<const char*>& titles, int valueWidth, int titleWidth = 0);

    QTableWidget* grdProps;
    QMenu* pmProps;
    QAction* miCopyProp;

    //! The value of the row (column 1).
    QString value(int row) const;
    void setValue(int row, const std::string& text);
    //! Column 1 emptied.
    void clearValues();
    //! The trimmed value of the current row to the clipboard, and the box that says so.
    void miCopyPropClick();

    void FormShow() override;

protected:
    //! Escape from any of the dialog's controls closes it, before the control sees the key.
    bool eventFilter(QObject* watched, QEvent* event) override;
    //! The width scaled from 96 pixels per inch to the screen's.
    int scaled(int width) const;
};

} // namespace arkadmin
