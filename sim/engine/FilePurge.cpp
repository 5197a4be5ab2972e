/*
 * Thins out file versions by count and erases those marked deleted. purgeFiles checks the
 * qualifiers, then treats each matching file in one of two ways: purgePrimary marks older live
 * versions as deleted and leaves them in place, while purgeCopies removes extents outright and
 * erases a version left with none. removeFiles is the step that drops marked versions for good.
 * Both purges walk from the back of the version list, where the newest stands, and add to one list
 * of report lines, from which the final count is taken.
 */
#include "sim/engine/FilePurge.h"

#include "sim/engine/FileCopies.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Selection.h"
#include "sim/engine/Text.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace qnsim::handlers {

namespace {

// These are the largest /KEEP= values accepted, for primary files and for the archive and backup
// directories.
constexpr unsigned long s_primaryMost = 32768;
constexpr unsigned long s_copiesMost = 65536;

std::optional<unsigned long> wholeNumber(std::string_view text)
{
    // After trimming, the whole text must be digits: " 12 " gives 12, while "12x", "-1", an empty
    // text and a number too large for the type give nullopt.
    text = text::trim(text);
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool lockedByOther(const CommandContext& context, Record& file, size_t index)
{
    return !otherLockHolder(context, CataloguedVersion{&file, index}).empty();
}

std::string label(const Record& file, const std::string& version)
{
    return "FILE \"" + std::string(file.get("FILE")) + "\" version " + version;
}

//! The newest `keep` live versions stay; the older ones are deleted.
void purgePrimary(const CommandContext& context, Record& file, std::optional<unsigned long> keep,
                  std::vector<std::string>& lines)
{
    std::vector<Record>& versions = file.children();
    // Without /KEEP= the LIMIT of the newest live version decides for the whole file. No live
    // version, an unreadable LIMIT or a LIMIT of 0 means nothing is purged.
    if (!keep) {
        const auto newest =
            std::find_if(versions.rbegin(), versions.rend(), [](const Record& v) { return !isDeleted(v); });
        keep = newest == versions.rend() ? std::nullopt : wholeNumber(newest->get("LIMIT"));
        if (!keep || *keep == 0)
            return;
    }
    unsigned long live = 0;
    std::vector<std::pair<size_t, std::string>> purged; // index, the number it had
    for (size_t i = versions.size(); i-- > 0;) {
        // Deleted versions are skipped before the count goes up. With keep 2 and live versions at
        // indexes 0 to 3, 3 and 2 stay while 1 and 0 are purged. A locked version beyond the count
        // is kept in addition and does not save or cost another one.
        if (isDeleted(versions[i]) || ++live <= *keep)
            continue;
        if (lockedByOther(context, file, i)) {
            lines.push_back(label(file, versionNumber(file, i)) + " is locked and was kept");
            continue;
        }
        // The numbers are noted before any version is marked, because marking one changes how the
        // versions are numbered and the report would name the wrong ones.
        purged.emplace_back(i, versionNumber(file, i));
    }
    for (const auto& [index, number] : purged) {
        versions[index].set("STATUS", text::withWord(versions[index].get("STATUS"), "DELETED", true));
        lines.push_back(label(file, number) + " purged");
    }
}

//! The copies in the directory of the versions older than the newest `keep` that have one there go.
void purgeCopies(const CommandContext& context, Record& file, std::string_view directory, unsigned long keep,
                 std::vector<std::string>& lines)
{
    const auto inDirectory = [&](const Record& extent) {
        const Record* volume = context.model.find("volume", extent.get("EXTENT_LOCATION"));
        const Record* vset = volume ? context.model.find("vset", volume->get("VSET")) : nullptr;
        return vset != nullptr && text::equalsNoCase(vset->get("DIRECTORY"), directory);
    };
    const std::string_view word = text::equalsNoCase(directory, "ARCHIVE") ? "ARCHIVED" : "BACKUP";
    std::vector<Record>& versions = file.children();
    unsigned long copies = 0;
    std::vector<size_t> emptied;
    for (size_t i = versions.size(); i-- > 0;) {
        std::vector<Record>& extents = versions[i].children();
        // The order of the tests matters: versions without a copy here are not counted, so keep
        // refers to copies and not to versions. A locked version is counted first and then left
        // alone, without a report line.
        if (std::none_of(extents.begin(), extents.end(), inDirectory) || ++copies <= keep ||
            lockedByOther(context, file, i))
            continue;
        lines.push_back(label(file, versionNumber(file, i)) + " purged from the " + text::upper(directory) +
                        " directory");
        std::erase_if(extents, inDirectory);
        versions[i].set("DESCRIPTOR", descriptorWith(versions[i].get("DESCRIPTOR"), word, false));
        // Erasing waits until the walk is over, so the indexes and the numbers in the report still
        // refer to the full list.
        if (extents.empty())
            emptied.push_back(i);
    }
    for (size_t index : emptied) // descending, so the earlier indexes stay
        versions.erase(versions.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace

CommandReply purgeFiles(CommandContext& context)
{
    const std::string mask(context.param(0));
    if (mask.empty())
        return errorReply(MessageId::FileNameBad, "empty file name");
    const std::string directory = text::upper(context.qualifiers.valueOr("DIRECTORY", "PRIMARY"));
    if (directory != "PRIMARY" && directory != "ARCHIVE" && directory != "BACKUP")
        return errorReply(MessageId::ValueInvalid, "/DIRECTORY=" + directory);
    const bool primary = directory == "PRIMARY";
    std::optional<unsigned long> keep;
    if (const std::optional<std::string> given = context.qualifiers.value("KEEP")) {
        keep = wholeNumber(*given);
        // 0 is refused, so a purge by /KEEP= leaves at least the newest version or copy.
        if (!keep || *keep == 0 || *keep > (primary ? s_primaryMost : s_copiesMost))
            return errorReply(MessageId::ValueInvalid, "/KEEP=" + *given);
    } else if (!primary) {
        return errorReply(MessageId::ValueInvalid,
                          "copies in the " + directory + " directory have no LIMIT: /KEEP= must be given");
    }

    std::vector<Record*> files = filesMatching(context);
    if (files.empty())
        return errorReply(MessageId::NotFound, "\"" + mask + "\"");
    std::vector<std::string> lines;
    for (Record* file : files) {
        const Record* vset = context.model.find("vset", file->get("VSET"));
        // keep surely holds a value here, since a copy directory without /KEEP= was refused above.
        // On the primary side it may be empty, and purgePrimary then turns to LIMIT.
        if (!primary)
            purgeCopies(context, *file, directory, *keep, lines);
        else if (vset != nullptr && text::equalsNoCase(vset->get("DIRECTORY"), "PRIMARY"))
            purgePrimary(context, *file, keep, lines);
    }
    // Files left without versions go only now, because erasing them earlier would invalidate the
    // pointers the loop uses. The sweep covers the whole file list, not just the matching files.
    std::erase_if(context.model.records("file"), [](const Record& file) { return file.children().empty(); });
    const size_t purged = size_t(std::count_if(
        lines.begin(), lines.end(), [](const std::string& line) { return line.find(" purged") != std::string::npos; }));
    lines.push_back(fileVersions(purged) + " purged.");
    return reportLines(context, std::move(lines));
}

CommandReply removeFiles(CommandContext& context)
{
    size_t removed = 0;
    std::vector<Record>& files = context.model.records("file");
    // Neither a mask nor a group is applied: deleted versions go from each file in the catalogue,
    // after which undeleteFile can no longer find them.
    for (Record& file : files)
        removed += size_t(std::erase_if(file.children(), [](const Record& version) { return isDeleted(version); }));
    std::erase_if(files, [](const Record& file) { return file.children().empty(); });
    return reportReply(context, "Deleted directory emptied: " + fileVersions(removed) + " removed.");
}

} // namespace qnsim::handlers
