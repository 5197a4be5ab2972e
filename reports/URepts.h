// TfrmURepts: the activity-log report window. This far: its caption, its set-up, its start after it has been
// docked, and its print and export entries.
//
// Threading: GUI thread only.
#pragma once

#include "reports/WorkingWindow.h"

namespace arkeo {

class TfrmURepts : public TWorkingWindow
{
public:
    explicit TfrmURepts(QWidget* workArea);

    //! The report's first step, which the main window runs once the window is docked and registered.
    void Start() { ++startCount; }
    void PrintReport() { ++printCount; }
    void ExportReport() { ++exportCount; }
    void PrintWindow(QPrinter&) override { PrintReport(); }

    int startCount = 0;
    int printCount = 0;
    int exportCount = 0;
};

} // namespace arkeo
