#include "admin/database/TblCopyWiz.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arkadmin {

TfrmTblCopyWiz::TfrmTblCopyWiz(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmTblCopyWiz"));
    setWindowTitle(QStringLiteral("Copy Table Wizard"));
    auto* layout = new QVBoxLayout(this);
    lblDesc = new QLabel;
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setWordWrap(true);
    layout->addWidget(lblDesc);
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    layout->addWidget(edtName);
    cbxOwner = new QComboBox;
    cbxOwner->setObjectName(QStringLiteral("cbxOwner"));
    cbxOwner->setEditable(true);
    layout->addWidget(cbxOwner);
    cbxTSpc = new QComboBox;
    cbxTSpc->setObjectName(QStringLiteral("cbxTSpc"));
    layout->addWidget(cbxTSpc);
    grdIndexes = new QTableWidget(0, 3);
    grdIndexes->setObjectName(QStringLiteral("grdIndexes"));
    grdIndexes->setHorizontalHeaderLabels(
        {QStringLiteral("Based on index"), QStringLiteral("Create new index"), QStringLiteral("Using tablespace")});
    layout->addWidget(grdIndexes);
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
