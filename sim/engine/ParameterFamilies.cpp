/*
 * Answers a help request for a family of system parameters by finding the family whose topic was
 * asked for and testing the site's parameters against its rule. The families are a fixed table of
 * topic, explanation and membership test, built on first use and shared by later calls. The
 * parameters are read from the model at each request, so the listing follows their current values.
 */
#include "sim/engine/ParameterFamilies.h"

#include "sim/engine/Text.h"

#include <functional>

namespace qnsim {

namespace {

// True when the part occurs anywhere in the name, not just at its start; the comparison is
// case-sensitive, so callers pass upper-case names.
bool has(std::string_view name, std::string_view part)
{
    return name.find(part) != std::string_view::npos;
}

// The topic keeps its mixed case for display, since the help text refers to its lower-case part;
// member expects a parameter name in upper case.
struct Family
{
    std::string_view topic;
    std::string_view varies; //!< what the lower-case part of the topic stands for
    std::function<bool(std::string_view)> member;
};

// In the order the administration console picks a family for a parameter's name.
const std::vector<Family>& families()
{
    // A request runs a single family's test, so no test can rely on an earlier row having claimed
    // a name. That is why LABEL_media itself excludes LABEL_MASK names and LABEL_ALG.
    static const std::vector<Family> s_families = {
        {"AUTO_REBUILD_Lnn", "the library", [](std::string_view name) { return has(name, "AUTO_REBUILD"); }},
        {"BARCODE_MIN_n", "the bar-code kind", [](std::string_view name) { return has(name, "BARCODE_MIN"); }},
        {"DEFAULT_MED_did", "the device", [](std::string_view name) { return has(name, "DEFAULT_MED"); }},
        {"FREE_POOL_didmmrr", "the device, the media and the retention",
         [](std::string_view name) { return has(name, "FREE_POOL"); }},
        {"LABEL_MASK_media", "the media", [](std::string_view name) { return has(name, "LABEL_MASK"); }},
        {"LABEL_ALG", "nothing: it is one parameter", [](std::string_view name) { return name == "LABEL_ALG"; }},
        {"LABEL_media", "the media",
         [](std::string_view name) { return has(name, "LABEL_") && !has(name, "LABEL_MASK") && name != "LABEL_ALG"; }},
        {"NETnLIMIT", "the network", [](std::string_view name) { return has(name, "NET") && has(name, "LIMIT"); }},
        {"NETnTYPE", "the network", [](std::string_view name) { return has(name, "NET") && has(name, "TYPE"); }},
    };
    return s_families;
}

} // namespace

std::optional<std::vector<std::string>> parameterFamilyHelp(const SiteModel& model, std::string_view topic)
{
    const std::string asked = text::upper(topic);
    for (const Family& family : families()) {
        // Both sides are raised to upper case, so "netntype" finds NETnTYPE. The topic must match
        // whole: a parameter's own name, such as NET1TYPE, finds no family.
        if (text::upper(family.topic) != asked)
            continue;
        std::vector<std::string> lines{"  " + std::string(family.topic),
                                       "   The " + std::string(family.topic) +
                                           " system parameters: the lower-case part of the name stands for " +
                                           std::string(family.varies) + "."};
        std::string listed;
        // The test sees the upper-case name, while the list shows name and value as the site wrote
        // them.
        for (const NamedValue& parameter : model.section("parameters"))
            if (family.member(text::upper(parameter.name)))
                listed += (listed.empty() ? "" : ", ") + parameter.name + " = " + parameter.value;
        // A known family without parameters still gets its help, ending in "This site has none.";
        // std::nullopt is kept for unknown topics.
        lines.push_back("   This site has " + (listed.empty() ? std::string("none") : listed) + ".");
        return lines;
    }
    return std::nullopt;
}

} // namespace qnsim
