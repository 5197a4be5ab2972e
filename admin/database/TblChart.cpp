#include "admin/database/TblChart.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmTblChart::TfrmTblChart(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmTblChart"));
    setWindowTitle(QStringLiteral("Table Sizes"));
    auto* layout = new QVBoxLayout(this);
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
