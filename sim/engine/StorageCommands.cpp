// Groups, VSETs, FSETs, volumes and devices: CREATE, SET, REMOVE, UP and DOWN applied to the model.
#include "sim/engine/Handlers.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Selection.h"
#include "sim/engine/Text.h"

#include <algorithm>
#include <cctype>

namespace qnsim::handlers {

namespace {

constexpr size_t s_maxObjectName = 8;

// Accepts 1 to 8 letters, digits, '$', '_' or '.': "POOL_A.1" just fits, a ninth character or a
// '-' is refused. The cast matters because isalnum is undefined for negative char values.
bool validObjectName(std::string_view name)
{
    return !name.empty() && name.size() <= s_maxObjectName && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_' || c == '.';
    });
}

// Text that does not parse counts as 0, which the size checks below read as no limit or nothing
// allocated.
uint64_t numberField(const Record& record, std::string_view field)
{
    return text::parseNumber(record.get(field)).value_or(0);
}

// A change that failed part-way leaves the object as it was: handlers work on a copy and commit at the end.
using Failure = std::optional<CommandReply>;

// Without the qualifier the field keeps its value, so creating handlers must store a default
// first. The field carries the qualifier's own name and receives the parsed number written back as
// decimal text.
Failure setNumber(const Qualifiers& qualifiers, std::string_view name, Record& record)
{
    auto value = qualifiers.value(name);
    if (!value)
        return std::nullopt;
    auto number = text::parseNumber(*value);
    if (!number)
        return errorReply(MessageId::ValueInvalid, "/" + std::string(name) + "=" + *value);
    record.set(name, std::to_string(*number));
    return std::nullopt;
}

// An absent qualifier leaves kb empty and is no failure, so callers can tell "not given" from an
// explicit 0. They must look at the returned failure before using kb.
Failure sizeValue(const Qualifiers& qualifiers, std::string_view name, std::optional<uint64_t>& kb)
{
    auto value = qualifiers.value(name);
    if (!value)
        return std::nullopt;
    kb = text::parseSizeKB(*value);
    if (!kb)
        return errorReply(MessageId::ValueInvalid, "/" + std::string(name) + "=" + *value);
    return std::nullopt;
}

// Upper-casing first lets "forever" match FOREVER; anything other than the two words must be a
// number.
Failure setRetention(const Qualifiers& qualifiers, Record& record)
{
    auto value = qualifiers.value("RETENTION");
    if (!value)
        return std::nullopt;
    std::string retention = text::upper(*value);
    if (retention != "DEFAULT" && retention != "FOREVER" && !text::parseNumber(retention))
        return errorReply(MessageId::ValueInvalid, "/RETENTION=" + *value);
    record.set("RETENTION", retention);
    return std::nullopt;
}

// The negated qualifier stores "none" without a lookup. A named class must be listed in the
// model's replication section, so a site without that section refuses every name.
Failure setReplicationClass(const SiteModel& model, const Qualifiers& qualifiers, Record& record)
{
    if (qualifiers.isNegated("RPL_CLASS")) {
        record.set("RPL_CLASS", "none");
        return std::nullopt;
    }
    auto value = qualifiers.value("RPL_CLASS");
    if (!value)
        return std::nullopt;
    const auto& classes = model.section("replication");
    if (std::none_of(classes.begin(), classes.end(),
                     [&](const NamedValue& entry) { return text::equalsNoCase(entry.name, *value); }))
        return errorReply(MessageId::NotFound, "replication class " + *value);
    record.set("RPL_CLASS", text::upper(*value));
    return std::nullopt;
}

// Three outcomes: the qualifier adds the word, its negated form takes it out, and leaving both off
// keeps the field untouched. Other words in the field stay.
void setFlagWord(const Qualifiers& qualifiers, std::string_view name, Record& record, std::string_view field,
                 std::string_view word)
{
    if (qualifiers.isSet(name))
        record.set(field, text::withWord(record.get(field), word, true));
    else if (qualifiers.isNegated(name))
        record.set(field, text::withWord(record.get(field), word, false));
}

// The storage manager writes the hold state as the qualifier that sets it: "HOLD" or "NOHOLD".
void setHold(const Qualifiers& qualifiers, Record& record)
{
    if (qualifiers.isSet("HOLD"))
        record.set("HOLD", "HOLD");
    else if (qualifiers.isNegated("HOLD"))
        record.set("HOLD", "NOHOLD");
}

// The qualifier's name is also the field's name. The negated form and an empty value both store
// "none"; any other name must belong to a VSET already in the model, so a VSET being created
// cannot refer to itself.
Failure setVsetReference(const SiteModel& model, const Qualifiers& qualifiers, std::string_view name, Record& record)
{
    if (qualifiers.isNegated(name)) {
        record.set(name, "none");
        return std::nullopt;
    }
    auto value = qualifiers.value(name);
    if (!value)
        return std::nullopt;
    if (!value->empty() && !text::equalsNoCase(*value, "none") && model.find("vset", *value) == nullptr)
        return errorReply(MessageId::NotFound, "VSET " + *value);
    record.set(name, value->empty() ? "none" : text::upper(*value));
    return std::nullopt;
}

// /VSET= wins over the session's default, and a session default of "none" becomes empty text.
// createFset reports that as a missing qualifier, while setFset lets its lookup fail.
std::string fsetVset(const CommandContext& context)
{
    return context.qualifiers.valueOr("VSET",
                                      text::equalsNoCase(context.session.vset, "none") ? "" : context.session.vset);
}

// 0 to 100 are accepted, so /UPDATE=101 is refused. Only the percentage is stored here; the update
// area's allocated and free figures stay as they are.
Failure setUpdatePercent(const Qualifiers& qualifiers, Record& fset)
{
    auto update = qualifiers.value("UPDATE");
    if (!update)
        return std::nullopt;
    auto percent = text::parseNumber(*update);
    if (!percent || *percent > 100)
        return errorReply(MessageId::ValueInvalid, "/UPDATE=" + *update);
    fset.set("UPDATE_PERCENT", std::to_string(*percent));
    return std::nullopt;
}

// Tests the limit first, then contiguity, then the allocation, and the first breach decides the
// message. A limit of 0 means none. A contiguous FSET may be given its present size again, but no
// other. Passing the last test guarantees that size minus allocation cannot wrap below zero.
Failure checkFsetSizes(const Record& fset, uint64_t newSize, bool sizeChanged)
{
    uint64_t limit = numberField(fset, "LIMIT");
    if (limit != 0 && newSize > limit)
        return errorReply(MessageId::SizeLimit, "size " + std::to_string(newSize) + "K above limit");
    if (sizeChanged && text::containsWord(fset.get("STATE"), "CONTIGUOUS"))
        return errorReply(MessageId::SizeLimit, "FSET " + std::string(fset.get("FSET")) + " is contiguous");
    if (newSize < numberField(fset, "GENERAL_ALLOCATED"))
        return errorReply(MessageId::SizeAllocated, "size " + std::to_string(newSize) + "K below allocation");
    return std::nullopt;
}

} // namespace

CommandReply createGroup(CommandContext& context)
{
    std::string name = text::upper(context.param(0));
    if (!validObjectName(name))
        return errorReply(MessageId::Syntax, "invalid group name " + name);
    if (context.model.find("group", name) != nullptr)
        return errorReply(MessageId::DuplicateName, "group " + name);
    // The group is built as a local record and appended last, so a bad /PERF_BUF leaves no
    // half-made group behind.
    Record group("group");
    group.set("GROUP", name);
    group.set("PB_CURRENT", "0");
    group.set("PB_MINIMUM", "0");
    if (auto buffer = context.qualifiers.value("PERF_BUF")) {
        if (!text::parseSizeKB(*buffer))
            return errorReply(MessageId::ValueInvalid, "/PERF_BUF=" + *buffer);
        // The text is only checked by the size parser and then kept as typed, in upper case; VSET
        // and FSET sizes are stored as plain numbers of KB instead.
        group.set("PB_MINIMUM", text::upper(*buffer));
    }
    context.model.records("group").push_back(std::move(group));
    return reportReply(context, "GROUP " + name + " Created");
}

CommandReply setGroup(CommandContext& context)
{
    std::string name = text::upper(context.param(0));
    Record* group = context.model.find("group", name);
    if (group == nullptr)
        return errorReply(MessageId::GroupBad, name);
    // Writing straight into the model is enough here: the only check that can fail comes before
    // the only write.
    if (auto buffer = context.qualifiers.value("PERF_BUF")) {
        if (!text::parseSizeKB(*buffer))
            return errorReply(MessageId::ValueInvalid, "/PERF_BUF=" + *buffer);
        group->set("PB_MINIMUM", text::upper(*buffer));
    }
    return reportReply(context, "GROUP " + name + " Updated");
}

CommandReply removeGroup(CommandContext& context)
{
    std::string name = text::upper(context.param(0));
    auto& groups = context.model.records("group");
    // An iterator is needed for the erase, which find() with its plain pointer could not provide.
    // Erasing shifts the later groups, so pointers into this list do not survive the command.
    auto found = std::find_if(groups.begin(), groups.end(),
                              [&](const Record& group) { return text::equalsNoCase(group.get("GROUP"), name); });
    if (found == groups.end())
        return errorReply(MessageId::GroupBad, name);
    groups.erase(found);
    return reportReply(context, "GROUP " + name + " Removed");
}

CommandReply createVset(CommandContext& context)
{
    std::string name = text::upper(context.param(0));
    if (!validObjectName(name))
        return errorReply(MessageId::Syntax, "invalid VSET name " + name);
    if (context.model.find("vset", name) != nullptr)
        return errorReply(MessageId::DuplicateName, "VSET " + name);
    const Qualifiers& q = context.qualifiers;
    std::string directory = text::upper(q.valueOr("DIRECTORY", "PRIMARY"));
    if (directory != "PRIMARY" && directory != "BACKUP" && directory != "ARCHIVE")
        return errorReply(MessageId::ValueInvalid, "/DIRECTORY=" + directory);
    // Both stay empty when not given and are stored as 0 further down; a size that cannot be
    // parsed ends the command before the record is built.
    std::optional<uint64_t> size, limit;
    if (auto error = sizeValue(q, "SIZE", size))
        return *error;
    if (auto error = sizeValue(q, "LIMIT", limit))
        return *error;

    Record vset("vset");
    vset.set("VSET", name);
    vset.set("DIRECTORY", directory);
    vset.set("MEDIA", text::upper(q.valueOr("MEDIA", "")));
    vset.set("SURFACES", "0");
    // Nothing is allocated in a new VSET, so with a size of 1000 KB the fields SIZE, GENERAL_FREE
    // and FREE all start at 1000.
    vset.set("SIZE", std::to_string(size.value_or(0)));
    vset.set("GENERAL_FREE", std::to_string(size.value_or(0)));
    vset.set("GENERAL_ALLOCATED", "0");
    vset.set("FREE", std::to_string(size.value_or(0)));
    // All four references start as "none", because the steps after this write only those that were
    // given.
    for (std::string_view reference : {"ARCVSET", "ARCFSET", "BKPVSET", "BKPFSET"})
        vset.set(reference, "none");
    for (std::string_view reference : {"ARCVSET", "BKPVSET"})
        if (auto error = setVsetReference(context.model, q, reference, vset))
            return *error;
    // FSET names are stored without a lookup, unlike the VSET references above. An empty value
    // keeps the "none" set before.
    for (std::string_view fset : {"ARCFSET", "BKPFSET"})
        if (auto value = q.value(fset); value && !value->empty())
            vset.set(fset, text::upper(*value));
    vset.set("CREATED", context.nowText());
    vset.set("MODIFIED", context.nowText());
    for (std::string_view period : {"CYCLE", "DEACTIVATE", "EXPIRE"}) {
        // The default has to come first: setNumber leaves the field alone when the qualifier is
        // absent.
        vset.set(period, "0");
        if (auto error = setNumber(q, period, vset))
            return *error;
    }
    vset.set("HOLD", "NOHOLD");
    setHold(q, vset);
    vset.set("LIBRARY", text::upper(q.valueOr("LIBRARY", "")));
    vset.set("LIMIT", std::to_string(limit.value_or(0)));
    vset.set("MEMO", q.valueOr("MEMO", ""));
    // Reached only when every qualifier was accepted; an earlier return drops the local record and
    // the model stays as it was.
    context.model.records("vset").push_back(std::move(vset));
    return reportReply(context, "VSET " + name + " Created");
}

CommandReply setVset(CommandContext& context)
{
    std::string name = text::upper(context.param(0));
    auto& vsets = context.model.records("vset");
    auto found = std::find_if(vsets.begin(), vsets.end(),
                              [&](const Record& vset) { return text::equalsNoCase(vset.get("VSET"), name); });
    if (found == vsets.end())
        return errorReply(MessageId::NotFound, "VSET " + name);
    const Qualifiers& q = context.qualifiers;
    // All changes go to this copy. The iterator stays good until the commit because the helpers
    // only read the model and add no VSET.
    Record vset = *found;
    for (std::string_view reference : {"ARCVSET", "BKPVSET"})
        if (auto error = setVsetReference(context.model, q, reference, vset))
            return *error;
    // Here an empty value resets the reference to "none", whereas createVset ignores it.
    for (std::string_view fset : {"ARCFSET", "BKPFSET"})
        if (auto value = q.value(fset))
            vset.set(fset, value->empty() ? "none" : text::upper(*value));
    for (std::string_view period : {"CYCLE", "DEACTIVATE", "EXPIRE"})
        if (auto error = setNumber(q, period, vset))
            return *error;
    setHold(q, vset);
    // The guard keeps the stored library when the command does not mention one; without it the
    // empty fallback would overwrite the field.
    if (q.has("LIBRARY"))
        vset.set("LIBRARY", text::upper(q.valueOr("LIBRARY", "")));
    if (auto memo = q.value("MEMO"))
        vset.set("MEMO", *memo);
    std::optional<uint64_t> size, limit;
    if (auto error = sizeValue(q, "SIZE", size))
        return *error;
    if (auto error = sizeValue(q, "LIMIT", limit))
        return *error;
    if (limit)
        vset.set("LIMIT", std::to_string(*limit));
    uint64_t allocated = numberField(vset, "GENERAL_ALLOCATED");
    // Refusing a size below the allocation keeps the subtraction from wrapping: with 300
    // allocated, 1000 leaves 700 free and 200 is an error.
    if (size) {
        if (*size < allocated)
            return errorReply(MessageId::SizeAllocated, "VSET " + name);
        vset.set("SIZE", std::to_string(*size));
        vset.set("GENERAL_FREE", std::to_string(*size - allocated));
    }
    vset.set("MODIFIED", context.nowText());
    // Runs after /SIZE, so when both are given the allocation decides the final size.
    if (q.isSet("RELEASE")) {
        // Empty volumes go back to the free pool; a VSET left without storage is removed.
        vset.set("SIZE", std::to_string(allocated));
        vset.set("GENERAL_FREE", "0");
        vset.set("FREE", "0");
        // The original is erased and the edited copy dropped with it, so the return must come
        // before the commit, which would write through an iterator that is no longer valid.
        if (allocated == 0) {
            vsets.erase(found);
            return reportReply(context, "VSET " + name + " Removed");
        }
    }
    *found = std::move(vset);
    return reportReply(context, "VSET " + name + " Updated");
}

CommandReply createFset(CommandContext& context)
{
    std::string name = text::upper(context.param(0));
    if (!validObjectName(name))
        return errorReply(MessageId::Syntax, "invalid FSET name " + name);
    std::string vsetName = fsetVset(context);
    if (vsetName.empty())
        return errorReply(MessageId::Syntax, "/VSET= is required");
    // The pointer stays usable down to the fields copied from it, as nothing is added to the VSET
    // list in between.
    const Record* vset = context.model.find("vset", vsetName);
    if (vset == nullptr)
        return errorReply(MessageId::NotFound, "VSET " + vsetName);
    if (context.model.findFset(vsetName, name) != nullptr)
        return errorReply(MessageId::DuplicateName, "FSET " + name + " in VSET " + text::upper(vsetName));
    const Qualifiers& q = context.qualifiers;
    std::optional<uint64_t> size, limit;
    if (auto error = sizeValue(q, "SIZE", size))
        return *error;
    if (auto error = sizeValue(q, "LIMIT", limit))
        return *error;
    // A limit of 0 or none at all sets no bound. With /LIMIT=80, a size of 100 is refused and 80
    // is accepted.
    if (limit.value_or(0) != 0 && size.value_or(0) > *limit)
        return errorReply(MessageId::SizeLimit, "FSET " + name);

    Record fset("fset");
    fset.set("FSET", name);
    // Copies the VSET's name as its record spells it, not as typed, and takes over its directory
    // type.
    fset.set("VSET", std::string(vset->get("VSET")));
    fset.set("DIRECTORY", std::string(vset->get("DIRECTORY")));
    fset.set("SIZE", std::to_string(size.value_or(0)));
    fset.set("GENERAL_ALLOCATED", "0");
    fset.set("GENERAL_FREE", std::to_string(size.value_or(0)));
    fset.set("MODIFIED", context.nowText());
    fset.set("CREATED", context.nowText());
    fset.set("LIMIT", std::to_string(limit.value_or(0)));
    // Contiguous is the default, and it matters later: checkFsetSizes refuses to resize such an
    // FSET. The flag words are added to this text, so it has to be set before them.
    fset.set("STATE", q.isSet("NONCONTIGUOUS") ? "" : "CONTIGUOUS");
    setFlagWord(q, "AUTO_STAGE", fset, "STATE", "AUTO_STAGE");
    setFlagWord(q, "FORCE_RETENTION", fset, "STATE", "FORCE_RETENTION");
    fset.set("UPDATE_ALLOCATED", "0");
    fset.set("UPDATE_FREE", "0");
    fset.set("UPDATE_PERCENT", "0");
    if (auto error = setUpdatePercent(q, fset))
        return *error;
    // Both defaults go in before the helpers, which write only when their qualifier is present.
    fset.set("RETENTION", "DEFAULT");
    fset.set("RPL_CLASS", "none");
    if (auto error = setRetention(q, fset))
        return *error;
    if (auto error = setReplicationClass(context.model, q, fset))
        return *error;
    context.model.records("fset").push_back(std::move(fset));
    return reportReply(context, "FSET " + name + " Created");
}

CommandReply setFset(CommandContext& context)
{
    std::string name = text::upper(context.param(0));
    std::string vsetName = fsetVset(context);
    Record* found = context.model.findFset(vsetName, name);
    if (found == nullptr)
        return errorReply(MessageId::NotFound, "FSET " + name + " in VSET " + text::upper(vsetName));
    const Qualifiers& q = context.qualifiers;
    // Works on a copy so that, for example, a valid /SIZE followed by an unknown replication class
    // changes nothing.
    Record fset = *found;
    std::optional<uint64_t> size, limit;
    if (auto error = sizeValue(q, "SIZE", size))
        return *error;
    if (auto error = sizeValue(q, "LIMIT", limit))
        return *error;
    // A new limit is compared with the size the FSET has now, then put in the copy before /SIZE is
    // handled, so the new size is held to the new limit. From size 100 and limit 120, /LIMIT=200
    // /SIZE=150 passes for a noncontiguous FSET.
    if (limit) {
        if (*limit != 0 && *limit < numberField(fset, "SIZE"))
            return errorReply(MessageId::SizeLimit, "limit below the size of FSET " + name);
        fset.set("LIMIT", std::to_string(*limit));
    }
    if (size) {
        if (auto error = checkFsetSizes(fset, *size, *size != numberField(fset, "SIZE")))
            return *error;
        fset.set("SIZE", std::to_string(*size));
        // checkFsetSizes has already refused a size below the allocation, so this cannot go
        // negative: 150 with 40 allocated leaves 110.
        fset.set("GENERAL_FREE", std::to_string(*size - numberField(fset, "GENERAL_ALLOCATED")));
    }
    if (auto error = setUpdatePercent(q, fset))
        return *error;
    // Shrinks the FSET to what is allocated: size 500 with 200 allocated becomes 200 with nothing
    // free. It follows /SIZE and so overrides it.
    if (q.isSet("RELEASE")) {
        fset.set("SIZE", std::string(fset.get("GENERAL_ALLOCATED")));
        fset.set("GENERAL_FREE", "0");
    }
    setFlagWord(q, "AUTO_STAGE", fset, "STATE", "AUTO_STAGE");
    setFlagWord(q, "FORCE_RETENTION", fset, "STATE", "FORCE_RETENTION");
    if (auto error = setRetention(q, fset))
        return *error;
    if (auto error = setReplicationClass(context.model, q, fset))
        return *error;
    fset.set("MODIFIED", context.nowText());
    *found = std::move(fset);
    return reportReply(context, "FSET " + name + " Updated");
}

CommandReply setVolume(CommandContext& context)
{
    std::string query(context.param(0));
    const Qualifiers& q = context.qualifiers;
    // Works in three passes: collect the matching volumes, edit a copy of each, then write all
    // copies back. A bad value therefore changes no volume at all. The pointers hold because no
    // volume is added or removed meanwhile.
    std::vector<Record*> volumes;
    for (Record& volume : context.model.records("volume")) {
        if (!volumeMatches(query, volume.get("VOLID")))
            continue;
        // For volumes /VSET= narrows the selection and is not a change to make.
        if (auto vset = q.value("VSET"); vset && !text::equalsNoCase(*vset, volume.get("VSET")))
            continue;
        volumes.push_back(&volume);
    }
    if (volumes.empty())
        return errorReply(MessageId::VolumeBad, query);
    std::vector<Record> changed;
    for (Record* volume : volumes) {
        Record copy = *volume;
        for (std::string_view period : {"CYCLE", "DEACTIVATE", "EXPIRE"})
            if (auto error = setNumber(q, period, copy))
                return *error;
        setHold(q, copy);
        if (auto memo = q.value("MEMO"))
            copy.set("MEMO", *memo);
        std::string state(copy.get("STATE"));
        if (q.isSet("CLEANED"))
            state = text::withWord(state, "NEEDS_CLEANING", false);
        // One test covers both directions, and setting wins: with both qualifiers given the volume
        // ends up locked. The next pair works alike, with /DISABLE winning.
        if (q.isSet("WRITELOCK") || q.isSet("UNWRITELOCK"))
            state = text::withWord(state, "WRITELOCKED", q.isSet("WRITELOCK"));
        if (q.isSet("ENABLE") || q.isSet("DISABLE"))
            state = text::withWord(state, "DISABLED", q.isSet("DISABLE"));
        // The time of the last state change moves only if the state text differs; MODIFIED below
        // is updated regardless.
        if (state != copy.get("STATE")) {
            copy.set("STATE", state);
            copy.set("STATE_CHANGED", context.nowText());
        }
        copy.set("MODIFIED", context.nowText());
        changed.push_back(std::move(copy));
    }
    std::string names;
    // changed runs parallel to volumes, one copy per pointer in the same order, so the index pairs
    // them.
    for (size_t i = 0; i < volumes.size(); ++i) {
        *volumes[i] = std::move(changed[i]);
        // The name is read from the model record, since the copy has just been moved from. Names
        // are joined as "A, B".
        names += (i ? ", " : "") + std::string(volumes[i]->get("VOLID"));
    }
    return reportReply(context, "VOLUME " + names + " Updated");
}

CommandReply setDevice(CommandContext& context)
{
    std::string name = text::upper(context.param(0));
    Record* device = context.model.find("device", name);
    if (device == nullptr)
        return errorReply(MessageId::DeviceBad, name);
    // Edits the device in place, as nothing can fail once it is found. Without the qualifier or
    // its negated form the mode stays, yet the answer still says Updated.
    setFlagWord(context.qualifiers, "READ_ONLY", *device, "MODE", "READ_ONLY");
    return reportReply(context, "DEVICE " + name + " Updated");
}

namespace {

// Common body of UP and DOWN. The status is overwritten whatever it was, so repeating a command
// succeeds with the same answer.
CommandReply setDeviceStatus(CommandContext& context, std::string_view status)
{
    std::string name = text::upper(context.param(0));
    Record* device = context.model.find("device", name);
    if (device == nullptr)
        return errorReply(MessageId::DeviceBad, name);
    device->set("STATUS", std::string(status));
    return reportReply(context, "DEVICE " + name + " Updated");
}

} // namespace

CommandReply upDevice(CommandContext& context)
{
    return setDeviceStatus(context, "UP");
}

CommandReply downDevice(CommandContext& context)
{
    return setDeviceStatus(context, "DOWN");
}

} // namespace qnsim::handlers
