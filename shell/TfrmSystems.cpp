/*
 * Edits the data sources of the registry one at a time. The constructor fills the list and shows
 * its first entry; picking another one reads that entry afresh. The enabled state of btnApply
 * doubles as the record of unsaved edits: typing sets it, a successful save clears it, and OK
 * saves only while it is set. m_newMode goes together with an editable cbSystems, in which the
 * name of a new entry is typed, and the methods that end this mode reset both.
 */
#include "shell/TfrmSystems.h"

#include "shell/ConsoleRegistry.h"
#include "shell/DataSourceRegistry.h"

#include "ui/DialogService.h"
#include "ui/Handlers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hgframe {

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TfrmSystems::TfrmSystems(QWidget* owner, platform::Registry& registry)
    : ui::TForm(owner, ui::FormKind::Window), m_registry(registry)
{
    setObjectName(QStringLiteral("frmSystems"));
    setWindowTitle(QStringLiteral("Data Source Manager"));

    cbSystems = new QComboBox(this);
    cbSystems->setObjectName(QStringLiteral("cbSystems"));
    cbSystems->setEditable(false);
    edQNName = new QLineEdit(this);
    edQNName->setObjectName(QStringLiteral("edQNName"));
    // Limits typing and pasting at the field, so save() does not check the length of this value.
    edQNName->setMaxLength(int(MaxQNName));
    edServer = new QLineEdit(this);
    edServer->setObjectName(QStringLiteral("edServer"));
    edPort = new QLineEdit(this);
    edPort->setObjectName(QStringLiteral("edPort"));

    const auto button = [this](const QString& name, const QString& caption) {
        auto* created = new QPushButton(caption, this);
        created->setObjectName(name);
        return created;
    };
    btnNew = button(QStringLiteral("btnNew"), QStringLiteral("&New"));
    btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("&Delete"));
    btnOK = button(QStringLiteral("btnOK"), QStringLiteral("OK"));
    btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    btnApply = button(QStringLiteral("btnApply"), QStringLiteral("&Apply"));
    btnApply->setEnabled(false);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setCancelButton(btnCancel);

    auto* fields = new QFormLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(cbSystems, 1);
    nameRow->addWidget(btnNew);
    nameRow->addWidget(btnDelete);
    fields->addRow(QStringLiteral("Data source:"), nameRow);
    fields->addRow(QStringLiteral("Arkelon system:"), edQNName);
    fields->addRow(QStringLiteral("HG server:"), edServer);
    fields->addRow(QStringLiteral("Port:"), edPort);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(400, 200);

    // activated fires for a choice made by the user, not for setCurrentIndex. That is why readList
    // calls showEntry itself, and why save() can select the new entry without reloading the
    // fields.
    ui::connect(cbSystems, &QComboBox::activated, this, &TfrmSystems::cbSystemsChange);
    ui::connect(btnNew, &QPushButton::clicked, this, &TfrmSystems::btnNewClick);
    ui::connect(btnDelete, &QPushButton::clicked, this, &TfrmSystems::btnDeleteClick);
    ui::connect(btnOK, &QPushButton::clicked, this, &TfrmSystems::btnOKClick);
    ui::connect(btnApply, &QPushButton::clicked, this, &TfrmSystems::btnApplyClick);
    // Only typing enables btnApply; the setText calls in showEntry do not emit textEdited, so
    // merely showing an entry does not count as an edit.
    for (QLineEdit* field : {edQNName, edServer, edPort})
        ui::connect(field, &QLineEdit::textEdited, this, [this] { btnApply->setEnabled(true); });

    readList();
}

void TfrmSystems::readList()
{
    cbSystems->clear();
    for (const std::string& name : DataSourceRegistry(m_registry).names())
        cbSystems->addItem(qt(name));
    // An empty list returns here without touching the edit fields; btnDeleteClick clears them
    // after removing the last entry.
    if (cbSystems->count() == 0) {
        cbSystems->setCurrentIndex(-1);
        return;
    }
    cbSystems->setCurrentIndex(0);
    showEntry(cbSystems->currentText().toStdString());
}

void TfrmSystems::showEntry(const std::string& name)
{
    const DataSource source = DataSourceRegistry(m_registry).read(name);
    // The registry holds server and port as one value, which is split here for the two fields and
    // joined again in save().
    const ServerAddressParts address = splitServerAddress(source.serverAddress);
    edQNName->setText(qt(source.qnName));
    edServer->setText(qt(address.server));
    edPort->setText(qt(address.port));
}

void TfrmSystems::clearFields()
{
    for (QLineEdit* field : {edQNName, edServer, edPort})
        field->clear();
}

void TfrmSystems::cbSystemsChange()
{
    // Picking an existing entry while a new name is being typed abandons the new name and makes
    // the box a plain list again.
    if (m_newMode) {
        m_newMode = false;
        cbSystems->setEditable(false);
    }
    if (cbSystems->currentIndex() >= 0)
        showEntry(cbSystems->currentText().toStdString());
}

// Switches the box to typing a new name. The other three fields keep their contents, so the new
// data source starts with the values of the entry shown before.
void TfrmSystems::btnNewClick()
{
    cbSystems->setEditable(true);
    // Without a selected entry btnDeleteClick does nothing, so Delete cannot hit the entry that
    // was shown before.
    cbSystems->setCurrentIndex(-1);
    cbSystems->clearEditText();
    m_newMode = true;
    // The line edit exists only while the box is editable: setEditable(false) destroys it along
    // with its connections. The connection therefore has to be made here, after setEditable(true),
    // and not once in the constructor.
    ui::connect(cbSystems->lineEdit(), &QLineEdit::textEdited, this, [this] { btnApply->setEnabled(true); });
    cbSystems->setFocus(Qt::OtherFocusReason);
}

bool TfrmSystems::save()
{
    // Copied before anything else, since leaving the new mode below removes the line edit that
    // holds the typed text.
    const std::string name = cbSystems->currentText().toStdString();
    // A name becomes a key name: an empty one would write into the Systems key itself, one with '\' below
    // another data source.
    if (!isValidKeyName(name)) {
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("A data source name must not be empty or contain \"\\\"."));
        return false;
    }
    // The comma is written even when a part is empty: "hgsrv" and "5000" give "hgsrv,5000", and
    // "hgsrv" without a port gives "hgsrv,".
    const std::string address = edServer->text().toStdString() + "," + edPort->text().toStdString();
    if (!DataSourceRegistry(m_registry).write(name, {edQNName->text().toStdString(), address})) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Unable to save the data source ") + qt(name));
        return false;
    }
    if (m_newMode) {
        cbSystems->setEditable(false);
        // MatchFixedString compares the whole text without regard to case. Typing "PAYROLL" when
        // the list has "Payroll" selects that entry and adds no second one.
        int index = cbSystems->findText(qt(name), Qt::MatchFixedString);
        if (index < 0) {
            cbSystems->addItem(qt(name));
            // addItem appends, so the new entry has the last index: with three entries before, the
            // count becomes 4 and the index 3.
            index = cbSystems->count() - 1;
        }
        cbSystems->setCurrentIndex(index);
        m_newMode = false;
    }
    // Reached only after a successful write; a refused name or a failed write leaves btnApply
    // enabled, so the edits still count as unsaved.
    btnApply->setEnabled(false);
    return true;
}

void TfrmSystems::btnApplyClick()
{
    // The result is not needed, because save() has already told the user about a failure and the
    // dialog stays open either way.
    save();
}

void TfrmSystems::btnOKClick()
{
    // Without edits nothing is written and the dialog just closes. If the save fails, it stays
    // open so that the input can be corrected.
    if (btnApply->isEnabled() && !save())
        return;
    setModalResult(ui::ModalResult::Ok);
}

void TfrmSystems::btnDeleteClick()
{
    if (cbSystems->currentIndex() < 0)
        return;
    const QString name = cbSystems->currentText();
    // Any answer other than Yes, including closing the message, keeps the data source.
    if (ui::messageBox(ui::MessageKind::Warning, QStringLiteral("Are you sure you wish to delete ") + name + "?",
                       {ui::ModalResult::Yes, ui::ModalResult::No}) != ui::ModalResult::Yes)
        return;
    DataSourceRegistry(m_registry).remove(name.toStdString());
    if (m_newMode) {
        m_newMode = false;
        cbSystems->setEditable(false);
    }
    // Rebuilds the list from the registry and shows its first entry, so the fields no longer hold
    // the values of the removed one.
    readList();
    if (cbSystems->count() == 0)
        clearFields();
}

} // namespace hgframe
