// TfrmCombine: the combination window, which shows up to four charts side by side. This far: its caption, its
// four report panels and the print of its picture.
//
// Threading: GUI thread only.
#pragma once

#include "reports/WorkingWindow.h"

#include <array>

class QLabel;

namespace arkeo {

class TfrmCombine : public TWorkingWindow
{
public:
    explicit TfrmCombine(QWidget* workArea);

    std::array<QLabel*, 4> Graphs{}; //!< Graph1 to Graph4
};

} // namespace arkeo
