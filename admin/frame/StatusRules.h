// The rules of the system status window that need no widget: the device list's cells and actions, the properties
// text, the reply edit's start, the statistics list's numeric order, the Free Pool runs and the chart's
// percentage and colour. TfrmStatus applies them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! The Status cell of a device and its state image (-1: none).
struct DeviceStatusCell
{
    std::string text;
    int image = -1;
    bool operator==(const DeviceStatusCell&) const = default;
};

//! "Up", "C-Up", "G-Dn" or "Down" by the first letter of the status text; an empty cell for an empty text.
DeviceStatusCell deviceStatusCell(std::string_view status);
//! The Mode cell of a device from glvDevices' mode text: "RO" when it reads as read-only, "RW,MNT" when it reads
//! as maintenance, else "RW". Letter case is ignored.
std::string deviceModeCell(std::string_view mode);
//! A drive of a library: six characters, "L" first and "D" fourth.
bool isLibraryDrive(std::string_view device);
//! A device or library id that may go into a command line: letters, digits, "$", "-", "." and "_" only.
bool isCommandSafeId(std::string_view id);
//! The read-only item's caption for the row's Mode cell: "Set Read-Only" for every read-write mode.
std::string readOnlyCaption(std::string_view modeCell);

//! The text of a device's properties window.
std::string devicePropertiesText(std::string_view mode, std::string_view media);
//! The reply edit's text for a selected message line.
std::string replyEditText(std::string_view line);
//! The privilege text of a user row: the part between "(" and ")" (all of it without them), ", " between names.
std::string privilegeText(std::string_view privilege);

//! One of the 21 captions whose columns sort as integers.
bool isNumericColumn(std::string_view caption);
//! The cell as an integer for sorting (blanks at the ends and "," removed); std::nullopt when it is none.
std::optional<int64_t> sortNumber(std::string_view cell);
//! The sort order of two cells of a numeric column: cells that are not both integers compare equal.
int compareNumericCells(std::string_view a, std::string_view b);

//! One row of the Free Pool list: consecutive volumes with the same media prefix.
struct FreePoolRun
{
    std::string prefix;
    int count = 0;
    bool operator==(const FreePoolRun&) const = default;
};
std::vector<FreePoolRun> freePoolRuns(const std::vector<std::string>& volumeIds);

//! A text as a 64-bit integer after removing ","; 0 when empty or not a number.
int64_t chartNumber(std::string_view text);
//! The percentage of part in whole, to the nearest integer with halves to the even neighbour; 0 unless whole > 0.
int64_t chartPercentage(std::string_view part, std::string_view whole);

enum class ThresholdColour
{
    Green,
    Yellow,
    Red,
};
//! Red above the second number, yellow above the first, else green.
ThresholdColour thresholdColour(int64_t percentage, int yellow, int red);

} // namespace arkadmin
