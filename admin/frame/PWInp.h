// TPWInput: the small picture button that account dialogs take a new password through. Pressing it opens
// "Enter Passwords" (TfrmPWFlds) just below the mouse; the new password is kept in PWResult for the dialog
// that owns the button. With PWCurrent set the dialog asks for the current password first.
//
// PWCurrent and PWResult are secrets: wiped when replaced or freed, never logged.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PWFlds.h"
#include "admin/frame/SecretText.h"

#include <QPushButton>

namespace arkadmin {

class TPWInput : public QPushButton
{
public:
    explicit TPWInput(QWidget* parent);

    int PWMaxLength = 32;
    TCharCase PWCharCase = TCharCase::Normal;
    TValidSets PWValidChars = TValidSets::vcPCStyle;
    SecretText PWCurrent; //!< set: the dialog asks for it
    SecretText PWResult;  //!< the new password after the dialog closed; empty without a result

    //! Where the dialog's top-left corner goes for a click at that screen point on a screen whose right edge
    //! is screenRight: 10 pixels below the click, and left of it when the dialog would cross the right edge.
    static QPoint dialogPosition(QPoint click, int dialogWidth, int screenRight);

    //! Opens the dialog for a click at that screen point, modally, and keeps its result.
    void Press(QPoint globalClick);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace arkadmin
