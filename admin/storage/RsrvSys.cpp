/*
 * Sends one command that either restricts logins, with an optional text, or ends the restriction.
 * btnYesClick() builds the line from the radio buttons and Reply() handles the answer to that
 * request. Success ends the dialog with a message.
 */
#include "admin/storage/RsrvSys.h"

#include "ui/Handlers.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmRsrvSys::TfrmRsrvSys(QWidget* owner)
    : TSystemOperationDialog(owner, "frmRsrvSys", QStringLiteral("Reserve System"),
                             QStringLiteral("This procedure controls access to Arkelon by restricting logins to users "
                                            "of this account. End the restriction to allow users of all accounts to "
                                            "log in."),
                             false)
{
    radRestrict = new QRadioButton(QStringLiteral("Restrict logins"));
    radRestrict->setObjectName(QStringLiteral("radRestrict"));
    radRestrict->setChecked(true);
    radCancel = new QRadioButton(QStringLiteral("End restriction"));
    radCancel->setObjectName(QStringLiteral("radCancel"));
    edtLoginMsg = new QLineEdit;
    edtLoginMsg->setObjectName(QStringLiteral("edtLoginMsg"));
    addField(kMessageField, edtLoginMsg);
    // The text belongs to the restriction only. Choosing the other button disables the field but
    // keeps what was typed.
    ui::connect(radRestrict, &QRadioButton::toggled, this, [this](bool on) { edtLoginMsg->setEnabled(on); });
    content()->addWidget(radRestrict);
    content()->addWidget(radCancel);
    content()->addWidget(new QLabel(QStringLiteral("Text displayed while restricted:")));
    content()->addWidget(edtLoginMsg);
}

void TfrmRsrvSys::btnYesClick()
{
    storage::CommandLine line("RESERVE SYSTEM", release());
    // When ending the restriction, a text still in the field is ignored. When restricting with an
    // empty field, the command goes out with no text at all.
    if (radCancel->isChecked())
        line.flag("CANCEL");
    else if (!edtLoginMsg->text().isEmpty())
        line.quoted(kMessageField, edtLoginMsg->text().toStdString());
    // No line means that nothing is sent, and the dialog stays open for a correction.
    if (const std::optional<std::string> text = lineOf(line))
        sendRequest(kReserve, *text);
}

void TfrmRsrvSys::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    // Answers to other kinds of request are ignored.
    if (kind != kReserve)
        return;
    // After an advisory the dialog stays for another attempt.
    if (readChangeAdvisoryFirst(message) == Change::Success)
        doneWithInfo("The system reservation status was set successfully.");
}

} // namespace arkadmin
