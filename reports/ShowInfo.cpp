/*
 * Passes the text to the shared message box with OK as its only button.
 */
#include "reports/ShowInfo.h"

#include "ui/DialogService.h"

namespace arkeo {

void ShowInfo(const QString& text)
{
    ui::messageBox(ui::MessageKind::Information, text, {ui::ModalResult::Ok});
}

} // namespace arkeo
