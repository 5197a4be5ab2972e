// The overwrite prompt: Yes (result Yes), Yes To All (OK), No (No), No To All (Ignore). Closed any other way
// (title bar, Escape) its result is Cancel, which the copy flow takes as No.
#pragma once

#include "ui/Form.h"

class QLabel;
class QPushButton;

namespace eoxfer {

class TfrmOverwrite : public ui::TForm
{
    Q_OBJECT

public:
    explicit TfrmOverwrite(QWidget* owner = nullptr);

    QLabel* lblFileToOverwrite = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnYesToAll = nullptr;
    QPushButton* btnNo = nullptr;
    QPushButton* btnNoToAll = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace eoxfer
