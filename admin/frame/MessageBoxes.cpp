/*
 * Funnels the error, warning and information boxes into showBox, which resets the cursor, beeps
 * and shows the box inside a ModalScope. ConfirmBox takes the same steps itself because it needs
 * the button chosen. ShowAdvisory classifies a command reply and passes its text to one of the
 * three plain boxes.
 */
#include "admin/frame/MessageBoxes.h"

#include "admin/frame/Advisory.h"
#include "admin/frame/ModalScope.h"

#include "ui/Beep.h"
#include "ui/DialogService.h"
#include "ui/Screen.h"


namespace arkadmin::GenFuncs {

namespace {

void beep(int times)
{
    for (int i = 0; i < times; ++i)
        ui::beep();
}

void showBox(ui::MessageKind kind, const QString& text, int beeps)
{
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    beep(beeps);
    // Lives until the box has returned, so an instance that is asked to end meanwhile waits for
    // it.
    const ModalScope modal;
    ui::messageBox(kind, text);
}

} // namespace

void ShowErrorBox(const MessageText& message)
{
    showBox(ui::MessageKind::Error, message.text, 2);
}

void ShowWarningBox(const MessageText& message)
{
    showBox(ui::MessageKind::Warning, message.text, 1);
}

void ShowInfoBox(const MessageText& message)
{
    showBox(ui::MessageKind::Information, message.text, 1);
}

void ShowPrivilegeBox(const MessageText& privileges)
{
    ShowWarningBox("Your account has insufficient privileges for this operation. These are the required "
                   "privilege(s): " +
                   privileges.text + ".");
}

bool ConfirmBox(const MessageText& message, ui::ModalResult defaultButton)
{
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    beep(1);
    const ModalScope modal;
    // Any default other than Cancel is turned into Ok, the only other button offered.
    const ui::ModalResult chosen =
        ui::messageBox(ui::MessageKind::Confirmation, message.text, {ui::ModalResult::Ok, ui::ModalResult::Cancel},
                       defaultButton == ui::ModalResult::Cancel ? ui::ModalResult::Cancel : ui::ModalResult::Ok);
    return chosen != ui::ModalResult::Cancel;
}

bool ShowAdvisory(std::string_view reply)
{
    // A reply without '%' is turned away before the cursor is touched. One with '%' but no
    // recognised kind resets the cursor and still returns false.
    if (reply.find('%') == std::string_view::npos)
        return false;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    const auto kind = classifyAdvisory(reply);
    if (!kind)
        return false;
    const std::string text = advisoryText(reply);
    switch (*kind) {
    case AdvisoryKind::Warning:
        ShowWarningBox(text);
        break;
    case AdvisoryKind::Information:
        ShowInfoBox(text);
        break;
    case AdvisoryKind::Error:
        ShowErrorBox(text);
        break;
    }
    return true;
}

} // namespace arkadmin::GenFuncs
