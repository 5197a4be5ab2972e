#include "admin/database/TSAssign.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmTSAssign::TfrmTSAssign(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmTSAssign"));
    setWindowTitle(QStringLiteral("Assign Tablespace"));
    auto* layout = new QVBoxLayout(this);
    lblDesc = new QLabel(QStringLiteral("Select a default tablespace for the current account."));
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    layout->addWidget(lblDesc);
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
