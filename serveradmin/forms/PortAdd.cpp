/*
 * The dialog receives one port definition through fill and reports its outcome in two places, the
 * modal result and Hint. Each input's change signal leads to AnyChange, which raises m_changed
 * unless m_filling is set. btnOKClick decides by that flag whether the boxes must pass
 * checkPortBoxes before the dialog may end. fill has to run before the user edits, because
 * m_filling starts true and the end of fill clears it.
 */
#include "serveradmin/forms/PortAdd.h"

#include "serveradmin/forms/KeyFilter.h"
#include "serveradmin/forms/Main.h"
#include "serveradmin/forms/PortChecks.h"
#include "serveradmin/records/PortRules.h"

#include "ui/ExceptionRoute.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hgadmin {

TfrmPortAdd::TfrmPortAdd(QWidget* owner, TfrmMain* main, const std::vector<QString>& qnNames)
    : ui::TForm(owner, ui::FormKind::Window), m_main(main)
{
    setObjectName(QStringLiteral("frmPortAdd"));
    cbSPQNName = new QComboBox(this);
    for (const QString& qn : qnNames)
        cbSPQNName->addItem(qn);
    ebQNPortName = new QLineEdit(this);
    filterKeys(ebQNPortName,
               QString::fromLatin1(kPortDescriptionCharacters.data(), qsizetype(kPortDescriptionCharacters.size())));
    cbBaud = new QComboBox(this);
    for (const int rate : kBaudRates)
        cbBaud->addItem(QString::number(rate));
    for (QComboBox* box : {cbSPQNName, cbBaud})
        arrowKeysOnly(box);
    cbxAutoStart = new QCheckBox(this);
    cbxLogged = new QCheckBox(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);

    // The port a definition keeps is its caption; a choice of another would have no effect, so none is offered.
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Attached to Arkelon:"), cbSPQNName);
    form->addRow(QStringLiteral("Descriptive name:"), ebQNPortName);
    form->addRow(QStringLiteral("Baud rate:"), cbBaud);
    form->addRow(QStringLiteral("Autostart on server restart:"), cbxAutoStart);
    form->addRow(QStringLiteral("Log traffic to file:"), cbxLogged);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    for (QComboBox* box : {cbSPQNName, cbBaud})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { AnyChange(); });
    connect(ebQNPortName, &QLineEdit::textChanged, this, [this] { AnyChange(); });
    for (QCheckBox* box : {cbxAutoStart, cbxLogged})
        connect(box, &QCheckBox::toggled, this, [this] { AnyChange(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ui::guarded(this, [this] { btnCancelClick(); }); });
}

void TfrmPortAdd::fill(const QString& qnName, const QString& description, const QString& baud, bool autoStart,
                       bool logged)
{
    // setCurrentIndex, setText and setChecked emit the same signals as a user's edit, so without
    // this flag filling alone would mark the definition as changed.
    m_filling = true;
    // MatchFixedString ignores case. A name that is not in the list gives -1, which leaves the box
    // without a selection.
    cbSPQNName->setCurrentIndex(cbSPQNName->findText(qnName, Qt::MatchFixedString));
    ebQNPortName->setText(description);
    int rate = cbBaud->findText(baud);
    // With n rates in the list, an unlisted one is appended at index n, which is count() - 1. An
    // empty rate is not appended: the index stays -1 and nothing is selected.
    if (rate < 0 && !baud.isEmpty()) {
        cbBaud->addItem(baud);
        rate = cbBaud->count() - 1;
    }
    cbBaud->setCurrentIndex(rate);
    cbxAutoStart->setChecked(autoStart);
    cbxLogged->setChecked(logged);
    m_filling = false;
}

void TfrmPortAdd::AnyChange()
{
    if (!m_filling)
        m_changed = true;
}

// Acts only while no button has set a result; otherwise closing after OK would turn "Added" into
// "Canceled". The argument stays untouched, so this handler does not veto the close.
void TfrmPortAdd::FormCloseQuery(bool&)
{
    // The close box is Cancel.
    if (modalResult() == ui::ModalResult::None) {
        Hint = QStringLiteral("Canceled");
        setModalResult(ui::ModalResult::Cancel);
    }
}

void TfrmPortAdd::btnCancelClick()
{
    Hint = QStringLiteral("Canceled");
    setModalResult(ui::ModalResult::Cancel);
}

void TfrmPortAdd::btnOKClick()
{
    // The empty Hint tells the opener that there is nothing to take over. No check runs here, so
    // an untouched definition can be closed with OK even if the rules would refuse it.
    if (!m_changed) {
        Hint.clear();
        setModalResult(ui::ModalResult::Ok);
        return;
    }
    if (const auto refusal = checkPortBoxes(cbSPQNName, ebQNPortName, cbBaud, portNamed)) {
        // The form may be destroyed while the message box is up, and refusal->box, its child,
        // would go with it. The modal result is not set on this path, so the dialog stays open for
        // a correction.
        QPointer<TfrmPortAdd> self(this);
        if (m_main)
            m_main->ErrorBox(refusal->message);
        if (self)
            refusal->box->setFocus();
        return;
    }
    Hint = QStringLiteral("Added");
    setModalResult(ui::ModalResult::Ok);
}

} // namespace hgadmin
