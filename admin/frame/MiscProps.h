// TfrmMiscProps: the small read-only window "Properties" into which the status window, the browser and the
// console commands write a block of text (a device's mode and media, a user's privileges, the media types).
// Centred on the screen; Escape closes it.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <functional>

class QPlainTextEdit;

namespace arkadmin {

class TfrmMain;

class TfrmMiscProps : public ui::TForm
{
public:
    explicit TfrmMiscProps(QWidget* owner);

    QPlainTextEdit* mmoProps;

    //! Shows the text in a modal window with that caption, on the instance's modal scope (nothing on a closing
    //! instance).
    static void showText(TfrmMain* main, const QString& caption, const QString& text);
    //! Called with the filled window right before it is shown modally (tests read it and close it).
    static inline std::function<void(TfrmMiscProps&)> aboutToShow;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace arkadmin
