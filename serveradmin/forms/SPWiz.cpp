/*
 * Collects a new port definition on two pages and hands it to the opener through the public boxes,
 * ChosenPort and Hint. The constructor fills the first page from the free ports and
 * storage-manager names; edits there run AnyChange, which enables the button that first turns the
 * page and then finishes. Finish either sends the user back to the first page through fail, or
 * takes the port out of the shared list and ends the form with Hint "Added". Cancelling leaves
 * that list untouched.
 */
#include "serveradmin/forms/SPWiz.h"

#include "serveradmin/forms/KeyFilter.h"
#include "serveradmin/forms/Main.h"
#include "serveradmin/forms/PortChecks.h"
#include "serveradmin/forms/WizardFrame.h"
#include "serveradmin/records/PortRules.h"

#include "ui/ExceptionRoute.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hgadmin {

namespace {

// References instead of copies: binding them does not read the strings, so the order in which
// static objects are initialized does not matter. The caption on btnNext doubles as the wizard's
// state, so these texts are compared as well as shown.
const QString& kNext = kWizardNext;
const QString& kFinish = kWizardFinish;

// The length is passed along because a string_view need not end in a null character.
QString latin(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The layout made here is what addLine later casts to QVBoxLayout, so addLine may be used only on
// pages that come from this function.
QWidget* wizardPage(QStackedWidget* book, const char* name)
{
    auto* page = new QWidget(book);
    page->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(page);
    book->addWidget(page);
    return page;
}

// Puts the explanation above its control; a null control gives a line of text alone.
void addLine(QWidget* page, const QString& text, QWidget* control)
{
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    layout->addWidget(label);
    if (control)
        layout->addWidget(control);
}

} // namespace

TfrmSPWiz::TfrmSPWiz(QWidget* owner, TfrmMain* main, std::vector<std::string>& freePorts,
                     const std::vector<QString>& qnNames)
    : ui::TForm(owner, ui::FormKind::Window), m_main(main), m_freePorts(freePorts)
{
    setObjectName(QStringLiteral("frmSPWiz"));
    setWindowTitle(QStringLiteral("Define new Serial Port"));
    nbWizard = new QStackedWidget(this);
    QWidget* name = wizardPage(nbWizard, "Name");
    cbSPName = new QComboBox(name);
    cbSPName->setToolTip(QStringLiteral("COM3, COM4, etc."));
    for (const std::string& port : m_freePorts)
        cbSPName->addItem(QString::fromStdString(port));
    ebQNPortName = new QLineEdit(name);
    filterKeys(ebQNPortName, latin(kPortDescriptionCharacters));
    cbBaud = new QComboBox(name);
    for (const int rate : kBaudRates)
        cbBaud->addItem(QString::number(rate));
    // A box that is not editable ignores a text it does not list, so kDefaultBaud has to be one of
    // kBaudRates; otherwise the first rate stays selected.
    cbBaud->setCurrentText(QString::number(kDefaultBaud));
    cbSPQNName = new QComboBox(name);
    for (const QString& qn : qnNames)
        cbSPQNName->addItem(qn);
    for (QComboBox* box : {cbSPName, cbBaud, cbSPQNName})
        arrowKeysOnly(box);
    addLine(name, QStringLiteral("This wizard will help you create a new serial port definition."), nullptr);
    addLine(name, QStringLiteral("Select a HG Server port:"), cbSPName);
    addLine(name, QStringLiteral("Enter a descriptive name for this port, such as A-Port, B-Port, etc.:"),
            ebQNPortName);
    addLine(name, QStringLiteral("Select the baud rate:"), cbBaud);
    addLine(name, QStringLiteral("Select the Arkelon system attached:"), cbSPQNName);
    static_cast<QVBoxLayout*>(name->layout())->addStretch();

    QWidget* options = wizardPage(nbWizard, "Options");
    cbxAutoStart = new QCheckBox(options);
    cbxAutoStart->setChecked(true);
    cbxLogged = new QCheckBox(options);
    addLine(options,
            QStringLiteral("Check this box to automatically start the serial port when the server is restarted."),
            cbxAutoStart);
    addLine(options, QStringLiteral("Check this box to log all data going through this port to the port log file."),
            cbxLogged);
    static_cast<QVBoxLayout*>(options->layout())->addStretch();

    const WizardButtons buttons = layOutWizard(*this, nbWizard, QStringLiteral("<  Prev"));
    btnPrev = buttons.prev;
    btnNext = buttons.next;
    btnCancel = buttons.cancel;

    // Connected only after the boxes are filled and btnNext is set: adding the first item already
    // changes the current index, and AnyChange would then use an unset pointer. The preselected
    // values therefore do not enable the button by themselves; typing the descriptive name does.
    for (QComboBox* box : {cbSPName, cbBaud, cbSPQNName})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { AnyChange(); });
    connect(ebQNPortName, &QLineEdit::textChanged, this, [this] { AnyChange(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnNextClick(); }); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnPrevClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnCancelClick(); }); });
}

void TfrmSPWiz::FormShow()
{
    nbWizard->setCurrentIndex(0);
    cbSPName->setFocus();
}

void TfrmSPWiz::FormCloseQuery(bool&)
{
    // No result yet means the form is being closed by neither Finish nor Cancel, which counts as
    // canceling. The test keeps Finish's "Added" from being overwritten.
    if (modalResult() == ui::ModalResult::None) {
        Hint = QStringLiteral("Canceled");
        setModalResult(ui::ModalResult::Cancel);
    }
}

// Only ever enables the button. Emptying a box later does not disable it again, so Finish cannot
// take filled boxes for granted.
void TfrmSPWiz::AnyChange()
{
    if (!cbSPName->currentText().isEmpty() && !ebQNPortName->text().isEmpty() && !cbBaud->currentText().isEmpty() &&
        !cbSPQNName->currentText().isEmpty())
        btnNext->setEnabled(true);
}

void TfrmSPWiz::btnNextClick()
{
    // One button serves both pages: on the second its caption is kFinish, and the click ends the
    // wizard.
    if (btnNext->text() == kFinish) {
        Finish();
        return;
    }
    nbWizard->setCurrentIndex(1);
    btnPrev->setEnabled(true);
    btnNext->setText(kFinish);
}

void TfrmSPWiz::btnPrevClick()
{
    nbWizard->setCurrentIndex(0);
    btnPrev->setEnabled(false);
    btnNext->setText(kNext);
}

void TfrmSPWiz::btnCancelClick()
{
    Hint = QStringLiteral("Canceled");
    setModalResult(ui::ModalResult::Cancel);
}

// Every box that can be refused is on the first page, so that page is shown before the box gets
// the focus. The buttons are reset with it; otherwise "Finish" would stay on the first page and
// the next click would skip the options.
void TfrmSPWiz::fail(QWidget* box, const QString& text)
{
    QPointer<TfrmSPWiz> self(this);
    if (m_main)
        m_main->ErrorBox(text);
    // The wizard may be gone by the time the error box returns.
    if (!self)
        return;
    nbWizard->setCurrentIndex(0);
    btnPrev->setEnabled(false);
    btnNext->setText(kNext);
    box->setFocus();
}

void TfrmSPWiz::Finish()
{
    // Read before the item is removed below, since removal makes the combo box select another
    // port.
    const QString port = cbSPName->currentText().trimmed();
    if (port.isEmpty()) {
        btnCancelClick();
        return;
    }
    if (const auto refusal = checkPortBoxes(cbSPQNName, ebQNPortName, cbBaud, portNamed)) {
        fail(refusal->box, refusal->message);
        return;
    }
    // By its text: a load while the wizard was open rebuilds the free ports.
    const auto chosen = std::find(m_freePorts.begin(), m_freePorts.end(), port.toStdString());
    // With COM3 and COM4 free and COM4 chosen, COM3 remains. A port no longer in the list is still
    // accepted, and nothing is erased.
    if (chosen != m_freePorts.end())
        m_freePorts.erase(chosen);
    // An index of -1, meaning no selection, is raised to 0.
    cbSPName->removeItem(std::max(cbSPName->currentIndex(), 0));
    ChosenPort = port;
    Hint = QStringLiteral("Added");
    setModalResult(ui::ModalResult::Ok);
}

} // namespace hgadmin
