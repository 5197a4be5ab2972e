/*
 * Tests privilege masks and builds them from text. Parsing looks up each item in PrivNames and
 * sets the bit of its position, so the order of that table and the named bits must agree.
 */
#include "admin/frame/Privileges.h"

#include "platform/TrimmedText.h"

#include <algorithm>
#include <string>

namespace arkadmin {

using platform::trimmed;

bool HasPrivs(uint32_t privs, uint32_t required, int mode)
{
    if (privs & Priv::ALLPRIVILEGE)
        return true;
    switch (mode) {
    // With nothing required, Any fails and All passes.
    case int(PrivMode::Any):
        return (privs & required) != 0;
    case int(PrivMode::All):
        return (privs & required) == required;
    default:
        return true;
    }
}

uint32_t ParsePrivileges(std::string_view list)
{
    std::string text;
    std::copy_if(list.begin(), list.end(), std::back_inserter(text), [](char c) { return c != '\\'; });
    // The added comma closes the last item too: "SHOW, PUT" becomes "SHOW, PUT," and sets bits 16
    // and 13.
    text += ',';

    uint32_t mask = 0;
    std::string_view rest = text;
    // The first item keeps its leading blanks, as the list gives it; every later one is trimmed.
    for (size_t comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
        const std::string_view item = rest.substr(0, comma);
        const auto found = std::find(PrivNames.begin(), PrivNames.end(), item);
        if (found != PrivNames.end())
            mask |= Priv::bit(int(found - PrivNames.begin()));
        rest = trimmed(rest.substr(comma + 1));
    }
    return mask;
}

} // namespace arkadmin
