// TfrmColFilter, caption "List Columns" (set by the opener): the column names to list across the current database,
// an entry (wildcards "*" and "?", normal case kept) and "Exclude system tables". OK (modal result 1) with a
// non-empty entry lists them; Cancel lists nothing.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmColFilter : public TDatabaseDialog
{
public:
    explicit TfrmColFilter(QWidget* owner);

    QLabel* lblName;
    QLineEdit* edtName;
    QCheckBox* chkExclude;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void FormShow() override;
    //! Nothing is sent, so no reply is read.
    void Reply(uint8_t, std::span<const uint8_t>) override {}
};

} // namespace arkadmin
