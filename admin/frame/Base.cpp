#include "admin/frame/Base.h"

namespace arkadmin {

TfrmBase::TfrmBase(QWidget* parent) : TPCForm(parent, ui::FormKind::Child)
{
    setObjectName(QStringLiteral("frmBase"));
    setWindowTitle(QStringLiteral("Arkelon Resources"));
}

void TfrmBase::StartUp(TfrmMain* main)
{
    frmMain = main;
}

} // namespace arkadmin
