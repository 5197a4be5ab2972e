// TfrmRaw: the raw data window, which shows the values of one performance record at a time. This far: its inner
// panel, which the main window centres in the work area, and the print of the window's image.
//
// Threading: GUI thread only.
#pragma once

#include "reports/WorkingWindow.h"

namespace arkeo {

class TfrmRaw : public TWorkingWindow
{
public:
    explicit TfrmRaw(QWidget* workArea);

    QWidget* pnlRaw; //!< the inner panel holding the grid and the controls
};

} // namespace arkeo
