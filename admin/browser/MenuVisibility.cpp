/*
 * Turns a list kind, a selection and the account's rights into the ordered entries of a pop-up
 * menu. offeredMenuItems wraps the inputs in an Offer and runs the one rule that fits the kind;
 * the rule asks the Offer about privileges, releases, selection and columns and appends entries to
 * it. Items the older build lacks are removed once the rule has finished, so most rules need not
 * know about that build. No state outlives a call, but the ownership callbacks in the inputs may
 * be run while a rule is evaluated.
 */
#include "admin/browser/MenuVisibility.h"

#include "admin/browser/ListKinds.h"
#include "admin/frame/CodeTables.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Privileges.h"

#include <array>

namespace arkadmin {

namespace {

using namespace Priv;

// The rules read a row's state from its image index, so these numbers must stay equal to the
// indexes the lists give their rows.
constexpr int kDownDeviceImage = 14;
constexpr int kUpDeviceImage = 12;
constexpr int kInvalidSegmentImage = 26;
constexpr int kOwnerTestOrphanImage = 17;
constexpr int kTestFileImage = 16;
constexpr int kTestTablespaceImage = 21;

//! Collects the offered items while the rules of one kind run.
class Offer
{
public:
    // Keeps a reference, not a copy, so the inputs must outlive the Offer.
    explicit Offer(const MenuInputs& in) : in(in) {}

    bool all(uint32_t bits) const { return HasPrivs(in.privs, bits, PrivMode::All); }
    bool any(uint32_t bits) const { return HasPrivs(in.privs, bits, PrivMode::Any); }
    bool one() const { return in.selected == 1; }
    bool several() const { return in.selected > 1; }
    bool qnAtLeast(const char* release) const
    {
        // An empty release answers false to every minimum, so a negated test such as the one for
        // miDelete in segments() is true when the release is unknown.
        return !in.qnRelease.empty() && GenFuncs::ReleaseAtLeast(in.qnRelease, release);
    }
    bool qdAtLeast(const char* release) const
    {
        return !in.qdRelease.empty() && GenFuncs::ReleaseAtLeast(in.qdRelease, release);
    }
    // A column the row does not have reads as an empty string, so the rules can compare columns
    // without checking how many there are. The index must not be negative.
    QString sub(int index) const { return index < in.row.subItems.size() ? in.row.subItems[index] : QString(); }

    // Appends nothing when the condition is false. A submenu and its choices are separate entries,
    // so a rule that withholds a submenu must withhold its choices too.
    void add(const char* name, bool when = true)
    {
        if (when)
            entries.push_back({QString::fromLatin1(name), {}, false});
    }
    void separator() { entries.push_back({QStringLiteral("-"), {}, false}); }
    //! A submenu of privilege choices, the one matching the column's text checked.
    void choices(const char* submenu, const QString& value)
    {
        // The submenu entry goes in ahead of its choices. For "miInsertPriv" and the value
        // "Yes/Grant" the entries are miInsertPriv, miInsertPriv.Yes, miInsertPriv.Yes/Grant
        // (checked) and miInsertPriv.No; a value outside the three leaves them all unchecked.
        add(submenu);
        for (const char* choice : {"Yes", "Yes/Grant", "No"})
            entries.push_back(
                {QString::fromLatin1(submenu) + '.' + QString::fromLatin1(choice), {}, value == QLatin1String(choice)});
    }
    void checked(const char* name, bool on) { entries.push_back({QString::fromLatin1(name), {}, on}); }

    const MenuInputs& in;
    std::vector<OfferedItem> entries;
};

void accounts(Offer& o)
{
    const uint32_t create = ACCOUNT | ANYACCOUNT | ANYGROUP | SETGROUP;
    // Built on the create mask, so offering miSet asks for PASSWORD on top of everything miCreate
    // asks for, while miRemove asks for only two of those bits.
    const uint32_t set = create | PASSWORD;
    const uint32_t remove = ACCOUNT | ANYACCOUNT;
    o.add("miCreate", o.all(create));
    o.add("miFilter");
    if (o.one()) {
        o.add("miProps");
        o.separator();
        o.add("miCopyDef");
        o.add("miClone", o.all(create));
    }
    if (o.in.selected >= 1) {
        o.add("miSet", o.all(set));
        o.add("miRemove", o.all(remove));
    }
}

void databases(Offer& o)
{
    o.add("miCreate", o.all(SQLADMIN));
    if (!o.one())
        return;
    if (o.in.dba || o.in.resource) {
        o.add("miIndexes");
        o.add("miIntegrity");
        o.add("miISQL");
        o.add("miListCols");
    }
    // Tested with PrivMode::Any, unlike the combined masks elsewhere: one of the three privileges
    // is enough.
    if (o.any(OPERATOR | SERVICE | SYSTEM)) {
        o.add("miMetadata");
        o.add("miMetadata.miMDB");
        o.add("miJournalMaint", o.qdAtLeast("3.3"));
    }
}

void devices(Offer& o)
{
    if (o.in.row.image == kDownDeviceImage)
        o.add("miBringUp", o.all(OPERATOR));
    // Rows with neither the up nor the down image, and down rows after miBringUp, end here. A
    // drive's mode can therefore be changed only while the device is up.
    if (o.in.row.image != kUpDeviceImage)
        return;
    o.add("miTakeDown");
    const QString mode = o.sub(1);
    // A row still showing "Pending..." gets no mode item, because its current mode is not known
    // and the caption below depends on it.
    if (isChangeableDrive(o.in.row.caption) && o.all(OPERATOR) && mode != QLatin1String("Pending...")) {
        // The storage manager's mode word, or the main form's device list's stored form of it ("Read only"),
        // which is what the pushed device status puts in the rows.
        const bool readOnly =
            QString(mode).replace('_', ' ').compare(QLatin1String("read only"), Qt::CaseInsensitive) == 0;
        // The caption names the change, not the present state. "READ_ONLY" becomes "READ ONLY",
        // matches without regard to case and gives "Set Read-Write"; a mode that does not match
        // gives "Set Read-Only".
        o.entries.push_back({QStringLiteral("miReadOnly"),
                             readOnly ? QStringLiteral("Set Read-Write") : QStringLiteral("Set Read-Only"), false});
    }
}

void groups(Offer& o)
{
    o.add("miFilter");
    if (!o.all(GROUP))
        return;
    o.add("miCreate");
    if (o.in.selected >= 1) {
        o.add("miRemove");
        o.add("miSet", o.qnAtLeast("5.3"));
    }
}

void segments(Offer& o)
{
    const bool invalid = o.in.row.image == kInvalidSegmentImage;
    o.add("miDelete", !o.qdAtLeast("3.3") && o.all(DELETE) && invalid);
    // One of the two is offered, never both, chosen by the row's image.
    if (o.in.dbaAndResource)
        o.add(invalid ? "miRevalidate" : "miInvalidate");
    if (o.all(SYSTEM)) {
        o.add("miArchiveSeg");
        o.add("miBackupSeg");
    }
    // Both items need qdRelease 3.1 or later, and merging also needs at least two selected
    // segments.
    if (o.qdAtLeast("3.1")) {
        o.add("miLoadIndex");
        o.add("miMergeSegs", o.several());
    }
    if (o.one()) {
        o.add("miCopyName");
        o.add("miFiles");
        o.add("miRangeValues", o.in.rangeIndexes && (o.in.dba || o.in.sysadm));
    }
}

void vsets(Offer& o)
{
    const uint32_t manage = ALLOCATION | SYSTEM;
    // Column 1 holds the media, and a value starting with "M" is treated as disk, which drops the
    // catalog, erase, export, import and move items. A missing column counts as not disk.
    const bool disk = o.sub(1).startsWith('M');
    o.add("miCreate", o.all(ALLOCATION));
    o.add("miFilter");
    if (o.one()) {
        o.add("miProps");
        o.separator();
        if (o.all(manage)) {
            o.add("miRelease");
            o.add("miSet");
            if (!disk) {
                o.add("miCatalog");
                o.add("miErase", GenFuncs::IsErasableMedia(o.sub(1).toStdString()));
                o.add("miExport");
                o.add("miImportInto");
                o.add("miUncat");
            }
        }
        o.add("miClone", o.all(ALLOCATION));
        o.add("miMove", o.all(OPERATOR) && !disk);
        o.add("miImportVSET", o.all(manage) && !disk);
        o.add("miTables", !o.in.qdRelease.empty() && o.all(SETGROUP));
    } else if (o.several() && o.all(manage)) {
        o.add("miRelease");
        o.add("miSet");
        o.add("miImportVSET");
    }
}

void dbAccounts(Offer& o)
{
    if (!o.one())
        return;
    // Tested ahead of the database rights: a dimmed row has no privileges left to edit, so
    // miDelete is its whole menu.
    if (o.in.row.dimmed) {
        o.add("miDelete");
        return;
    }
    if (!o.in.dba)
        return;
    // PUBLIC gets no check items. For other accounts, columns 0, 1 and 2 supply the check marks of
    // miDBA, miRes and miScan, so the order of the list's columns matters here.
    if (o.in.row.caption != QLatin1String("PUBLIC")) {
        o.checked("miDBA", o.sub(0) == QLatin1String("Yes"));
        o.checked("miRes", o.sub(1) == QLatin1String("Yes"));
        o.checked("miScan", o.sub(2) == QLatin1String("Yes"));
        o.separator();
    }
    o.add("miCompPrivs");
    o.add("miDBComp");
    o.add("miTblSpace");
}

void files(Offer& o)
{
    const uint32_t set = DELETE | FILE | ATF | VTF | SETGROUP;
    if (o.one()) {
        o.add("miProps");
        o.separator();
        // The kind of the last search splits the menu: deleted files can be undeleted but not
        // copied, locked, staged or changed.
        if (!o.in.deletedFiles) {
            o.add("miCopyMove", o.all(PUT | GET));
            o.add("miDelete", o.all(DELETE));
            o.add("miEnable", o.all(FILE));
            o.add("miLock", o.all(LOCK));
            o.add("miSet", o.all(set));
            o.add("miStage", o.qnAtLeast("5.3"));
        } else {
            o.add("miUndelete", o.all(DELETE));
        }
        o.add("miCopyName");
        o.add("miExtents", o.all(SETGROUP));
    } else if (o.several()) {
        if (!o.in.deletedFiles) {
            o.add("miDelete", o.all(DELETE));
            o.add("miEnable", o.all(FILE));
            o.add("miSet", o.all(set));
        } else {
            o.add("miUndelete", o.all(FILE));
        }
    }
}

void fsets(Offer& o)
{
    const uint32_t manage = ALLOCATION | SYSTEM;
    o.add("miFilter");
    o.add("miCreate", o.all(ALLOCATION));
    if (o.one()) {
        o.add("miProps");
        o.separator();
        o.add("miClone", o.all(ALLOCATION));
        o.add("miPartitions");
    }
    if (o.in.selected >= 1 && o.all(manage)) {
        o.add("miRelease");
        o.add("miSet");
    }
}

void indexes(Offer& o)
{
    if (!o.in.userTable)
        return;
    // The existence checks are made only for a selected row, and only when the privileges leave the answer open.
    const bool selected = o.in.selected >= 1;
    // The tests run from cheapest to dearest and stop at the first that holds. Each callback is
    // checked for being set before it is called, since calling an empty std::function throws.
    const bool create = o.in.dba || o.in.resource ||
                        (selected && ((o.in.isTableOwner && o.in.isTableOwner()) ||
                                      (o.in.hasIndexPrivilege && o.in.hasIndexPrivilege())));
    o.add("miCreate", create);
    if (o.one())
        o.add("miDrop", o.in.dba || (o.in.isIndexOwner && o.in.isIndexOwner()));
}

void segmentFiles(Offer& o)
{
    o.add("miSet", o.all(FILE));
    if (!o.one())
        return;
    o.add("miProps");
    o.separator();
    o.add("miCopyName");
    o.add("miExtents");
    o.add("miStage", o.qnAtLeast("5.3"));
}

void synonyms(Offer& o)
{
    o.add("miFilter");
    if (!(o.in.dba || o.in.resource))
        return;
    o.add("miCreate");
    if (!o.one())
        return;
    const bool isPublic = o.sub(0) == QLatin1String("Public");
    const bool owner = o.sub(1) == QString::fromStdString(o.in.account);
    // Owning a public synonym is not enough to drop it; that takes DBA. A private one can be
    // dropped by DBA or by the account named in column 1.
    o.add("miDrop", isPublic ? o.in.dba : (o.in.dba || owner));
}

void tables(Offer& o)
{
    const bool dbaOrResource = o.in.dba || o.in.resource;
    const bool selected = o.in.selected >= 1;
    // Tables under the "System" node get only the filter and export items, and those only with a
    // selection and DBA or resource rights; nothing that creates, drops or copies is reached.
    if (o.in.systemNode) {
        if (dbaOrResource && selected) {
            o.add("miFilter");
            o.add("miExportMData");
            o.add("miExportDDL");
            o.add("miExportDDL.miExpTbl");
            o.add("miExportDDL.miExpTblIdx");
        }
        return;
    }
    o.add("miCreate", dbaOrResource);
    if (selected) {
        o.add("miFilter");
        o.add("miExportDDL");
        o.add("miExportDDL.miExpTbl");
        o.add("miExportDDL.miExpTblIdx");
        // Above 2.1 as releases compare (a text comparison would put 10.0 below it).
        o.add("miSize", o.qdAtLeast("2.1") && !GenFuncs::ReleaseAtLeast("2.1", o.in.qdRelease));
        if (o.in.dba || (o.in.isTableOwner && o.in.isTableOwner())) {
            o.add("miDrop");
            // Column 2 is compared exactly with "SYSTEM"; any other text, including an empty one,
            // leaves the item offered.
            o.add("miDelSegs", o.sub(2) != QLatin1String("SYSTEM"));
        }
    }
    if (o.one()) {
        o.add("miClone");
        o.add("miCopyTbl");
    }
}

//! The privilege submenus of an object privilege row, checked by its columns (after Account ID and Grantor).
void objectPrivileges(Offer& o, bool table)
{
    if (!o.one() || (o.in.row.dimmed && !table))
        return;
    if (o.in.row.dimmed) {
        o.add("miDelete");
        return;
    }
    if (!o.in.dbaAndResource)
        return;
    // Advances only when a submenu is added, so fullPrivileges and table must agree with the
    // columns the list shows. A table with full privileges reads Delete, Index, Insert, Select and
    // Update from columns 1 to 5; a view without them reads Insert from 1 and Select from 2.
    int column = 1;
    o.add("miAllPriv");
    // These choices go through add(), so none is checked: they stand for all privileges at once
    // and match no single column.
    for (const char* choice : {"Yes", "Yes/Grant", "No"})
        o.add(("miAllPriv." + std::string(choice)).c_str());
    if (o.in.fullPrivileges)
        o.choices("miDeletePriv", o.sub(column++));
    if (table)
        o.choices("miIndexPriv", o.sub(column++));
    o.choices("miInsertPriv", o.sub(column++));
    o.choices("miSelectPriv", o.sub(column++));
    if (o.in.fullPrivileges)
        o.choices("miUpdatePriv", o.sub(column++));
}

void tablespaces(Offer& o)
{
    o.add("miCreate", o.in.dba);
    if (!o.one())
        return;
    if (o.in.dba) {
        o.add("miAlter");
        o.add("miAssign");
        o.add("miDrop");
    }
    o.add("miTables");
}

void views(Offer& o)
{
    o.add("miFilter");
    o.add("miCreate", o.in.dba || o.in.resource);
    if (!o.one())
        return;
    o.add("miAlter", o.in.dba);
    o.add("miDrop", o.in.dba || (o.in.isTableOwner && o.in.isTableOwner()));
    o.add("miFullText");
}

void volumes(Offer& o)
{
    o.add("miFilter");
    // The caption's first letter decides here, where vsets() looks at column 1. A single magnetic
    // volume keeps only miProps, miFiles and miCopyID besides the filter.
    const bool magnetic = o.in.row.caption.startsWith('M');
    if (o.one()) {
        o.add("miProps");
        o.add("miFiles");
        o.separator();
        if (!magnetic) {
            if (o.all(ALLOCATION | SYSTEM)) {
                o.add("miCatVSET");
                // The first three characters of the caption are passed as the media type.
                o.add("miErase", GenFuncs::IsErasableMedia(o.in.row.caption.left(3).toStdString()));
                o.add("miExport");
                o.add("miUncat");
            }
            o.add("miMove", o.all(OPERATOR));
            o.add("miSet", o.all(ALLOCATION | OPERATOR));
            o.add("miValidate", o.all(SYSTEM) && o.qnAtLeast("5.1"));
        }
        o.add("miCopyID");
    } else if (o.several() && !magnetic) {
        o.add("miSet", o.all(ALLOCATION | OPERATOR));
    }
}

void integrityTest(Offer& o)
{
    const uint32_t set = DELETE | FILE | ATF | VTF | SETGROUP;
    if (o.one() && o.in.row.image == kTestFileImage) {
        o.add("miProps");
        o.separator();
        o.add("miCopyName");
        o.add("miExtents", o.all(SETGROUP));
    }
    // A single row must carry the file image, while several rows qualify by their number alone.
    if ((o.one() && o.in.row.image == kTestFileImage) || o.several()) {
        o.add("miDelete", o.all(DELETE));
        o.add("miSet", o.all(set));
    }
}

} // namespace

bool isChangeableDrive(const QString& device)
{
    const bool library = device.size() == 3 && device.startsWith('L');
    // The length test comes first because it guards the read of the fourth character. "ABCD"
    // passes, "ABCE" fails on its fourth character and "LAB" on its length.
    return device.size() > 3 && device[3] == 'D' && !library;
}

bool missingInOlderBuild(const QString& name)
{
    // The size is part of the type, so raise it with each added name: too many names do not
    // compile, and too few leave null entries. Names match exactly, so listing a submenu would not
    // remove its "<submenu>.<choice>" entries.
    static const std::array<const char*, 11> missing = {"miFiles",      "miFullText",   "miIntegrity", "miJournalMaint",
                                                        "miLoadIndex",  "miMergeSegs",  "miStage",     "miDelSegs",
                                                        "miInvalidate", "miRevalidate", "miUnlock"};
    for (const char* entry : missing)
        if (name == QLatin1String(entry))
            return true;
    return false;
}

std::vector<OfferedItem> offeredMenuItems(const MenuInputs& inputs)
{
    Offer o(inputs);
    switch (inputs.kind) {
    case BaseListKind::Accounts:
        accounts(o);
        break;
    case BaseListKind::Databases:
        databases(o);
        break;
    case BaseListKind::Devices:
        devices(o);
        break;
    case BaseListKind::Groups:
        groups(o);
        break;
    case BaseListKind::Segments:
        segments(o);
        break;
    case BaseListKind::VSETs:
        vsets(o);
        break;
    case BaseListKind::DBAccounts:
        dbAccounts(o);
        break;
    case BaseListKind::Files:
        files(o);
        break;
    case BaseListKind::FSETs:
        fsets(o);
        break;
    case BaseListKind::Indexes:
        indexes(o);
        break;
    case BaseListKind::LockedFiles:
        // LockedFiles has this one item, and since the older build lacks it, the menu there comes
        // out empty.
        o.add("miUnlock", inputs.selected >= 1 && o.all(LOCK));
        break;
    case BaseListKind::SegmentFiles:
        segmentFiles(o);
        break;
    case BaseListKind::Synonyms:
        synonyms(o);
        break;
    case BaseListKind::Tables:
        tables(o);
        break;
    case BaseListKind::TablePrivileges:
        objectPrivileges(o, true);
        break;
    case BaseListKind::Tablespaces:
        tablespaces(o);
        break;
    case BaseListKind::ViewPrivileges:
        objectPrivileges(o, false);
        break;
    case BaseListKind::Views:
        views(o);
        break;
    case BaseListKind::Volumes:
        volumes(o);
        break;
    case BaseListKind::OwnerAccountTest:
        o.add("miCopyName", o.one() && inputs.row.image != kOwnerTestOrphanImage);
        break;
    case BaseListKind::SegmentGroupsTest:
        o.add("miCopyName", o.one() && inputs.row.image == kTestFileImage);
        break;
    case BaseListKind::SegmentIntegrityTest:
        integrityTest(o);
        break;
    case BaseListKind::SubspaceTest:
        if (o.one() && inputs.row.image == kTestTablespaceImage) {
            o.add("miCopyName");
            o.add("miAlter");
        }
        break;
    // A kind without a rule gives an empty list, as does a rule that offers nothing.
    default:
        break;
    }
    // Separators are kept, because "-" is not among the missing names.
    if (inputs.olderBuild)
        std::erase_if(o.entries, [](const OfferedItem& entry) { return missingInOlderBuild(entry.name); });
    // A member of a local object is not moved implicitly, so without std::move the vector would be
    // copied.
    return std::move(o.entries);
}

} // namespace arkadmin
