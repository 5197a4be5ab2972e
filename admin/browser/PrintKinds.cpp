/*
 * Turns a list kind into the texts and layout of its printout. One switch fills a PrintEntry for
 * the kinds it knows, mixing fixed wording with names from the caller's PrintNames, and an unknown
 * kind leaves by the default with std::nullopt. Nothing is stored between calls, so the result
 * depends on the two arguments alone.
 */
#include "admin/browser/PrintKinds.h"

namespace arkadmin {

namespace {

QString quoted(const QString& text)
{
    return '"' + text + '"';
}

} // namespace

// The entries are filled by position, in the order in which PrintEntry declares its members.
// Reordering those members, or putting a new one in the middle, shifts values in each case below.
std::optional<PrintEntry> printEntry(int kind, const PrintNames& n)
{
    const auto landscape = QPageLayout::Landscape;
    const auto portrait = QPageLayout::Portrait;
    PrintEntry e;
    switch (kind) {
    case 1:
        e = {"Accounts", "Accounts", false, " Accounts"};
        break;
    case 7:
        // With the database SALES the suffix becomes ` DB "SALES" Columns`.
        e = {"Columns", "All Database Columns", true, " DB " + quoted(n.database) + " Columns", landscape};
        break;
    case 11:
        e = {"DB Accounts", "Database Accounts", true, " DB " + quoted(n.database) + " Accounts"};
        // Set by name, so that the orientation and the column counts before it keep their
        // defaults.
        e.keepSpread = false;
        break;
    case 12:
        e = {"Databases", "Databases", false, " Databases"};
        break;
    case 13:
        e = {"Devices", n.title, false, ' ' + n.title};
        break;
    case 14:
        e = {"Files", "Files", false, " Files", landscape};
        break;
    case 15:
        e = {"FSETs", "File Sets", false, " FSETs"};
        break;
    case 16:
        e = {"Groups", "Groups", false, " Groups"};
        break;
    case 18:
        // Portrait is the default, but has to be written out to reach the later members: one
        // column left out, no fixed count, no spreading.
        e = {"Indexes", "Table " + quoted(n.table) + " Indexes", true, " Indexes", portrait, 1, 0, false};
        break;
    case 19:
        e = {"Locked Files", "Locked Files", false, " Locked Files"};
        break;
    case 23:
        e = {"Files", n.title, true, " Segment Files", landscape};
        break;
    case 24:
        e = {"Segments", "Table " + quoted(n.table) + " Segments", true, " Segments", landscape};
        break;
    case 25:
        e = {"Synonyms", "Synonyms", true, " Synonyms", portrait, 1, 0, false};
        break;
    case 27:
        e = {"Tables", n.title, true, ' ' + n.title};
        break;
    case 28:
        e = {"Columns", "Table " + quoted(n.table) + " Columns", true, " Columns", landscape};
        break;
    case 30:
        e = {"Accounts", "Table " + quoted(n.table) + " Privileges", true, " Table Privileges"};
        break;
    case 33:
        // Nothing is left out; the count is fixed at 2 and the columns stay spread.
        e = {"Tablespaces", "Tablespaces", true, " Tablespaces", portrait, 0, 2};
        break;
    case 34:
        e = {"Accounts", "View " + quoted(n.view) + " Privileges", true, " View Privileges"};
        break;
    case 35:
        e = {"Views", "Views", true, " Views", landscape, 1, 0, false};
        break;
    case 36:
        // An empty file name gives the plain sub-title, so no caption ends in a bare colon.
        e = {"Volumes", n.volumeFile.isEmpty() ? QString("Volumes") : "Volumes Containing File: " + n.volumeFile, false,
             " Volumes"};
        break;
    case 37:
        e = {"VSETs", "Volume Sets", false, " VSETs"};
        break;
    case 201:
        e = {"Components", "Owner Account Test", true, " Owner Acct Test"};
        break;
    case 202:
        e = {"Items", "Segment Groups Test", true, " Segment Groups Test"};
        break;
    case 203:
        e = {"Items", "Segment Integrity Test", true, " Seg Integ Test"};
        break;
    case 204:
        e = {"Items", "Subspace Resources Test", true, " Subspace Integ Test"};
        break;
    default:
        return std::nullopt;
    }
    return e;
}

} // namespace arkadmin
