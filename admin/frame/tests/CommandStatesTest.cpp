// The command states at the end of the start-up, by privileges, releases, interface level and preferences.
#include "admin/frame/CommandStates.h"
#include "admin/frame/Privileges.h"

#include <gtest/gtest.h>

#include <map>

using namespace arkadmin;
using M = MenuCommand;

namespace {

// The last state set for each item, as the shell's copies end up.
struct Result
{
    // A later change to the same item and state replaces the earlier one. An item that no change
    // touched has no entry, so the look-ups return nullopt, which is different from false.
    std::map<std::pair<M, ItemState>, bool> menu;
    std::map<ToolCommand, bool> tools;

    std::optional<bool> visible(M item) const { return find(item, ItemState::Visible); }
    std::optional<bool> enabled(M item) const { return find(item, ItemState::Enabled); }
    std::optional<bool> find(M item, ItemState what) const
    {
        const auto it = menu.find({item, what});
        return it == menu.end() ? std::nullopt : std::optional<bool>(it->second);
    }
};

// Replays the changes in list order, which matters because the start-up list may set an item more
// than once and the last value counts.
Result statesFor(const CommandStateInput& input)
{
    Result result;
    const CommandStates states = startupCommandStates(input);
    for (const MenuStateChange& change : states.menu)
        result.menu[{change.item, change.what}] = change.value;
    for (const ToolStateChange& change : states.tools)
        result.tools[change.button] = change.enabled;
    return result;
}

TEST(CommandStates, MenuTreeListsEveryCommandAfterItsParent)
{
    for (size_t i = 0; i < kMainMenu.size(); ++i) {
        // The table's index must equal the command's value, so entries cannot be reordered without
        // the enumeration. Parents stand before their children, so a menu built in one pass finds
        // every parent already there.
        EXPECT_EQ(size_t(kMainMenu[i].command), i);
        if (kMainMenu[i].parent) {
            EXPECT_LT(size_t(*kMainMenu[i].parent), i);
        }
    }
    EXPECT_FALSE(menuEntry(M::User).enabled);
    EXPECT_FALSE(menuEntry(M::LoadBlanks).visible);
    EXPECT_EQ(menuEntry(M::Shutdown).caption, "Shut &Down...");
}

TEST(CommandStates, AllPrivilegeSeesEveryGatedCommand)
{
    // The fields are the privileges, the relational manager's release (empty for none), the
    // interface level, the two flags for operator station and label printer, and the default
    // group, where "none" means there is no group.
    const Result result = statesFor({Priv::ALLPRIVILEGE, "", 2, false, false, "none"});
    for (M item : {M::CopyMove, M::Directory,  M::Archive, M::CreatePri, M::FileSearch, M::Relocate,   M::Purge,
                   M::VolMove,  M::VolRecover, M::FreeExp, M::VolSearch, M::Checkpoint, M::ReserveSys, M::Terminals,
                   M::Shutdown, M::SysConfig,  M::NewLog,  M::Schedule,  M::Script,     M::GetMsgs})
        EXPECT_EQ(result.visible(item), true) << menuEntry(item).name;
    EXPECT_EQ(result.enabled(M::SendMessage), true);
    EXPECT_EQ(result.enabled(M::CurrUser), true);
    EXPECT_EQ(result.tools.at(ToolCommand::FileSearch), true);
    EXPECT_EQ(result.tools.at(ToolCommand::VolSearch), true);
    // Print Label wants the operator station with a label printer as well.
    EXPECT_EQ(result.visible(M::PrnLabel), false);
    EXPECT_EQ(statesFor({Priv::ALLPRIVILEGE, "", 2, true, true, "none"}).visible(M::PrnLabel), true);
}

TEST(CommandStates, ShutDownFollowsTheInterfaceLevelAndTheRelationalManager)
{
    struct Case
    {
        const char* name;
        int32_t level;
        const char* qd;
        bool visible;
    };
    // The commands are hidden only when both conditions meet, level 2 and a relational manager.
    // Either one alone leaves them visible to an operator.
    const Case cases[] = {
        {"level 1", 1, "", true},
        {"level 2 without a relational manager", 2, "", true},
        {"level 2 with one", 2, "2.3", false},
        {"level 1 with one", 1, "2.3", true},
    };
    for (const Case& c : cases) {
        const Result result = statesFor({Priv::OPERATOR, c.qd, c.level, false, false, "none"});
        for (M item : {M::Shutdown, M::ShutdownSeparator, M::SysConfig, M::NewLog})
            EXPECT_EQ(result.visible(item), c.visible) << c.name << " " << menuEntry(item).name;
    }
}

TEST(CommandStates, RelationalManagerThreeOneHidesTheOlderCommands)
{
    const Result result = statesFor({Priv::ALLPRIVILEGE, "3.1", 2, true, true, "SYSTEM"});
    for (M item : {M::Messages, M::UserSeparator, M::PrnLabel, M::Checkpoint, M::ReserveSys, M::Terminals, M::Shutdown,
                   M::ShutdownSeparator})
        EXPECT_EQ(result.visible(item), false) << menuEntry(item).name;
    EXPECT_EQ(result.visible(M::SysConfig), true); // SYSTEM decides
    EXPECT_EQ(statesFor({Priv::OPERATOR, "3.1", 2, false, false, "none"}).visible(M::SysConfig), false);
    // No change at all is expected for these two, so they keep the state they already had. Setting
    // them to false would be a different result and would fail here.
    EXPECT_FALSE(result.visible(M::GetMsgs).has_value());
    EXPECT_FALSE(result.enabled(M::SendMessage).has_value());
    // 3.10 is a later release than 3.1, 3.0 an earlier one.
    EXPECT_EQ(statesFor({Priv::ALLPRIVILEGE, "3.10", 2, false, false, "none"}).visible(M::Checkpoint), false);
    EXPECT_EQ(statesFor({Priv::ALLPRIVILEGE, "3.0", 2, false, false, "none"}).visible(M::Checkpoint), true);
}

TEST(CommandStates, FileSearchButtonNeedsADefaultGroupOrSetGroup)
{
    // SHOW and FILE without a default group are not enough. The button comes on either with a
    // group, as in the second case, or with SETGROUP, as in the third, where the group is still
    // "none".
    const Result noGroup = statesFor({Priv::SHOW | Priv::FILE, "", 2, false, false, "none"});
    EXPECT_EQ(noGroup.tools.at(ToolCommand::FileSearch), false);
    EXPECT_EQ(noGroup.visible(M::FileSearch), false);
    const Result withGroup = statesFor({Priv::SHOFILE, "", 2, false, false, "SYSTEM"});
    EXPECT_EQ(withGroup.tools.at(ToolCommand::FileSearch), true);
    const Result setGroup = statesFor({Priv::SHOW | Priv::SETGROUP, "", 2, false, false, "none"});
    EXPECT_EQ(setGroup.tools.at(ToolCommand::FileSearch), true);
    EXPECT_EQ(setGroup.visible(M::FileSearch), true);
    // SETGROUP opens the search but not the commands that change files.
    EXPECT_EQ(setGroup.visible(M::Relocate), false);
    EXPECT_EQ(setGroup.tools.at(ToolCommand::ContextHelp), true);
}

TEST(CommandStates, NoPrivilegesLeaveOnlyTheUngatedCommands)
{
    // Level 1 without a relational manager would show Shutdown to an operator, so its being hidden
    // here is due to the missing privileges alone.
    const Result result = statesFor({0, "", 1, false, false, "none"});
    for (M item : {M::User, M::Prefs, M::Edit, M::Storage, M::System, M::IACL, M::Help})
        EXPECT_EQ(result.enabled(item), true) << menuEntry(item).name;
    for (M item : {M::CopyMove, M::Directory, M::VolMove, M::VolSearch, M::Shutdown, M::Script, M::GetMsgs})
        EXPECT_EQ(result.visible(item), false) << menuEntry(item).name;
    EXPECT_EQ(result.enabled(M::CurrUser), false);
    // The edit state "DDDDDD" ends the list.
    EXPECT_EQ(result.tools.at(ToolCommand::Props), false);
    EXPECT_EQ(result.enabled(M::DeleteDrop), false);
}

TEST(CommandStates, EditStateLetters)
{
    // Each letter sets one button by position, E for enabled and D for disabled. With five letters
    // the sixth button, Export, has none and is disabled. The menu items take the second to fourth
    // letters, D, E and D, so they always agree with the Create, Copy and Delete buttons.
    const CommandStates states = editCommandStates("EDEDE");
    const std::vector<ToolStateChange> expected = {
        {ToolCommand::Props, true},   {ToolCommand::Create, false}, {ToolCommand::Copy, true},
        {ToolCommand::Delete, false}, {ToolCommand::Print, true},   {ToolCommand::Export, false},
    };
    // Comparing whole lists also checks the order of the changes and that there are no others.
    EXPECT_EQ(states.tools, expected);
    const std::vector<MenuStateChange> menu = {
        {M::AddCreate, ItemState::Enabled, false},
        {M::CopyClone, ItemState::Enabled, true},
        {M::DeleteDrop, ItemState::Enabled, false},
    };
    EXPECT_EQ(states.menu, menu);
}

} // namespace
