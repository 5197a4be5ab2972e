/*
 * Simulates saving the directory to extraction files and restoring it from them. An extraction is
 * an ordinary file record whose name is a prefix plus a time id; no directory content is stored,
 * only the number of entries counted. Extracting makes its checks first, counts the entries and
 * then appends the record. Restoring finds such a record by id, or the latest one, and reports the
 * count kept in its last version.
 */
#include "sim/engine/DirectoryExtracts.h"

#include "sim/engine/Reply.h"
#include "sim/engine/Selection.h"
#include "sim/engine/Text.h"
#include "sim/engine/VersionSelection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace qnsim::handlers {

namespace {

constexpr std::string_view kPrefix = "DIREXT.";
constexpr size_t kIdLength = 14;
constexpr uint64_t kBytesPerEntry = 512;

// The name prefix is the sole mark of an extraction. Any file record named this way takes part in
// the searches below and is left out of the entry count.
bool isExtraction(const Record& file)
{
    return file.get("FILE").starts_with(kPrefix);
}

// Valid only for a record that passed isExtraction(), since a name shorter than the prefix would
// make substr throw.
std::string_view idOf(const Record& extraction)
{
    return extraction.get("FILE").substr(kPrefix.size());
}

//! The extraction id of a time: yyyymmddhhmmss.
std::string extractionId(QnTime time)
{
    // Splits the time into a date and the time within that day. All fields are zero-padded to a
    // fixed width, so comparing two ids as text also orders them by time.
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{time - day};
    char id[32];
    std::snprintf(id, sizeof id, "%04d%02u%02u%02d%02d%02d", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()),
                  int(clock.seconds().count()));
    return id;
}

// The later of creation and modification, or whichever one can be read; empty when neither can.
std::optional<QnTime> changedAt(const Record& version)
{
    const auto created = parseQnDate(version.get("DATE"));
    const auto modified = parseQnDate(version.get("MODIFIED_FILE"));
    if (created && modified)
        return std::max(*created, *modified);
    return created ? created : modified;
}

//! The group's latest extraction; null when it has none.
const Record* latestExtraction(const SiteModel& model, std::string_view groupMask)
{
    const Record* latest = nullptr;
    for (const Record& file : model.records("file"))
        if (isExtraction(file) && text::matchesMask(groupMask, file.get("GROUP"), text::Case::Insensitive) &&
            (latest == nullptr || idOf(file) > idOf(*latest)))
            latest = &file;
    return latest;
}

// Counts versions, not files, across all groups. Without a start time every version counts, even
// one with no readable date. With one, a version must have changed strictly later: a change at
// exactly that time is left out.
size_t entriesToExtract(const SiteModel& model, std::optional<QnTime> since)
{
    size_t entries = 0;
    for (const Record& file : model.records("file")) {
        if (isExtraction(file))
            continue;
        for (const Record& version : file.children()) {
            const auto changed = changedAt(version);
            if (!since || (changed && *changed > *since))
                ++entries;
        }
    }
    return entries;
}

//! The next file id: one past the highest number before the point.
std::string nextFileId(const SiteModel& model)
{
    // With "1207.3" as the highest id the result is "1208.1", and with no readable id it is "1.1".
    // An id without a point is read whole.
    uint64_t highest = 0;
    for (const Record& file : model.records("file")) {
        const std::string_view fid = file.get("FID");
        if (auto number = text::parseNumber(fid.substr(0, fid.find('.'))))
            highest = std::max(highest, *number);
    }
    return std::to_string(highest + 1) + ".1";
}

// The size is 512 bytes per entry but never zero: 3 entries give 1536, none gives 512. The version
// gets an extent only if a destination volume is found.
Record extractionFile(const CommandContext& context, const std::string& id, const std::string& group,
                      const std::string& vset, const std::string& fset, const std::string& vtf, size_t entries)
{
    Record file("file");
    file.set("FILE", std::string(kPrefix) + id);
    file.set("GROUP", group);
    file.set("VSET", vset);
    file.set("FSET", fset);
    file.set("FID", nextFileId(context.model));
    Record version("version");
    version.set("SIZE", std::to_string(std::max<uint64_t>(entries, 1) * kBytesPerEntry));
    version.set("DATE", context.nowText());
    version.set("MODIFIED_FILE", context.nowText());
    version.set("RETENTION", "0");
    version.set("ORGANIZATION", "SEQUENTIAL");
    version.set("STATUS", "NORMAL");
    version.set("DESCRIPTOR", "(none)");
    version.set("VTF", vtf);
    version.set("LASTACCESS", "none");
    version.set("ENTRIES", std::to_string(entries));
    if (const std::string volume = destinationVolume(context.model, vset); !volume.empty())
        version.children().push_back(newExtent(context, version, volume));
    file.children().push_back(std::move(version));
    return file;
}

} // namespace

CommandReply extractDirectory(CommandContext& context)
{
    const std::string group = context.qualifiers.valueOr("GROUP", context.session.group);
    const Record* groupRecord = context.model.find("group", group);
    if (groupRecord == nullptr)
        return errorReply(MessageId::GroupBad, text::upper(group));
    const std::string vset = context.qualifiers.valueOr("TO_VSET", context.session.vset);
    const std::string fset = context.qualifiers.valueOr("TO_FSET", context.session.fset);
    const Record* fsetRecord = context.model.findFset(vset, fset);
    if (fsetRecord == nullptr)
        return errorReply(MessageId::NotFound, "FSET " + text::upper(fset) + " in VSET " + text::upper(vset));
    const std::string vtf = text::upper(context.qualifiers.valueOr("VTF", context.model.parameterText("VTF")));
    if (vtf != "NEXT" && vtf != "NOW" && vtf != "DIRECT")
        return errorReply(MessageId::ValueInvalid, "/VTF=" + vtf);
    const std::string id = extractionId(context.now);
    const std::string groupName(groupRecord->get("GROUP"));
    // Ids have a resolution of one second, so a second extraction for the same group within that
    // second is refused.
    if (context.model.findFile(std::string(kPrefix) + id, groupName) != nullptr)
        return errorReply(MessageId::DuplicateName, "extraction file ID " + id);

    // Stays empty for a full extraction, and also for an incremental one when the group has no
    // earlier extraction, so everything is counted then.
    std::optional<QnTime> since;
    const bool incremental = context.qualifiers.isSet("INCREMENTAL");
    if (const Record* latest = latestExtraction(context.model, groupName); incremental && latest != nullptr)
        since = parseQnDate(latest->children().empty() ? "" : latest->children().back().get("DATE"));
    const size_t entries = entriesToExtract(context.model, since);
    const std::string vsetName(fsetRecord->get("VSET"));
    const std::string fsetName(fsetRecord->get("FSET"));
    context.model.records("file").push_back(extractionFile(context, id, groupName, vsetName, fsetName, vtf, entries));
    return reportLines(context, {"Extracting the directory" + std::string(incremental ? " (incremental)" : "") +
                                     " for group " + groupName + ".",
                                 "Extraction file ID " + id + ": " + std::to_string(entries) +
                                     " directory entries written to " + std::string(kPrefix) + id + " in VSET " +
                                     vsetName + " FSET " + fsetName + " (VTF " + vtf + ")."});
}

CommandReply restoreDirectory(CommandContext& context)
{
    const auto id = context.qualifiers.value("ID");
    // Checks only for 14 digits, not for a real date: "20241399000000" passes here and simply
    // finds no file.
    if (id &&
        (id->size() != kIdLength || !std::all_of(id->begin(), id->end(), [](char c) { return c >= '0' && c <= '9'; })))
        return errorReply(MessageId::ValueInvalid, "/ID=" + *id + ": yyyymmddhhmmss");
    const std::string groupMask = context.qualifiers.valueOr("GROUP", "*");
    Record* extraction = nullptr;
    // With an id, only an equal one matches. Without, the greatest id among the groups fitting the
    // mask wins, and that is the latest.
    for (Record& file : context.model.records("file"))
        if (isExtraction(file) && text::matchesMask(groupMask, file.get("GROUP"), text::Case::Insensitive) &&
            (id ? idOf(file) == *id : extraction == nullptr || idOf(file) > idOf(*extraction)))
            extraction = &file;
    if (extraction == nullptr || extraction->children().empty())
        return errorReply(MessageId::NotFound, "extraction file ID " + (id ? *id : std::string("(latest)")));
    Record& version = extraction->children().back();
    const std::string entries(version.get("ENTRIES").empty() ? "0" : version.get("ENTRIES"));
    const std::string named = "extraction file ID " + std::string(idOf(*extraction));
    // Returns before the access time is written, so a preview leaves the records untouched.
    if (context.qualifiers.isSet("PREVIEW"))
        return reportLines(context, {"Preview of the restore from " + named + ".",
                                     entries + " directory entries would be restored; the directory is unchanged."});
    // The only change a restore makes to the model; the entries appear just as a number in the
    // reply.
    version.set("LASTACCESS", context.nowText());
    return reportLines(context,
                       {"Restoring the directory from " + named + ".", entries + " directory entries restored."});
}

} // namespace qnsim::handlers
