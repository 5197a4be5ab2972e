#include "reports/ALog.h"

namespace arkeo {

TfrmALog::TfrmALog(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmALog"));
    setWindowTitle(QStringLiteral("Activity Log Browser"));
}

} // namespace arkeo
