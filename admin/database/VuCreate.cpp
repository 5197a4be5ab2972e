#include "admin/database/VuCreate.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmVuCreate::TfrmVuCreate(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmVuCreate"));
    setWindowTitle(QStringLiteral("Create View"));
    auto* layout = new QVBoxLayout(this);
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    layout->addWidget(edtName);
    edtOwner = new QLineEdit;
    edtOwner->setObjectName(QStringLiteral("edtOwner"));
    layout->addWidget(edtOwner);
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
