/*
 * Builds the sign-on form and leaves the outcome to its modal result. Nothing is checked or sent
 * here: the values stay in the public boxes, and OK and Cancel need no click handlers because each
 * carries its own result.
 */
#include "serveradmin/forms/Signon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hgadmin {

TfrmSignon::TfrmSignon(QWidget* owner, const std::string& serverText, const std::vector<std::string>& qnNames)
    : ui::TForm(owner, ui::FormKind::Window)
{
    setWindowTitle(QStringLiteral("HG Server Sign-on"));
    lblServerText = new QLabel(QString::fromStdString(serverText), this);
    lblServerText->setWordWrap(true);
    cbQNName = new QComboBox(this);
    // The first name added becomes the current one, so the order of `qnNames` decides the
    // preselection; with no names the box stays empty.
    for (const std::string& name : qnNames)
        cbQNName->addItem(QString::fromStdString(name));
    edtAccount = new QLineEdit(this);
    edtAccount->setMaxLength(12);
    edtPassword = new QLineEdit(this);
    edtPassword->setMaxLength(32);
    edtPassword->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);

    // Made without a parent; the addLayout calls below hand this layout and the button row to the
    // form's own layout, which then owns them.
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Arkelon system:"), cbQNName);
    fields->addRow(QStringLiteral("Account:"), edtAccount);
    fields->addRow(QStringLiteral("Password:"), edtPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblServerText);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

// The box is empty afterwards, so a caller that needs the password must take it first.
void TfrmSignon::wipePassword()
{
    // setText keeps no undo history; overwrite first so the old characters leave the box's own buffer.
    edtPassword->setText(QString(edtPassword->text().size(), QChar(u'\0')));
    edtPassword->setText(QString());
}

} // namespace hgadmin
