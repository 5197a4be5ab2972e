// Shortcut captions: "module" for a module entry, "module - shortcut" for a shortcut of a module. The frame's
// lists, its Selections menu and its host windows are captioned this way, and a caption names the entry again.
#pragma once

#include <string>
#include <string_view>

namespace hgframe {

inline constexpr std::string_view CaptionSeparator = " - ";
//! The longest shortcut name that a caption gives back.
inline constexpr size_t MaxCaptionShortcutName = 50;

struct ShortcutName
{
    std::string module;
    std::string shortcut; //!< empty for a module entry
    bool operator==(const ShortcutName&) const = default;
};

std::string shortcutCaption(std::string_view module, std::string_view shortcut);
//! The module name before the first " - " and the shortcut name after it (at most 50 characters); without one
//! the whole caption is the module name.
ShortcutName splitShortcutCaption(std::string_view caption);

} // namespace hgframe
