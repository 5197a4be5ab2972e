#include "sim/engine/VersionSelection.h"

#include "sim/engine/FilePlaces.h"
#include "sim/engine/Selection.h"
#include "sim/engine/Text.h"

#include <algorithm>

namespace qnsim {

namespace {

using text::Case;

std::optional<QnTime> dateQualifier(const CommandContext& context, std::string_view name)
{
    const auto value = context.qualifiers.value(name);
    if (!value || text::trim(*value).empty())
        return std::nullopt;
    return parseCommandDate(*value);
}

bool maskPasses(const CommandContext& context, std::string_view qualifier, std::string_view value)
{
    const auto mask = context.qualifiers.value(qualifier);
    return !mask || text::matchesMask(*mask, value, Case::Insensitive);
}

bool datesPass(const CommandContext& context, const Record& flat)
{
    const auto created = parseQnDate(flat.get("DATE"));
    if (auto limit = dateQualifier(context, "BEFORE"); limit && !(created && *created < *limit))
        return false;
    if (auto limit = dateQualifier(context, "SINCE"); limit && !(created && *created >= *limit))
        return false;
    return true;
}

bool onVolume(const CommandContext& context, const Record& flat)
{
    const auto volume = context.qualifiers.value("VOLUME");
    return !volume || std::any_of(flat.children().begin(), flat.children().end(), [&](const Record& extent) {
        return volumeMatches(*volume, extent.get("EXTENT_LOCATION"));
    });
}

bool namePasses(const CommandContext& context, SelectBy by, const Record& flat)
{
    const std::string_view wanted = context.param(0);
    if (by == SelectBy::FileId)
        return flat.get("FID") == wanted;
    return text::matchesMask(wanted, flat.get("FILE"), Case::Sensitive) &&
           text::matchesMask(context.qualifiers.valueOr("GROUP", defaultMask(context.session.group)), flat.get("GROUP"),
                             Case::Insensitive);
}

//! The versions of the file that /VERSION= lets through: every one with a file id (the id names the version) or
//! "*", else the one it numbers, if any.
std::vector<size_t> candidateVersions(const CommandContext& context, SelectBy by, const Record& file)
{
    const std::string version = context.qualifiers.valueOr("VERSION", "0");
    std::vector<size_t> indexes;
    if (by == SelectBy::FileId || version == "*") {
        for (size_t index = 0; index < file.children().size(); ++index)
            indexes.push_back(index);
    } else if (const std::optional<size_t> index = versionIndex(file, version)) {
        indexes.push_back(*index);
    }
    return indexes;
}

} // namespace

std::vector<CataloguedVersion> selectVersions(CommandContext& context, SelectBy by)
{
    std::vector<CataloguedVersion> selected;
    for (Record& file : context.model.records("file"))
        for (const size_t index : candidateVersions(context, by, file)) {
            const Record flat = flattenVersion(file, index);
            if (isDeleted(flat) || !namePasses(context, by, flat))
                continue;
            if (maskPasses(context, "VSET", flat.get("VSET")) && maskPasses(context, "FSET", flat.get("FSET")) &&
                onVolume(context, flat) && datesPass(context, flat) &&
                placeFilter(context.qualifiers, context.model, flat))
                selected.push_back({&file, index});
        }
    return selected;
}

std::optional<std::string> destinationFset(const SiteModel& model, std::string_view vset, std::string_view fset)
{
    for (const Record& candidate : model.records("fset"))
        if (text::equalsNoCase(candidate.get("VSET"), vset) &&
            (fset.empty() || fset == "*" || text::equalsNoCase(candidate.get("FSET"), fset)))
            return std::string(candidate.get("FSET"));
    return std::nullopt;
}

std::string destinationVolume(const SiteModel& model, std::string_view vset)
{
    for (const Record& volume : model.records("volume"))
        if (text::equalsNoCase(volume.get("VSET"), vset))
            return std::string(volume.get("VOLID"));
    return {};
}

Record newExtent(const CommandContext& context, const Record& version, std::string_view volume)
{
    Record extent("extent");
    extent.set("EXTENT_NUMBER", std::to_string(version.children().size() + 1));
    extent.set("EXTENT_DATE", context.nowText());
    extent.set("EXTENT_REVISION", "1");
    extent.set("EXTENT_SIZE", std::string(version.get("SIZE")));
    extent.set("EXTENT_LOCATION", std::string(volume));
    extent.set("EXTENT_STATUS", "(LAST)");
    return extent;
}

} // namespace qnsim
