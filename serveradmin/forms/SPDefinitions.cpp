// The configuration window's serial-port definitions: the action menu of the port list, the new-port wizard, the
// properties dialog and removal. Added and removed rows reach the server with the next Apply; a changed row is
// applied at once.
#include "serveradmin/forms/Config.h"

#include "serveradmin/forms/Main.h"
#include "serveradmin/forms/PortAdd.h"
#include "serveradmin/forms/SPWiz.h"
#include "serveradmin/records/ConfigRules.h"

#include "ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

namespace hgadmin {

// Takes the names as the list shows them now, in row order; the result is a copy, so later changes
// to the list do not reach it.
std::vector<QString> TfrmConfig::qnRowNames() const
{
    std::vector<QString> names;
    for (int row = 0; row < QNListView->topLevelItemCount(); ++row)
        names.push_back(QNListView->topLevelItem(row)->text(ColName));
    return names;
}

// Compares the description with the port column, not with the name column. With a row COM3 under
// QN1, "COM3" for "qn1" gives COM3, while "com3" gives nothing: case is ignored in the storage
// manager's name only. The row passed as `edited` is skipped so that a definition cannot collide
// with itself; null skips no row.
std::optional<std::string> TfrmConfig::portNamedLike(const QString& qnName, const QString& description,
                                                     const QTreeWidgetItem* edited) const
{
    for (int row = 0; row < SPListView->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = SPListView->topLevelItem(row);
        if (item != edited && item->text(SPColQN).compare(qnName, Qt::CaseInsensitive) == 0 &&
            item->text(SPColPort) == description)
            return item->text(SPColPort).toStdString();
    }
    return std::nullopt;
}

void TfrmConfig::prepareSPPopup()
{
    // Everything is hidden first, so whatever an earlier call left visible cannot show beside the
    // actions chosen below.
    for (QAction* item : pmActions->actions())
        item->setVisible(false);
    miAdd->setVisible(true);
    // These act on one definition, so with no row or with several selected only "Add" is offered.
    if (SPListView->selectedItems().size() == 1)
        for (QAction* item : {miProperties, miSeparator1, miRemove})
            item->setVisible(true);
    PopupList = SPListView;
}

// The wizard works on FreePorts by reference: once it ends with "Added", its Finish has already
// taken the port out of the list, and only the row is left to add here.
void TfrmConfig::SPAdd()
{
    if (!m_main)
        return;
    QPointer<TfrmConfig> self(this);
    TfrmSPWiz wizard(this, m_main, FreePorts, qnRowNames());
    wizard.portNamed = [this](const QString& qn, const QString& description) {
        return portNamedLike(qn, description, nullptr);
    };
    m_main->CenterOver(m_main, &wizard);
    m_main->ShowModalForm(wizard);
    // The window may have been destroyed while the wizard ran, so this test comes before any use
    // of a member.
    if (!self || wizard.Hint != QStringLiteral("Added"))
        return;
    TurnOnButtons();
    AdminPortEntry port;
    // ChosenPort, not the text of cbSPName: Finish has removed the chosen item from that box,
    // which by now shows another port or nothing.
    port.Port = wizard.ChosenPort.toStdString();
    port.Description = wizard.ebQNPortName->text().toStdString();
    port.QNName = wizard.cbSPQNName->currentText().toStdString();
    port.Baud = wizard.cbBaud->currentText().toInt();
    port.AutoStart = wizard.cbxAutoStart->isChecked() ? 1 : 0;
    port.Logging = wizard.cbxLogged->isChecked() ? 1 : 0;
    addPortRow(port, IconNotSaved);
    TurnOnButtons();
}

// Edits by replacement: the first selected row fills the dialog, and on success that row is
// deleted and a new one built from the dialog's values. The port itself cannot change here, so
// FreePorts is left alone.
void TfrmConfig::SPProperties()
{
    const QList<QTreeWidgetItem*> selected = SPListView->selectedItems();
    if (selected.isEmpty() || !m_main)
        return;
    QTreeWidgetItem* item = selected.first();
    const QString port = item->text(SPColPort);
    TfrmPortAdd dialog(this, m_main, qnRowNames());
    dialog.setWindowTitle(port + QStringLiteral(" Properties"));
    dialog.fill(item->text(SPColQN), item->text(SPColName), item->text(SPColBaud),
                item->text(SPColAutoStart) == QStringLiteral("Yes"), item->text(SPColLogging) == QStringLiteral("Yes"));
    // The row is known by its port, which stays true across a load while the dialog is open.
    dialog.portNamed = [this, port](const QString& qn, const QString& description) {
        return portNamedLike(qn, description, findPortRow(port));
    };
    m_main->CenterOver(m_main, &dialog);
    // Must be read before the dialog runs. If it is 5 here and 6 afterwards, the edit is dropped,
    // even when the new rows hold the same port again.
    const unsigned generation = m_loadGeneration;
    QPointer<TfrmConfig> self(this);
    m_main->ShowModalForm(dialog);
    // A load while the dialog was open replaced the rows: the edited one is gone.
    if (!self || dialog.Hint != QStringLiteral("Added") || generation != m_loadGeneration)
        return;
    QTreeWidgetItem* row = findPortRow(port);
    if (!row)
        return;
    TurnOnButtons();
    AdminPortEntry changed;
    changed.Port = port.toStdString();
    changed.Description = dialog.ebQNPortName->text().toStdString();
    changed.QNName = dialog.cbSPQNName->currentText().toStdString();
    changed.Baud = dialog.cbBaud->currentText().toInt();
    changed.AutoStart = dialog.cbxAutoStart->isChecked() ? 1 : 0;
    changed.Logging = dialog.cbxLogged->isChecked() ? 1 : 0;
    // Deleting the item also takes it out of the tree, so the port does not appear twice once the
    // new row is in.
    delete row;
    addPortRow(changed, IconNeither);
    btnApplyClick();
}

// Gives the first row whose port text matches exactly, or null. Callers search again after a modal
// dialog instead of keeping an item pointer, which a load would leave dangling.
QTreeWidgetItem* TfrmConfig::findPortRow(const QString& port) const
{
    for (int row = 0; row < SPListView->topLevelItemCount(); ++row)
        if (SPListView->topLevelItem(row)->text(SPColPort) == port)
            return SPListView->topLevelItem(row);
    return nullptr;
}

void TfrmConfig::SPRemove()
{
    const QList<QTreeWidgetItem*> selected = SPListView->selectedItems();
    if (selected.isEmpty() || !m_main)
        return;
    // Copied now because the text is still needed after the row is deleted.
    const QString port = selected.first()->text(SPColPort);
    QPointer<TfrmConfig> self(this);
    const ui::ModalResult answer =
        ui::messageBox(ui::MessageKind::Confirmation,
                       QStringLiteral("Remove the serial port definition for ") + port + QStringLiteral("?"),
                       {ui::ModalResult::Yes, ui::ModalResult::No});
    if (!self || answer != ui::ModalResult::Yes)
        return;
    QTreeWidgetItem* row = findPortRow(port);
    if (!row)
        return; // the row went with a load while the question was open
    delete row;
    m_main->ChangesPending = true;
    // The port goes to the front: with COM5 free, removing COM3 gives COM3, COM5, and the next
    // new-port wizard opens with COM3 selected.
    FreePorts.insert(FreePorts.begin(), port.toStdString());
    TurnOnButtons();
}

} // namespace hgadmin
