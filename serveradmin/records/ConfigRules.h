// The plain rules of the configuration window: what a box may hold before an update is built (the server answers
// no update, so what it would refuse is refused here), the state icon of a storage-manager row and the lines of
// its status box, and the folder form of the log file box.
#pragma once

#include "serveradmin/records/AdminRecords.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace hgadmin {

//! The characters of storage-manager names and DNS names.
inline constexpr std::string_view kNameCharacters =
    "$-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
inline constexpr std::string_view kDigits = "0123456789";
inline constexpr std::string_view kSignedDigits = "-0123456789";
inline constexpr std::string_view kALogPortCharacters = ".0123456789";
//! What the key-code filter of the account and SQL boxes lets through, as characters.
inline constexpr std::string_view kAccountCharacters =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

//! True when the text holds a control character (below 32, or 127).
bool hasControlCharacter(std::string_view text);
//! True when every character of the text is one of the allowed ones.
bool onlyCharacters(std::string_view text, std::string_view allowed);
//! A number box's value: an optional '-' and digits, within int16; nothing otherwise (empty included).
std::optional<int16_t> parseInt16(std::string_view text);
//! True when the two texts are equal without regard to ASCII case.
bool equalsNoCase(std::string_view a, std::string_view b);
std::string upperCase(std::string_view text);
//! A storage-manager name: 1 to 6 name characters.
bool validQNName(std::string_view name);

//! The log directory box's text: trailing '\' and '/' removed and one '/' added; empty stays empty.
std::string logFolderText(std::string_view text);
//! The text without its trailing backslashes.
std::string RemoveSlashes(std::string_view text);

//! The state icons of the storage-manager list.
enum QNIcon : int
{
    IconBothUp = 0,
    IconQNOnly = 1,
    IconALogOnly = 2,
    IconNeither = 3,
    IconNoALogUp = 4,
    IconNoALogDown = 5,
    IconNotSaved = 6,
};
//! The icon of a reported entry.
int qnIcon(const AdminQNEntry& entry);
//! The two lines of the status box for an icon (0 to 6).
std::array<const char*, 2> qnStatusLines(int icon);
//! The icon of a reported serial-port entry: 3 when its state is not 0, else 0.
int portIcon(const AdminPortEntry& entry);

} // namespace hgadmin
