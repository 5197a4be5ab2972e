// The status window shown while the program signs on.
#pragma once

#include "ui/Form.h"

class QLabel;

namespace eoxfer {

class TfrmStatus : public ui::TForm
{
    Q_OBJECT

public:
    explicit TfrmStatus(QWidget* owner = nullptr);

    QLabel* lblStatus = nullptr;
};

} // namespace eoxfer
