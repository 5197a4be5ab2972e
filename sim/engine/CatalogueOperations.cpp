/*
 * Carries out catalogue commands by editing the site model, where file records hold versions and
 * versions hold extents, each tied to a volume by its location. A handler resolves its first
 * parameter to volume records, turns them into a location test, and uses that to count or remove
 * extents before it updates the volumes and reports. Refusals come before the first change, so a
 * refused command leaves the model as it was. The collected pointers lead into the model's own
 * volume list, so volumes must not be added or removed while they are in use.
 */
#include "sim/engine/CatalogueOperations.h"

#include "sim/engine/Reply.h"
#include "sim/engine/Selection.h"
#include "sim/engine/Text.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

namespace qnsim::handlers {

namespace {

using VolumeTest = std::function<bool(std::string_view location)>;

//! The volumes the first parameter names; the XTVIDBAD reply when there is none.
std::optional<CommandReply> namedVolumes(CommandContext& context, std::vector<Record*>& volumes)
{
    // One parameter can pick several volumes; the handlers then treat them as a group.
    for (Record& volume : context.model.records("volume"))
        if (volumeMatches(context.param(0), volume.get("VOLID")))
            volumes.push_back(&volume);
    if (volumes.empty())
        return errorReply(MessageId::VolumeBad, text::upper(context.param(0)));
    return std::nullopt;
}

// An empty list is no error here: a VSET without volumes is still processed and reported with 0
// volumes.
std::vector<Record*> volumesOfVset(CommandContext& context, std::string_view vset)
{
    std::vector<Record*> volumes;
    for (Record& volume : context.model.records("volume"))
        if (text::equalsNoCase(volume.get("VSET"), vset))
            volumes.push_back(&volume);
    return volumes;
}

//! A test of extent locations: on one of the volumes.
VolumeTest onVolumes(const std::vector<Record*>& volumes)
{
    // The list is captured by value, so the test may outlive the caller's vector, but not the
    // records it points to. An empty list matches no location.
    return [volumes](std::string_view location) {
        return std::any_of(volumes.begin(), volumes.end(), [location](const Record* volume) {
            return text::equalsNoCase(volume->get("VOLID"), location);
        });
    };
}

// Counts extents, not files: a file with two versions of three extents each on the volume adds 6.
size_t extentsOn(const SiteModel& model, const VolumeTest& test)
{
    size_t count = 0;
    for (const Record& file : model.records("file"))
        for (const Record& version : file.children())
            count +=
                size_t(std::count_if(version.children().begin(), version.children().end(),
                                     [&test](const Record& extent) { return test(extent.get("EXTENT_LOCATION")); }));
    return count;
}

//! "(ARCHIVED,BACKUP)" without ARCHIVED; "(none)" when nothing is left.
std::string withoutArchived(std::string_view descriptor)
{
    std::string_view inner = text::trim(descriptor);
    if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')')
        inner = inner.substr(1, inner.size() - 2);
    std::string rest = text::withWord(inner, "ARCHIVED", false);
    // "(ARCHIVED)" leaves nothing and becomes "(none)"; a descriptor that already says none, in
    // whatever letter case, ends up as "(none)" too.
    if (rest.empty() || text::equalsNoCase(rest, "none"))
        rest = "none";
    return "(" + rest + ")";
}

//! Removes from the catalogue the extents the test picks (every extent of a file the file test picks); versions
//! left without extents and files left without versions go too. The number of extents removed.
size_t removeExtents(SiteModel& model, const VolumeTest& test, const std::function<bool(const Record&)>& wholeFile,
                     bool clearArchived)
{
    size_t removed = 0;
    std::vector<Record>& files = model.records("file");
    for (Record& file : files) {
        const bool whole = wholeFile(file);
        std::vector<Record>& versions = file.children();
        for (Record& version : versions) {
            std::vector<Record>& extents = version.children();
            const size_t before = extents.size();
            // An extent goes either because its whole file was picked, wherever it lies, or
            // because its own location passes the test.
            std::erase_if(extents, [&](const Record& extent) { return whole || test(extent.get("EXTENT_LOCATION")); });
            removed += before - extents.size();
            // Only versions that lost an extent and still have some are changed; untouched ones
            // keep their flag, and emptied ones are dropped below.
            if (clearArchived && before != extents.size() && !extents.empty())
                version.set("DESCRIPTOR", withoutArchived(version.get("DESCRIPTOR")));
        }
        // Versions are erased only after the loop over them, since erasing inside it would
        // invalidate the iteration. The files follow the same rule.
        std::erase_if(versions, [](const Record& version) { return version.children().empty(); });
    }
    // This takes every file without versions, including one that had none before the call.
    std::erase_if(files, [](const Record& file) { return file.children().empty(); });
    return removed;
}

void setCatalogued(const CommandContext& context, Record& volume, bool catalogued)
{
    std::string state(volume.get("STATE"));
    // The opposite word is removed before the new one is added, so the state does not carry both;
    // other words in it are left to stand.
    state = text::withWord(state, catalogued ? "UNCATALOGED" : "CATALOGED", false);
    state = text::withWord(state, catalogued ? "CATALOGED" : "UNCATALOGED", true);
    // STATE_CHANGED moves only when the text really differs, so cataloging a volume twice keeps
    // the first time. MODIFIED moves on each call.
    if (state != volume.get("STATE")) {
        volume.set("STATE", state);
        volume.set("STATE_CHANGED", context.nowText());
    }
    volume.set("MODIFIED", context.nowText());
}

//! Frees the volume's space: nothing allocated, all of it free and writable.
void erase(const CommandContext& context, Record& volume)
{
    uint64_t allocated = 0;
    uint64_t free = 0;
    const std::string_view allocatedText = volume.get("GENERAL_ALLOCATED");
    const std::string_view freeText = volume.get("GENERAL_FREE");
    // std::from_chars leaves the number untouched when the text is empty or unreadable, so such a
    // field counts as 0.
    std::from_chars(allocatedText.data(), allocatedText.data() + allocatedText.size(), allocated);
    std::from_chars(freeText.data(), freeText.data() + freeText.size(), free);
    volume.set("GENERAL_ALLOCATED", "0");
    // The sum becomes the free space: 300 allocated and 700 free give 1000 free. Both numbers are
    // read before either field is overwritten.
    volume.set("GENERAL_FREE", std::to_string(allocated + free));
    // The writable fields are updated only where the record has them, so a volume without them
    // does not gain any.
    if (volume.has("WRITABLE_SPACE"))
        volume.set("WRITABLE_SPACE", std::to_string(allocated + free));
    if (volume.has("WRITABLE_PERCENT"))
        volume.set("WRITABLE_PERCENT", "100");
    volume.set("MODIFIED", context.nowText());
}

// Joins the ids for the replies, as in "TFA001:A, TFA002:A".
std::string names(const std::vector<Record*>& volumes)
{
    std::string text;
    for (const Record* volume : volumes)
        text += (text.empty() ? "" : ", ") + std::string(volume->get("VOLID"));
    return text;
}

//! The VSET the first parameter names; null when there is none.
Record* namedVset(CommandContext& context)
{
    return context.model.find("vset", context.param(0));
}

CommandReply refuseHeldFiles(std::string_view what, size_t extents)
{
    return errorReply(MessageId::ValueInvalid,
                      std::string(what) + " holds " + std::to_string(extents) + " catalogued file extents");
}

} // namespace

CommandReply uncatalogVolume(CommandContext& context)
{
    std::vector<Record*> volumes;
    if (auto refused = namedVolumes(context, volumes))
        return *refused;
    const VolumeTest test = onVolumes(volumes);
    // Counted before anything is removed, as /NOREMOVE must refuse with the catalogue still whole.
    const size_t held = extentsOn(context.model, test);
    if (context.qualifiers.isSet("NOREMOVE") && held != 0)
        return refuseHeldFiles("volume " + names(volumes), held);
    // No file is picked as a whole, so a file that also has extents on other volumes keeps those.
    const size_t removed = removeExtents(
        context.model, test, [](const Record&) { return false; }, context.qualifiers.isSet("NOARCHIVED"));
    for (Record* volume : volumes)
        setCatalogued(context, *volume, false);
    return reportLines(context, {"Uncataloging volume " + names(volumes) + ".",
                                 "Volume " + names(volumes) + " uncataloged: " + std::to_string(removed) +
                                     " file extents removed from the directory."});
}

CommandReply uncatalogVset(CommandContext& context)
{
    Record* vset = namedVset(context);
    if (vset == nullptr)
        return errorReply(MessageId::NotFound, "VSET " + text::upper(context.param(0)));
    // A copy of the name as the record spells it, used in the replies instead of the letter case
    // the user typed.
    const std::string name(vset->get("VSET"));
    const auto inVset = [&name](const Record& file) { return text::equalsNoCase(file.get("VSET"), name); };
    const std::vector<Record*> volumes = volumesOfVset(context, name);
    const VolumeTest test = onVolumes(volumes);
    const auto& files = context.model.records("file");
    // Two cases count as holding files: a file that belongs to the VSET, even with its extents
    // elsewhere, and an extent of any other file on one of the VSET's volumes.
    const bool holdsFiles = std::any_of(files.begin(), files.end(), inVset) || extentsOn(context.model, test) != 0;
    if (context.qualifiers.isSet("NOREMOVE") && holdsFiles)
        return errorReply(MessageId::ValueInvalid, "VSET " + name + " holds files");
    // The removal covers the same two cases: files of the VSET go entirely, other files lose only
    // their extents on these volumes.
    const size_t removed = removeExtents(context.model, test, inVset, context.qualifiers.isSet("NOARCHIVED"));
    for (Record* volume : volumes)
        setCatalogued(context, *volume, false);
    vset->set("MODIFIED", context.nowText());
    return reportLines(context, {"Uncataloging VSET " + name + ".",
                                 "VSET " + name + " uncataloged: " + std::to_string(volumes.size()) + " volumes, " +
                                     std::to_string(removed) + " file extents removed from the directory."});
}

CommandReply catalogVset(CommandContext& context)
{
    Record* vset = namedVset(context);
    if (vset == nullptr)
        return errorReply(MessageId::NotFound, "VSET " + text::upper(context.param(0)));
    const std::string name(vset->get("VSET"));
    const std::vector<Record*> volumes = volumesOfVset(context, name);
    // Only the volumes' state changes; extents removed by an earlier uncatalog do not come back.
    for (Record* volume : volumes)
        setCatalogued(context, *volume, true);
    return reportLines(context, {"Cataloging VSET " + name + ".",
                                 "VSET " + name + " cataloged: " + std::to_string(volumes.size()) + " volumes."});
}

CommandReply eraseVolume(CommandContext& context)
{
    std::vector<Record*> volumes;
    if (auto refused = namedVolumes(context, volumes))
        return *refused;
    // The check covers the whole group before the first erase, so one volume with extents refuses
    // the command for all of them.
    if (const size_t held = extentsOn(context.model, onVolumes(volumes)))
        return refuseHeldFiles("volume " + names(volumes), held);
    for (Record* volume : volumes)
        erase(context, *volume);
    return reportLines(context, {"Erasing volume " + names(volumes) + ".", "Volume " + names(volumes) + " erased."});
}

CommandReply eraseVset(CommandContext& context)
{
    Record* vset = namedVset(context);
    if (vset == nullptr)
        return errorReply(MessageId::NotFound, "VSET " + text::upper(context.param(0)));
    const std::string name(vset->get("VSET"));
    const std::vector<Record*> volumes = volumesOfVset(context, name);
    // Only extents on the VSET's volumes count here. Unlike in uncatalogVset, a file that belongs
    // to the VSET but lies elsewhere does not stop the erase.
    if (const size_t held = extentsOn(context.model, onVolumes(volumes)))
        return refuseHeldFiles("VSET " + name, held);
    for (Record* volume : volumes)
        erase(context, *volume);
    return reportLines(context, {"Erasing VSET " + name + ".",
                                 "VSET " + name + " erased: " + std::to_string(volumes.size()) + " volumes."});
}

CommandReply validateVolume(CommandContext& context)
{
    // The limit is checked but does not affect the result, which reports 0 errors. Accepted are
    // whole numbers from 0 to 999999999; "5x", "-1" and an empty value are refused.
    if (auto limit = context.qualifiers.value("MAX_ERRORS")) {
        uint32_t value = 0;
        const auto [end, error] = std::from_chars(limit->data(), limit->data() + limit->size(), value);
        if (limit->empty() || error != std::errc() || end != limit->data() + limit->size() || value > 999999999)
            return errorReply(MessageId::ValueInvalid, "/MAX_ERRORS=" + *limit);
    }
    std::vector<Record*> volumes;
    if (auto refused = namedVolumes(context, volumes))
        return *refused;
    const size_t extents = extentsOn(context.model, onVolumes(volumes));
    // The time is recorded for volumes without extents too.
    for (Record* volume : volumes)
        volume->set("LAST_VALIDATED", context.nowText());
    return reportLines(context, {"Validating volume " + names(volumes) + ".",
                                 std::to_string(extents) + " file extents read, 0 errors."});
}

} // namespace qnsim::handlers
