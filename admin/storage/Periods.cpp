/*
 * Checks typed day counts against a limit and words the refusal that names the limit.
 */
#include "admin/storage/Periods.h"

#include <cctype>

namespace arkadmin::storage {

bool periodAccepted(std::string_view text, int maximum)
{
    long value = 0;
    bool digits = false;
    // Commas are skipped wherever they stand, and testing the limit after each digit ends a long
    // entry before the sum can overflow at the header's limits.
    for (char ch : text) {
        if (ch == ',')
            continue;
        if (!std::isdigit(static_cast<unsigned char>(ch)))
            return false;
        digits = true;
        value = value * 10 + (ch - '0');
        if (value > maximum)
            return false;
    }
    return digits;
}

std::string periodRefusal(std::string_view name, int maximum)
{
    std::string number = std::to_string(maximum);
    for (int at = int(number.size()) - 3; at > 0; at -= 3)
        number.insert(size_t(at), ",");
    return "Maximum \"" + std::string(name) + "\" value is " + number + ". Please re-enter.";
}

} // namespace arkadmin::storage
