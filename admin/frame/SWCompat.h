// TfrmSWCompat: the choice offered when the relational manager's release is older than this build supports:
// switch the shortcut to the older build, go on without the relational-manager functions, or end. The caller
// reads the checked choice after the dialog has closed; it has no code of its own beyond its controls.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace arkadmin {

class TfrmSWCompat : public ui::TForm
{
public:
    explicit TfrmSWCompat(QWidget* owner);

    QLabel* Image1; //!< the warning picture, 32 by 32, top left
    QRadioButton* radChange;
    QLabel* lblChange;
    QLabel* lblContinue;
    QRadioButton* radContinue;
    QRadioButton* radEnd;
    QPushButton* btnOK;
};

} // namespace arkadmin
