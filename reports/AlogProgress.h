// TfrmProgress: the progress of an activity-log report's generation, on top of the other windows, with the file
// being read, its position and a "Cancel" that stops the reading.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace arkeo {

class TfrmProgress : public ui::TForm
{
public:
    explicit TfrmProgress(QWidget* owner);

    QLabel* lblProgFile;
    QProgressBar* pbProgress;
    QPushButton* btnCancel;
    bool Cancelled = false;

    //! The file being read and its size in bytes (the bar's range).
    void showFile(const QString& name, int64_t size);
    void showPosition(int64_t position);

private:
    int64_t m_scale = 1; //!< bytes per step of the bar, which counts in int
};

} // namespace arkeo
