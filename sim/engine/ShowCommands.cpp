// SHOW: the listings, as XML documents with /XML and as plain text without.
#include "sim/engine/FilePlaces.h"
#include "sim/engine/Handlers.h"
#include "sim/engine/ListedFileRecords.h"
#include "sim/engine/PlainLockLines.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Schema.h"
#include "sim/engine/Selection.h"
#include "sim/engine/Text.h"
#include "sim/engine/XmlDocument.h"

#include <algorithm>

namespace qnsim::handlers {

namespace {

using text::Case;

Detail detailOf(const CommandContext& context)
{
    // Chooses between the full and the brief set of fields for the listings that offer both.
    return context.full() ? Detail::Full : Detail::Brief;
}

// Named objects that do not exist get the kind's own error; masks that match nothing get XTNOFIND.
MessageId notFoundFor(std::string_view mask, MessageId specific)
{
    // An empty mask counts as a mask: handlers that fall back to a session default still pass the
    // parameter as typed, so a default that matches nothing gets the general error too.
    return mask.empty() || text::hasWildcard(mask) ? MessageId::NotFound : specific;
}

// Passes a record when the qualifier gives no value or when the value, taken as a mask, matches
// the field without regard to case.
bool maskFilter(const CommandContext& context, std::string_view qualifier, std::string_view value)
{
    auto mask = context.qualifiers.value(qualifier);
    return !mask || text::matchesMask(*mask, value, Case::Insensitive);
}

// A record is held when its hold state reads "HOLD"; "YES" is read the same, as model files saved before the
// storage manager's own words were used still hold it.
bool holdFilter(const CommandContext& context, std::string_view hold)
{
    const bool held = text::equalsNoCase(hold, "HOLD") || text::equalsNoCase(hold, "YES");
    // With /HOLD only held records pass, with the negated form only the others, and without either
    // the hold state does not matter.
    if (context.qualifiers.isSet("HOLD"))
        return held;
    if (context.qualifiers.isNegated("HOLD"))
        return !held;
    return true;
}

std::string unquoted(std::string_view value)
{
    // The length check keeps a single quote character from counting as both the opening and the
    // closing one: it is returned as it is, while a pair of quotes with nothing between gives an
    // empty text.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return std::string(value.substr(1, value.size() - 2));
    return std::string(value);
}

// The volume filters of SHOW VOLUME: qualifiers that name a state word, then value filters.
bool volumeFilter(const CommandContext& context, const Record& volume)
{
    static constexpr std::pair<std::string_view, std::string_view> s_stateFilters[] = {
        {"DEACTIVATED", "DEACTIVATED"},       {"DISABLED", "DISABLED"},       {"EXPIRED", "EXPIRED"},
        {"NEEDS_CLEANING", "NEEDS_CLEANING"}, {"PERM_LOCKED", "PERM_LOCKED"}, {"RETIRE", "RETIRE"},
        {"WRITELOCKED", "WRITELOCKED"},
    };
    std::string_view state = volume.get("STATE");
    // The qualifiers add up: a volume asked for with both /RETIRE and /DISABLED needs both words
    // in its STATE.
    for (const auto& [qualifier, word] : s_stateFilters)
        if (context.qualifiers.isSet(qualifier) && !text::containsWord(state, word))
            return false;
    // No state word is looked for here: a volume counts as enabled as long as DISABLED is missing
    // from its STATE, which is why this qualifier is not in the table.
    if (context.qualifiers.isSet("ENABLED") && text::containsWord(state, "DISABLED"))
        return false;
    return holdFilter(context, volume.get("HOLD")) && maskFilter(context, "VSET", volume.get("VSET")) &&
           maskFilter(context, "LOCATION", volume.get("LOCATION")) &&
           maskFilter(context, "FREE_POOL", volume.get("FREE_POOL")) &&
           maskFilter(context, "MEMO", volume.get("MEMO")) && maskFilter(context, "DIRECTORY", volume.get("DIRECTORY"));
}

// Reads a qualifier as a date limit. An absent or blank one gives std::nullopt, which
// versionFilter takes as no limit.
std::optional<QnTime> dateQualifier(const CommandContext& context, std::string_view name)
{
    auto value = context.qualifiers.value(name);
    if (!value || text::trim(*value).empty())
        return std::nullopt;
    return parseCommandDate(*value);
}

// Strictly earlier than the limit. A text that does not parse as a date is not before anything, so
// callers that negate the result treat such a date as not earlier.
bool before(std::string_view date, QnTime limit)
{
    auto time = parseQnDate(date);
    return time && *time < limit;
}

// The file filters of SHOW FILE that look at one version.
bool versionFilter(const CommandContext& context, const SiteModel& model, const Record& flat)
{
    std::string_view status = flat.get("STATUS");
    // Compared both ways: without /DELETED the deleted versions are hidden, with it the live ones
    // are.
    if (context.qualifiers.isSet("DELETED") != text::containsWord(status, "DELETED"))
        return false;
    if (context.qualifiers.isSet("DAMAGED") && !text::containsWord(status, "DAMAGED"))
        return false;
    static constexpr std::string_view s_descriptorWords[] = {"BUFFERED", "RESIDENT", "BKP_ATTR"};
    // Each descriptor word works in three ways: the qualifier demands the word, its negated form
    // forbids it, and leaving it out accepts both.
    for (std::string_view word : s_descriptorWords) {
        bool has = text::containsWord(flat.get("DESCRIPTOR"), word);
        if ((context.qualifiers.isSet(word) && !has) || (context.qualifiers.isNegated(word) && has))
            return false;
    }
    if (auto volume = context.qualifiers.value("VOLUME")) {
        // One extent on the volume is enough, and a version without extents is on none. A query
        // without a side, such as OEB001, also finds an extent on OEB001:B.
        bool onVolume = std::any_of(flat.children().begin(), flat.children().end(), [&](const Record& extent) {
            return volumeMatches(*volume, extent.get("EXTENT_LOCATION"));
        });
        if (!onVolume)
            return false;
    }
    // /BEFORE leaves the limit itself out and /SINCE includes it: a version dated exactly at the
    // limit fails the first and passes the second. Given together they cut out a period.
    if (auto limit = dateQualifier(context, "BEFORE"); limit && !before(flat.get("DATE"), *limit))
        return false;
    if (auto limit = dateQualifier(context, "SINCE"); limit && before(flat.get("DATE"), *limit))
        return false;
    // A version that was never read, with LASTACCESS "none" or empty, counts as unused whatever
    // the limit; any other needs its last access before the limit.
    if (auto limit = dateQualifier(context, "UNUSED")) {
        std::string_view access = flat.get("LASTACCESS");
        if (!text::equalsNoCase(access, "none") && !access.empty() && !before(access, *limit))
            return false;
    }
    return placeFilter(context.qualifiers, model, flat);
}

} // namespace

// Without a parameter the session's own account is listed. The mask handed on for the error is
// still the typed one, so a missing named account gives AccountBad and a missing default NotFound.
CommandReply showAccount(CommandContext& context)
{
    std::string mask(context.param(0));
    std::vector<Record> accounts = selectByMask(context.model, "account", "ACCOUNT",
                                                mask.empty() ? std::string_view(context.session.account) : mask);
    return listRecords(context, "account", accounts, detailOf(context), notFoundFor(mask, MessageId::AccountBad), mask);
}

CommandReply showGroup(CommandContext& context)
{
    std::string mask(context.param(0));
    // Without a parameter the session's group is the mask, and "none" would be searched for as if
    // it were a group's name, so it is answered before the search.
    if (mask.empty() && text::equalsNoCase(context.session.group, "none"))
        return errorReply(MessageId::NotFound, "the session has no default group");
    std::vector<Record> groups =
        selectByMask(context.model, "group", "GROUP", mask.empty() ? std::string_view(context.session.group) : mask);
    return listRecords(context, "group", groups, Detail::Full, notFoundFor(mask, MessageId::GroupBad), mask);
}

CommandReply showVset(CommandContext& context)
{
    std::string mask(context.param(0));
    std::vector<Record> vsets = selectByMask(context.model, "vset", "VSET", mask);
    // A volume set stays in the listing when it passes the hold filter and all of the mask
    // filters; one miss removes it. These are copies, so the model keeps its records.
    std::erase_if(vsets, [&](const Record& vset) {
        return !holdFilter(context, vset.get("HOLD")) || !maskFilter(context, "DIRECTORY", vset.get("DIRECTORY")) ||
               !maskFilter(context, "LIBRARY", vset.get("LIBRARY")) ||
               !maskFilter(context, "MEDIA", vset.get("MEDIA")) || !maskFilter(context, "MEMO", vset.get("MEMO"));
    });
    return listRecords(context, "vset", vsets, detailOf(context), MessageId::NotFound, mask);
}

CommandReply showFset(CommandContext& context)
{
    std::string mask(context.param(0));
    // /VSET wins over the session's default volume set, and a default of "none" or empty lifts the
    // restriction by becoming "*".
    std::string vsetMask = context.qualifiers.valueOr("VSET", defaultMask(context.session.vset));
    std::vector<Record> fsets = selectByMask(context.model, "fset", "FSET", mask);
    std::erase_if(
        fsets, [&](const Record& fset) { return !text::matchesMask(vsetMask, fset.get("VSET"), Case::Insensitive); });
    return listRecords(context, "fset", fsets, detailOf(context), MessageId::NotFound, mask);
}

CommandReply showPartition(CommandContext& context)
{
    std::string fset(context.param(0));
    std::string vsetMask = context.qualifiers.valueOr("VSET", defaultMask(context.session.vset));
    // The parameter names the file set whose partitions are wanted, so it is matched against FSET;
    // the volume set narrows the result afterwards, as in showFset.
    std::vector<Record> partitions = selectByMask(context.model, "partition", "FSET", fset);
    std::erase_if(partitions, [&](const Record& partition) {
        return !text::matchesMask(vsetMask, partition.get("VSET"), Case::Insensitive);
    });
    return listRecords(context, "partition", partitions, Detail::Full, MessageId::NotFound, fset);
}

CommandReply showVolume(CommandContext& context)
{
    std::string query(context.param(0));
    std::vector<Record> volumes;
    // Remembers whether the query met a volume at all, apart from whether the filters kept one. If
    // OEB001 exists but is not retired, asking for it with /RETIRE gives NotFound; an id no volume
    // has gives VolumeBad.
    bool anyWithId = false;
    for (const Record& volume : context.model.records("volume")) {
        if (!volumeMatches(query, volume.get("VOLID")))
            continue;
        anyWithId = true;
        if (volumeFilter(context, volume))
            volumes.push_back(volume);
    }
    MessageId notFound = anyWithId ? MessageId::NotFound : notFoundFor(query, MessageId::VolumeBad);
    return listRecords(context, "volume", volumes, detailOf(context), notFound, query);
}

CommandReply showFile(CommandContext& context)
{
    // A parameter that is present but empty is an error, whereas leaving it out lists every name.
    if (!context.params.empty() && context.param(0).empty())
        return errorReply(MessageId::FileNameBad, "empty file name");
    std::string nameMask = context.params.empty() ? "*" : std::string(context.param(0));
    std::string groupMask = context.qualifiers.valueOr("GROUP", defaultMask(context.session.group));
    std::string vsetMask = context.qualifiers.valueOr("VSET", "*");
    std::string fsetMask = context.qualifiers.valueOr("FSET", "*");
    // Without /VERSION just the newest version is listed; "*" lists them all.
    std::string version = context.qualifiers.valueOr("VERSION", "0");
    // Appends the chosen versions of the given files to the result. It runs once for the catalogue
    // and once for the store, so that both go through the same masks and filters.
    auto select = [&](const std::vector<Record>& files, std::vector<Record>& versions) {
        for (const Record& file : files) {
            if (!text::matchesMask(nameMask, file.get("FILE"), Case::Sensitive) ||
                !text::matchesMask(groupMask, file.get("GROUP"), Case::Insensitive))
                continue;
            for (size_t i = 0; i < file.children().size(); ++i) {
                // versionIndex counts among the deleted versions when /DELETED is set and among
                // the live ones otherwise. When it finds none, its std::nullopt differs from every
                // index and the file adds nothing.
                if (version != "*" && versionIndex(file, version, context.qualifiers.isSet("DELETED")) != i)
                    continue;
                Record flat = flattenVersion(file, i);
                // Matched on the flattened record, so a version's own VSET or FSET takes
                // precedence over the file's.
                if (text::matchesMask(vsetMask, flat.get("VSET"), Case::Insensitive) &&
                    text::matchesMask(fsetMask, flat.get("FSET"), Case::Insensitive) &&
                    versionFilter(context, context.model, flat))
                    versions.push_back(std::move(flat));
            }
        }
    };
    // The store's files are the ones GET serves: a catalogue entry of a name the store holds gives way to them.
    std::vector<Record> stored;
    // The pointer may be null and the function it points to may be empty; in both cases there is
    // no store and the catalogue stands alone.
    if (context.listedFiles != nullptr && *context.listedFiles)
        stored = listedFileRecords((*context.listedFiles)());
    std::vector<Record> catalogue = context.model.records("file");
    // The whole entry goes, with all its versions, when name and group both agree. Names are
    // compared with their case and groups without, as the masks above do.
    std::erase_if(catalogue, [&](const Record& file) {
        return std::any_of(stored.begin(), stored.end(), [&](const Record& kept) {
            return kept.get("FILE") == file.get("FILE") && text::equalsNoCase(kept.get("GROUP"), file.get("GROUP"));
        });
    });
    std::vector<Record> versions;
    // The catalogue's versions are listed first and the store's after them, each in the order they
    // are held.
    select(catalogue, versions);
    select(stored, versions);

    Children children = context.qualifiers.isSet("EXTENT") ? Children::Include : Children::Omit;
    // An empty result takes this way even for plain text, because listRecords is given the error
    // to answer with.
    if (context.xml() || versions.empty())
        return listRecords(context, "version", versions, detailOf(context), MessageId::NotFound, nameMask, children);
    // Plain text: every record as the clients' listing readers take it (FILE="name" GROUP=..., one word a value).
    CommandReply reply;
    const KindSchema& schema = schemaOf("version");
    const auto fields = context.full() ? schema.full() : schema.brief();
    for (size_t i = 0; i < versions.size(); ++i)
        for (std::string& line : listedFileLines(versions[i], fields, children))
            reply.lines.push_back(std::move(line));
    return reply;
}

CommandReply showLocks(CommandContext& context)
{
    std::string mask(context.param(0));
    std::vector<Record> locks = selectByMask(context.model, "lock", "FID", mask);
    // Plain text has its own line format, but an empty result still goes through listRecords for
    // its NotFound answer.
    if (context.xml() || locks.empty())
        return listRecords(context, "lock", locks, Detail::Full, MessageId::NotFound, mask);
    CommandReply reply;
    for (const Record& lock : locks)
        for (std::string& line : plainLockLines(lock))
            reply.lines.push_back(std::move(line));
    return reply;
}

CommandReply showSchedule(CommandContext& context)
{
    std::string mask(context.param(0));
    return listRecords(context, "schedule", selectByMask(context.model, "schedule", "ID", mask), Detail::Full,
                       MessageId::NotFound, mask);
}

CommandReply showSystem(CommandContext& context)
{
    std::string mask = context.params.empty() ? "*" : std::string(context.param(0));
    // Refused just for RELEASE asked by name in plain text. The XML form, or a mask such as "*"
    // that also covers it, is answered as usual.
    if (context.model.switches().releasePrivilegeError && !context.xml() && text::equalsNoCase(mask, "RELEASE"))
        return errorReply(MessageId::NoPrivilege, "SHOW SYSTEM RELEASE");
    // These point into the model's own section, so nothing may change that section before the
    // reply is built.
    std::vector<const NamedValue*> matching;
    for (const NamedValue& parameter : context.model.section("parameters"))
        if (text::matchesMask(mask, parameter.name, Case::Insensitive))
            matching.push_back(&parameter);
    if (matching.empty())
        return errorReply(MessageId::NotFound, "system parameter " + text::upper(mask));
    CommandReply reply;
    if (context.xml()) {
        XmlDocument document("SYSTEM");
        for (const NamedValue* parameter : matching) {
            document.beginElement("SYSINFO");
            document.field("SYSNAME", parameter->name);
            // The XML form drops the quotes around a value and the plain form below keeps them: a
            // stored "abc" with quotes appears as abc here and as "abc" there.
            document.field("SYSVAL", unquoted(parameter->value));
            document.endElement();
        }
        reply.lines = document.finish();
        return reply;
    }
    for (const NamedValue* parameter : matching)
        reply.lines.push_back(parameter->name + " = " + parameter->value);
    return reply;
}

CommandReply showTime(CommandContext& context)
{
    // The text comes from the command's context rather than from the system clock directly, so a
    // fixed clock shows here too.
    return linesReply({context.nowText()});
}

CommandReply showUser(CommandContext& context)
{
    const SessionState& own = context.session;
    // Without a parameter the session describes itself, in a fixed choice of fields. With one, all
    // sessions and the model's user records are searched by account instead.
    if (context.params.empty()) {
        const Record* account = context.model.find("account", own.account);
        Record user("user");
        user.set("UID", own.uid);
        user.set("AID", own.account);
        user.set("GROUP", own.group);
        user.set("VSET", own.vset);
        user.set("FSET", own.fset);
        // The privileges appear as the account record writes them, and "NONE" stands in when the
        // model has no such account.
        user.set("PRIVILEGE", account ? std::string(account->get("PRIVILEGE")) : "NONE");
        user.set("CONSOLE", own.console ? "ENABLED" : "DISABLED");
        user.set("COMMAND", own.command);
        static constexpr std::string_view s_fields[] = {"UID",  "AID",       "GROUP",   "VSET",
                                                        "FSET", "PRIVILEGE", "CONSOLE", "COMMAND"};
        if (!context.xml())
            return linesReply(plainRecordLines(user, {std::begin(s_fields), std::end(s_fields)}));
        XmlDocument document("USERS");
        document.record("USERINFO", user, s_fields);
        return linesReply(document.finish());
    }
    std::string mask(context.param(0));
    std::vector<Record> users;
    auto addSession = [&](const SessionState& session) {
        Record user("user");
        user.set("UID", session.uid);
        user.set("AID", session.account);
        user.set("GROUP", session.group);
        user.set("VSET", session.vset);
        user.set("FSET", session.fset);
        user.set("CONSOLE", session.console ? "ENABLED" : "DISABLED");
        user.set("COMMAND", session.command);
        const Record* account = context.model.find("account", session.account);
        // The account's list is applied to an empty set and written out again by formatPrivileges.
        // A missing account, or a list that cannot be applied, counts as no privileges.
        user.set("PRIVILEGE",
                 formatPrivileges(account ? applyPrivilegeList(0, account->get("PRIVILEGE")).valueOr(0) : 0));
        users.push_back(std::move(user));
    };
    // /NOCURRENT leaves the asking session out; otherwise it comes first, before the other
    // sessions and the model's user records.
    if (!context.qualifiers.isSet("NOCURRENT"))
        addSession(own);
    for (const SessionState& session : context.otherSessions)
        addSession(session);
    for (const Record& user : context.model.records("user"))
        users.push_back(user);
    // Done last so that one test covers sessions and model records alike. The mask is compared
    // with the account in AID, not with the UID.
    std::erase_if(users,
                  [&](const Record& user) { return !text::matchesMask(mask, user.get("AID"), Case::Insensitive); });
    return listRecords(context, "user", users, detailOf(context), MessageId::NotFound, mask);
}

CommandReply showConfiguration(CommandContext& context)
{
    // The order of the kinds is the order of the listing, in both forms.
    static constexpr std::string_view s_kinds[] = {"hardware", "software", "device"};
    CommandReply reply;
    // A site without such records gets an empty reply in plain text, not an error.
    if (!context.xml()) {
        for (std::string_view kind : s_kinds)
            for (const Record& record : context.model.records(kind))
                for (std::string& line : plainRecordLines(record, schemaOf(kind).full()))
                    reply.lines.push_back(std::move(line));
        return reply;
    }
    XmlDocument document("CONFIGURATION");
    for (std::string_view kind : s_kinds) {
        // The schema gives the name of the element as well as its fields, so the three kinds share
        // one document under different elements.
        const KindSchema& schema = schemaOf(kind);
        auto fields = schema.full();
        for (const Record& record : context.model.records(kind))
            document.record(schema.element, record, fields);
    }
    reply.lines = document.finish();
    return reply;
}

CommandReply showDevice(CommandContext& context)
{
    // Looked at before anything else, so the reply has no lines whether or not the device exists,
    // with /XML as well.
    if (context.model.switches().emptyStatus)
        return {};
    std::string mask(context.param(0));
    std::vector<Record> devices = selectByMask(context.model, "device", "DEVICE", mask);
    // A device asked for by name and not found gives DeviceBad; an empty or wildcard mask without
    // a match gives NotFound.
    if (context.xml() || devices.empty())
        return listRecords(context, "device", devices, detailOf(context), notFoundFor(mask, MessageId::DeviceBad),
                           mask);
    // The plain device list is one line per device in the form the console server reads for its device document.
    CommandReply reply;
    // MODE and MEDIA stand in parentheses even when they are empty, which keeps the shape of the
    // line the same for every device.
    for (const Record& device : devices)
        reply.lines.push_back("DEVICE=" + std::string(device.get("DEVICE")) +
                              " STATUS=" + std::string(device.get("STATUS")) + " MODE=(" +
                              std::string(device.get("MODE")) + ") MEDIA=(" + std::string(device.get("MEDIA")) + ")");
    return reply;
}

} // namespace qnsim::handlers
