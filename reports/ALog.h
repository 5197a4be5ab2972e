// TfrmALog: the activity-log browser. This far: its caption, its set-up and its record printout entry.
//
// Threading: GUI thread only.
#pragma once

#include "reports/WorkingWindow.h"

namespace arkeo {

class TfrmALog : public TWorkingWindow
{
public:
    explicit TfrmALog(QWidget* workArea);

    //! The main window's Print: the fields of the chosen record.
    void PrintRecord() { ++printCount; }
    void PrintWindow(QPrinter&) override { PrintRecord(); }

    int printCount = 0; //!< the printouts asked for
};

} // namespace arkeo
