/*
 * Keeps one opener per menu command in a map shared by the whole module, which setMenuDialogOpener
 * fills and openMenuDialog looks up and runs.
 */
#include "admin/frame/MenuDialogs.h"

#include <map>

namespace arkadmin {

namespace {

// A function-local static is built on first use, so installing does not depend on static
// initialisation order.
std::map<MenuCommand, MenuDialogOpener>& openers()
{
    static std::map<MenuCommand, MenuDialogOpener> installed;
    return installed;
}

} // namespace

void setMenuDialogOpener(MenuCommand command, MenuDialogOpener opener)
{
    if (opener)
        openers()[command] = std::move(opener);
    else
        openers().erase(command);
}

bool openMenuDialog(TfrmMain& main, MenuCommand command)
{
    const auto found = openers().find(command);
    if (found == openers().end())
        return false;
    const MenuDialogOpener opener = found->second; // a copy: the opener may install others while it runs
    opener(main);
    return true;
}

} // namespace arkadmin
