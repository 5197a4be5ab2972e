#include "admin/database/DBCreate.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmDBCreate::TfrmDBCreate(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmDBCreate"));
    setWindowTitle(QStringLiteral("Create Database"));
    auto* layout = new QVBoxLayout(this);
    edtDBName = new QLineEdit;
    edtDBName->setObjectName(QStringLiteral("edtDBName"));
    layout->addWidget(edtDBName);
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
