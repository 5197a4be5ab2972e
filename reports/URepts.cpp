#include "reports/URepts.h"

namespace arkeo {

TfrmURepts::TfrmURepts(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmURepts"));
    setWindowTitle(QStringLiteral("Activity Log Reports"));
}

} // namespace arkeo
