/*
 * Guides the user through six stacked pages that collect a new storage-manager definition. Next
 * and Previous move between the pages and step over the SQL page when the activity log is off;
 * edits on the address and login pages switch Next on. On the last page Next turns into the finish
 * button, which checks the collected values together and returns to the page of the first one that
 * fails. Only when all checks pass are the name, the "Added" hint and the OK result set, and the
 * opener then reads the remaining values directly from the boxes.
 */
#include "serveradmin/forms/QNWiz.h"

#include "serveradmin/forms/FormText.h"
#include "serveradmin/forms/KeyFilter.h"
#include "serveradmin/forms/Main.h"
#include "serveradmin/forms/WizardFrame.h"
#include "serveradmin/records/ConfigRules.h"

#include "ui/ExceptionRoute.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hgadmin {

namespace {

// The caption of the Next button doubles as its state: btnNextClick compares the text with kFinish
// to decide whether to finish or to move on. Any other wording set on the button would therefore
// change what a click does.
const QString& kNext = kWizardNext;
const QString& kFinish = kWizardFinish;

// Passes the length along with the pointer, since a string_view need not end in a null character.
QString latin(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Appends a page to the book, so the order of the calls fixes the page numbers. The returned
// layout is already installed on the page; widgets added to it later become the page's children.
QVBoxLayout* wizardPage(QStackedWidget* book, const char* name, const QString& text)
{
    auto* page = new QWidget(book);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    auto* intro = new QLabel(text, page);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    book->addWidget(page);
    return layout;
}

// Puts the control directly below its label. Adding it to the layout also moves it from the book,
// its parent at creation, to the page, so it appears and disappears with that page.
QLabel* caption(QVBoxLayout* page, const QString& text, QWidget* control)
{
    auto* label = new QLabel(text, page->parentWidget());
    label->setWordWrap(true);
    page->addWidget(label);
    page->addWidget(control);
    return label;
}

QSpinBox* intervalBox(QWidget* parent, int minimum, int maximum, int value)
{
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

QLineEdit* passwordBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    filterKeys(box, {}, 32);
    return box;
}

} // namespace

TfrmQNWiz::TfrmQNWiz(QWidget* owner, TfrmMain* main) : ui::TForm(owner, ui::FormKind::Window), m_main(main)
{
    setObjectName(QStringLiteral("frmQNWiz"));
    setWindowTitle(QStringLiteral("Arkelon Definition Wizard"));
    nbWizard = new QStackedWidget(this);
    // Has to run before the connections below, because it creates the boxes they use. The default
    // values set in it also raise no change handler this way.
    buildPages();
    const WizardButtons buttons = layOutWizard(*this, nbWizard, QStringLiteral("<  Previous"));
    btnPrev = buttons.prev;
    btnNext = buttons.next;
    btnCancel = buttons.cancel;

    for (QLineEdit* box : {ebQNName, ebQNDNSName, ebQNIPPort})
        connect(box, &QLineEdit::textChanged, this, [this] { AddressChange(); });
    // textChanged fires for setText as well as for typing. When Finish trims blanks off the
    // account, LoginChange therefore runs and the password counts as entered.
    for (QLineEdit* box : {ebAccount, ebPassword, ebConfirmPassword})
        connect(box, &QLineEdit::textChanged, this, [this] { LoginChange(); });
    connect(ebQNName, &QLineEdit::editingFinished, this, [this] { ui::guarded(this, [this] { ebQNNameExit(); }); });
    connect(cbxALogEnable, &QCheckBox::toggled, this, [this] { cbxALogEnableClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnNextClick(); }); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnPrevClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnCancelClick(); }); });
    // The new row's parameters: its passwords are the typed ones.
    Params.PasswordChanged = true;
    Params.SQLPasswordChanged = true;
}

// Creates the pages in the order Name, Login, Intervals, ActLog, LogSQL, QD, giving them the
// indexes 0 to 5. The page constants used by showWizardPage must follow this order, and a new page
// also affects the jumps in btnNextClick and btnPrevClick.
void TfrmQNWiz::buildPages()
{
    QVBoxLayout* name = wizardPage(nbWizard, "Name",
                                   QStringLiteral("This wizard will help you create a new Arkelon system definition."));
    ebQNName = new QLineEdit(nbWizard);
    filterKeys(ebQNName, latin(kNameCharacters), 6);
    ebQNDNSName = new QLineEdit(nbWizard);
    filterKeys(ebQNDNSName, latin(kNameCharacters));
    ebQNIPPort = new QLineEdit(QStringLiteral("1200"), nbWizard);
    filterKeys(ebQNIPPort, latin(kDigits), 5);
    cbxStartQN = new QCheckBox(nbWizard);
    cbxStartQN->setChecked(true);
    caption(name, QStringLiteral("Enter a name you will use to identify this Arkelon system (maximum 6 characters):"),
            ebQNName);
    caption(name, QStringLiteral("Enter the DNS name for this system:"), ebQNDNSName);
    caption(name, QStringLiteral("Enter the IP port address for this system:"), ebQNIPPort);
    caption(name, QStringLiteral("Check this box to automatically connect to the system when definition is complete:"),
            cbxStartQN);
    name->addStretch();

    QVBoxLayout* login = wizardPage(
        nbWizard, "Login",
        QStringLiteral(
            "Enter the login information that the server should use when connecting to the Arkelon system:"));
    ebAccount = new QLineEdit(nbWizard);
    filterKeys(ebAccount, {}, 12);
    ebPassword = passwordBox(nbWizard);
    ebConfirmPassword = passwordBox(nbWizard);
    caption(login, QStringLiteral("Login account ID:"), ebAccount);
    caption(login, QStringLiteral("Login password:"), ebPassword);
    caption(login, QStringLiteral("Confirm password:"), ebConfirmPassword);
    login->addStretch();

    QVBoxLayout* intervals = wizardPage(nbWizard, "Intervals",
                                        QStringLiteral("Enter the time intervals (in minutes) at which the server will "
                                                       "perform the indicated actions:"));
    seMonitor = intervalBox(nbWizard, 0, 1024, 1);
    seStatistics = intervalBox(nbWizard, 0, 1024, 1);
    seReconnect = intervalBox(nbWizard, 0, 1024, 1);
    caption(intervals, QStringLiteral("Gather system information using the MONITOR command:"), seMonitor);
    caption(intervals, QStringLiteral("Gather system device statistics using SHOW DEVICE:"), seStatistics);
    caption(intervals, QStringLiteral("Attempt to reconnect to the Arkelon system if the network connection is lost:"),
            seReconnect);
    intervals->addStretch();

    QVBoxLayout* alog =
        wizardPage(nbWizard, "ActLog",
                   QStringLiteral("These items govern how the server will process the Arkelon system's Activity Log."));
    cbxALogEnable = new QCheckBox(nbWizard);
    // The port box takes any key: "4.2" is typed, as its message asks.
    ebALogPort = new QLineEdit(QStringLiteral("1201"), nbWizard);
    filterKeys(ebALogPort, {}, 5);
    cbxCatchUp = new QCheckBox(nbWizard);
    caption(alog, QStringLiteral("Check this box to enable Activity Log processing features:"), cbxALogEnable);
    lblALogPort = caption(alog, QStringLiteral("Enter the Activity Log IP port address "), ebALogPort);
    lblCatchUp = caption(alog,
                         QStringLiteral("Check this box to \"catch-up\" on the Activity Log contents when the server "
                                        "is restarted:"),
                         cbxCatchUp);
    alog->addStretch();

    QVBoxLayout* sql = wizardPage(
        nbWizard, "LogSQL",
        QStringLiteral(
            "Enter appropriate information if you wish to save system Activity Log data to an SQL database:"));
    cbxALogSQL = new QCheckBox(nbWizard);
    ebSQLDatabase = new QLineEdit(nbWizard);
    ebSQLHost = new QLineEdit(nbWizard);
    ebSQLAccount = new QLineEdit(nbWizard);
    ebSQLPassword = passwordBox(nbWizard);
    caption(sql, QStringLiteral("Check this box to capture Activity Log content to a database:"), cbxALogSQL);
    caption(sql, QStringLiteral("Database name:"), ebSQLDatabase);
    caption(sql, QStringLiteral("SQL server host DNS name:"), ebSQLHost);
    caption(sql, QStringLiteral("Database login account ID:"), ebSQLAccount);
    caption(sql, QStringLiteral("Database login password:"), ebSQLPassword);
    sql->addStretch();

    QVBoxLayout* qd =
        wizardPage(nbWizard, "QD",
                   QStringLiteral("If the Arkelon system includes Arkelon/QD, provide the following information:"));
    seMaxQD = intervalBox(nbWizard, 0, 1024, 10);
    caption(qd, QStringLiteral("Maximum number of concurrent QD requests:"), seMaxQD);
    qd->addStretch();
}

void TfrmQNWiz::FormShow()
{
    showWizardPage(PageName);
    cbxALogEnable->setChecked(true);
    // setChecked raises toggled only when the state changes. The direct call covers a box that is
    // already ticked, so the port controls match it in either case.
    cbxALogEnableClick();
    // SQL capture cannot be chosen here; its boxes follow the disabled box, so nothing typed there is lost unseen.
    for (QWidget* control :
         std::initializer_list<QWidget*>{cbxALogSQL, ebSQLDatabase, ebSQLHost, ebSQLAccount, ebSQLPassword})
        control->setEnabled(false);
    // From here on, only an edit in one of the login boxes sets the flag and makes Finish run its
    // password checks.
    PasswordEntered = false;
    ebQNName->setFocus();
}

// A close that arrives without a result is turned into Cancel. The hint is not set on this path,
// so the opener drops the wizard's values.
void TfrmQNWiz::FormCloseQuery(bool&)
{
    if (modalResult() == ui::ModalResult::None)
        setModalResult(ui::ModalResult::Cancel);
}

void TfrmQNWiz::cbxALogEnableClick()
{
    const bool on = cbxALogEnable->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{lblALogPort, ebALogPort, lblCatchUp, cbxCatchUp})
        control->setEnabled(on);
    ebALogPort->setStyleSheet(on ? QString() : QStringLiteral("background: palette(button)"));
}

// Only switches Next on, once all three boxes hold text. Emptying a box later does not switch it
// off again; Finish catches that with its own checks.
void TfrmQNWiz::AddressChange()
{
    if (!ebQNName->text().isEmpty() && !ebQNDNSName->text().isEmpty() && !ebQNIPPort->text().isEmpty())
        btnNext->setEnabled(true);
}

void TfrmQNWiz::LoginChange()
{
    if (!ebAccount->text().isEmpty() && !ebPassword->text().isEmpty())
        btnNext->setEnabled(true);
    PasswordEntered = true;
}

void TfrmQNWiz::ebQNNameExit()
{
    if (modalResult() != ui::ModalResult::None || !isVisible())
        return; // the wizard is closing: the focus leaves with it
    // Trimmed before the lookup, so a name with a blank at either end is compared in the form that
    // Finish will use.
    ebQNName->setText(ebQNName->text().trimmed());
    const QString name = ebQNName->text();
    // This is an early warning that puts the focus back but does not block the wizard, so Finish
    // asks again. nameTaken is tested first because calling an empty std::function throws.
    if (!name.isEmpty() && nameTaken && nameTaken(name)) {
        QPointer<TfrmQNWiz> self(this);
        if (m_main)
            m_main->ErrorBox(QStringLiteral("The Arkelon named \"") + name + QStringLiteral("\" already exists."));
        if (self)
            ebQNName->setFocus();
    }
}

// Sets the page, Previous and the caption of Next together, so that they cannot disagree. Whether
// Next is enabled is left to the callers, since that depends on the direction of the move.
void TfrmQNWiz::showWizardPage(int page)
{
    nbWizard->setCurrentIndex(page);
    btnPrev->setEnabled(page > PageName);
    btnNext->setText(page == PageQD ? kFinish : kNext);
}

void TfrmQNWiz::btnNextClick()
{
    if (btnNext->text() == kFinish) {
        Finish();
        return;
    }
    const int page = nbWizard->currentIndex();
    // Leaving the activity-log page (index 3) leads to the SQL page (4) if the log is enabled and
    // straight to the QD page (5) if not. btnPrevClick mirrors this choice; the two must agree, or
    // going back would land on a page that was stepped over.
    const int next = page == PageALog ? (cbxALogEnable->isChecked() ? PageLogSQL : PageQD) : page + 1;
    showWizardPage(next);
    if (next == PageLogin) {
        // The confirmation box keeps what was typed there: a copy of the password would let a typo pass.
        ebAccount->setFocus();
        // Next stays off until an edit leaves both account and password filled, which LoginChange
        // watches for.
        btnNext->setEnabled(false);
    }
}

void TfrmQNWiz::btnPrevClick()
{
    const int page = nbWizard->currentIndex();
    const int previous = page == PageQD ? (cbxALogEnable->isChecked() ? PageLogSQL : PageALog) : page - 1;
    showWizardPage(std::max(previous, int(PageName)));
    // A page reached by going back has been passed once already, so Next is available there
    // without a new edit.
    btnNext->setEnabled(true);
}

void TfrmQNWiz::btnCancelClick()
{
    setModalResult(ui::ModalResult::Cancel);
}

// Shows the message, then brings up the page with the offending box, since Finish is started from
// the last page. Without a main form there is no message, but the page still changes. The result
// is false in every case, even when the wizard was destroyed while the message was open.
bool TfrmQNWiz::fail(int page, QWidget* box, const QString& text)
{
    QPointer<TfrmQNWiz> self(this);
    if (m_main)
        m_main->ErrorBox(text);
    if (!self)
        return false;
    showWizardPage(page);
    btnNext->setText(kNext);
    btnNext->setEnabled(true);
    if (box)
        box->setFocus();
    return false;
}

// Runs the checks in a fixed order and stops at the first failure, so the user sees one message at
// a time and the wizard stays open. Later checks rely on earlier ones having passed.
void TfrmQNWiz::Finish()
{
    // Trimming comes first, so a box holding only blanks counts as empty below. The password boxes
    // are left out: blanks at either end stay part of the password.
    for (QLineEdit* box : {ebQNName, ebQNDNSName, ebQNIPPort, ebALogPort, ebAccount})
        box->setText(box->text().trimmed());
    const std::pair<int, QLineEdit*> boxes[] = {
        {PageName, ebQNName},   {PageName, ebQNDNSName}, {PageName, ebQNIPPort},         {PageALog, ebALogPort},
        {PageLogin, ebAccount}, {PageLogin, ebPassword}, {PageLogin, ebConfirmPassword},
    };
    for (const auto& [page, box] : boxes)
        if (hasControlCharacter(utf8(box->text()))) {
            fail(page, box, QStringLiteral("This box holds characters that are not allowed."));
            return;
        }
    const QString name = ebQNName->text();
    if (name.isEmpty()) {
        fail(PageName, ebQNName, QStringLiteral("You must provide a Arkelon name."));
        return;
    }
    if (!validQNName(utf8(name))) {
        fail(PageName, ebQNName,
             QStringLiteral("Arkelon names are 1 to 6 of the characters A to Z, a to z, 0 to 9, $, -, . and _."));
        return;
    }
    if (nameTaken && nameTaken(name)) {
        fail(PageName, ebQNName, QStringLiteral("The Arkelon named \"") + name + QStringLiteral("\" already exists."));
        return;
    }
    const QString dns = ebQNDNSName->text();
    if (dns.isEmpty()) {
        fail(PageName, ebQNDNSName, QStringLiteral("You must provide a Arkelon DNS name."));
        return;
    }
    // Counts UTF-8 bytes, not characters, and runs before the character check. A name of 40
    // two-byte letters makes 80 bytes and gets this message rather than the one about characters.
    if (dns.toUtf8().size() > 64) {
        fail(PageName, ebQNDNSName, QStringLiteral("Arkelon DNS names cannot exceed 64 characters."));
        return;
    }
    if (!onlyCharacters(utf8(dns), kNameCharacters)) {
        fail(PageName, ebQNDNSName,
             QStringLiteral("Arkelon DNS names hold only the characters A to Z, a to z, 0 to 9, $, -, . and _."));
        return;
    }
    const QString port = ebQNIPPort->text();
    if (port.isEmpty()) {
        fail(PageName, ebQNIPPort, QStringLiteral("You must provide a Arkelon IP port."));
        return;
    }
    if (!onlyCharacters(utf8(port), kDigits)) {
        fail(PageName, ebQNIPPort, QStringLiteral("Arkelon IP Port numbers hold only digits."));
        return;
    }
    if (cbxALogEnable->isChecked()) {
        // The port is known to be filled here, so an empty log port cannot match it and goes on to
        // its own message below. The preset values 1200 and 1201 pass.
        if (port == ebALogPort->text()) {
            fail(PageALog, ebALogPort,
                 QStringLiteral("Arkelon IP port numbers and Activity Log port numbers must be different."));
            return;
        }
        if (ebALogPort->text().isEmpty()) {
            fail(PageALog, ebALogPort,
                 QStringLiteral("You have enabled Activity Log processing, \rso you must provide a Activity Log IP "
                                "port.\rEnter the value \"4.2\" if using QN Release 4.2."));
            return;
        }
        if (!onlyCharacters(utf8(ebALogPort->text()), kALogPortCharacters)) {
            fail(PageALog, ebALogPort, QStringLiteral("ActLog Port numbers hold only digits, or the value \"4.2\"."));
            return;
        }
    }
    // Reached with an empty box only when the activity log is off, because the block above rejects
    // an empty port when it is on.
    if (ebALogPort->text().isEmpty())
        ebALogPort->setText(QStringLiteral("0"));
    if (ebAccount->text().isEmpty()) {
        fail(PageLogin, ebAccount, QStringLiteral("You must provide a Arkelon account name."));
        return;
    }
    if (PasswordEntered) {
        const QString password = ebPassword->text();
        if (password.isEmpty()) {
            fail(PageLogin, ebPassword, QStringLiteral("You must supply a password for the Arkelon system."));
            return;
        }
        // The limit is in UTF-8 bytes: 20 letters of two bytes each make 40 and are refused,
        // although the box accepts them.
        if (password.toUtf8().size() > 32) {
            fail(PageLogin, ebPassword, QStringLiteral("The Arkelon password cannot exceed 32 characters."));
            return;
        }
        if (password != ebConfirmPassword->text()) {
            fail(PageLogin, ebPassword, QStringLiteral("The Arkelon passwords do not match.  Try again."));
            return;
        }
    }
    PasswordEntered = false;
    // This is the only path that sets the name and the hint. After a failed check the wizard can
    // still be cancelled, and the opener then finds no "Added" and takes nothing over.
    QNName = name;
    Hint = QStringLiteral("Added");
    setModalResult(ui::ModalResult::Ok);
}

} // namespace hgadmin
