/*
 * Shows the properties of one FSET by matching a list of values to the table's rows by position.
 * FormShow removes the rows that do not apply, then sends SHOW FSET; Reply reads the XML answer,
 * or leaves a plain listing to readPlain on the older build. Value n goes into row n, so the rows
 * and the values must leave out the same properties.
 */
#include "admin/storage/FSETProps.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/XMLData.h"

#include "ui/Screen.h"

#include <QTableWidget>

namespace arkadmin {

namespace {

// The labels from 5.6; before it the two retention rows are left out.
const std::vector<const char*> s_titles = {
    "FSET Name:", "Created:",          "Directory:",         "General allocated:", "General free:",
    "Limit:",     "Modified:",         "Replication class:", "Retention:",         "Size:",
    "State:",     "Update allocated:", "Update free:",       "Update percent:",    "VSET:",
};
// Index of "Replication class:" in s_titles, with "Retention:" right after it; it has to move if
// titles are added or reordered above it.
constexpr int kReplicationRow = 7;

} // namespace

TfrmFSProps::TfrmFSProps(QWidget* owner) : TPropertiesDialog(owner, s_titles, 250)
{
    setObjectName(QStringLiteral("frmFSProps"));
    setWindowTitle(QStringLiteral("FSET Properties"));
}

void TfrmFSProps::FormShow()
{
    TPropertiesDialog::FormShow();
    // Only a table that still has all 15 rows is cut, so showing the dialog again does not remove
    // two more.
    const bool older = frmMain && frmMain->OlderBuild();
    // Neither before 5.6 nor in the older build: the replication class and retention rows.
    if ((older || !releaseAtLeast("5.6")) && grdProps->rowCount() == int(s_titles.size())) {
        grdProps->removeRow(kReplicationRow);
        // The same index is right twice: once row 7 is gone, the retention row has moved up from 8
        // to 7. The table then has 13 rows.
        grdProps->removeRow(kReplicationRow);
    }
    clearValues();
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW FSET");
    line.operand("FSET", FSET, storage::KeyFilter::ObjectNamesWithDot)
        .value("VSET", "VSET", VSET, storage::KeyFilter::ObjectNamesWithDot, true)
        .flag("FULL");
    if (!older)
        line.xml();
    if (const std::optional<std::string> text = lineOf(line))
        sendRequest(kProperties, *text);
    else
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmFSProps::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kProperties)
        return;
    if (frmMain && frmMain->OlderBuild()) {
        readPlain(message);
        return;
    }
    const std::unique_ptr<TXMLData> xml = readObject(message, "X241");
    if (!xml)
        return;
    clearValues();
    // The release test matches the one in FormShow. If they differed, the values from row 7 on
    // would stand beside the wrong titles.
    const std::vector<std::string> values = fsetPropertyValues(*xml, releaseAtLeast("5.6"));
    for (int row = 0; row < int(values.size()); ++row)
        setValue(row, values[size_t(row)]);
}

//! The older build's plain listing: its first FSET record.
void TfrmFSProps::readPlain(std::span<const uint8_t> message)
{
    const std::optional<std::string> listing = readPlainObject(message);
    if (!listing)
        return;
    const PlainRecord record(*listing, "FSET");
    clearValues();
    // A listing without an FSET record leaves the table blank.
    if (record.empty())
        return;
    // False leaves out the replication class and retention values, whose rows FormShow has removed
    // for this build.
    const std::vector<std::string> values = fsetPropertyValues(record, false);
    for (int row = 0; row < int(values.size()); ++row)
        setValue(row, values[size_t(row)]);
}

} // namespace arkadmin
