/*
 * Narrows a site's records down to the ones a command means, and numbers file versions the way
 * commands refer to them. A file's children are its versions, oldest first, and live and deleted
 * versions are numbered separately: versionNumber turns an index into a relative number and
 * versionIndex goes the other way, so the two have to count alike. flattenVersion merges a file
 * with one of its versions into a copy, while CataloguedVersion points into the model itself and
 * stays usable only as long as that file record stays in place.
 */
#include "sim/engine/Selection.h"

#include "sim/engine/Schema.h"
#include "sim/engine/Text.h"

#include <charconv>

namespace qnsim {

namespace {

std::string withoutQuotes(std::string_view text)
{
    std::string result;
    for (char c : text)
        if (c != '"')
            result += c;
    return result;
}

} // namespace

bool isDeleted(const Record& version)
{
    return text::containsWord(version.get("STATUS"), "DELETED");
}

bool volumeMatches(std::string_view rawQuery, std::string_view rawVolumeId)
{
    std::string query = withoutQuotes(rawQuery);
    std::string volumeId = withoutQuotes(rawVolumeId);
    // A mask is held against the whole id, side included, while an empty query stands for every
    // volume.
    if (query.empty() || text::hasWildcard(query))
        return text::matchesMask(query.empty() ? "*" : query, volumeId, text::Case::Insensitive);
    if (query.find(':') != std::string::npos)
        return text::equalsNoCase(query, volumeId);
    // "OEB001" matches "OEB001:B" because the side is cut off first; an id without a colon is
    // compared whole.
    std::string_view base = std::string_view(volumeId).substr(0, volumeId.find(':'));
    return text::equalsNoCase(query, base);
}

std::vector<Record> selectByMask(const SiteModel& model, std::string_view kind, std::string_view field,
                                 std::string_view mask)
{
    // The kind's schema decides whether the case of letters counts in the comparison.
    const KindSchema& schema = schemaOf(kind);
    std::vector<Record> result;
    for (const Record& record : model.records(kind))
        if (mask.empty() || text::matchesMask(mask, record.get(field), schema.keyCase))
            result.push_back(record);
    return result;
}

std::string defaultMask(std::string_view sessionDefault)
{
    if (sessionDefault.empty() || text::equalsNoCase(sessionDefault, "none"))
        return "*";
    return std::string(sessionDefault);
}

std::string versionNumber(const Record& file, size_t index)
{
    // With the children live, deleted, live, index 0 has one newer live version and becomes "-1";
    // index 1 is the newest deleted one and index 2 the newest live one, so both become "0".
    const bool deleted = isDeleted(file.children()[index]);
    size_t newer = 0;
    for (size_t later = index + 1; later < file.children().size(); ++later)
        newer += isDeleted(file.children()[later]) == deleted ? 1 : 0;
    return newer == 0 ? "0" : "-" + std::to_string(newer);
}

Record flattenVersion(const Record& file, size_t index)
{
    const Record& version = file.children()[index];
    Record flat("version");
    for (const auto& [name, value] : file.fields())
        flat.set(name, value);
    // Set after the file's fields, so that a field both carry ends up with the version's value.
    for (const auto& [name, value] : version.fields())
        flat.set(name, value);
    flat.set("VERSION", versionNumber(file, index));
    flat.set("EXTENT_COUNT", std::to_string(version.children().size()));
    flat.children() = version.children();
    return flat;
}

std::optional<size_t> versionIndex(const Record& file, std::string_view version, bool deleted)
{
    version = text::trim(version);
    size_t back = 0;
    if (!version.empty()) {
        int number = 0;
        auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), number);
        // Anything left over after the number, or a number above 0, names no version: "-1x" and
        // "1" are both refused.
        if (error != std::errc{} || end != version.data() + version.size() || number > 0)
            return std::nullopt;
        back = static_cast<size_t>(-static_cast<long>(number));
    }
    // Counted back from the newest version of the same kind: a deleted version leaves the numbering of the others.
    for (size_t i = file.children().size(); i-- > 0;) {
        if (isDeleted(file.children()[i]) != deleted)
            continue;
        // For "-1" back starts at 1: the newest version of the kind lowers it to 0, and the next
        // older one is returned.
        if (back == 0)
            return i;
        --back;
    }
    return std::nullopt;
}

Record* findFileForCommand(CommandContext& context, std::string_view name)
{
    std::string group = context.qualifiers.valueOr("GROUP", context.session.group);
    if (Record* file = context.model.findFile(name, group))
        return file;
    return nullptr;
}

std::string CataloguedVersion::fid() const
{
    const std::string_view own = version().get("FID");
    return std::string(own.empty() ? file->get("FID") : own);
}

std::string CataloguedVersion::label() const
{
    return "FILE \"" + std::string(file->get("FILE")) + "\" version " + versionNumber(*file, index);
}

std::string otherLockHolder(const CommandContext& context, const CataloguedVersion& target)
{
    // Locks are looked up by file id, so a version without an id of its own is covered by a lock
    // on the file's id.
    const Record* lock = context.model.find("lock", target.fid());
    if (lock == nullptr || text::equalsNoCase(lock->get("ACCOUNT_ID"), context.session.account))
        return {};
    return std::string(lock->get("ACCOUNT_ID"));
}

} // namespace qnsim
