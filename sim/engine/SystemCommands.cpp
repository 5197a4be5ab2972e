// System parameters, session defaults, the scheduler, HELP, the site procedures run by RUN, and the commands the
// console server sends on its own (MONITOR, SERVICE).
#include "sim/engine/CommandTable.h"
#include "sim/engine/Handlers.h"
#include "sim/engine/MonitorActivity.h"
#include "sim/engine/MonitorStep.h"
#include "sim/engine/ParameterFamilies.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Schema.h"
#include "sim/engine/ScriptRunner.h"
#include "sim/engine/Text.h"
#include "sim/engine/XmlDocument.h"

#include <algorithm>
#include <array>
#include <set>

namespace qnsim::handlers {

namespace {

using text::Case;

// Commands the scheduler accepts after "!", as the schedule dialog offers them. Lines of commands that the
// engine itself runs are also checked against their table entry.
constexpr std::array<std::string_view, 33> s_schedulable = {
    "ARCHIVE",
    "BACKUP",
    "CATALOG VSET",
    "CHECKPOINT",
    "CREATE BACKUP",
    "DOWN DEVICE",
    "ERASE VOLUME",
    "ERASE VSET",
    "EXPORT",
    "EXTRACT DIRECTORY",
    "IMPORT",
    "MESSAGE",
    "MIGRATE",
    "MOVE VOLUME",
    "MOVE VSET",
    "NEWLOG",
    "PURGE",
    "RECOVER VOLUME",
    "RELOCATE",
    "REMOVE FILE",
    "REPLICATE",
    "RESTORE DIRECTORY",
    "RETIRE VOLUME",
    "RUN",
    "SET FILE",
    "SET SYSTEM",
    "SET VOLUME",
    "SHUTDOWN",
    "UNCATALOG VOLUME",
    "UNCATALOG VSET",
    "UP DEVICE",
    "VALIDATE VOLUME",
    "STAGE",
};

// One row of the table that returnCodeHelp() scans. The code is a signed int there, while the code
// typed in a HELP command is parsed to an unsigned number, so the comparison casts it; codes must
// therefore stay non-negative.
struct ReturnCode
{
    int code;
    std::string_view text;
};

// The array size is deduced from the rows, so a row can be added without touching a count, unlike
// s_schedulable above, whose size is written out. The lookup is a linear scan for an equal code,
// so the ascending order is for readers only.
constexpr std::array s_returnCodes = {
    ReturnCode{775, "File not found."},
    ReturnCode{2065, "Invalid account or password."},
    ReturnCode{2066, "The storage manager software is not active."},
    ReturnCode{2188, "Record too long."},
    ReturnCode{2208, "Size estimate too small."},
    ReturnCode{4458, "Write estimate too small."},
    ReturnCode{4495, "No space left in the VSET."},
    ReturnCode{4943, "Not a VRAM-format file."},
    ReturnCode{4945, "A VRAM-format file cannot be read sequentially."},
    ReturnCode{5650, "End of file."},
};

// Builds the refusal for a command that may not be scheduled. scheduleCommand() uses it for a
// missing command and for whatever reason checkScheduledCommand() gives; bad /START= and
// /SCHEDULE= values get plain error replies without the marker line.
CommandReply scheduleError(std::string_view reason)
{
    // The schedule dialog looks for the marker between backslashes; the line separator gives the first one.
    CommandReply reply = errorReply(MessageId::ScheduledCommand, reason);
    // The marker has to be a line of its own after the error text, because the separator that
    // precedes it is part of what the dialog matches.
    reply.lines.push_back("SCHEDULED COMMAND ERROR\\");
    return reply;
}

// Returns nothing when the command may be scheduled, otherwise the reason as text for
// scheduleError(). The checks go from cheap to specific: the line must parse, hold a word, be on
// the s_schedulable list, and, if the engine's table knows it, have qualifiers and a parameter
// count that fit its entry. Nothing is run here.
std::optional<std::string> checkScheduledCommand(std::string_view command, std::pair<int, int> release)
{
    auto line = parseCommandLine(command);
    if (!line)
        return line.error().text;
    // Guards the words[0] access below; a line can parse without holding any word.
    if (line->words.empty())
        return "no command after \"!\"";
    std::string first = text::upper(line->words[0].text);
    // The list mixes one-word and two-word entries, so both forms are tried. "move volume ABC"
    // gives "MOVE" and "MOVE VOLUME", and the second is listed; "backup X" gives "BACKUP" and
    // "BACKUP X", and the first is listed. A one-word line uses the same text for both. The
    // comparison is on whole words, so an abbreviated keyword is not found in the list.
    std::string both = line->words.size() > 1 ? first + " " + text::upper(line->words[1].text) : first;
    bool listed = std::find(s_schedulable.begin(), s_schedulable.end(), first) != s_schedulable.end() ||
                  std::find(s_schedulable.begin(), s_schedulable.end(), both) != s_schedulable.end();
    if (!listed)
        return "\"" + both + "\" cannot be scheduled";
    // The release takes part in the lookup, so the table entry checked is the one that applies to
    // the simulated site.
    auto match = lookupCommand(*line, release);
    if (!match)
        return std::nullopt; // a command the engine does not model: the scheduler takes it as it stands
    auto qualifiers = resolveQualifiers(line->qualifiers, match->spec->qualifiers, true);
    if (!qualifiers)
        return qualifiers.error().text;
    // What remains after the command's own keywords are its parameters: three words with two used
    // as keywords leave one. The subtraction is unsigned and relies on wordsUsed never exceeding
    // the number of words.
    size_t parameters = line->words.size() - match->wordsUsed;
    if (parameters < match->spec->minParameters || parameters > match->spec->maxParameters)
        return "wrong number of parameters";
    return std::nullopt;
}

// Accepts the four fixed words or a prefix followed by a number, in either case: "daily:2" becomes
// "DAILY:2" and "2" is parsed. Only the form is checked, not the range of the number.
bool validFrequency(std::string_view code)
{
    // The upper-cased copy must live for the whole function, since the number is parsed from a
    // view into it.
    std::string upper = text::upper(code);
    if (upper == "NONE" || upper == "WEEKDAYS" || upper == "SATSUN" || upper == "EOM")
        return true;
    for (std::string_view prefix : {"HOURLY:", "DAILY:", "MONTHLY:"})
        if (upper.starts_with(prefix))
            return text::parseNumber(std::string_view(upper).substr(prefix.size())).has_value();
    return false;
}

// Takes one more than the highest ID in the model, so events with IDs 3 and 7 give "8", and an
// empty schedule gives "1". An ID that is not a number counts as 0 and does not get in the way. No
// counter is kept: once event 7 is removed, the next ID is 4.
std::string nextScheduleId(const SiteModel& model)
{
    uint64_t highest = 0;
    for (const Record& event : model.records("schedule"))
        highest = std::max(highest, text::parseNumber(event.get("ID")).value_or(0));
    return std::to_string(highest + 1);
}

// The heading after which a help text lists its topics, sub-topics or qualifiers; the readers of the help look for it.
constexpr std::string_view s_moreHelp = "Additional information available:";

// Words laid out in lines of at most 78 characters, each word followed by a blank, as the help texts list them.
void appendWordLines(std::vector<std::string>& lines, const std::vector<std::string>& words)
{
    // Starts with one blank, and each word brings one before and one after, so words are indented
    // by two blanks and separated by two.
    std::string line = " ";
    for (const std::string& word : words) {
        // The 2 stands for the blanks around the word. With 70 characters in the line, a word of 6
        // makes exactly 78 and still fits; a word of 7 makes 79 and starts a new line.
        if (line.size() + word.size() + 2 > 78) {
            lines.push_back(line);
            line = " ";
        }
        line += " " + word + " ";
    }
    // The loop only pushes lines that overflowed, so the last one is added here. For an empty word
    // list this is a single line holding one blank.
    lines.push_back(line);
}

// Help topics come from the command table, so that they list exactly what the engine runs.
std::vector<std::string> topicLines()
{
    // A set, because a verb with several objects has several table entries but should be listed
    // once, and because it sorts the topics. The two seeded names are the topics that help()
    // answers itself before it turns to the command table.
    std::set<std::string> topics{"RETURN_CODE", "SYSTEM_PARAM"};
    for (const CommandSpec& spec : commandTable())
        topics.emplace(spec.verb);
    std::vector<std::string> lines{std::string(s_moreHelp)};
    appendWordLines(lines, {topics.begin(), topics.end()});
    return lines;
}

// Answers in three ways: without a topic it introduces the parameters and lists them all; a topic
// known as a family gets the family's text; any other topic is looked up as a single parameter and
// shown with its current value. The values come from the model, so the help reflects earlier SET
// SYSTEM commands.
CommandReply systemParameterHelp(const SiteModel& model, std::string_view topic)
{
    if (topic.empty()) {
        std::vector<std::string> lines{"SYSTEM_PARAM",
                                       "   System parameters set how Arkelon runs. SHOW SYSTEM lists them, "
                                       "SET SYSTEM <name> <value> changes one.",
                                       "   o Read-only parameters describe the Quarry Node release and the site.",
                                       "   o Parameters that come in families have one topic for the family.",
                                       "   o Other parameters take effect at once.",
                                       "  Additional information available:"};
        std::string names = " ";
        for (const NamedValue& parameter : model.section("parameters")) {
            // The same 78-character rule as in appendWordLines(), applied directly to the names in
            // the model's section, in the order they are stored there.
            if (names.size() + parameter.name.size() + 2 > 78) {
                lines.push_back(names);
                names = " ";
            }
            names += " " + parameter.name + " ";
        }
        lines.push_back(names);
        return linesReply(std::move(lines));
    }
    // Families are asked first, so a topic that is both a family and a single parameter gets the
    // family text.
    if (std::optional<std::vector<std::string>> family = parameterFamilyHelp(model, topic)) {
        // The family text comes without the topic heading that the other replies carry as their
        // first line, so it is put in front here.
        family->insert(family->begin(), "SYSTEM_PARAM");
        return linesReply(std::move(*family));
    }
    auto value = model.parameter(topic);
    if (!value)
        return linesReply({"Sorry, no documentation on SYSTEM_PARAM " + text::upper(topic)});
    return linesReply({"SYSTEM_PARAM", "  " + text::upper(topic),
                       "   The " + text::upper(topic) + " system parameter. Its value is " + *value + "."});
}

// Looks up one return code by number. Text that does not parse leaves the number empty, no row can
// match, and the reply falls through to the "no documentation" line, which repeats the code as
// typed.
CommandReply returnCodeHelp(std::string_view code)
{
    auto number = text::parseNumber(code);
    for (const ReturnCode& entry : s_returnCodes)
        if (number && static_cast<uint64_t>(entry.code) == *number)
            return linesReply({"RETURN_CODE", "  " + std::to_string(entry.code) + "  " + std::string(entry.text)});
    return linesReply({"Sorry, no documentation on RETURN_CODE " + std::string(code)});
}

// The format line of a command: its keywords, then its parameters ("[name]" when it may go without).
std::string formatLine(const CommandSpec& spec)
{
    std::string line(spec.verb);
    if (!spec.object.empty())
        line += " " + std::string(spec.object);
    // Required parameters come first, so the index alone tells whether one is optional: a minimum
    // of 1 and a maximum of 2 give " name [value]". Only two placeholder names exist, hence the
    // cap at 2 whatever the maximum is.
    for (uint8_t parameter = 0; parameter < spec.maxParameters && parameter < 2; ++parameter) {
        const std::string name = parameter == 0 ? "name" : "value";
        line += parameter < spec.minParameters ? " " + name : " [" + name + "]";
    }
    return line;
}

// A command's qualifiers as its help lists them: "/UNUSED=?" (a value that may be left out) shows as "/UNUSED=".
std::vector<std::string> qualifierWords(std::string_view qualifiers)
{
    std::vector<std::string> words;
    for (std::string_view word : text::words(qualifiers)) {
        // Trims only the local view; the qualifier text in the command table stays as it is.
        if (word.ends_with('?'))
            word.remove_suffix(1);
        words.emplace_back(word);
    }
    return words;
}

// HELP <verb>: a verb with object keywords lists them; a verb without one, or HELP <verb> <object>, gives the
// command's summary, its format line and its qualifiers.
CommandReply commandHelp(const std::vector<Word>& words)
{
    // The request in capitals, words joined by single blanks, kept for the "no documentation"
    // reply. The caller must pass at least one word, as words[0] is read below; help() handles the
    // empty case before it comes here.
    std::string topic;
    for (const Word& word : words)
        topic += (topic.empty() ? "" : " ") + text::upper(word.text);
    // Holds pointers into the command table, not copies, so the table must outlive this call.
    std::vector<const CommandSpec*> specs;
    for (const CommandSpec& spec : commandTable()) {
        if (!matchesKeyword(words[0].text, spec.verb, spec.verbMinimum))
            continue;
        // The order of the conditions matters: words[1] is only read when there is a second word.
        // An entry without an object is taken even if a second word was given; the check after the
        // loop then refuses that request.
        if (words.size() == 1 || spec.object.empty() || matchesKeyword(words[1].text, spec.object, spec.objectMinimum))
            specs.push_back(&spec);
    }
    // Refuses an unknown verb or object, more than two words, and a second word after a verb that
    // takes no object. The emptiness test has to come first, because front() may not be called on
    // an empty vector.
    if (specs.empty() || words.size() > 2 || (words.size() == 2 && specs.front()->object.empty()))
        return linesReply({"Sorry, no documentation on " + topic});
    // If several entries match, for instance through an abbreviation, table order decides which
    // one is described.
    const CommandSpec& first = *specs.front();
    // A lone verb whose first entry has an object gets the list of objects instead of a format
    // line, since each object is a command with its own summary and qualifiers.
    if (words.size() == 1 && !first.object.empty()) {
        std::vector<std::string> objects;
        for (const CommandSpec* spec : specs)
            objects.emplace_back(spec->object);
        std::vector<std::string> lines{std::string(first.verb),
                                       "  The " + std::string(first.verb) + " command works on these objects.",
                                       "  " + std::string(s_moreHelp)};
        appendWordLines(lines, objects);
        return linesReply(std::move(lines));
    }
    std::string title(first.verb);
    if (!first.object.empty())
        title += " " + std::string(first.object);
    std::vector<std::string> lines{title, "  " + std::string(first.summary), "  Format:", "    " + formatLine(first)};
    if (!first.qualifiers.empty()) {
        lines.push_back("  " + std::string(s_moreHelp));
        appendWordLines(lines, qualifierWords(first.qualifiers));
    }
    return linesReply(std::move(lines));
}

// Lets numeric XML fields show 0 where the model has no value. The result is a view of the
// argument or of a literal, so it is only valid while the argument's storage is.
std::string_view orZero(std::string_view value)
{
    return value.empty() ? "0" : value;
}

// Libraries and drives share the "device" records and are told apart by the shape of their ID. A
// library has three characters starting with L, such as "L01". The length is tested first, so the
// index is valid for an empty ID.
bool isLibrary(std::string_view id)
{
    return id.size() == 3 && (id[0] == 'L' || id[0] == 'l');
}

// A drive has six characters with D as the fourth, such as "L01D02". Its first three characters
// are the ID of its library, which addDrivesAndLibraries() relies on.
bool isDrive(std::string_view id)
{
    return id.size() == 6 && (id[3] == 'D' || id[3] == 'd');
}

// Writes the HGSSTOR element from two passes over the model: the library devices give the number
// of slots, the volumes give everything else. Numbers that are missing or unreadable count as 0,
// so an incomplete record lowers a sum but does not stop the report.
void addStorageSummary(XmlDocument& document, const SiteModel& model)
{
    uint64_t slots = 0;
    for (const Record& device : model.records("device"))
        if (isLibrary(device.get("DEVICE")))
            slots += text::parseNumber(device.get("SLOTS")).value_or(0);
    uint64_t inLibraries = 0, online = 0, blank = 0, libraryFree = 0, libraryTotal = 0, fixedFree = 0, fixedTotal = 0;
    for (const Record& volume : model.records("volume")) {
        std::string_view location = volume.get("LOCATION");
        uint64_t free = text::parseNumber(volume.get("GENERAL_FREE")).value_or(0);
        uint64_t allocated = text::parseNumber(volume.get("GENERAL_ALLOCATED")).value_or(0);
        // Blank depends only on the allocated space, not on the location, so an offline volume can
        // be blank too.
        if (allocated == 0)
            ++blank;
        // The first letter of LOCATION sorts the volumes: L is in a library, F is counted in the
        // fixed totals, and anything else, including an empty location, is offline. A library
        // volume with 300 free and 700 allocated adds 300 to LFREE and 1000 to LTOTAL.
        if (!location.empty() && (location[0] == 'L' || location[0] == 'F')) {
            ++online;
            bool library = location[0] == 'L';
            inLibraries += library ? 1 : 0;
            (library ? libraryFree : fixedFree) += free;
            (library ? libraryTotal : fixedTotal) += free + allocated;
        }
    }
    // Each volume is counted at most once as online and once as blank, so the subtractions from
    // this total cannot go below zero.
    uint64_t total = model.records("volume").size();
    document.beginElement("HGSSTOR");
    // The counters are unsigned, so the comparison comes first: 10 slots with 12 volumes placed in
    // libraries give 0 instead of wrapping to a huge number.
    document.field("SLOTSEMPTY", std::to_string(slots > inLibraries ? slots - inLibraries : 0));
    document.field("SLOTSFULL", std::to_string(inLibraries));
    document.field("SLOTSTOTAL", std::to_string(slots));
    document.field("VOLSOFFLINE", std::to_string(total - online));
    document.field("VOLSONLINE", std::to_string(online));
    document.field("VOLSTOTAL", std::to_string(total));
    document.field("LFREE", std::to_string(libraryFree) + "KB");
    document.field("LTOTAL", std::to_string(libraryTotal) + "KB");
    document.field("FFREE", std::to_string(fixedFree) + "KB");
    document.field("FTOTAL", std::to_string(fixedTotal) + "KB");
    document.field("VOLSBLANK", std::to_string(blank));
    document.field("VOLSUSED", std::to_string(total - blank));
    document.endElement();
}

// Writes one HGSDRV element per drive, then one HGSLIB element per library. The library counts are
// not stored in the model; they are worked out again from the drive records each time, so they
// agree with the drive rows before them.
void addDrivesAndLibraries(XmlDocument& document, const SiteModel& model)
{
    const auto& devices = model.records("device");
    for (const Record& drive : devices) {
        std::string_view id = drive.get("DEVICE");
        if (!isDrive(id))
            continue;
        document.beginElement("HGSDRV");
        document.field("DRVID", id);
        document.field("DRVSTAT", drive.get("STATUS"));
        // Depends on the volume alone: a drive that is down but still holds a volume shows as
        // LOADED here, though its library counts it under LIBNA.
        document.field("DRVMODE", drive.get("VOLID").empty() ? "EMPTY" : "LOADED");
        document.field("DRVVOLID", drive.get("VOLID"));
        document.field("DRVLOAD", orZero(drive.get("LOADS")));
        document.field("DRVREAD", orZero(drive.get("READ_MB")));
        document.field("DRVWRI", orZero(drive.get("WRITTEN_MB")));
        document.endElement();
    }
    for (const Record& library : devices) {
        std::string_view id = library.get("DEVICE");
        if (!isLibrary(id))
            continue;
        int drives = 0, down = 0, empty = 0, loaded = 0, busy = 0;
        for (const Record& drive : devices) {
            // Matches a drive to its library by prefix, ignoring case: "L01D02" belongs to "L01".
            // The substr() is only reached for IDs that isDrive() has found to be six characters
            // long.
            if (!isDrive(drive.get("DEVICE")) || !text::equalsNoCase(drive.get("DEVICE").substr(0, 3), id))
                continue;
            ++drives;
            if (text::equalsNoCase(drive.get("BUSY"), "YES"))
                ++busy;
            // Each drive falls into exactly one of down, empty or loaded, so the three add up to
            // LIBDRIVES. Status is tested first, which makes a drive that is not UP count as down
            // whatever it holds. BUSY is counted apart from these three.
            if (!text::equalsNoCase(drive.get("STATUS"), "UP"))
                ++down;
            else if (drive.get("VOLID").empty())
                ++empty;
            else
                ++loaded;
        }
        document.beginElement("HGSLIB");
        document.field("LIBID", id);
        document.field("LIBSTAT", library.get("STATUS"));
        document.field("LIBDRIVES", std::to_string(drives));
        document.field("LIBBUSY", std::to_string(busy));
        document.field("LIBIDLE", std::to_string(loaded));
        document.field("LIBEMPTY", std::to_string(empty));
        document.field("LIBNA", std::to_string(down));
        document.field("LIBLOADS", orZero(library.get("LOADS")));
        document.field("LIBEXCH", orZero(library.get("EXCHANGES")));
        document.endElement();
    }
}

} // namespace

// Changes a parameter that already exists and never creates one. The section is taken by
// reference, so the assignment goes straight into the model and later SYSTEM_PARAM help shows the
// new value.
CommandReply setSystem(CommandContext& context)
{
    // Only the typed name is upper-cased; the stored names are compared as they are and so must be
    // in capitals to be found.
    std::string name = text::upper(context.param(0));
    auto& parameters = context.model.section("parameters");
    auto found = std::find_if(parameters.begin(), parameters.end(),
                              [&](const NamedValue& parameter) { return parameter.name == name; });
    if (found == parameters.end())
        return errorReply(MessageId::NotFound, "system parameter " + name);
    std::string_view value = text::trim(context.param(1));
    if (value.empty())
        return errorReply(MessageId::ItemNotSpecified, name);
    // The stored value decides the form of the new one: if it was "OLD" in double quotes, NEW is
    // stored in double quotes as well, and otherwise bare. The size test keeps a lone quote
    // character from counting as a quoted value.
    bool quoted = found->value.size() >= 2 && found->value.front() == '"';
    found->value = quoted ? "\"" + std::string(value) + "\"" : std::string(value);
    return reportReply(context, "SYSTEM " + name + " Updated");
}

// Changes the session's group, VSET, FSET and console flag. For the first three a negated
// qualifier sets "none", a given one is checked against the model, and an absent one leaves the
// setting alone.
CommandReply setUser(CommandContext& context)
{
    const Qualifiers& q = context.qualifiers;
    // All changes are made on a copy that replaces the session only at the end, so an error in a
    // later qualifier leaves the earlier ones without effect.
    SessionState changed = context.session;
    // May be null when the session's account has no record; the defaults are then "none" instead
    // of the account's fields.
    const Record* account = context.model.find("account", context.session.account);
    auto accountDefault = [&](std::string_view field) {
        return account ? std::string(account->get(field)) : std::string("none");
    };
    // "/GROUP=" with nothing after it, as a console sends a default left to the account, is the account's own.
    auto wanted = [&](std::string_view field) {
        const std::string given(text::trim(q.valueOr(field, "")));
        return given.empty() ? accountDefault(field) : given;
    };
    if (q.isNegated("GROUP")) {
        changed.group = "none";
    } else if (q.isSet("GROUP")) {
        std::string group = wanted("GROUP");
        const Record* found = context.model.find("group", group);
        if (found == nullptr && !text::equalsNoCase(group, "none"))
            return errorReply(MessageId::GroupBad, group);
        // Takes the name from the record, so the session holds the stored spelling and not the one
        // typed.
        changed.group = found ? std::string(found->get("GROUP")) : "none";
    }
    if (q.isNegated("VSET")) {
        changed.vset = "none";
    } else if (q.isSet("VSET")) {
        std::string vset = wanted("VSET");
        const Record* found = context.model.find("vset", vset);
        if (found == nullptr && !text::equalsNoCase(vset, "none"))
            return errorReply(MessageId::NotFound, "VSET " + vset);
        changed.vset = found ? std::string(found->get("VSET")) : "none";
    }
    if (q.isNegated("FSET")) {
        changed.fset = "none";
    } else if (q.isSet("FSET")) {
        std::string fset = wanted("FSET");
        // The FSET is looked up in the VSET just chosen, not in the session's old one, so the VSET
        // block has to run first. With /VSET=A /FSET=B, B must exist in A.
        if (!text::equalsNoCase(fset, "none") && context.model.findFset(changed.vset, fset) == nullptr)
            return errorReply(MessageId::NotFound, "FSET " + fset + " in VSET " + changed.vset);
        changed.fset = text::equalsNoCase(fset, "none") ? "none" : text::upper(fset);
    }
    if (q.isSet("CONSOLE"))
        changed.console = true;
    // Reached only when every given qualifier was accepted; this is where the change takes effect.
    context.session = std::move(changed);
    return reportReply(context, "USER " + context.session.uid + " Updated");
}

// Adds an event to the model's schedule. The command after "!" arrives as the tail of the line and
// is stored as text. Every check comes before the first change, so a refused request leaves the
// schedule as it was.
CommandReply scheduleCommand(CommandContext& context)
{
    if (!context.line.tail || context.line.tail->empty())
        return scheduleError("no command after \"!\"");
    auto start = context.qualifiers.value("START");
    if (!start)
        return errorReply(MessageId::Syntax, "/START= is required");
    auto startTime = parseCommandDate(*start);
    if (!startTime)
        return errorReply(MessageId::ValueInvalid, "/START=" + *start);
    // The scheduler runs nothing that should have run already; a dialog whose replacement event is refused so
    // keeps the event it was changing.
    if (*startTime < context.now)
        return errorReply(MessageId::ValueInvalid, "/START=" + *start + " is in the past");
    // Without /SCHEDULE= the event gets the frequency NONE. The capitals are also what is stored
    // and what an error reply shows.
    std::string frequency = text::upper(context.qualifiers.valueOr("SCHEDULE", "NONE"));
    if (!validFrequency(frequency))
        return errorReply(MessageId::ValueInvalid, "/SCHEDULE=" + frequency);
    if (auto problem = checkScheduledCommand(*context.line.tail, context.model.release()))
        return scheduleError(*problem);

    // The ID depends on the events already there, so it is taken before the new one is added, and
    // it stays in its own string because the reply still needs it after the record has been moved.
    std::string id = nextScheduleId(context.model);
    Record event("schedule");
    event.set("ID", id);
    // Stored in the one date format of formatQnDate(), whatever form of date the command used.
    event.set("START", formatQnDate(*startTime));
    event.set("ACCOUNT", context.session.account);
    event.set("SCHEDULE", frequency);
    event.set("COMMAND", *context.line.tail);
    context.model.records("schedule").push_back(std::move(event));
    return reportReply(context, "Event ID " + id + " Created");
}

// Compares the ID as text, not as a number: "07" does not remove event 7.
CommandReply removeSchedule(CommandContext& context)
{
    std::string id(context.param(0));
    auto& events = context.model.records("schedule");
    auto found = std::find_if(events.begin(), events.end(), [&](const Record& event) { return event.get("ID") == id; });
    if (found == events.end())
        return errorReply(MessageId::NotFound, "event " + id);
    events.erase(found);
    return reportReply(context, "Event ID " + id + " Removed");
}

// Chooses the source of the help: no words give the topic list, the two special topics have their
// own functions, and the rest goes to the command table. The special topics must be spelled in
// full, while command words may be shortened as the table allows.
CommandReply help(CommandContext& context)
{
    if (context.params.empty())
        return linesReply(topicLines());
    std::string topic = text::upper(context.param(0));
    if (topic == "SYSTEM_PARAM")
        return systemParameterHelp(context.model, context.param(1));
    if (topic == "RETURN_CODE")
        return returnCodeHelp(context.param(1));
    return commandHelp(context.params);
}

// Answers the site procedures the simulator knows by name, building their output from the model. A
// name that is not among them ends in the unhandled reply, which quotes it in capitals.
CommandReply runScript(CommandContext& context)
{
    std::string script = text::upper(context.param(0));
    if (script == "HELMGATE")
        return runHelmgate(context);
    if (script == "DBNLIST") {
        std::vector<std::string> lines;
        // The heading is printed only when there is something to list, so a site without databases
        // gets no lines at all.
        if (!context.model.records("database").empty())
            lines.emplace_back("Directory ARKDB:*.DBS:");
        for (const Record& database : context.model.records("database"))
            lines.emplace_back(database.get("NAME"));
        return linesReply(std::move(lines));
    }
    if (script == "RPLLIST") {
        std::vector<std::string> lines;
        if (!context.model.section("replication").empty())
            lines.emplace_back("# Replication classes");
        for (const NamedValue& entry : context.model.section("replication"))
            lines.push_back(entry.name + ": " + entry.value);
        return linesReply(std::move(lines));
    }
    if (script == "HLMG_ISJOUR") {
        const Record* database = context.model.find("database", context.param(1));
        // A database that does not exist answers NO, the same as one that is not journaled, and
        // not an error.
        bool journaled = database != nullptr && text::equalsNoCase(database->get("JOURNALING"), "YES");
        return linesReply({journaled ? "YES" : "NO"});
    }
    return unhandledReply(MessageId::CommandUndefined, "RUN " + script);
}

namespace {

// Gives the counters in one of two forms. Plain output lists the "monitor" section as name=value
// lines; XML output adds storage, drives, libraries, network and performance, partly computed from
// other records. It does not advance the counters itself; monitor() does that afterwards.
CommandReply monitorOutput(CommandContext& context)
{
    if (!context.xml()) {
        std::vector<std::string> lines;
        for (const NamedValue& entry : context.model.section("monitor"))
            lines.push_back(entry.name + "=" + entry.value);
        return linesReply(std::move(lines));
    }
    XmlDocument document("MONITOR", "doctype=\"mon\" datetime=\"" + context.nowText() + "\"");
    document.beginElement("HGSUSE");
    // The XML shows exactly these fields in this order, with 0 for one the model lacks. An entry
    // added to the "monitor" section appears in the plain output by itself, but in this element
    // only if it is named here.
    static constexpr std::string_view s_usage[] = {"USECPU",    "USEMOUNT",   "USESHELF", "USEOPEN",
                                                   "USEREAD",   "USEWRT",     "USECOPY",  "USEPRIM",
                                                   "USEBACKUP", "USEARCHIVE", "USEFILES", "USEAVAIL"};
    for (std::string_view field : s_usage)
        document.field(field, orZero(context.model.value("monitor", field)));
    document.endElement();
    addStorageSummary(document, context.model);
    addDrivesAndLibraries(document, context.model);
    addNetworkRows(document, context);
    addPerformanceRows(document, context);
    return linesReply(document.finish());
}

} // namespace

// Resets or reports the counters. A reset is handled first, so it works even when the empty-status
// switch is on; with that switch, a report is an empty reply and the counters stand still.
CommandReply monitor(CommandContext& context)
{
    if (context.qualifiers.isSet("RESET"))
        return resetMonitorCounters(context);
    if (context.model.switches().emptyStatus)
        return {};
    // The reply is built before the step, so it shows the current counters and the step only
    // affects the next call.
    CommandReply reply = monitorOutput(context);
    stepMonitorCounters(context.model); // the next output differs
    return reply;
}

// Handles the few host commands the console server sends through SERVICE TP. They are matched as
// whole strings after trimming and upper-casing, so case does not matter but the blanks inside
// must be as written here.
CommandReply service(CommandContext& context)
{
    // value_or() makes a temporary that lasts only for this statement; upper() has to produce its
    // own string here, and a view of the trimmed text could not be kept.
    std::string command = text::upper(text::trim(context.line.tail.value_or("")));
    if (!text::equalsNoCase(context.param(0), "TP") || command.empty())
        return unhandledReply(MessageId::CommandUndefined, "SERVICE " + std::string(context.param(0)));
    if (command == "SH HOSTNAME")
        return linesReply({std::string(context.model.value("system", "HOSTNAME"))});
    if (command == "SH CAT $HOME//CHCONFIG") {
        std::vector<std::string> lines{"# Site contact configuration",
                                       "SITE " + context.model.parameterText("SITE_ID")};
        // The contact line is left out when the model has no contact, so the reader does not get
        // an empty line.
        if (std::string_view contact = context.model.value("system", "CONTACT"); !contact.empty())
            lines.emplace_back(contact);
        return linesReply(std::move(lines));
    }
    return unhandledReply(MessageId::CommandUndefined, "SERVICE TP ! " + command);
}

} // namespace qnsim::handlers
