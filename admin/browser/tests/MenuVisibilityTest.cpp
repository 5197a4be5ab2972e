// The pop-up menu's rules as a table: list kind × privileges × releases × selection × row state gives the items
// offered, their captions and check marks.
#include "admin/browser/MenuVisibility.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/Privileges.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace arkadmin;
using namespace arkadmin::Priv;

namespace {

// Gives the names an offer holds, sorted and without the "-" separators, so the tests compare
// which items are offered and not where they stand. A name offered twice stays in the list twice
// and fails the comparison.
QStringList names(const std::vector<OfferedItem>& items)
{
    QStringList list;
    for (const OfferedItem& item : items)
        if (item.name != QLatin1String("-"))
            list << item.name;
    list.sort();
    return list;
}

// Sorts an expected list the way names() sorts the offered one, so a case may list its items in
// whatever order reads best. Both sides need the same sort or equal sets would differ.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Starting point for the tests' inputs: releases 5.6 and 3.3, account ADMIN, and the remaining
// members as MenuInputs leaves them. A test that needs another release, a flag or a callback
// changes the returned copy. The account matters in DatabaseRows, where the synonym's owner column
// also says ADMIN.
MenuInputs inputs(int kind, uint32_t privs, int selected, MenuRow row = {})
{
    MenuInputs in;
    in.kind = kind;
    in.privs = privs;
    in.qnRelease = "5.6";
    in.qdRelease = "3.3";
    in.account = "ADMIN";
    in.selected = selected;
    in.row = std::move(row);
    return in;
}

struct Case
{
    // Printed when the case fails, so it has to tell the cases apart.
    const char* what;
    MenuInputs in;
    QStringList offered;
};

// The accounts case built on this mask expects Create and Clone but not miSet. PASSWORD must stay
// out of it, or that case would no longer differ from the one with all privileges.
constexpr uint32_t kAccountCreate = ACCOUNT | ANYACCOUNT | ANYGROUP | SETGROUP;

std::vector<Case> cases()
{
    std::vector<Case> table;
    // Takes the inputs and the list by value and moves them into the row. Cases that need more
    // than inputs() can set pass the result of a lambda called on the spot.
    const auto add = [&](const char* what, MenuInputs in, QStringList offered) {
        table.push_back({what, std::move(in), std::move(offered)});
    };
    add("accounts, all privileges, one", inputs(BaseListKind::Accounts, ALLPRIVILEGE, 1),
        {"miCreate", "miFilter", "miProps", "miCopyDef", "miClone", "miSet", "miRemove"});
    add("accounts without PASSWORD: Create and Clone, no Set", inputs(BaseListKind::Accounts, kAccountCreate, 1),
        {"miCreate", "miFilter", "miProps", "miCopyDef", "miClone", "miRemove"});
    // Compared with the first case only the selection grows, from one row to two, and miProps,
    // miCopyDef and miClone disappear: they work on a single account.
    add("accounts, several", inputs(BaseListKind::Accounts, ALLPRIVILEGE, 2),
        {"miCreate", "miFilter", "miSet", "miRemove"});
    add("accounts, none selected, no privileges", inputs(BaseListKind::Accounts, 0, 0), {"miFilter"});
    // The same privilege and selection are tried at 5.2 and at the default 5.6; only the later
    // release adds miSet.
    add("groups with GROUP below 5.3",
        [] {
            MenuInputs in = inputs(BaseListKind::Groups, GROUP, 1);
            in.qnRelease = "5.2";
            return in;
        }(),
        {"miFilter", "miCreate", "miRemove"});
    add("groups with GROUP from 5.3", inputs(BaseListKind::Groups, GROUP, 1),
        {"miFilter", "miCreate", "miRemove", "miSet"});
    add("groups without GROUP", inputs(BaseListKind::Groups, SHOW, 1), {"miFilter"});
    // The mode column says READ_ONLY, yet a down device is offered miBringUp alone: the state
    // column is decisive before the mode is looked at.
    add("down device", inputs(BaseListKind::Devices, OPERATOR, 1, {"L00D02", {"Down", "READ_ONLY"}, 14}),
        {"miBringUp"});
    add("down device without OPERATOR", inputs(BaseListKind::Devices, SHOW, 1, {"L00D02", {"Down"}, 14}), {});
    add("up drive", inputs(BaseListKind::Devices, OPERATOR, 1, {"L00D02", {"Up", "READ_ONLY"}, 12}),
        {"miTakeDown", "miReadOnly"});
    // "Pending..." in the mode column takes miReadOnly away while the drive can still be taken
    // down.
    add("up drive pending", inputs(BaseListKind::Devices, OPERATOR, 1, {"L00D02", {"Up", "Pending..."}, 12}),
        {"miTakeDown"});
    // The library and the fixed disk have the same cells and number as the drive with an empty
    // mode in TheReadOnlyItemIsCaptionedByTheMode, which does get miReadOnly. What withholds the
    // item here is the row's caption: L00 or F00 against L00D01.
    add("up library", inputs(BaseListKind::Devices, OPERATOR, 1, {"L00", {"Up", ""}, 12}), {"miTakeDown"});
    add("up fixed disk", inputs(BaseListKind::Devices, OPERATOR, 1, {"F00", {"Up", ""}, 12}), {"miTakeDown"});
    add("VSET on tape, all", inputs(BaseListKind::VSETs, ALLPRIVILEGE, 1, {"PRIMARY1", {"Primary", "DL"}}),
        {"miCreate", "miFilter", "miProps", "miRelease", "miSet", "miCatalog", "miExport", "miImportInto", "miUncat",
         "miClone", "miMove", "miImportVSET", "miTables"});
    // Only the row differs from the tape case above. With MD in the second column the catalog,
    // uncatalog, export, move and both import items go, though all privileges are held; 13 items
    // become 7.
    add("VSET on magnetic disk", inputs(BaseListKind::VSETs, ALLPRIVILEGE, 1, {"DISK1", {"Primary", "MD"}}),
        {"miCreate", "miFilter", "miProps", "miRelease", "miSet", "miClone", "miTables"});
    // With several VSETs the row is left empty, so no media type can be read from it; miImportVSET
    // is still expected, while the items for one VSET are not.
    add("VSETs, several", inputs(BaseListKind::VSETs, ALLOCATION | SYSTEM, 3),
        {"miCreate", "miFilter", "miRelease", "miSet", "miImportVSET"});
    // ALLOCATION without SYSTEM gives neither miRelease nor miSet. The next case holds both
    // privileges and gets them, but loses miProps, miClone and miPartitions to its selection of
    // two.
    add("FSETs, one, ALLOCATION alone", inputs(BaseListKind::FSETs, ALLOCATION, 1),
        {"miFilter", "miCreate", "miProps", "miClone", "miPartitions"});
    add("FSETs, several", inputs(BaseListKind::FSETs, ALLOCATION | SYSTEM, 2),
        {"miFilter", "miCreate", "miRelease", "miSet"});
    add("files, one", inputs(BaseListKind::Files, ALLPRIVILEGE, 1),
        {"miProps", "miCopyMove", "miDelete", "miEnable", "miLock", "miSet", "miStage", "miCopyName", "miExtents"});
    // For deleted files miUndelete takes the place of the items that change or stage a file;
    // looking at properties and extents and copying the name remain.
    add("deleted files, one",
        [] {
            MenuInputs in = inputs(BaseListKind::Files, ALLPRIVILEGE, 1);
            in.deletedFiles = true;
            return in;
        }(),
        {"miProps", "miUndelete", "miCopyName", "miExtents"});
    // FILE is qualified because the C library's stream type has the same name, and the
    // using-directive for Priv would leave the plain name ambiguous.
    add("files, several, FILE", inputs(BaseListKind::Files, Priv::FILE, 2), {"miEnable"});
    add("files in the older build: no Stage",
        [] {
            MenuInputs in = inputs(BaseListKind::Files, ALLPRIVILEGE, 1);
            in.olderBuild = true;
            return in;
        }(),
        {"miProps", "miCopyMove", "miDelete", "miEnable", "miLock", "miSet", "miCopyName", "miExtents"});
    add("locked files", inputs(BaseListKind::LockedFiles, LOCK, 2), {"miUnlock"});
    // The older build leaves this menu empty although LOCK is held and two files are selected, the
    // very inputs that give miUnlock in the case before.
    add("locked files, older build",
        [] {
            MenuInputs in = inputs(BaseListKind::LockedFiles, LOCK, 2);
            in.olderBuild = true;
            return in;
        }(),
        {});
    add("locked files, none selected", inputs(BaseListKind::LockedFiles, LOCK, 0), {});
    add("segment files", inputs(BaseListKind::SegmentFiles, Priv::FILE, 1),
        {"miSet", "miProps", "miCopyName", "miExtents", "miStage"});
    add("volume on tape", inputs(BaseListKind::Volumes, ALLPRIVILEGE, 1, {"TAA0001A", {"PRIMARY1"}, 15}),
        {"miFilter", "miProps", "miFiles", "miCatVSET", "miErase", "miExport", "miUncat", "miMove", "miSet",
         "miValidate", "miCopyID"});
    // A magnetic volume keeps only the items that filter, show or copy. The seven others of the
    // tape case are withheld in spite of ALLPRIVILEGE.
    add("magnetic volume", inputs(BaseListKind::Volumes, ALLPRIVILEGE, 1, {"MD0001", {"DISK1"}, 20}),
        {"miFilter", "miProps", "miFiles", "miCopyID"});
    add("volumes, several", inputs(BaseListKind::Volumes, ALLOCATION | OPERATOR, 2, {"DL0001A"}),
        {"miFilter", "miSet"});
    add("owner test, a component", inputs(BaseListKind::OwnerAccountTest, 0, 1, {"T1", {}, 3}), {"miCopyName"});
    // Differs from the component above only in the row's last number, 17 instead of 3, so that
    // number alone decides whether a name can be copied.
    add("owner test, a heading", inputs(BaseListKind::OwnerAccountTest, 0, 1, {"T1", {}, 17}), {});
    add("segment groups test", inputs(BaseListKind::SegmentGroupsTest, 0, 1, {"S", {}, 16}), {"miCopyName"});
    add("integrity test, a file", inputs(BaseListKind::SegmentIntegrityTest, ALLPRIVILEGE, 1, {"F", {}, 16}),
        {"miProps", "miCopyName", "miExtents", "miDelete", "miSet"});
    add("integrity test, several", inputs(BaseListKind::SegmentIntegrityTest, DELETE, 2), {"miDelete"});
    add("subspace test", inputs(BaseListKind::SubspaceTest, 0, 1, {"TS", {}, 21}), {"miCopyName", "miAlter"});
    return table;
}

// Each list is joined into one string so that a failure prints both menus whole. EXPECT rather
// than ASSERT lets the remaining cases run after a failure.
TEST(MenuVisibility, EveryCaseOfTheTable)
{
    for (const Case& c : cases())
        EXPECT_EQ(names(offeredMenuItems(c.in)).join(' ').toStdString(), sorted(c.offered).join(' ').toStdString())
            << c.what;
}

// The caption names the change the item would make, so a read-only drive reads "Set Read-Write".
// Both spellings of each mode must be understood, and an empty mode counts as writable. Only the
// first pair spells out its type; the others are converted to it.
TEST(MenuVisibility, TheReadOnlyItemIsCaptionedByTheMode)
{
    // The device list that the pushed status fills holds "Read only" and "Read / Write".
    for (const auto& [mode, caption] : {std::pair{"READ_ONLY", "Set Read-Write"},
                                        {"Read only", "Set Read-Write"},
                                        {"READ_WRITE", "Set Read-Only"},
                                        {"Read / Write", "Set Read-Only"},
                                        {"", "Set Read-Only"}}) {
        const std::vector<OfferedItem> items = offeredMenuItems(
            inputs(BaseListKind::Devices, OPERATOR, 1, {"L00D01", {"Up", QString::fromLatin1(mode)}, 12}));
        const auto item = std::ranges::find(items, QStringLiteral("miReadOnly"), &OfferedItem::name);
        // Must stop the test: the next line dereferences the iterator, which is not allowed at the
        // end.
        ASSERT_NE(item, items.end()) << mode;
        EXPECT_EQ(item->caption, QString::fromLatin1(caption));
    }
}

TEST(MenuVisibility, DatabaseRows)
{
    MenuInputs db = inputs(BaseListKind::Databases, OPERATOR, 1);
    db.dba = true;
    EXPECT_EQ(names(offeredMenuItems(db)), sorted({"miIndexes", "miIntegrity", "miISQL", "miListCols", "miMetadata",
                                                   "miMetadata.miMDB", "miJournalMaint"}));
    // Lowering the release and switching to the older build together takes away miIntegrity and
    // miJournalMaint. The test does not show which of the two changes removes which item.
    db.qdRelease = "3.2";
    db.olderBuild = true;
    EXPECT_EQ(names(offeredMenuItems(db)),
              sorted({"miIndexes", "miISQL", "miListCols", "miMetadata", "miMetadata.miMDB"}));

    // Database accounts: the three authorities checked by their columns; PUBLIC has none of them.
    MenuInputs accounts = inputs(BaseListKind::DBAccounts, 0, 1, {"ALICE", {"Yes", "No", "Yes"}});
    accounts.dba = true;
    const std::vector<OfferedItem> items = offeredMenuItems(accounts);
    EXPECT_EQ(names(items), sorted({"miDBA", "miRes", "miScan", "miCompPrivs", "miDBComp", "miTblSpace"}));
    // Indexes the menu in its own order, not the sorted one: the three authorities have to come
    // first, with no separator before or between them. The cells Yes, No, Yes become checked,
    // unchecked, checked.
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(items[1].checked);
    EXPECT_TRUE(items[2].checked);
    accounts.row.caption = "PUBLIC";
    EXPECT_EQ(names(offeredMenuItems(accounts)), sorted({"miCompPrivs", "miDBComp", "miTblSpace"}));
    // The caption is still PUBLIC here; dimming overrides what the row would otherwise offer and
    // leaves miDelete alone.
    accounts.row.dimmed = true;
    EXPECT_EQ(names(offeredMenuItems(accounts)), QStringList{"miDelete"});

    // A private synonym is offered for dropping to its owner without DBA.
    MenuInputs synonym = inputs(BaseListKind::Synonyms, 0, 1, {"S1", {"Private", "ADMIN"}});
    // No dba flag is set, so miDrop can only come from the owner column matching the account
    // ADMIN. Once the first cell says Public, the same owner no longer gets it.
    synonym.resource = true;
    EXPECT_EQ(names(offeredMenuItems(synonym)), sorted({"miFilter", "miCreate", "miDrop"}));
    synonym.row.subItems = {"Public", "ADMIN"};
    EXPECT_EQ(names(offeredMenuItems(synonym)), sorted({"miFilter", "miCreate"}));
}

// "10.0" is the telling case: compared as text it sorts before "2.2" and would lose miSize. The
// item starts at 2.2, and an empty release does not offer it.
TEST(MenuVisibility, SizeComparesReleasesAsNumbers)
{
    for (const auto& [release, offered] : {std::pair{"2.1", false}, {"2.2", true}, {"10.0", true}, {"", false}}) {
        MenuInputs in = inputs(BaseListKind::Tables, 0, 1, {"T", {"ADMIN", "ADMIN", "USERS"}});
        in.qdRelease = release;
        const QStringList items = names(offeredMenuItems(in));
        EXPECT_EQ(items.contains("miSize"), offered) << release;
    }
}

TEST(MenuVisibility, ExistenceChecksAreAskedOnlyForASelectedRow)
{
    int asked = 0;
    MenuInputs in = inputs(BaseListKind::Indexes, 0, 0);
    // The comma expression counts the call and then returns the answer, so the test sees both what
    // was decided and whether a check was made.
    in.isTableOwner = [&] { return ++asked, true; };
    in.hasIndexPrivilege = [&] { return ++asked, false; };
    in.isIndexOwner = [&] { return ++asked, true; };
    EXPECT_TRUE(names(offeredMenuItems(in)).isEmpty());
    EXPECT_EQ(asked, 0);
    in.selected = 1;
    EXPECT_EQ(names(offeredMenuItems(in)), sorted({"miCreate", "miDrop"}));
    // Asks only that some check ran. How many run, and in which order, is left open, so the rule
    // may stop at the first answer that settles it.
    EXPECT_GT(asked, 0);
    // With DBA no check is needed.
    asked = 0;
    // The callbacks stay in place with the same answers, and the menu is the same as before; only
    // the zero count proves that DBA is tested ahead of them.
    in.dba = true;
    EXPECT_EQ(names(offeredMenuItems(in)), sorted({"miCreate", "miDrop"}));
    EXPECT_EQ(asked, 0);
}

// A name with a dot is one choice under a privilege's item, and the choice equal to the cell is
// checked. After ADMIN the cells are index, insert and select, so Yes/Grant, No, Yes check one
// choice each. This list is compared in menu order, as it does not go through names().
TEST(MenuVisibility, TablePrivilegeChoicesAreCheckedByTheirColumns)
{
    MenuInputs in = inputs(BaseListKind::TablePrivileges, 0, 1, {"BOB", {"ADMIN", "Yes/Grant", "No", "Yes"}});
    in.dbaAndResource = true;
    const std::vector<OfferedItem> items = offeredMenuItems(in);
    QStringList checkedItems;
    for (const OfferedItem& item : items)
        if (item.checked)
            checkedItems << item.name;
    EXPECT_EQ(checkedItems, QStringList({"miIndexPriv.Yes/Grant", "miInsertPriv.No", "miSelectPriv.Yes"}));
    EXPECT_FALSE(names(items).contains("miDeletePriv"));
    // With fullPrivileges the row has five privilege cells instead of three, and update is among
    // the choices. Only the offer is tested here, not its check mark.
    in.fullPrivileges = true;
    in.row.subItems = {"ADMIN", "No", "Yes", "Yes", "Yes", "Yes/Grant"};
    EXPECT_TRUE(names(offeredMenuItems(in)).contains("miUpdatePriv.Yes/Grant"));
}

} // namespace
