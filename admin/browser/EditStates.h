// The edit toolbar's state for the list in front: by the list's trimmed title, which list is tested and the
// six letters (Properties, Create, Copy, Delete, Print, Export; E enabled, D disabled) for a list without rows,
// with rows and a selection, and with rows and none.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace arkadmin {

//! The list a title's state is tested on.
enum class EditList
{
    Accounts,
    Databases,
    Devices,
    Groups,
    VSETs,
    Segments,
    General,
};

struct EditListState
{
    bool rows = false;
    bool selection = false;
    bool userTable = true;            //!< indexes: the table is a user table
    bool invalidatedSelected = false; //!< segments: the selected segment is invalidated
};

//! The list tested for the trimmed title; std::nullopt for a title outside the table.
std::optional<EditList> editListFor(const QString& title);
//! The letters for the trimmed title and the tested list's state; std::nullopt leaves the toolbar as it is.
std::optional<std::string> editStateFor(const QString& title, const EditListState& state);

} // namespace arkadmin
