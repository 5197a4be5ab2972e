// Which items of the browser's pop-up menu a list offers: the rules by list kind, the selection, the account's
// privileges and the releases, over plain values so that tests can walk them as a table. The browser gathers the
// values from its lists (BasePopupMenu.cpp) and shows the items this returns.
//
// Threading: any.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace arkadmin {

//! The selected row's values the rules read.
struct MenuRow
{
    QString caption;
    QStringList subItems;
    int image = -1;
    bool dimmed = false; //!< cut: a record of an account that no longer exists, a volume whose properties changed
};

//! Everything the rules read; the existence checks are asked only for a selected row.
struct MenuInputs
{
    int kind = 0;
    uint32_t privs = 0;
    std::string qnRelease, qdRelease;
    bool olderBuild = false;
    std::string account;
    bool sysadm = false;         //!< the signed-on account is SYSADM
    bool dba = false;            //!< HasDBPriv(1)
    bool resource = false;       //!< HasDBPriv(2)
    bool dbaAndResource = false; //!< HasDBPriv(3)
    int selected = 0;
    MenuRow row;
    //! The last file search asked for deleted files.
    bool deletedFiles = false;
    //! The current table has range indexes (segments).
    bool rangeIndexes = false;
    //! Tables: the selected tree node is "System"; indexes: the indexes are of a user table.
    bool systemNode = false;
    bool userTable = true;
    //! Table and view privileges: the object is in SYSTEM or is a system view (Delete and Update are listed).
    bool fullPrivileges = false;
    //! Tables, segments and indexes: the current table's tablespace.
    std::string tableTablespace;
    std::function<bool()> isTableOwner;      //!< of the selected table or view (tables: the current table)
    std::function<bool()> isIndexOwner;      //!< of the selected index
    std::function<bool()> hasIndexPrivilege; //!< the Index privilege on the current table
};

//! One offered item: its component name, and the caption and check mark where the rules set them.
struct OfferedItem
{
    QString name;
    QString caption; //!< empty: the item's own caption
    bool checked = false;
    bool operator==(const OfferedItem&) const = default;
};

//! The items offered, in menu order within each rule; a separator is the entry "-". Submenu items are named
//! "<submenu>.<choice>" ("miAllPriv.Yes"), the submenu itself by its own name.
std::vector<OfferedItem> offeredMenuItems(const MenuInputs& inputs);

//! The names of the actions the older build lacks: their items are never offered there.
bool missingInOlderBuild(const QString& name);

//! The device row is a drive whose read-only mode may be changed: the fourth character of its id is "D" and the
//! id is not a three-character library id.
bool isChangeableDrive(const QString& device);

} // namespace arkadmin
