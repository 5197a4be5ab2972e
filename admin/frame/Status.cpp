#include "admin/frame/Status.h"

namespace arkadmin {

TfrmStatus::TfrmStatus(QWidget* parent) : TPCForm(parent, ui::FormKind::Child)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Arkelon Status"));
}

void TfrmStatus::Setup(TfrmMain* main)
{
    frmMain = main;
}

} // namespace arkadmin
