/*
 * Sorts a command reply into one of three advisory kinds, or none, by searching its text for
 * severity markers, and builds the box text.
 */
#include "admin/frame/Advisory.h"

#include "admin/frame/CodeTables.h"

#include <algorithm>

namespace arkadmin::GenFuncs {

std::optional<AdvisoryKind> classifyAdvisory(std::string_view reply)
{
    if (reply.find('%') == std::string_view::npos)
        return std::nullopt;
    const bool anySeverity = std::any_of(kAdvisorySeverities.begin(), kAdvisorySeverities.end(), [&](const auto& row) {
        const char marker[] = {'-', row.first, '-'};
        // The marker has no terminating null, so its length of 3 is given explicitly.
        return reply.find(std::string_view(marker, 3)) != std::string_view::npos;
    });
    if (!anySeverity)
        return std::nullopt;
    // Tested first, so a reply holding both "-W-" and "-I-" counts as a warning.
    if (reply.find("-W-") != std::string_view::npos)
        return AdvisoryKind::Warning;
    if (reply.find("-I-") != std::string_view::npos)
        return AdvisoryKind::Information;
    return AdvisoryKind::Error;
}

std::string advisoryText(std::string_view reply)
{
    return "Arkelon returned the following advisory message:\r\n\r\n" + std::string(reply);
}

} // namespace arkadmin::GenFuncs
