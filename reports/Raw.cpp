#include "reports/Raw.h"

#include <QFrame>

namespace arkeo {

TfrmRaw::TfrmRaw(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmRaw"));
    setWindowTitle(QStringLiteral("Raw Data"));
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlRaw = panel;
    pnlRaw->setObjectName(QStringLiteral("pnlRaw"));
    pnlRaw->resize(600, 420);
}

} // namespace arkeo
