/*
 * Turns a parameter name into the help topic to ask for, and the raw help texts into what the
 * dialog shows. Both text readers cut their part out by backslash positions first and call
 * cleanHelpText last, because that step removes the backslashes they search for. The functions
 * keep no state and can be called in any order.
 */
#include "admin/storage/SystemParameterHelp.h"

#include <algorithm>

namespace arkadmin::storage {

namespace {

bool has(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

//! Every occurrence replaced, scanning left to right; a replacement is not looked at again.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // The search resumes behind each match, so from must not be empty, or the position would never
    // advance. Six blanks replaced three by one give two, not one.
    std::string result;
    size_t at = 0;
    for (size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, at)) {
        result.append(text.substr(at, found - at));
        result.append(to);
        at = found + from.size();
    }
    result.append(text.substr(at));
    return result;
}

} // namespace

std::string parameterHelpTopic(std::string_view name)
{
    // Narrower names are tested before wider ones: LABEL_MASK and LABEL_ALG both contain "LABEL_"
    // and would otherwise end in the LABEL_media family.
    const std::string topic = trimmed(name);
    if (has(topic, "AUTO_REBUILD"))
        return "AUTO_REBUILD_Lnn";
    if (has(topic, "BARCODE_MIN"))
        return "BARCODE_MIN_n";
    if (has(topic, "DEFAULT_MED"))
        return "DEFAULT_MED_did";
    if (has(topic, "FREE_POOL"))
        return "FREE_POOL_didmmrr";
    if (has(topic, "LABEL_MASK"))
        return "LABEL_MASK_media";
    if (topic == "LABEL_ALG")
        return topic;
    if (has(topic, "LABEL_"))
        return "LABEL_media";
    if (has(topic, "NET") && has(topic, "LIMIT"))
        return "NETnLIMIT";
    if (has(topic, "NET") && has(topic, "TYPE"))
        return "NETnTYPE";
    return topic;
}

std::string cleanHelpText(std::string_view text)
{
    std::string result = replaceAll(text, "\\   ", "");
    // "Use o one o two" first becomes "Use\n o one o two", then "Use\n\n• one\n• two": the extra
    // break sets the list off from the text before it.
    const size_t bullet = result.find(" o ");
    result.insert(bullet == std::string::npos ? 0 : bullet, 1, '\n');
    result = replaceAll(result, " o ", "\n\u2022 ");
    result = replaceAll(result, "   ", " ");
    return replaceAll(result, "\\", "");
}

std::string generalDescription(std::string_view text, bool release50)
{
    std::string result(text);
    if (const size_t slash = result.find('\\'); slash != std::string::npos)
        result = trimmed(std::string_view(result).substr(slash + 1));
    if (const size_t more = result.find("Additional info"); more != std::string::npos)
        result = trimmed(std::string_view(result).substr(0, more));
    if (release50)
        result = replaceAll(result, "Quarry Node", "Arkelon");
    return cleanHelpText(result);
}

std::string parameterHelp(std::string_view name, std::string_view text)
{
    if (has(text, "Sorry, no doc"))
        return std::string(name) + ":\nNo description is available; please see the documentation";
    // Up to and with the first backslash and the two characters after it (without one: the first two).
    const size_t slash = text.find('\\');
    // The min keeps substr within the text when fewer than two characters follow the backslash;
    // the rest is then empty.
    std::string_view rest = text.substr(std::min(text.size(), (slash == std::string_view::npos ? 0 : slash + 1) + 2));
    if (const size_t cut = rest.find("system_param"); cut != std::string_view::npos)
        rest = rest.substr(0, cut);
    const size_t next = rest.find('\\');
    std::string heading;
    std::string body;
    if (next == std::string_view::npos) {
        body = trimmed(rest);
    } else {
        // The character just before the backslash is dropped, since a colon is added below: a rest
        // of "LIMIT:\Text" gives the heading "LIMIT" and the body "Text". At position 0 there is
        // no such character, and the heading stays empty.
        heading = std::string(rest.substr(0, next == 0 ? 0 : next - 1));
        body = trimmed(rest.substr(next + 1));
    }
    return cleanHelpText(heading + ":\n\n" + body);
}

} // namespace arkadmin::storage
