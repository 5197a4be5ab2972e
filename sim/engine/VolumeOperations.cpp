/*
 * Carries out the six commands directly on the site model's records and words their answers. The
 * single-volume commands start from selected(), which collects pointers into the model; RETIRE and
 * RECOVER then shorten that list with limit(), and the fields are edited through the pointers. The
 * VSET commands go by each volume's VSET field instead. Volumes that are to vanish are passed to
 * removeVolumes() as copied ids. Refusals are returned before the first change, so a refused
 * command leaves the model as it was.
 */
#include "sim/engine/VolumeOperations.h"

#include "sim/engine/Messages.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Selection.h"
#include "sim/engine/Text.h"

#include <algorithm>

namespace qnsim::handlers {

namespace {

// STATE can hold several words, as in "ACTIVE,UNCATALOGED". The test must be for a whole word,
// since a plain substring search would also find CATALOGED inside UNCATALOGED.
bool cataloged(const Record& volume)
{
    return text::containsWord(volume.get("STATE"), "CATALOGED");
}

bool inVset(const Record& volume, std::string_view vset)
{
    return text::equalsNoCase(volume.get("VSET"), vset);
}

//! The volumes the id or mask selects, narrowed by /VSET= and /LOCATION= where the command has them.
std::vector<Record*> selected(CommandContext& context, std::string_view query)
{
    std::vector<Record*> volumes;
    // An empty optional turns its filter off. Filters that are present must all match, and a VSET
    // or location that no volume has simply gives an empty list.
    const std::optional<std::string> vset = context.qualifiers.value("VSET");
    const std::optional<std::string> location = context.qualifiers.value("LOCATION");
    for (Record& volume : context.model.records("volume")) {
        if (!volumeMatches(query, volume.get("VOLID")))
            continue;
        if (vset && !inVset(volume, *vset))
            continue;
        if (location && !text::equalsNoCase(volume.get("LOCATION"), *location))
            continue;
        // The pointer lets the caller edit the record in place. It must not be followed after
        // volume records have been added or erased.
        volumes.push_back(&volume);
    }
    return volumes;
}

//! The first /LIMIT= volumes.
void limit(const CommandContext& context, std::vector<Record*>& volumes)
{
    if (const std::optional<std::string> value = context.qualifiers.value("LIMIT")) {
        // Text that does not start with a number gives 0 and a negative number is raised to 0, and
        // either one empties the list. A limit above the list's size changes nothing: with 3
        // volumes, /LIMIT=5 keeps all 3 and /LIMIT=2 the first two in model order.
        const size_t count = size_t(std::max(0, std::atoi(value->c_str())));
        if (volumes.size() > count)
            volumes.resize(count);
    }
}

std::string names(const std::vector<Record*>& volumes)
{
    std::string list;
    for (const Record* volume : volumes)
        list += (list.empty() ? "" : ", ") + std::string(volume->get("VOLID"));
    return list;
}

// Goes by copied ids, not pointers, because erasing shifts or destroys the records that pointers
// refer to. The comparison is exact in case, which fits ids read from the records themselves; an
// empty list removes nothing.
void removeVolumes(SiteModel& model, const std::vector<std::string>& ids)
{
    std::erase_if(model.records("volume"), [&](const Record& volume) {
        return std::find(ids.begin(), ids.end(), std::string(volume.get("VOLID"))) != ids.end();
    });
}

//! Whether the destination can hold the volume: a shelf holds any; a library only the media of its drives
//! (devices named after it, "L00D01" in "L00", whose MEDIA begins with the volume's medium, "TFA").
bool holds(const SiteModel& model, std::string_view destination, const Record& volume)
{
    const Record* device = model.find("device", destination);
    // A destination that is no device at all counts as a shelf and takes any medium.
    if (!device || !text::equalsNoCase(device->get("TYPE"), "LIBRARY"))
        return true;
    const std::string_view id = volume.get("VOLID");
    // For "TFA001:A" the medium is "TFA"; an id shorter than three characters is used whole.
    const std::string_view medium = id.substr(0, std::min<size_t>(3, id.size()));
    for (const Record& drive : model.records("device")) {
        const std::string_view name = drive.get("DEVICE");
        // The name must be longer than the destination, which keeps the library's own record from
        // passing as one of its drives: "L00" may itself have MEDIA "TFA:24". For "TFA001:A" to
        // "L00", drive "L00D01" with MEDIA "TFA:LTO" matches and ends the search.
        if (name.size() > destination.size() && text::equalsNoCase(name.substr(0, destination.size()), destination) &&
            text::equalsNoCase(drive.get("MEDIA").substr(0, 3), medium))
            return true;
    }
    return false;
}

} // namespace

CommandReply exportVset(CommandContext& context)
{
    const std::string vset(context.param(0));
    if (!context.model.find("vset", vset))
        return errorReply(MessageId::NotFound, vset);
    const bool dividing = context.qualifiers.isSet("DIVIDE");
    // "/DIVIDE=<volume>" exports that volume, a bare "/DIVIDE" the VSET's uncataloged ones.
    const std::string one = context.qualifiers.valueOr("DIVIDE", "");
    // Without a volume named, the whole VSET is collected, cataloged volumes included; the
    // branches below either drop those or refuse because of them.
    std::vector<Record*> volumes;
    for (Record& volume : context.model.records("volume"))
        if (inVset(volume, vset) && (one.empty() || volumeMatches(one, volume.get("VOLID"))))
            volumes.push_back(&volume);
    if (dividing && one.empty()) {
        // Only the uncataloged volumes go; the VSET and its directory stay.
        std::erase_if(volumes, [](const Record* volume) { return cataloged(*volume); });
        if (volumes.empty())
            return CommandReply{}; // nothing printed: the console server answers "APICMDEND"
    } else if (std::any_of(volumes.begin(), volumes.end(), [](const Record* volume) { return cataloged(*volume); })) {
        // A single cataloged volume refuses the whole export, and the message names the volume
        // asked for, or else the VSET. An empty list passes this test and is dealt with next.
        return errorReply(MessageId::NotUncataloged, one.empty() ? vset : one);
    }
    // Reached with an empty list when the named volume does not exist or belongs to another VSET.
    // A VSET without volumes is no error when exported whole: it goes with a count of 0.
    if (!one.empty() && volumes.empty())
        return errorReply(MessageId::VolumeBad, one);
    // Ids and the printed list are taken before the removal, since the pointers in volumes are of
    // no use afterwards.
    std::vector<std::string> ids;
    for (const Record* volume : volumes)
        ids.emplace_back(volume->get("VOLID"));
    const std::string list = names(volumes);
    removeVolumes(context.model, ids);
    // The VSET's own record goes only when the whole VSET is exported; after /DIVIDE it stays,
    // even if no volume is left in it.
    if (!dividing)
        std::erase_if(context.model.records("vset"),
                      [&](const Record& record) { return text::equalsNoCase(record.get("VSET"), vset); });
    return CommandReply{{"Processed: " + std::to_string(ids.size()) + " volume(s) exported" +
                         (list.empty() ? std::string() : " (" + list + ")")}};
}

CommandReply importVset(CommandContext& context)
{
    const std::string vset = text::upper(context.param(0));
    const bool merge = context.qualifiers.isSet("MERGE");
    const bool exists = context.model.find("vset", vset) != nullptr;
    // /MERGE needs a VSET that is already there, a plain import one that is not. The two checks
    // together keep VSET names unique.
    if (merge && !exists)
        return errorReply(MessageId::NotFound, vset);
    if (!merge && exists)
        return errorReply(MessageId::DuplicateName, vset);
    // A merge leaves the existing record untouched and only reports. A new VSET gets its record
    // here, with DIRECTORY falling back to PRIMARY and no volume records added.
    if (!merge) {
        Record record("vset");
        record.set("VSET", vset);
        record.set("DIRECTORY", text::upper(context.qualifiers.valueOr("DIRECTORY", "PRIMARY")));
        record.set("LIBRARY", context.qualifiers.valueOr("LIBRARY", ""));
        record.set("MEDIA", context.qualifiers.valueOr("MEDIA", ""));
        record.set("CREATED", context.nowText());
        context.model.records("vset").push_back(std::move(record));
    }
    return reportReply(context, "Import of VSET " + vset + (merge ? " (merge)" : "") + " completed");
}

CommandReply moveVset(CommandContext& context)
{
    const std::string vset(context.param(0));
    const std::string destination = text::upper(context.param(1));
    if (!context.model.find("vset", vset))
        return errorReply(MessageId::NotFound, vset);
    // Counts the volumes found in the VSET, including those already at the destination; an empty
    // VSET answers "moved=0".
    size_t moved = 0;
    for (Record& volume : context.model.records("volume")) {
        if (!inVset(volume, vset))
            continue;
        volume.set("LOCATION", destination);
        if (const std::optional<std::string> memo = context.qualifiers.value("MEMO"))
            volume.set("MEMO", *memo);
        ++moved;
    }
    return reportReply(context, "moved=" + std::to_string(moved));
}

CommandReply moveVolume(CommandContext& context)
{
    const std::string query(context.param(0));
    const std::string destination = text::upper(context.param(1));
    std::vector<Record*> volumes = selected(context, query);
    // Every volume is checked before the first is moved, so one that does not fit stops the
    // command with none moved. This loop must stay apart from the next one.
    for (const Record* volume : volumes)
        if (!holds(context.model, destination, *volume))
            return errorReply(MessageId::Incompatible, std::string(volume->get("VOLID")) + " to " + destination);
    for (Record* volume : volumes) {
        volume->set("LOCATION", destination);
        // The word is added to STATE beside those already there; LOCATION changes with or without
        // /WRITELOCK.
        if (context.qualifiers.isSet("WRITELOCK"))
            volume->set("STATE", text::withWord(volume->get("STATE"), "WRITELOCKED", true));
        if (const std::optional<std::string> memo = context.qualifiers.value("MEMO"))
            volume->set("MEMO", *memo);
    }
    return reportReply(context, "moved=" + std::to_string(volumes.size()));
}

CommandReply retireVolume(CommandContext& context)
{
    std::vector<Record*> volumes = selected(context, context.param(0));
    limit(context, volumes);
    std::vector<std::string> erased;
    for (Record* volume : volumes) {
        // With /ERASE the ids are only gathered here, because erasing during the loop would spoil
        // the pointers still to be visited.
        if (context.qualifiers.isSet("ERASE"))
            erased.emplace_back(volume->get("VOLID"));
        else
            volume->set("STATE", text::withWord(volume->get("STATE"), "RETIRE", true));
    }
    removeVolumes(context.model, erased);
    // After an erase the pointers are stale, but the list's size still gives the count.
    return reportReply(context, "retired=" + std::to_string(volumes.size()));
}

CommandReply recoverVolume(CommandContext& context)
{
    std::vector<Record*> volumes = selected(context, context.param(0));
    // Narrowing to DISABLED volumes comes before the limit, so that /LIMIT=2 means two volumes to
    // recover, not the first two selected. /NODISABLED skips this, and volumes without the word
    // are counted too.
    if (!context.qualifiers.isNegated("DISABLED"))
        std::erase_if(volumes,
                      [](const Record* volume) { return !text::containsWord(volume->get("STATE"), "DISABLED"); });
    limit(context, volumes);
    // The preview returns ahead of the loop that writes, yet uses the same filtered and limited
    // list, so it names the volumes a real run would take.
    if (context.qualifiers.isSet("PREVIEW")) {
        CommandReply reply;
        for (const Record* volume : volumes)
            reply.lines.emplace_back("Would recover " + std::string(volume->get("VOLID")));
        reply.lines.push_back("recovered=" + std::to_string(volumes.size()) + " (preview)");
        return reply;
    }
    for (Record* volume : volumes)
        volume->set("STATE", text::withWord(volume->get("STATE"), "DISABLED", false));
    return reportReply(context, "recovered=" + std::to_string(volumes.size()));
}

} // namespace qnsim::handlers
