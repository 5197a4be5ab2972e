/*
 * Builds the login form, fills its lists and enables Login once both credentials are present. The
 * constructor creates and connects the controls; FormCreate has to run before the form is shown,
 * or the source, year and month lists stay empty. The main window then runs the form modally and
 * reads the controls directly, with sources() telling it how to take the data source text. The
 * rows of the month list carry meaning, so their order must not change.
 */
#include "filecopy/TfrmLogin.h"

#include "ui/Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace eoxfer {

namespace {

//! The help page topic F1 shows over the control.
void setHelpContext(QWidget* widget, int context)
{
    // TfrmMain::keyPressEvent reads a property of this same name as an integer, so the two
    // spellings must stay equal.
    widget->setProperty("helpContext", context);
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    auto* layout = new QVBoxLayout(this);
    lblTitle = new QLabel(QStringLiteral("Arkelon/Efficiency Observer File Copy"), this);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    lblTitle->setFont(titleFont);
    lblVersion = new QLabel(this);
    layout->addWidget(lblTitle);
    layout->addWidget(lblVersion);

    grpLogin = new QGroupBox(this);
    auto* form = new QFormLayout(grpLogin);
    cmbQNNames = new QComboBox(grpLogin);
    cmbQNNames->setEditable(true);
    cmbQNNames->setToolTip(QStringLiteral("Select the name of your QN or Helmgate data source"));
    edAccount = new QLineEdit(grpLogin);
    edAccount->setToolTip(QStringLiteral("Enter a valid Arkelon account with access to the files to be copied."));
    edPassword = new QLineEdit(grpLogin);
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setToolTip(QStringLiteral("Enter the password for the Account"));
    ckLogFiles = new QCheckBox(QStringLiteral("Include Activity Log Files"), grpLogin);
    form->addRow(QStringLiteral("Data source"), cmbQNNames);
    form->addRow(QStringLiteral("Account"), edAccount);
    form->addRow(QStringLiteral("Password"), edPassword);
    form->addRow(ckLogFiles);
    layout->addWidget(grpLogin);

    grpSelection = new QGroupBox(QStringLiteral("Selection criteria"), this);
    auto* selection = new QFormLayout(grpSelection);
    cbSelYear = new QComboBox(grpSelection);
    cbSelMonth = new QComboBox(grpSelection);
    selection->addRow(QStringLiteral("Year"), cbSelYear);
    selection->addRow(QStringLiteral("Month"), cbSelMonth);
    layout->addWidget(grpSelection);

    auto* buttons = new QHBoxLayout;
    btnLogin = new QPushButton(QStringLiteral("Login"), this);
    // Both edit fields start empty; edAccountChange enables the button later.
    btnLogin->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setToolTip(QStringLiteral("Click to exit the file copy program"));
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    setButtonModalResult(btnLogin, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setDefaultButton(btnLogin);
    setCancelButton(btnCancel);

    setHelpContext(cmbQNNames, 14);
    setHelpContext(edAccount, 2);
    setHelpContext(edPassword, 3);
    setHelpContext(ckLogFiles, 4);
    setHelpContext(cbSelYear, 5);
    setHelpContext(cbSelMonth, 6);
    setHelpContext(btnLogin, 7);

    // textEdited comes from the user's editing only, so the setText below does not call this
    // handler again. It does emit textChanged, which keeps the Login button up to date.
    ui::connect(edAccount, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The account is upper case, as the storage manager keeps it.
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end. Without restoring it, a small letter typed in
            // the middle of the account would send the next one to the end.
            const int cursor = edAccount->cursorPosition();
            edAccount->setText(upper);
            edAccount->setCursorPosition(cursor);
        }
    });
    ui::connect(edAccount, &QLineEdit::textChanged, this, &TfrmLogin::edAccountChange);
    ui::connect(edPassword, &QLineEdit::textChanged, this, &TfrmLogin::edAccountChange);
    // activated reports only a choice made by the user, so FormCreate can set the year without
    // resetting the month.
    ui::connect(cbSelYear, &QComboBox::activated, this, &TfrmLogin::cbSelYearChange);
}

void TfrmLogin::FormCreate(platform::Registry& registry, const std::filesystem::path& ini, const QString& versionText,
                           int currentYear, int currentMonth)
{
    // Kept as a member because the main window asks for it through sources() after the dialog has
    // closed.
    m_sources = loadLoginSources(registry, ini);
    cmbQNNames->clear();
    for (const std::string& name : m_sources.names)
        cmbQNNames->addItem(QString::fromStdString(name));
    if (cmbQNNames->count() > 0)
        cmbQNNames->setCurrentIndex(0);

    cbSelYear->clear();
    cbSelYear->addItem(QStringLiteral("All"));
    // A current year of 1995 gives the rows All, 1993, 1994 and 1995.
    for (int year = 1993; year <= currentYear; ++year)
        cbSelYear->addItem(QString::number(year));
    cbSelYear->setCurrentText(QString::number(currentYear));
    cbSelMonth->clear();
    cbSelMonth->addItem(QStringLiteral("All"));
    for (const char* month : {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                              "October", "November", "December"})
        cbSelMonth->addItem(QString::fromLatin1(month));
    // All takes row 0, so each row equals its month number: 3 selects March, and a number such as
    // 13 falls back to All.
    cbSelMonth->setCurrentIndex(currentMonth >= 1 && currentMonth <= 12 ? currentMonth : 0);

    lblVersion->setText(QStringLiteral("Version ") + (versionText.isEmpty() ? QStringLiteral("Unknown") : versionText));
}

void TfrmLogin::cbSelYearChange()
{
    if (cbSelYear->currentText() == QStringLiteral("All"))
        cbSelMonth->setCurrentIndex(0);
}

void TfrmLogin::edAccountChange()
{
    btnLogin->setEnabled(!edAccount->text().isEmpty() && !edPassword->text().isEmpty());
}

} // namespace eoxfer
