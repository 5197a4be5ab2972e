/*
 * Holds the text checks and conversions for configuration values, and the mapping from entry
 * states to icons and their status lines. The functions are free of state; qnIcon yields the
 * number that qnStatusLines takes as its row.
 */
#include "serveradmin/records/ConfigRules.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace hgadmin {

bool hasControlCharacter(std::string_view text)
{
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count
    // as control characters.
    return std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 32 || c == 127; });
}

bool onlyCharacters(std::string_view text, std::string_view allowed)
{
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

std::optional<int16_t> parseInt16(std::string_view text)
{
    // Only a leading minus is allowed besides digits, so "+5" and " 5" are refused. A lone "-"
    // gets past this test and fails in from_chars.
    if (text.empty() || !onlyCharacters(text.substr(text.front() == '-' ? 1 : 0), kDigits))
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < std::numeric_limits<int16_t>::min() ||
        value > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return int16_t(value);
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return upperCase(a) == upperCase(b);
}

// Changes ASCII letters only, whatever the locale; other bytes, including UTF-8 sequences, stay as
// they are.
std::string upperCase(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return upper;
}

bool validQNName(std::string_view name)
{
    return !name.empty() && name.size() <= 6 && onlyCharacters(name, kNameCharacters);
}

// Ends the folder in exactly one "/": "logs\\/" becomes "logs/". A text of nothing but slashes
// becomes "/", an empty one stays empty.
std::string logFolderText(std::string_view text)
{
    const size_t last = text.find_last_not_of("\\/");
    if (last == std::string_view::npos)
        return text.empty() ? std::string() : std::string("/");
    return std::string(text.substr(0, last + 1)) + "/";
}

// Strips trailing backslashes only; a trailing "/" stays.
std::string RemoveSlashes(std::string_view text)
{
    const size_t last = text.find_last_not_of('\\');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

int qnIcon(const AdminQNEntry& entry)
{
    const bool qnUp = (entry.Flags & QNF_QN_UP) != 0;
    const bool alogUp = (entry.Flags & QNF_ALOG_UP) != 0;
    // Tested first, so the QNF_ALOG_UP flag is ignored for such an entry.
    if (entry.ALogState == ALOG_STATE_NONE)
        return qnUp ? IconNoALogUp : IconNoALogDown;
    if (qnUp)
        return alogUp ? IconBothUp : IconQNOnly;
    return alogUp ? IconALogOnly : IconNeither;
}

std::array<const char*, 2> qnStatusLines(int icon)
{
    static constexpr std::array<std::array<const char*, 2>, 7> lines{{
        {"Arkelon logon OK", "Actlog OK"},
        {"Arkelon logon OK", "ActLog failed or is not defined"},
        {"Arkelon logon failed", "ActLog OK"},
        {"Arkelon logon failed", "ActLog failed or is not defined"},
        {"Arkelon logon OK", "ActLog is not available (V4.2)"},
        {"Arkelon logon failed", "ActLog is not available (V4.2)"},
        {"This Arkelon definition has not", "been saved at the server.  Status unknown."},
    }};
    // The icon is the row index, so the order of the rows must follow the icon values. The clamp
    // turns 9 into row 6 and -1 into row 0.
    return lines.at(size_t(std::clamp(icon, 0, 6)));
}

int portIcon(const AdminPortEntry& entry)
{
    return entry.State != 0 ? IconNeither : IconBothUp;
}

} // namespace hgadmin
