// The main form's edit buttons and menu items on the browser's list in front: the title of the list selects the
// list kind, the privileges are checked again (a missing one names itself in the privilege box), and the action
// of the pop-up menu's item of the same meaning runs.
#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/CommandStates.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

namespace arkadmin {

namespace {

using namespace Priv;

using Button = ToolCommand;

// Toolbar buttons and main menu items share one handler, so the sender's object name decides the
// command: btnCopy and miCopyClone both give Copy. The match is exact, so renaming a control in
// the form without changing its string here turns its click into a no-op.
std::optional<Button> buttonOf(const QString& name)
{
    if (name == QLatin1String("btnProps"))
        return Button::Props;
    if (name == QLatin1String("btnCreate") || name == QLatin1String("miAddCreate"))
        return Button::Create;
    if (name == QLatin1String("btnCopy") || name == QLatin1String("miCopyClone"))
        return Button::Copy;
    if (name == QLatin1String("btnDelete") || name == QLatin1String("miDeleteDrop"))
        return Button::Delete;
    if (name == QLatin1String("btnPrint"))
        return Button::Print;
    if (name == QLatin1String("btnExport"))
        return Button::Export;
    return std::nullopt;
}

//! The privilege test of a button, or the box that names what is missing.
bool allowed(bool granted, const char* box)
{
    if (!granted)
        GenFuncs::ShowPrivilegeBox(box);
    return granted;
}

} // namespace

// Works on the visible title, so the texts set by the list builders are part of the contract.
// Whole titles are compared first and fragments after that, which lets titles with a variable
// part, such as a device type, still find their kind. Leading and trailing blanks don't matter.
int TfrmBase::titleListKind(const QString& title)
{
    // User Tables and System Tables both give Tables, so a caller that must tell them apart has to
    // look at the title as well, as MainFormBtnClick does.
    static const std::pair<const char*, int> exact[] = {
        {"Accounts", BaseListKind::Accounts},
        {"Database Accounts", BaseListKind::DBAccounts},
        {"Databases", BaseListKind::Databases},
        {"File Sets", BaseListKind::FSETs},
        {"Files", BaseListKind::Files},
        {"Groups", BaseListKind::Groups},
        {"Indexes", BaseListKind::Indexes},
        {"Locked Files", BaseListKind::LockedFiles},
        {"Segments", BaseListKind::Segments},
        {"Synonyms", BaseListKind::Synonyms},
        {"System Tables", BaseListKind::Tables},
        {"Table Columns", BaseListKind::TableColumns},
        {"Table Privileges", BaseListKind::TablePrivileges},
        {"Tablespaces", BaseListKind::Tablespaces},
        {"User Tables", BaseListKind::Tables},
        {"View Privileges", BaseListKind::ViewPrivileges},
        {"Views", BaseListKind::Views},
        {"Volume Sets", BaseListKind::VSETs},
        {"Volumes", BaseListKind::Volumes},
    };
    const QString trimmed = title.trimmed();
    for (const auto& [text, kind] : exact)
        if (trimmed == QLatin1String(text))
            return kind;
    if (trimmed.contains(QLatin1String("Files in Segment")))
        return BaseListKind::SegmentFiles;
    if (trimmed.contains(QLatin1String("Database Columns")))
        return BaseListKind::DatabaseColumns;
    // The leading blank counts. "  Fixed Devices" trims to "Fixed Devices" and matches, while the
    // category view's "  Devices" trims to "Devices", has no blank before the word and falls
    // through to 0.
    if (trimmed.contains(QLatin1String(" Devices")))
        return BaseListKind::Devices;
    // Within the test titles the first word found wins: Segment is tried before Subspace, and
    // Subspace before Account. A title with Test but none of the three words counts as the segment
    // groups test.
    if (trimmed.contains(QLatin1String("Test"))) {
        if (trimmed.contains(QLatin1String("Segment")))
            return BaseListKind::SegmentIntegrityTest;
        if (trimmed.contains(QLatin1String("Subspace")))
            return BaseListKind::SubspaceTest;
        if (trimmed.contains(QLatin1String("Account")))
            return BaseListKind::OwnerAccountTest;
        return BaseListKind::SegmentGroupsTest;
    }
    // Zero stands for a title that no rule matches. The category views end here, and the button
    // handler then finds no create, copy or delete action for them.
    return 0;
}

// Turns a click into the name of a pop-up item and hands that to menuItemClick, so buttons and
// pop-up menu share one implementation. A null sender, a missing main form or an unknown control
// name ends the call without a message.
void TfrmBase::MainFormBtnClick(QObject* sender)
{
    if (!sender || !frmMain)
        return;
    const std::optional<Button> button = buttonOf(sender->objectName());
    if (!button)
        return;
    const QString trimmed = title().trimmed();
    const int kind = titleListKind(trimmed);
    // Stored before the first branch, so printing, exporting and the pop-up action all start with
    // the kind of the list now in front and not with one left from an earlier click.
    RClickKind = kind;
    // Print and Export leave before the privilege tests and don't look at the kind, so they also
    // run for a list whose title gave 0.
    if (*button == Button::Print) {
        PrintList();
        return;
    }
    if (*button == Button::Export) {
        menuItemClick(QStringLiteral("miExportList"));
        return;
    }
    const auto all = [this](uint32_t bits) { return TfrmMain::HasPrivs(Privs, bits, int(PrivMode::All)); };
    const auto any = [this](uint32_t bits) { return TfrmMain::HasPrivs(Privs, bits, int(PrivMode::Any)); };
    const bool dba = HasDBPriv(TDBInfo::kDBA);
    const bool dbaOrResource = dba || HasDBPriv(TDBInfo::kResource);
    const bool dbaAndResource = HasDBPriv(TDBInfo::kDBA | TDBInfo::kResource);
    // Needed because the kind alone can't separate user tables from system tables. Create, Copy
    // and Delete do nothing on the system list, and no box appears.
    const bool userTables = trimmed == QLatin1String("User Tables");
    const std::string account = frmMain->Account;
    // Gives an empty string when no row is selected, so the ownership lookups below can be called
    // without a test of their own.
    const auto selectedCaption = [](const ui::TListView* list) {
        return list->selected() ? list->selected()->Caption().toStdString() : std::string();
    };
    // The four bits are required together. An operator who holds ACCOUNT, ANYACCOUNT and ANYGROUP
    // but not SETGROUP gets the box, which lists the whole set and not just the missing one.
    constexpr uint32_t accountCreate = ACCOUNT | ANYACCOUNT | ANYGROUP | SETGROUP;
    const char* accountBox = "ACCOUNT, ANYACCOUNT, ANYGROUP, and SETGROUP";
    // Stays null when the kind doesn't support the command or a check fails, and a null pointer
    // means that nothing runs at the end.
    const char* run = nullptr; // the pop-up item whose action runs
    switch (*button) {
    // Choosing an item here involves no privilege test; the list kind alone decides.
    case Button::Props:
        if (kind == BaseListKind::Accounts || kind == BaseListKind::FSETs || kind == BaseListKind::Files ||
            kind == BaseListKind::SegmentFiles || kind == BaseListKind::VSETs || kind == BaseListKind::Volumes)
            run = "miProps";
        break;
    case Button::Create:
        switch (kind) {
        case BaseListKind::Accounts:
            run = allowed(all(accountCreate), accountBox) ? "miCreate" : nullptr;
            break;
        case BaseListKind::Databases:
            run = allowed(all(SQLADMIN), "SQLADMIN") ? "miCreate" : nullptr;
            break;
        case BaseListKind::FSETs:
        case BaseListKind::VSETs:
            run = allowed(all(ALLOCATION), "ALLOCATION") ? "miCreate" : nullptr;
            break;
        case BaseListKind::Groups:
            run = allowed(all(GROUP), "GROUP") ? "miCreate" : nullptr;
            break;
        case BaseListKind::Indexes:
        case BaseListKind::Synonyms:
        case BaseListKind::Views:
            run = allowed(dbaOrResource, "DBA or RESOURCE") ? "miCreate" : nullptr;
            break;
        case BaseListKind::Tables:
            if (userTables)
                run = allowed(dbaOrResource, "DBA or RESOURCE") ? "miCreate" : nullptr;
            break;
        case BaseListKind::Tablespaces:
            run = allowed(dba, "DBA") ? "miCreate" : nullptr;
            break;
        default:
            break;
        }
        break;
    case Button::Copy:
        switch (kind) {
        case BaseListKind::Accounts:
            run = allowed(all(accountCreate), accountBox) ? "miClone" : nullptr;
            break;
        case BaseListKind::FSETs:
        case BaseListKind::VSETs:
            run = allowed(all(ALLOCATION), "ALLOCATION") ? "miClone" : nullptr;
            break;
        case BaseListKind::Files:
            run = allowed(all(PUT | GET), "PUT and GET") ? "miCopyMove" : nullptr;
            break;
        case BaseListKind::Tables:
            if (userTables)
                run = allowed(dbaOrResource, "DBA or RESOURCE") ? "miCopyTbl" : nullptr;
            break;
        default:
            break;
        }
        break;
    case Button::Delete:
        switch (kind) {
        case BaseListKind::Accounts:
            run = allowed(all(ACCOUNT | ANYACCOUNT), "ACCOUNT and ANYACCOUNT") ? "miRemove" : nullptr;
            break;
        case BaseListKind::FSETs:
            // As the button has always been: either privilege will do here, both on the menu.
            run = allowed(any(ALLOCATION | SYSTEM), "ALLOCATION or SYSTEM") ? "miRelease" : nullptr;
            break;
        case BaseListKind::VSETs:
            run = allowed(all(ALLOCATION | SYSTEM), "ALLOCATION and SYSTEM") ? "miRelease" : nullptr;
            break;
        case BaseListKind::Files:
        case BaseListKind::Segments:
            run = allowed(all(DELETE), "DELETE") ? "miDelete" : nullptr;
            break;
        case BaseListKind::Groups:
            run = allowed(all(GROUP), "GROUP") ? "miRemove" : nullptr;
            break;
        case BaseListKind::Indexes: {
            // The ownership lookup may outlive this form, so a guarded pointer is taken first and
            // tested before any member is used again. A DBA skips the lookup, because dba already
            // settles the answer.
            const QPointer<TfrmBase> self(this);
            const bool owner = !dba && IsIndexOwner(account, selectedCaption(lvGeneral));
            if (!self)
                return;
            run = allowed(dba || owner, "DBA or index ownership.") ? "miDrop" : nullptr;
            break;
        }
        case BaseListKind::Synonyms: {
            // Unlike the other deletions this one depends on the row itself: column 0 holds the
            // Public mark and column 1 the owner. A Public synonym needs DBA even from its owner,
            // a private one accepts DBA or the owning account. Without a selected row nothing
            // happens.
            const ui::TListItem* row = lvGeneral->selected();
            if (!row)
                break;
            if (row->SubItem(0) == QLatin1String("Public")) {
                if (dba)
                    run = "miDrop";
                else
                    GenFuncs::ShowWarningBox("You must have DBA privileges to drop a Public synonym.");
            } else if (dba || row->SubItem(1) == QString::fromStdString(account)) {
                run = "miDrop";
            } else {
                GenFuncs::ShowWarningBox(
                    "You must have DBA privileges or be the synonym owner to drop a Private synonym.");
            }
            break;
        }
        case BaseListKind::Tablespaces:
        case BaseListKind::Views:
            run = allowed(dbaAndResource, "DBA or RESOURCE") ? "miDrop" : nullptr;
            break;
        case BaseListKind::Tables:
            if (userTables) {
                // Same guard as for the indexes: the form can be gone when the lookup returns, and
                // going on to menuItemClick would then use a destroyed object.
                const QPointer<TfrmBase> self(this);
                const bool owner = !dba && IsTableOwner(account, selectedCaption(lvGeneral));
                if (!self)
                    return;
                run = allowed(dba || owner, "DBA or RESOURCE") ? "miDrop" : nullptr;
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // Single exit for the commands that need a pop-up item, reached after the checks above have
    // picked one.
    if (run)
        menuItemClick(QString::fromLatin1(run));
}

} // namespace arkadmin
