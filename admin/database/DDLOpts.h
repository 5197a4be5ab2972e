// TfrmDDLOpts, caption "DDL Output Options": asked when the DDL of more than one table is exported. Yes (modal
// result 6) writes all tables into one combined file named after the first; No writes a file per table.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QLabel;
class QPushButton;

namespace arkadmin {

class TfrmDDLOpts : public TDatabaseDialog
{
public:
    explicit TfrmDDLOpts(QWidget* owner);

    QLabel* lblDesc;
    QPushButton* btnYes;
    QPushButton* btnNo;

    void FormShow() override;
    //! Nothing is sent, so no reply is read.
    void Reply(uint8_t, std::span<const uint8_t>) override {}
};

} // namespace arkadmin
