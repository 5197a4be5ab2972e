/*
 * Edits one Arkelon definition: connection, login, intervals and activity log. The boxes are
 * filled while m_filling holds back change tracking; FormShow ends that phase through
 * beginEditing, and from then on edits reach AnyChange, which raises m_changed once. btnOKClick
 * lets checkFields test the boxes in a fixed order, stopping at the first refusal, which fail
 * shows before it returns the focus to the box. The outcome is the modal result plus Hint: "Added"
 * for a checked change, empty for OK without a change, "Canceled" otherwise. EditedName and
 * nameTaken supply what the rename and duplicate checks compare against.
 */
#include "serveradmin/forms/QNAdd.h"

#include "serveradmin/forms/KeyFilter.h"
#include "serveradmin/forms/Main.h"
#include "serveradmin/records/ConfigRules.h"

#include "ui/ExceptionRoute.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace hgadmin {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString latin(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The empty style sheet removes the silver background and gives the box its normal look back.
void setSilver(QLineEdit* box, bool silver)
{
    box->setStyleSheet(silver ? QStringLiteral("background: silver") : QString());
}

// The rule functions and the length limits work on UTF-8 bytes, not on QString's UTF-16 units.
std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

TfrmQNAdd::TfrmQNAdd(QWidget* owner, TfrmMain* main) : ui::TForm(owner, ui::FormKind::Window), m_main(main)
{
    setWindowTitle(QStringLiteral("Modify Arkelon Definition"));
    ebQNName = new QLineEdit(this);
    filterKeys(ebQNName, latin(kNameCharacters), 6);
    ebQNDNSName = new QLineEdit(this);
    // The lengths given to filterKeys for the DNS name, ports, accounts and passwords (64, 10, 12
    // and 32) recur as limits in checkFields, so change both places together.
    filterKeys(ebQNDNSName, latin(kNameCharacters), 64);
    ebQNIPPort = new QLineEdit(QStringLiteral("1200"), this);
    filterKeys(ebQNIPPort, latin(kDigits), 10);
    ebAccount = new QLineEdit(this);
    filterKeys(ebAccount, latin(kAccountCharacters), 12);
    ebPassword = new QLineEdit(this);
    ebPassword->setEchoMode(QLineEdit::Password);
    filterKeys(ebPassword, {}, 32);
    ebConfirmPassword = new QLineEdit(this);
    ebConfirmPassword->setEchoMode(QLineEdit::Password);
    filterKeys(ebConfirmPassword, {}, 32);
    const auto spin = [this](int minimum, int maximum, int value) {
        auto* box = new QSpinBox(this);
        box->setRange(minimum, maximum);
        box->setValue(value);
        return box;
    };
    seMonitor = spin(0, 1024, 1);
    seStatistics = spin(0, 1024, 1);
    seReconnect = spin(0, 1024, 1);
    // The range is that of a signed 16-bit integer, -32768 to 32767, so negative values can be
    // entered too.
    seMaxQD = spin(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), 0);
    cbxALogEnable = new QCheckBox(QStringLiteral("Enable Activity Log features "), this);
    cbxCatchUp = new QCheckBox(QStringLiteral("Catch-up log contents on restart"), this);
    lblALogPort = new QLabel(QStringLiteral("Use IP port:"), this);
    // The default differs from the IP port's 1200 because checkFields refuses equal ports while
    // the activity log is enabled.
    ebALogPort = new QLineEdit(QStringLiteral("1201"), this);
    filterKeys(ebALogPort, latin(kALogPortCharacters), 10);
    setSilver(ebALogPort, true);
    cbxALogSQL = new QCheckBox(QStringLiteral("Capture log to SQL database"), this);
    ebSQLDatabase = new QLineEdit(this);
    ebSQLHost = new QLineEdit(this);
    ebSQLAccount = new QLineEdit(this);
    filterKeys(ebSQLAccount, latin(kAccountCharacters), 12);
    ebSQLPassword = new QLineEdit(this);
    ebSQLPassword->setEchoMode(QLineEdit::Password);
    filterKeys(ebSQLPassword, {}, 32);
    QNVersion = new QLabel(QStringLiteral("SWVer 5"), this);
    ckStartQN = new QCheckBox(QStringLiteral("Start this Arkelon connection immediately"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Arkelon name:"), ebQNName);
    auto* properties = new QGroupBox(QStringLiteral(" Properties "), this);
    auto* pform = new QFormLayout(properties);
    pform->addRow(QStringLiteral("DNS name:"), ebQNDNSName);
    pform->addRow(QStringLiteral("IP port:"), ebQNIPPort);
    pform->addRow(QStringLiteral("Login account:"), ebAccount);
    pform->addRow(QStringLiteral("Password:"), ebPassword);
    pform->addRow(QStringLiteral("Confirm Password:"), ebConfirmPassword);
    pform->addRow(new QLabel(QStringLiteral("Intervals -"), properties));
    pform->addRow(QStringLiteral("Monitor command:"), seMonitor);
    pform->addRow(QStringLiteral("Device statistics:"), seStatistics);
    pform->addRow(QStringLiteral("Reconnect attempt:"), seReconnect);
    pform->addRow(QStringLiteral("Maximum Concurrent\nQD Requests:"), seMaxQD);
    auto* alog = new QGroupBox(this);
    auto* aform = new QFormLayout(alog);
    aform->addRow(cbxALogEnable);
    aform->addRow(cbxCatchUp);
    aform->addRow(lblALogPort, ebALogPort);
    aform->addRow(cbxALogSQL);
    aform->addRow(QStringLiteral("DB name:"), ebSQLDatabase);
    aform->addRow(QStringLiteral("DB host:"), ebSQLHost);
    aform->addRow(QStringLiteral("DB Account:"), ebSQLAccount);
    aform->addRow(QStringLiteral("DB Password:"), ebSQLPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(QNVersion);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(properties);
    layout->addWidget(alog);
    layout->addWidget(ckStartQN);
    layout->addLayout(buttons);

    // textEdited fires for typing but not for setText, so filling these boxes or trimming them
    // later does not count as a change. ckStartQN is connected to nothing, so ticking it alone
    // leaves the definition unchanged.
    for (QLineEdit* box : {ebQNName, ebQNDNSName, ebQNIPPort, ebAccount, ebALogPort, ebSQLDatabase, ebSQLHost,
                           ebSQLAccount, ebSQLPassword})
        connect(box, &QLineEdit::textEdited, this, [this] { ui::guarded(this, [this] { AnyChange(); }); });
    // Unlike textEdited, valueChanged here and toggled below also fire when code sets the value.
    // These two groups are the reason AnyChange has to look at m_filling.
    for (QSpinBox* box : {seMonitor, seStatistics, seReconnect, seMaxQD})
        connect(box, &QSpinBox::valueChanged, this, [this] { ui::guarded(this, [this] { AnyChange(); }); });
    for (QCheckBox* box : {cbxCatchUp, cbxALogSQL})
        connect(box, &QCheckBox::toggled, this, [this] { ui::guarded(this, [this] { AnyChange(); }); });
    connect(ebPassword, &QLineEdit::textEdited, this, [this] { ui::guarded(this, [this] { ebPasswordChange(); }); });
    connect(ebConfirmPassword, &QLineEdit::textEdited, this,
            [this] { ui::guarded(this, [this] { ebConfirmPasswordChange(); }); });
    // clicked, unlike toggled, does not fire on setChecked: code that sets this box does not run
    // the handler and leaves the state of the dependent boxes as it was.
    connect(cbxALogEnable, &QCheckBox::clicked, this, [this] { ui::guarded(this, [this] { cbxALogEnableClick(); }); });
    connect(ebQNName, &QLineEdit::editingFinished, this, [this] { ui::guarded(this, [this] { ebQNNameExit(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnCancelClick(); }); });
}

// Widens the typing range just enough to hold the value, because QSpinBox would otherwise clamp it
// silently. With a typing range of 0 to 1024, a value of 5000 gives the range 0 to 5000 and is
// kept; without the widening it would become 1024.
void TfrmQNAdd::setSpinValue(QSpinBox* box, int value, int typingMinimum, int typingMaximum)
{
    // The range must come first, since setValue clamps to the range in force. Both calls can emit
    // valueChanged, so this belongs before beginEditing.
    box->setRange(std::min(typingMinimum, value), std::max(typingMaximum, value));
    box->setValue(value);
}

void TfrmQNAdd::beginEditing()
{
    m_filling = false;
}

// Spin boxes and check boxes must have their values before the form is shown: once beginEditing
// has run, setting them from code counts as a user's change.
void TfrmQNAdd::FormShow()
{
    Hint.clear();
    cbxALogSQL->setEnabled(false);
    ebSQLDatabase->setEnabled(false);
    ebSQLHost->setEnabled(false);
    ebSQLAccount->setEnabled(false);
    // Until the confirmation box is edited, checkFields does not demand a password, so a
    // definition that keeps its name passes with an empty password box.
    m_passwordTest = false;
    beginEditing();
}

void TfrmQNAdd::FormCloseQuery(bool&)
{
    // The window's close box is Cancel: it must not take values that OK did not check.
    if (modalResult() == ui::ModalResult::None) {
        Hint = QStringLiteral("Canceled");
        setModalResult(ui::ModalResult::Cancel);
    }
}

// Only the first change touches ckStartQN. If every change did, a user who cleared the restart
// tick would find it set again after the next keystroke.
void TfrmQNAdd::AnyChange()
{
    if (m_filling)
        return;
    if (!m_changed) {
        m_changed = true;
        ckStartQN->setText(QStringLiteral("Re-Start this Arkelon connection immediately"));
        ckStartQN->setChecked(true);
        ckStartQN->show();
    }
}

// The confirmation box is opened by typing a password, so that the new one can be repeated there.
void TfrmQNAdd::ebPasswordChange()
{
    AnyChange();
    ebConfirmPassword->setEnabled(true);
    ebConfirmPassword->setStyleSheet(QStringLiteral("background: white"));
}

// Editing the confirmation is what arms the password checks in checkFields: not empty, at most 32
// bytes, and equal in both boxes.
void TfrmQNAdd::ebConfirmPasswordChange()
{
    AnyChange();
    m_passwordTest = true;
}

// Keeps the log's port box, its label and the catch-up option usable only while the log is on. The
// tick of cbxALogSQL is left as it is; checkFields ignores it while the log is off.
void TfrmQNAdd::cbxALogEnableClick()
{
    const bool on = cbxALogEnable->isChecked();
    cbxCatchUp->setEnabled(on);
    ebALogPort->setEnabled(on);
    lblALogPort->setEnabled(on);
    setSilver(ebALogPort, !on);
    if (!on) {
        ebSQLDatabase->setEnabled(false);
        ebSQLHost->setEnabled(false);
        ebSQLAccount->setEnabled(false);
    }
    AnyChange();
}

// Runs on Enter or when the focus leaves the name box, so a duplicate is reported before the other
// boxes are filled in. An empty name passes here, which lets the user move on; checkFields refuses
// it at OK.
void TfrmQNAdd::ebQNNameExit()
{
    if (modalResult() != ui::ModalResult::None || !isVisible())
        return; // the dialog is closing: the focus leaves with it
    ebQNName->setText(ebQNName->text().trimmed());
    const QString name = ebQNName->text();
    if (!name.isEmpty() && nameTaken && nameTaken(name))
        fail(ebQNName, QStringLiteral("The Arkelon named \"") + name + QStringLiteral("\" already exists."));
}

// Shows the message, then puts the focus on the box at fault. The box must be a child of this
// form, since the check that the form still exists stands in for a check of the box.
void TfrmQNAdd::fail(QWidget* box, const QString& text)
{
    // The form may be destroyed while the message box is up; after that neither its members nor
    // the box may be touched.
    QPointer<TfrmQNAdd> self(this);
    if (m_main)
        m_main->ErrorBox(text);
    if (self)
        box->setFocus();
}

void TfrmQNAdd::btnCancelClick()
{
    Hint = QStringLiteral("Canceled");
    setModalResult(ui::ModalResult::Cancel);
}

void TfrmQNAdd::btnOKClick()
{
    // checkFields can show a message box, during which the form may be destroyed. The pointer is
    // therefore tested before m_changed is read or the result is set.
    QPointer<TfrmQNAdd> self(this);
    const bool passed = checkFields();
    if (!self || !passed)
        return;
    // The checks have run even for an unchanged definition; the empty Hint then tells the opener
    // that no values were altered.
    Hint = m_changed ? QStringLiteral("Added") : QString();
    setModalResult(ui::ModalResult::Ok);
}

// Returns true when every check passed. Each call of fail must be followed at once by return
// false, because the form may no longer exist when fail comes back.
bool TfrmQNAdd::checkFields()
{
    // The passwords and the SQL boxes are left out: spaces at their ends are kept as typed.
    for (QLineEdit* box : {ebQNName, ebQNDNSName, ebQNIPPort, ebALogPort, ebAccount})
        box->setText(box->text().trimmed());
    // This runs whether or not the log is enabled. The SQL database and host boxes have no key
    // filter, so it is the one check on the characters they hold.
    for (QLineEdit* box : {ebQNName, ebQNDNSName, ebQNIPPort, ebALogPort, ebAccount, ebPassword, ebConfirmPassword,
                           ebSQLDatabase, ebSQLHost, ebSQLAccount, ebSQLPassword})
        if (hasControlCharacter(utf8(box->text()))) {
            fail(box, QStringLiteral("This box holds characters that are not allowed."));
            return false;
        }
    // Counts UTF-8 bytes, so a character outside ASCII takes more than one: a password of 17 times
    // "é" is 34 bytes and exceeds the limit of 32.
    const auto bytes = [](QLineEdit* box) { return box->text().toUtf8().size(); };
    const QString name = ebQNName->text();
    if (name.isEmpty()) {
        fail(ebQNName, QStringLiteral("The Arkelon name is a required field."));
        return false;
    }
    if (!validQNName(utf8(name))) {
        fail(ebQNName, QStringLiteral("Arkelon names are 1 to 6 of the characters A to Z, a to z, 0 to 9, $, -, . "
                                      "and _."));
        return false;
    }
    // Repeats the test of ebQNNameExit, since OK can be reached with a duplicate that was reported
    // there but not corrected.
    if (nameTaken && nameTaken(name)) {
        fail(ebQNName, QStringLiteral("The Arkelon named \"") + name + QStringLiteral("\" already exists."));
        return false;
    }
    if (ebQNDNSName->text().isEmpty()) {
        fail(ebQNDNSName, QStringLiteral("The Arkelon DNS name is a required field."));
        return false;
    }
    if (bytes(ebQNDNSName) > 64) {
        fail(ebQNDNSName, QStringLiteral("Arkelon DNS names cannot exceed 64 characters."));
        return false;
    }
    if (!onlyCharacters(utf8(ebQNDNSName->text()), kNameCharacters)) {
        fail(ebQNDNSName, QStringLiteral("Arkelon DNS names hold only the characters A to Z, a to z, 0 to 9, $, -, "
                                         ". and _."));
        return false;
    }
    if (ebQNIPPort->text().isEmpty()) {
        fail(ebQNIPPort, QStringLiteral("The Arkelon IP Port is a required field."));
        return false;
    }
    if (bytes(ebQNIPPort) > 10) {
        fail(ebQNIPPort, QStringLiteral("Arkelon IP Port numbers cannot exceed 10 characters."));
        return false;
    }
    if (!onlyCharacters(utf8(ebQNIPPort->text()), kDigits)) {
        fail(ebQNIPPort, QStringLiteral("Arkelon IP Port numbers hold only digits."));
        return false;
    }
    if (cbxALogEnable->isChecked()) {
        // The IP port is known to be filled by now, so an empty log port cannot match it and gets
        // its own message below.
        if (ebQNIPPort->text() == ebALogPort->text()) {
            fail(ebQNIPPort, QStringLiteral("Arkelon IP Port numbers and ActLog port numbers must be different."));
            return false;
        }
        if (ebALogPort->text().isEmpty()) {
            fail(ebALogPort, QStringLiteral("Since you have enabled Actlog processing for this Arkelon, you must "
                                            "specify an IP Port.  This value can be up to 5 digits long, or the value "
                                            "of \"4.2\"."));
            return false;
        }
        if (bytes(ebALogPort) > 10) {
            fail(ebALogPort, QStringLiteral("The ActLog Port number cannot exceed 10 characters in length."));
            return false;
        }
        if (!onlyCharacters(utf8(ebALogPort->text()), kALogPortCharacters)) {
            fail(ebALogPort, QStringLiteral("ActLog Port numbers hold only digits, or the value \"4.2\"."));
            return false;
        }
        if (cbxALogSQL->isChecked()) {
            const QString need = QStringLiteral("Since you have enabled SQL for actlog processing, you must specify ");
            if (ebSQLDatabase->text().isEmpty()) {
                fail(ebSQLDatabase, need + QStringLiteral("a DataBase name for SQL server."));
                return false;
            }
            if (ebSQLHost->text().isEmpty()) {
                fail(ebSQLHost, need + QStringLiteral("a Host name for SQL server."));
                return false;
            }
            // The server reports neither the SQL account nor its password: only a renamed definition, which the
            // server takes for a new one, needs its password typed again.
            const bool renamed = !EditedName.isEmpty() && name.compare(EditedName, Qt::CaseInsensitive) != 0;
            // Example: with EditedName "QN1", the name "qn1" is still the same definition and
            // needs no password, while "QN2" is a renamed one. A definition without an EditedName
            // is not treated as renamed.
            if (renamed && ebSQLPassword->text().isEmpty()) {
                fail(ebSQLPassword, need + QStringLiteral("a DB password for SQL server."));
                return false;
            }
        }
    } else {
        // With the log off, whatever port was typed is replaced by "0", so the opener reads a
        // defined value instead of an unchecked one.
        ebALogPort->setText(QStringLiteral("0"));
    }
    if (ebALogPort->text().isEmpty())
        ebALogPort->setText(QStringLiteral("0"));
    if (ebAccount->text().isEmpty()) {
        fail(ebAccount, QStringLiteral("The Arkelon Account number is a required field."));
        return false;
    }
    if (bytes(ebAccount) > 12) {
        fail(ebAccount, QStringLiteral("The Arkelon account number cannot exceed 12 characters."));
        return false;
    }
    if (!onlyCharacters(utf8(ebAccount->text()), kAccountCharacters)) {
        fail(ebAccount, QStringLiteral("Arkelon accounts hold only the characters A to Z, a to z, 0 to 9 and _."));
        return false;
    }
    if (m_passwordTest) {
        if (ebPassword->text().isEmpty()) {
            fail(ebPassword, QStringLiteral("The Arkelon Password is a required field."));
            return false;
        }
        if (bytes(ebPassword) > 32) {
            fail(ebPassword, QStringLiteral("The Arkelon password cannot exceed 32 characters."));
            return false;
        }
        if (ebPassword->text() != ebConfirmPassword->text()) {
            fail(ebPassword, QStringLiteral("The Arkelon passwords do not match.  Please re-enter."));
            return false;
        }
        m_passwordTest = false;
    }
    // The server knows a definition by its name: a renamed one is new to it and needs its password.
    if (!EditedName.isEmpty() && name.compare(EditedName, Qt::CaseInsensitive) != 0 && ebPassword->text().isEmpty()) {
        fail(ebPassword, QStringLiteral("A renamed Arkelon definition needs its password.  Please type it."));
        return false;
    }
    // Stands outside the log branch, so the limit applies even when the log or its SQL capture is
    // off.
    if (bytes(ebSQLPassword) > 32) {
        fail(ebSQLPassword, QStringLiteral("The DB password cannot exceed 32 characters."));
        return false;
    }
    return true;
}

} // namespace hgadmin
