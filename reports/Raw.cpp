#include "reports/Raw.h"

namespace arkeo {

TfrmRaw::TfrmRaw(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmRaw"));
    setWindowTitle(QStringLiteral("Raw Data"));
    pnlRaw = new QWidget(this);
    pnlRaw->setObjectName(QStringLiteral("pnlRaw"));
    pnlRaw->resize(600, 420);
}

} // namespace arkeo
