/*
 * Tests a version record against the place qualifiers, any of which can reject it alone, while
 * those not given are passed over. copyDirectories turns the record into upper-case directory
 * names shared by the directory and existence tests; the level test goes from the extents to their
 * volumes instead.
 */
#include "sim/engine/FilePlaces.h"

#include "sim/engine/Text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qnsim {

namespace {

std::vector<std::string> copyDirectories(const SiteModel& model, const Record& version)
{
    std::vector<std::string> directories;
    std::string_view copies = version.get("COPIES");
    // The bound includes the end of the text, so the piece after the last comma is read too. Blank
    // pieces are dropped: "PRIMARY, backup," gives PRIMARY and BACKUP.
    for (size_t start = 0; start <= copies.size();) {
        size_t end = std::min(copies.find(',', start), copies.size());
        std::string_view word = text::trim(copies.substr(start, end - start));
        if (!word.empty())
            directories.push_back(text::upper(word));
        start = end + 1;
    }
    // If the VSET is unknown as well, the list stays empty; such a version fails /DIRECTORY= and
    // passes /NOPRIMARY_EXISTS.
    if (copies.empty())
        if (const Record* vset = model.find("vset", version.get("VSET")))
            directories.push_back(text::upper(vset->get("DIRECTORY")));
    return directories;
}

bool onLevel(const SiteModel& model, const Record& version, std::string_view level)
{
    if (level.empty())
        return false;
    return std::any_of(version.children().begin(), version.children().end(), [&](const Record& extent) {
        const Record* volume = model.find("volume", extent.get("EXTENT_LOCATION"));
        std::string_view location = volume ? volume->get("LOCATION") : std::string_view();
        // Only first letters are compared, so /LEVEL=L and /LEVEL=library select alike. An extent
        // without a known volume never matches.
        return !location.empty() && text::equalsNoCase(location.substr(0, 1), level.substr(0, 1));
    });
}

} // namespace

bool placeFilter(const Qualifiers& qualifiers, const SiteModel& model, const Record& version)
{
    const std::vector<std::string> directories = copyDirectories(model, version);
    auto holds = [&](std::string_view directory) {
        return std::find(directories.begin(), directories.end(), directory) != directories.end();
    };
    if (auto mask = qualifiers.value("DIRECTORY")) {
        bool any = std::any_of(directories.begin(), directories.end(), [&](const std::string& directory) {
            return text::matchesMask(*mask, directory, text::Case::Insensitive);
        });
        if (!any)
            return false;
    }
    static constexpr std::pair<std::string_view, std::string_view> s_exists[] = {
        {"PRIMARY_EXISTS", "PRIMARY"}, {"BACKUP_EXISTS", "BACKUP"}, {"ARCHIVE_EXISTS", "ARCHIVE"}};
    for (const auto& [qualifier, directory] : s_exists) {
        if ((qualifiers.isSet(qualifier) && !holds(directory)) || (qualifiers.isNegated(qualifier) && holds(directory)))
            return false;
    }
    // A blank /LEVEL= rejects the version, since onLevel returns false for an empty level.
    if (auto level = qualifiers.value("LEVEL"); level && !onLevel(model, version, text::trim(*level)))
        return false;
    return true;
}

} // namespace qnsim
