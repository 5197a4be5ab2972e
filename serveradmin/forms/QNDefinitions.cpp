// TfrmConfig's storage-manager definitions: the action menu, the properties dialog and what its result does to
// the row, Connect, Disconnect, Remove and the status box.
#include "serveradmin/forms/Config.h"

#include "serveradmin/forms/Main.h"
#include "serveradmin/forms/QNAdd.h"
#include "serveradmin/forms/QNStatus.h"
#include "serveradmin/forms/QNWiz.h"
#include "serveradmin/records/ConfigRules.h"

#include "ui/DialogService.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTreeWidget>

namespace hgadmin {

namespace {

// Only the first selected item counts, and -1 stands for an empty selection, so a caller has to
// rule that out before it indexes anything. The result serves both as the list row and as the
// index into QNParams, because the two are kept in the same order.
int firstSelectedRow(QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first());
}

} // namespace

// Hides every action first and then shows what fits the selection, so nothing is left over from an
// earlier opening. With no row or several rows selected only Add remains; the row actions work on
// a single row and need exactly one.
void TfrmConfig::preparePopup()
{
    for (QAction* item : pmActions->actions())
        item->setVisible(false);
    miAdd->setVisible(true);
    PopupList = QNListView;
    if (QNListView->selectedItems().size() != 1)
        return;
    for (QAction* item : {miProperties, miSeparator1, miSeparator2, miRemove, miStatus})
        item->setVisible(true);
    const int icon = rowIcon(firstSelectedRow(QNListView));
    // These two icons mean that Connect applies; QNConnect repeats the same test, so change both
    // together. Any other icon, including that of an unsaved row, offers Disconnect instead, and
    // the two are never shown at once.
    const bool down = icon == IconNeither || icon == IconNoALogDown;
    miConnect->setVisible(down);
    miDisconnect->setVisible(!down);
}

// Runs the wizard modally, then turns its boxes into a list row plus a matching QNParams entry and
// applies the result. Nothing is touched until the wizard ends with "Added", so a cancelled wizard
// leaves list and parameters as they were.
void TfrmConfig::QNAdd()
{
    if (!m_main)
        return;
    // The form can be destroyed while the modal wizard runs. The pointer then reads null, and it
    // is tested before any member is used again.
    QPointer<TfrmConfig> self(this);
    TfrmQNWiz wizard(this, m_main);
    wizard.nameTaken = [this](const QString& name) {
        for (int row = 0; row < QNListView->topLevelItemCount(); ++row)
            if (QNListView->topLevelItem(row)->text(ColName).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    m_main->CenterOver(m_main, &wizard);
    m_main->ShowModalForm(wizard);
    if (!self || wizard.Hint != QStringLiteral("Added"))
        return; // the prepared parameters go with the wizard
    TurnOnButtons();
    const bool alog = wizard.cbxALogEnable->isChecked();
    // The position in this array is the column number, so the order has to follow the list's
    // columns. An entry left out of the middle would shift all later cells one column to the left.
    const QString cells[QNColumnCount] = {
        wizard.QNName,
        wizard.ebQNDNSName->text(),
        wizard.ebQNIPPort->text(),
        wizard.ebAccount->text(),
        wizard.seMonitor->text(),
        wizard.seStatistics->text(),
        wizard.seReconnect->text(),
        wizard.seMaxQD->text(),
        // Switched off, the activity log has no port: the server would otherwise link to it.
        alog ? wizard.ebALogPort->text() : QStringLiteral("0"),
        wizard.cbxCatchUp->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"),
        QStringLiteral("No"),
        QString(),
        QString(),
        QString(),
        QStringLiteral("Not Implemented"),
        QStringLiteral("Not Implemented"),
        QStringLiteral("0"),
        QStringLiteral("Secondary"),
    };
    // Building the item with the list as its parent appends it as the last row. The push_back
    // below appends to QNParams in step; without it, the row's index would point past the end of
    // the parameters.
    auto* item = new QTreeWidgetItem(QNListView);
    for (int column = 0; column < QNColumnCount; ++column)
        item->setText(column, cells[column]);
    // The icon number is stored as data apart from the picture, so the row carries its state even
    // when StatusImages holds no image for it.
    item->setData(ColName, Qt::UserRole, int(IconNotSaved));
    if (m_main->StatusImages.size() > size_t(IconNotSaved))
        item->setIcon(ColName, m_main->StatusImages[size_t(IconNotSaved)]);
    // The placeholder cells are for show: the row's alternate server goes out empty.
    TNonVisibleParams params = wizard.Params;
    params.Command = wizard.cbxStartQN->isChecked() ? "QNCM_STARTQN" : "QNCM_NOTHING";
    // Finish has already limited an entered password to 32 UTF-8 bytes, which is never more than
    // 32 QString units, so for such a password this cut removes nothing.
    params.Password = wizard.ebPassword->text().left(32).toStdString();
    params.SQLPassword.clear();
    QNParams.push_back(std::move(params));
    btnApplyClick();
}

void TfrmConfig::QNConnect()
{
    const int row = firstSelectedRow(QNListView);
    if (row < 0)
        return;
    const int icon = rowIcon(row);
    if (icon != IconNeither && icon != IconNoALogDown)
        return;
    QNParams.at(size_t(row)).Command = "QNCM_STARTQN";
    btnApplyClick();
}

// Leaves its command in the row's parameters and hands over to btnApplyClick, the same route that
// QNConnect takes with its own command.
void TfrmConfig::QNDisconnect()
{
    const int row = firstSelectedRow(QNListView);
    if (row < 0)
        return;
    QNParams.at(size_t(row)).Command = "QNCM_STOPQN";
    btnApplyClick();
}

void TfrmConfig::QNRemove()
{
    const int row = firstSelectedRow(QNListView);
    if (row < 0 || !m_main)
        return;
    // The name is copied before the question opens, because neither the item nor its row number
    // can be relied on afterwards. The selection is looked up again and must still carry this
    // name: if the row stood at 3 and is selected at 1 after a load, row 1 is removed.
    QPointer<TfrmConfig> self(this);
    const QString name = QNListView->topLevelItem(row)->text(ColName);
    const ui::ModalResult answer =
        ui::messageBox(ui::MessageKind::Confirmation,
                       QStringLiteral("Remove the Arkelon definition for ") + name + QStringLiteral("?"),
                       {ui::ModalResult::Yes, ui::ModalResult::No});
    if (!self || answer != ui::ModalResult::Yes)
        return;
    // The row may have gone with a load while the question was open.
    const int now = firstSelectedRow(QNListView);
    if (now < 0 || QNListView->topLevelItem(now)->text(ColName) != name)
        return; // the row went with a load while the question was open
    // takeTopLevelItem gives up the list's ownership, so the item has to be deleted here. The
    // QNParams entry at the same index goes with it; otherwise every later row would use its
    // neighbour's command and passwords.
    delete QNListView->takeTopLevelItem(now);
    QNParams.erase(QNParams.begin() + now);
    TurnOnButtons();
    btnApplyClick();
}

void TfrmConfig::QNStatus()
{
    const int row = firstSelectedRow(QNListView);
    if (row < 0 || !m_main)
        return;
    TfrmQNStatus status(this, QNListView->topLevelItem(row)->text(ColDNSName), rowIcon(row));
    m_main->CenterOver(m_main, &status);
    m_main->ShowModalForm(status);
}

// Fills the dialog from the row's cells and hidden parameters, notes what the number boxes and the
// SQL box showed at the start, and lets applyQNDialogResult write the result back. The notes allow
// a real edit to be told from an untouched value.
void TfrmConfig::QNProperties()
{
    const int row = firstSelectedRow(QNListView);
    if (row < 0 || !m_main)
        return;
    QTreeWidgetItem* item = QNListView->topLevelItem(row);
    TNonVisibleParams& params = QNParams.at(size_t(row));
    const auto cell = [item](int column) { return item->text(column); };

    TfrmQNAdd dialog(this, m_main);
    dialog.setWindowTitle(cell(ColName) + QStringLiteral(" Properties"));
    m_main->CenterOver(m_main, &dialog);
    dialog.EditedName = cell(ColName);
    // The row itself is known by its name, which stays true across a load while the dialog is open.
    dialog.nameTaken = [this, editedName = cell(ColName)](const QString& name) {
        for (int other = 0; other < QNListView->topLevelItemCount(); ++other) {
            // Skipping the edited name lets the user keep it or change only its case. With rows
            // NODEA and NODEB and NODEA being edited, "nodea" is free, while "nodeb" is taken.
            const QString otherName = QNListView->topLevelItem(other)->text(ColName);
            if (otherName.compare(editedName, Qt::CaseInsensitive) != 0 &&
                otherName.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    dialog.ckStartQN->hide();
    dialog.ebQNName->setText(cell(ColName));
    dialog.ebQNDNSName->setText(cell(ColDNSName));
    dialog.ebQNIPPort->setText(cell(ColIPPort));
    dialog.ebAccount->setText(cell(ColAccount));
    const std::vector<std::pair<QSpinBox*, int>> numbers = {
        {dialog.seMonitor, ColMonitor},
        {dialog.seStatistics, ColStatistics},
        {dialog.seReconnect, ColReconnect},
        {dialog.seMaxQD, ColMaxQD},
    };
    // Holds the text each box shows after loading, not the cell's text, so a conversion is not
    // mistaken for an edit: an empty cell becomes 0, and "0" is what the final comparison uses.
    // The order must match the array now in applyQNDialogResult.
    std::vector<QString> shown;
    for (const auto& [box, column] : numbers) {
        const int value = cell(column).toInt();
        if (box == dialog.seMaxQD)
            box->setValue(value);
        else
            TfrmQNAdd::setSpinValue(box, value, 0, 1024);
        shown.push_back(box->text());
    }
    // An empty cell and "0" both mean that the activity log is off, and both show 0 in the port
    // box. A cell such as "1201" fills the box and ticks the check box.
    if (cell(ColALogPort).isEmpty()) {
        dialog.ebALogPort->setText(QStringLiteral("0"));
        dialog.cbxALogEnable->setChecked(false);
    } else {
        dialog.ebALogPort->setText(cell(ColALogPort));
        dialog.cbxALogEnable->setChecked(cell(ColALogPort) != QStringLiteral("0"));
    }
    dialog.cbxCatchUp->setChecked(cell(ColCatchUp) == QStringLiteral("Yes"));
    const bool sqlShown = cell(ColSQL) == QStringLiteral("Yes");
    dialog.cbxALogSQL->setChecked(sqlShown);
    dialog.ebSQLDatabase->setText(cell(ColSQLDatabase));
    dialog.ebSQLHost->setText(cell(ColSQLHost));
    dialog.ebSQLAccount->setText(cell(ColSQLAccount));
    dialog.cbxALogEnableClick();
    dialog.ebConfirmPassword->setText(QStringLiteral("********"));
    dialog.ebConfirmPassword->setStyleSheet(QStringLiteral("background: silver"));
    dialog.ebConfirmPassword->setEnabled(false);
    dialog.ebPassword->setText(QString::fromStdString(params.Password));
    dialog.ebSQLPassword->setText(QString::fromStdString(params.SQLPassword));
    const int icon = rowIcon(row);
    // For these two icons the port text loaded above is replaced by 4.2 and locked. This has to
    // follow the loading from the cell. The box counts even while disabled: applyQNDialogResult
    // copies its text to the port column.
    if (icon == IconNoALogUp || icon == IconNoALogDown) {
        dialog.QNVersion->setText(QStringLiteral("SWVer 4"));
        dialog.ebALogPort->setText(QStringLiteral("4.2"));
        dialog.ebALogPort->setEnabled(false);
        dialog.ebALogPort->setStyleSheet(QStringLiteral("background: silver"));
        dialog.cbxCatchUp->setEnabled(false);
    } else {
        dialog.QNVersion->setText(QStringLiteral("SWVer 5"));
    }
    // Both flags start cleared, and applyQNDialogResult sets one only when the text of its box
    // differs from the stored password.
    params.PasswordChanged = false;
    params.SQLPasswordChanged = false;

    const unsigned generation = m_loadGeneration;
    QPointer<TfrmConfig> self(this);
    m_main->ShowModalForm(dialog);
    // A load while the dialog was open replaced the rows: the edited one is gone.
    if (!self || dialog.Hint != QStringLiteral("Added") || generation != m_loadGeneration)
        return;
    // Only the row number is carried past the dialog, and the unchanged generation vouches for it.
    // Item and parameters are fetched anew from that number, not taken from the variables above.
    applyQNDialogResult(row, dialog, shown, sqlShown);
    btnApplyClick();
}

void TfrmConfig::applyQNDialogResult(int row, TfrmQNAdd& dialog, const std::vector<QString>& shownNumbers,
                                     bool sqlShown)
{
    QTreeWidgetItem* item = QNListView->topLevelItem(row);
    TNonVisibleParams& params = QNParams.at(size_t(row));
    TurnOnButtons();
    // Must come before the update test below, which replaces only QNCM_NOTHING. A start requested
    // here therefore survives a changed interval.
    if (dialog.ckStartQN->isChecked())
        params.Command = "QNCM_STARTQN";
    const std::pair<int, QString> cells[] = {
        {ColName, dialog.ebQNName->text()},
        {ColDNSName, dialog.ebQNDNSName->text()},
        {ColIPPort, dialog.ebQNIPPort->text()},
        {ColAccount, dialog.ebAccount->text()},
        {ColMonitor, dialog.seMonitor->text()},
        {ColStatistics, dialog.seStatistics->text()},
        {ColReconnect, dialog.seReconnect->text()},
        {ColMaxQD, dialog.seMaxQD->text()},
        {ColALogPort, dialog.ebALogPort->text()},
        {ColCatchUp, dialog.cbxCatchUp->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No")},
        {ColSQL, dialog.cbxALogSQL->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No")},
        {ColSQLDatabase, dialog.ebSQLDatabase->text()},
        {ColSQLHost, dialog.ebSQLHost->text()},
        {ColSQLAccount, dialog.ebSQLAccount->text()},
    };
    for (const auto& [column, text] : cells)
        item->setText(column, text);
    const QString now[] = {dialog.seMonitor->text(), dialog.seStatistics->text(), dialog.seReconnect->text(),
                           dialog.seMaxQD->text()};
    // Only the SQL box and the four numbers count as an update; a changed name or address does
    // not. Monitor going from 1 to 5 turns QNCM_NOTHING into QNCM_UPDATE, while a waiting
    // QNCM_STOPQN stays as it is.
    bool update = dialog.cbxALogSQL->isChecked() != sqlShown;
    for (size_t i = 0; i < shownNumbers.size(); ++i)
        update = update || now[i] != shownNumbers[i];
    if (update && params.Command == "QNCM_NOTHING")
        params.Command = "QNCM_UPDATE";
    const std::string password = dialog.ebPassword->text().toStdString();
    if (password != params.Password) {
        params.Password = password;
        params.PasswordChanged = true;
    }
    const std::string sqlPassword = dialog.ebSQLPassword->text().toStdString();
    if (sqlPassword != params.SQLPassword) {
        params.SQLPassword = sqlPassword;
        params.SQLPasswordChanged = true;
    }
}

} // namespace hgadmin
