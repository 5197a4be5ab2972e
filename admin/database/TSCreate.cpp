#include "admin/database/TSCreate.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmTSCreate::TfrmTSCreate(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmTSCreate"));
    setWindowTitle(QStringLiteral("Create Tablespace"));
    auto* layout = new QVBoxLayout(this);
    edtTSName = new QLineEdit;
    edtTSName->setObjectName(QStringLiteral("edtTSName"));
    layout->addWidget(edtTSName);
    btnOK = namedButton("btnOK", "OK");
    btnCancel = namedButton("btnCancel", "Cancel");
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
}

} // namespace arkadmin
