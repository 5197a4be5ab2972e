/*
 * Asks a yes or no question and returns the answer as the modal result, without sending anything
 * or keeping any state. The opener acts on that result.
 */
#include "admin/database/DDLOpts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmDDLOpts::TfrmDDLOpts(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmDDLOpts"));
    setWindowTitle(QStringLiteral("DDL Output Options"));
    auto* layout = new QVBoxLayout(this);
    lblDesc = new QLabel(QStringLiteral("More than one table is selected. Write the DDL of all selected tables into "
                                        "one combined file (named after the first table)?\n\nChoose No to write a "
                                        "separate file for each table."));
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setWordWrap(true);
    layout->addWidget(lblDesc);
    btnYes = namedButton("btnYes", "&Yes");
    btnNo = namedButton("btnNo", "&No");
    setDefaultButton(btnYes);
    // No doubles as the cancel button, so there is no separate result for giving up the export; an
    // opener has to expect separate files in that case.
    setCancelButton(btnNo);
    setButtonModalResult(btnYes, ui::ModalResult::Yes);
    setButtonModalResult(btnNo, ui::ModalResult::No);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    layout->addLayout(buttons);
}

void TfrmDDLOpts::FormShow()
{
    TDatabaseDialog::FormShow();
    // The base FormShow has run by now, so the focus set here is the one that lasts.
    btnYes->setFocus(); // nothing is sent
}

} // namespace arkadmin
