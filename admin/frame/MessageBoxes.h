// GenFuncs message boxes: every box of the administration plug-in goes through these, and they go through the ui
// dialog service (ui/DialogService.h), so that tests answer them. Each sets the default screen cursor first and
// beeps (twice for errors).
//
// Threading: GUI thread only.
#pragma once

#include "ui/ModalResult.h"

#include <QString>

#include <string>
#include <string_view>

namespace arkadmin::GenFuncs {

//! A box's text from a Qt text, a literal or a UTF-8 text of the plug-in's own routines.
struct MessageText
{
    MessageText(const QString& text) : text(text) {}
    MessageText(const char* text) : text(QString::fromUtf8(text)) {}
    MessageText(std::string_view text) : text(QString::fromUtf8(text.data(), qsizetype(text.size()))) {}
    MessageText(const std::string& text) : text(QString::fromStdString(text)) {}

    QString text;
};

void ShowErrorBox(const MessageText& message);
void ShowWarningBox(const MessageText& message);
void ShowInfoBox(const MessageText& message);
//! "Your account has insufficient privileges for this operation. These are the required privilege(s): <...>."
void ShowPrivilegeBox(const MessageText& privileges);
//! "Confirm" with OK and Cancel; Cancel is the default button when defaultButton is Cancel. True unless Cancel.
bool ConfirmBox(const MessageText& message, ui::ModalResult defaultButton = ui::ModalResult::Ok);
//! Shows the advisory a command reply carries (Advisory.h) in its box; false, and nothing shown, when it carries
//! none.
bool ShowAdvisory(std::string_view reply);

} // namespace arkadmin::GenFuncs
