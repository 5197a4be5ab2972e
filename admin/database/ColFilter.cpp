/*
 * Takes a column name pattern and the system table choice and leaves both in the dialog's public
 * widgets. The buttons do nothing but set a modal result, so whoever opens the dialog reads the
 * fields after OK.
 */
#include "admin/database/ColFilter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmColFilter::TfrmColFilter(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmColFilter"));
    setWindowTitle(QStringLiteral("List Columns"));
    auto* layout = new QVBoxLayout(this);
    lblName = new QLabel(QStringLiteral("Column name (wildcards * and ? allowed):"));
    lblName->setObjectName(QStringLiteral("lblName"));
    layout->addWidget(lblName);
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    // The limit counts wildcards too: a pattern such as *ID* has spent two of its 32 characters on
    // them.
    edtName->setMaxLength(32);
    lblName->setBuddy(edtName);
    layout->addWidget(edtName);
    chkExclude = new QCheckBox(QStringLiteral("Exclude system tables"));
    chkExclude->setObjectName(QStringLiteral("chkExclude"));
    layout->addWidget(chkExclude);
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

void TfrmColFilter::FormShow()
{
    TDatabaseDialog::FormShow();
    // Nothing is sent: the browser lists the columns after OK.
    edtName->setFocus();
    // With the whole text selected, the first key typed replaces a pattern left from an earlier
    // showing.
    edtName->selectAll();
}

} // namespace arkadmin
