/*
 * Keeps a set of privileges as a bit mask and converts it from and to text. A privilege's bit is
 * its position in kPrivilegeNames, which the parsing, testing and formatting here share, so
 * reordering that list changes the meaning of masks already stored. Lists are applied on top of an
 * existing mask, while tests take full names only.
 */
#include "sim/engine/Privileges.h"

#include "sim/engine/Messages.h"
#include "sim/engine/Text.h"

namespace qnsim {

namespace {

// Sets all 32 bits, including any that have no name; formatPrivileges() does not show those.
constexpr PrivilegeMask s_every = 0xFFFFFFFFu;

// A full name, or an abbreviation of at least four letters (the names differ in their first four).
std::optional<PrivilegeMask> matchPrivilege(std::string_view item)
{
    // The index is the bit number: the name at index 3 gives the mask 8.
    for (size_t i = 0; i < kPrivilegeNames.size(); ++i) {
        std::string_view name = kPrivilegeNames[i];
        if (item == name || (item.size() >= 4 && name.starts_with(item)))
            return PrivilegeMask{1} << i;
    }
    return std::nullopt;
}

} // namespace

PrivilegeMask privilegeBit(std::string_view fullName)
{
    for (size_t i = 0; i < kPrivilegeNames.size(); ++i)
        if (kPrivilegeNames[i] == fullName)
            return PrivilegeMask{1} << i;
    // An unknown name has no bit, so holdsPrivilege() is then true only for a holder of
    // ALLPRIVILEGE.
    return 0;
}

bool holdsPrivilege(PrivilegeMask mask, std::string_view fullName)
{
    return (mask & privilegeBit("ALLPRIVILEGE")) != 0 || (mask & privilegeBit(fullName)) != 0;
}

// Items take effect from left to right on the given mask, so "(NOEVERY,OPERATOR)" leaves just
// OPERATOR, while the reverse order leaves nothing.
platform::Result<PrivilegeMask> applyPrivilegeList(PrivilegeMask mask, std::string_view list)
{
    std::string_view inner = text::trim(list);
    if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')')
        inner = inner.substr(1, inner.size() - 2);
    // NONE clears the mask only when it is the whole list, with or without parentheses.
    if (text::equalsNoCase(text::trim(inner), "NONE"))
        return PrivilegeMask{0};
    for (const std::string& raw : text::split(inner, ',')) {
        std::string item = text::upper(raw);
        if (item.empty())
            continue;
        if (item == "EVERY" || item == "NOEVERY") {
            mask = item == "EVERY" ? s_every : 0;
            continue;
        }
        bool remove = false;
        // The item is tried as a name before "NO" is cut off, so a privilege whose own name began
        // with NO would be granted and not removed.
        auto bit = matchPrivilege(item);
        if (!bit && item.starts_with("NO")) {
            bit = matchPrivilege(std::string_view(item).substr(2));
            remove = true;
        }
        // One unknown item fails the whole list. The mask is a copy, so the caller's value keeps
        // none of the earlier items.
        if (!bit)
            return platform::Error{static_cast<int>(MessageId::ValueInvalid), "unknown privilege " + item};
        mask = remove ? (mask & ~*bit) : (mask | *bit);
    }
    return mask;
}

std::string formatPrivileges(PrivilegeMask mask)
{
    // applyPrivilegeList() reads this word back as an empty mask.
    if (mask == 0)
        return "NONE";
    std::string result = "(";
    for (size_t i = 0; i < kPrivilegeNames.size(); ++i) {
        if ((mask & (PrivilegeMask{1} << i)) == 0)
            continue;
        // A length above 1 means that a name already follows the opening parenthesis.
        if (result.size() > 1)
            result += ',';
        result += kPrivilegeNames[i];
    }
    return result + ")";
}

} // namespace qnsim
