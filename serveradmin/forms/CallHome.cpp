/*
 * Lets an administrator edit the call-home settings in one modal dialog and enter each new
 * recipient in a second, smaller one. The opener calls fill before it shows the dialog, and reads
 * changed and settings once the dialog has closed with Ok. Both dialogs keep a change flag set by
 * their box signals, so that an Ok without an edit can be told from a real change. Ok closes a
 * dialog only after its texts pass the checks; a failed check shows an error and leaves the dialog
 * open.
 */
#include "serveradmin/forms/CallHome.h"

#include "serveradmin/forms/FormText.h"
#include "serveradmin/forms/Main.h"
#include "serveradmin/records/CallHomeRules.h"
#include "serveradmin/records/ConfigRules.h"

#include "ui/ExceptionRoute.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hgadmin {

namespace {

// Starts with a blank because it is appended to the name of the refused field.
const QString kTooLong = QStringLiteral(" cannot exceed 127 characters or hold control characters.");

} // namespace

TfrmCallHomeAdd::TfrmCallHomeAdd(QWidget* owner, TfrmMain* main) : ui::TForm(owner, ui::FormKind::Window), m_main(main)
{
    setObjectName(QStringLiteral("frmCallHomeAdd"));
    setWindowTitle(QStringLiteral("Add Call Home recipient"));
    ebAddName = new QLineEdit(this);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    setDefaultButton(btnOk);
    setCancelButton(btnCancel);
    // Cancel closes with a fixed result. Ok gets none here, because btnOkClick has to check the
    // text first and then sets the result itself.
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter an E-Mail ID to receive Call Home notification:"), this));
    layout->addWidget(ebAddName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    ebAddName->setFocus();
    // An edit counts even if the user takes it back by hand: the flag is not cleared again in this
    // dialog.
    connect(ebAddName, &QLineEdit::textChanged, this, [this] { m_changed = true; });
    connect(btnOk, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnOkClick(); }); });
}

void TfrmCallHomeAdd::btnOkClick()
{
    const QString text = ebAddName->text().trimmed();
    // An empty or blank box adds nothing, as an untouched one does.
    if (!text.isEmpty() && !validRecipient(utf8(text))) {
        // The error box is modal, so this dialog can be destroyed while the box is open; the
        // guarded pointer is tested before a member is touched again.
        QPointer<TfrmCallHomeAdd> self(this);
        if (m_main)
            m_main->ErrorBox(QStringLiteral("A recipient must be one mail address of at most 127 characters, without "
                                            "blanks, \"<\", \">\" or control characters."));
        if (self)
            ebAddName->setFocus();
        return;
    }
    // The trimmed text goes back into the box because btnAddClick reads it from there, so the
    // recipient is listed without leading or trailing blanks.
    ebAddName->setText(text);
    setModalResult(ui::ModalResult::Ok);
}

TfrmCallHome::TfrmCallHome(QWidget* owner, TfrmMain* main) : ui::TForm(owner, ui::FormKind::Window), m_main(main)
{
    setObjectName(QStringLiteral("frmCallHome"));
    setWindowTitle(QStringLiteral("Configure Call Home support"));
    auto* panel =
        new QLabel(QStringLiteral("The \"Call Home\" feature of Helmgate Server is used to notify individuals "
                                  "or groups of people via E-Mail when the Helmgate Server detects that a "
                                  "Arkelon Machine has unexpectedly disconnected."),
                   this);
    panel->setWordWrap(true);
    panel->setFrameShape(QFrame::Panel);
    ebMailHost = new QLineEdit(this);
    ebMailUser = new QLineEdit(this);
    auto* group = new QGroupBox(QStringLiteral("  Mail recipients  "), this);
    lbMailRecipients = new QListWidget(group);
    lbMailRecipients->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btnAdd = new QPushButton(QStringLiteral("Add"), group);
    btnRemove = new QPushButton(QStringLiteral("Remove"), group);
    cbxEnableMail = new QCheckBox(QStringLiteral("Enable Call Home"), this);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel is the default button here, whereas the recipient dialog has Ok as its default.
    setDefaultButton(btnCancel);
    setCancelButton(btnCancel);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Mail server name:"), ebMailHost);
    form->addRow(QStringLiteral("Mail user name (optional):"), ebMailUser);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(lbMailRecipients, 1);
    auto* groupButtons = new QVBoxLayout;
    groupButtons->addWidget(btnAdd);
    groupButtons->addWidget(btnRemove);
    groupButtons->addStretch();
    groupLayout->addLayout(groupButtons);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbxEnableMail);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(form);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    // The boxes report through change instead of setting the flag directly, since fill alters them
    // as well.
    connect(cbxEnableMail, &QCheckBox::toggled, this, [this] { change(); });
    for (QLineEdit* box : {ebMailHost, ebMailUser})
        connect(box, &QLineEdit::textChanged, this, [this] { change(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnAddClick(); }); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnRemoveClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnCancelClick(); }); });
}

void TfrmCallHome::change()
{
    if (!m_filling)
        m_changed = true;
}

void TfrmCallHome::fill(const AdminCallHome& settings)
{
    // Setting a check box or line edit from code emits the same signals as a user's edit. The flag
    // makes change ignore them until the filling is done.
    m_filling = true;
    cbxEnableMail->setChecked(settings.Enabled);
    ebMailHost->setText(qt(settings.MailServer));
    ebMailUser->setText(qt(settings.MailUser));
    // Clearing first lets a second fill replace the recipients instead of adding to them.
    lbMailRecipients->clear();
    for (const std::string& recipient : settings.Recipients)
        lbMailRecipients->addItem(qt(recipient));
    m_filling = false;
}

AdminCallHome TfrmCallHome::settings() const
{
    AdminCallHome settings;
    settings.Enabled = cbxEnableMail->isChecked();
    settings.MailServer = utf8(ebMailHost->text());
    settings.MailUser = utf8(ebMailUser->text());
    // Recipients keep the order of the list, and an empty list gives an empty vector.
    for (int row = 0; row < lbMailRecipients->count(); ++row)
        settings.Recipients.push_back(utf8(lbMailRecipients->item(row)->text()));
    return settings;
}

void TfrmCallHome::FormShow()
{
    if (m_main)
        HelpFile = m_main->HelpFile;
    // The flag starts anew with each showing, so only what happens from here on can make the
    // dialog count as changed.
    m_changed = false;
}

void TfrmCallHome::FormCloseQuery(bool&)
{
    // The close box is Cancel.
    if (modalResult() == ui::ModalResult::None) {
        // No result yet means that the window is closing without one of its buttons. Ok and Cancel
        // have set theirs by now and pass through unaltered.
        m_changed = false;
        setModalResult(ui::ModalResult::Cancel);
    }
}

// Shows the error and then puts the focus on the box to correct, which may be null. The result is
// false in every case.
bool TfrmCallHome::refuse(QWidget* box, const QString& text)
{
    QPointer<TfrmCallHome> self(this);
    if (m_main)
        m_main->ErrorBox(text);
    if (self && box)
        box->setFocus();
    return false;
}

void TfrmCallHome::btnAddClick()
{
    // The limit is tested before the second dialog opens, so that nobody types a recipient the
    // list has no room for. The message spells the number out and has to follow
    // kCallHomeRecipients.
    if (size_t(lbMailRecipients->count()) >= kCallHomeRecipients) {
        refuse(lbMailRecipients, QStringLiteral("No more than 8 Call Home recipients can be listed."));
        return;
    }
    QPointer<TfrmCallHome> self(this);
    TfrmCallHomeAdd add(this, m_main);
    ui::ModalResult result = ui::ModalResult::Cancel;
    if (m_main) {
        m_main->CenterOver(m_main, &add);
        result = m_main->ShowModalForm(add);
    } else
        result = add.ShowModal();
    // The guarded pointer comes first, because this dialog may have gone while the nested one ran.
    // An Ok on an untouched box leaves changed false and adds nothing.
    if (!self || result != ui::ModalResult::Ok || !add.changed())
        return;
    const QString text = add.ebAddName->text();
    if (text.isEmpty())
        return;
    // Recipients are stored as registry value names, which ignore case: a second spelling would be one entry.
    for (int row = 0; row < lbMailRecipients->count(); ++row)
        if (equalsNoCase(utf8(lbMailRecipients->item(row)->text()), utf8(text)))
            return;
    lbMailRecipients->addItem(text);
    m_changed = true;
}

void TfrmCallHome::btnRemoveClick()
{
    // Going from the last row up keeps the remaining row numbers valid. With rows 1 and 2 of four
    // selected, row 2 is taken first and row 1 is still row 1.
    for (int row = lbMailRecipients->count() - 1; row >= 0; --row)
        if (lbMailRecipients->item(row)->isSelected()) {
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete lbMailRecipients->takeItem(row);
            m_changed = true;
        }
}

void TfrmCallHome::btnOkClick()
{
    // An empty host passes while the switch is off, and also with the switch on and no recipients,
    // because the switch is then turned off below. With the switch on and one recipient, even an
    // empty host has to pass validMailHost.
    const std::string host = utf8(ebMailHost->text());
    // Mail to a host that is not one would fail only at the next outage; an empty host is fine while the
    // switch stays off.
    if (!host.empty() || (cbxEnableMail->isChecked() && lbMailRecipients->count() > 0))
        if (!validMailHost(host)) {
            refuse(ebMailHost, QStringLiteral("The mail server name must be a host name or an IP address of at most "
                                              "127 characters."));
            return;
        }
    if (!fitsCallHomeField(utf8(ebMailUser->text()))) {
        refuse(ebMailUser, QStringLiteral("The mail user name") + kTooLong);
        return;
    }
    // Without recipients there is nobody to notify, so the switch goes off. The change flag is set
    // even if it was off already, so the opener takes this Ok as a change.
    if (lbMailRecipients->count() == 0) {
        cbxEnableMail->setChecked(false);
        m_changed = true;
    }
    setModalResult(ui::ModalResult::Ok);
}

void TfrmCallHome::btnCancelClick()
{
    // Edits made before Cancel must not look like a change to whoever asks afterwards.
    m_changed = false;
    setModalResult(ui::ModalResult::Cancel);
}

} // namespace hgadmin
