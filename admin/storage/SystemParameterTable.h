// The built-in table of the system parameters the System Configuration dialog shows, and how each is edited:
// read-only, a drop-down list of fixed values, a number spinner with its range, or text through an edit mask with
// an optional range and length. A parameter is looked up by its exact name first, then by the "containing" rules
// in their order; the first match decides, and a parameter that matches nothing is not shown.
//
// No state.
#pragma once

#include "admin/frame/GridInsp.h"

#include <optional>
#include <string_view>

namespace arkadmin::storage {

//! The editor of the parameter's value cell; std::nullopt for a parameter the table does not know.
std::optional<TEditParams> systemParameterEditor(std::string_view name);

//! The value as the grid shows it: "D" reads "Direct" and "T" reads "TCP".
QString shownParameterValue(const QString& value);
//! The value as the storage manager takes it: "Direct" goes back as "D" and "TCP" as "T".
QString sentParameterValue(const QString& shown);

} // namespace arkadmin::storage
