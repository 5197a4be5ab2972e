/*
 * Converts between fixture text and a SiteModel. Reading goes line by line and keeps two pieces of
 * state, the current section and the schema of its kind: a header appends an empty record, and the
 * field lines below it go to the latest record of that kind. Once the last line is read, accounts
 * are brought to canonical form, then keys are checked for duplicates, then canned replies are
 * checked. Writing goes the other way, with the switches first, then the other flat sections, then
 * the records, each followed by its children, because nesting is expressed by order alone.
 */
#include "sim/engine/Fixture.h"

#include "sim/engine/CannedReplies.h"
#include "sim/engine/Privileges.h"
#include "sim/engine/Schema.h"
#include "sim/engine/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace qnsim {

namespace {

// Sections without records or keys. formatFixture writes those other than switches in this order,
// and a header must match a name here exactly, case included.
constexpr std::array<std::string_view, 6> s_flatSections = {"system",      "switches", "parameters",
                                                            "replication", "monitor",  "monitor-step"};

bool isFlatSection(std::string_view name)
{
    return std::find(s_flatSections.begin(), s_flatSections.end(), name) != s_flatSections.end();
}

// The line number goes both into the error code, for callers, and into the text, for readers.
platform::Error lineError(int line, std::string text)
{
    return platform::Error{line, "fixture line " + std::to_string(line) + ": " + std::move(text)};
}

// A header without a key holds nullopt, while [file ""] holds an empty string; parseFixture tells
// the two apart when it checks whether the kind takes a name.
struct Header
{
    std::string kind;
    std::optional<std::string> key;
};

// Splits at the first blank, so a kind is one word and the rest is the key. [file "A ""B"" C"]
// gives the kind file and the key A "B" C. Nullopt means that the brackets are missing; whether
// the kind exists is left to the caller.
std::optional<Header> parseHeader(std::string_view line)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    std::string_view inner = text::trim(line.substr(1, line.size() - 2));
    size_t blank = inner.find(' ');
    Header header{std::string(inner.substr(0, blank)), std::nullopt};
    if (blank == std::string_view::npos)
        return header;
    std::string_view key = text::trim(inner.substr(blank + 1));
    if (key.size() >= 2 && key.front() == '"' && key.back() == '"') {
        std::string unquoted;
        // Runs between the outer quotes. On a doubled quote the first is copied and the second
        // skipped, so "" yields one quote character.
        for (size_t i = 1; i + 1 < key.size(); ++i) {
            unquoted += key[i];
            if (key[i] == '"' && key[i + 1] == '"')
                ++i;
        }
        header.key = std::move(unquoted);
    } else {
        header.key = std::string(key);
    }
    return header;
}

// The latest record of a kind, following parents for child kinds; null when there is none.
Record* latestRecord(SiteModel& model, const KindSchema& schema)
{
    if (schema.parentKind.empty()) {
        auto& records = model.records(schema.kind);
        return records.empty() ? nullptr : &records.back();
    }
    // Climbs to the top-level kind first, then comes down by the last match at each level. If the
    // newest file has no version yet, an extent finds no parent, even when an earlier file has
    // versions.
    Record* parent = latestRecord(model, schemaOf(schema.parentKind));
    if (parent == nullptr)
        return nullptr;
    // Searched backwards and filtered by kind, because one child list may mix kinds and the newest
    // match is the one wanted.
    for (auto it = parent->children().rbegin(); it != parent->children().rend(); ++it)
        if (it->kind() == schema.kind)
            return &*it;
    return nullptr;
}

// An empty value counts as NO; nullopt is kept for text that is neither, so that the caller can
// report it with its line.
std::optional<bool> parseYesNo(std::string_view value)
{
    if (text::equalsNoCase(value, "YES") || text::equalsNoCase(value, "TRUE") || value == "1")
        return true;
    if (text::equalsNoCase(value, "NO") || text::equalsNoCase(value, "FALSE") || value == "0" || value.empty())
        return false;
    return std::nullopt;
}

// Compares names exactly, so the caller must pass them in upper case, as parseFixture does. Values
// go into typed members of Switches, not into the model's named sections.
platform::Result<void> applySwitch(Switches& switches, std::string_view name, std::string_view value, int line)
{
    if (name == "NO_XML" || name == "RELEASE_PRIVILEGE_ERROR" || name == "EMPTY_STATUS" || name == "LOAD_PRELABELED" ||
        name == "LOAD_SILENT" || name == "NO_HELMGATE") {
        auto flag = parseYesNo(value);
        if (!flag)
            return lineError(line, "YES or NO expected for " + std::string(name));
        (name == "NO_XML"            ? switches.noXml
         : name == "EMPTY_STATUS"    ? switches.emptyStatus
         : name == "LOAD_PRELABELED" ? switches.loadPrelabeled
         : name == "LOAD_SILENT"     ? switches.loadSilent
         : name == "NO_HELMGATE"     ? switches.noHelmgate
                                     : switches.releasePrivilegeError) = *flag;
    } else if (name == "LOAD_FAULTS") {
        // Cleared first, so a second LOAD_FAULTS line replaces the list instead of extending it.
        // Empty items are dropped: "a,,b" gives A and B.
        switches.loadFaults.clear();
        for (const std::string& item : text::split(value, ','))
            if (!text::trim(item).empty())
                switches.loadFaults.push_back(text::upper(text::trim(item)));
    } else if (name == "REFUSE_SIGNONS_AFTER") {
        auto number = text::parseNumber(value);
        if (!number)
            return lineError(line, "a count expected for REFUSE_SIGNONS_AFTER");
        switches.refuseSignonsAfter = static_cast<uint64_t>(*number);
    } else if (name == "SLOW_MS") {
        auto number = text::parseNumber(value);
        if (!number)
            return lineError(line, "milliseconds expected for SLOW_MS");
        switches.slowDelay = std::chrono::milliseconds{static_cast<int64_t>(*number)};
    } else if (name == "SLOW_COMMANDS") {
        switches.slowCommands.clear();
        for (const std::string& item : text::split(value, ','))
            if (!item.empty())
                switches.slowCommands.push_back(text::upper(item));
    } else if (name == "UNDEFINED_COMMANDS") {
        switches.undefinedCommands.clear();
        for (const std::string& item : text::split(value, ','))
            if (!text::trim(item).empty())
                switches.undefinedCommands.push_back(text::upper(text::trim(item)));
    } else if (name == "CLOCK") {
        // formatFixture writes CLOCK with no value when no time is fixed; accepting that here lets
        // such a line be read back.
        if (value.empty()) {
            switches.fixedClock.reset();
            return {};
        }
        auto time = parseQnDate(value);
        if (!time)
            return lineError(line, "date dd-MMM-yyyy hh:nn:ss expected for CLOCK");
        switches.fixedClock = *time;
    } else {
        return lineError(line, "unknown switch " + std::string(name));
    }
    return {};
}

// Defaults and canonical forms, so that every account reads as the storage manager would show it.
platform::Result<void> normalizeAccounts(SiteModel& model)
{
    for (Record& account : model.records("account")) {
        // Starts from an empty mask, so the listed privileges alone decide the result. Formatting
        // the mask again gives one spelling, whichever form the fixture used.
        auto mask = applyPrivilegeList(0, account.get("PRIVILEGE"));
        if (!mask)
            return platform::Error{0, "account " + std::string(account.get("ACCOUNT")) + ": " + mask.error().text};
        account.set("PRIVILEGE", formatPrivileges(*mask));
        // Must happen before checkUniqueKeys, so that two accounts differing in case alone are
        // caught as duplicates.
        account.set("ACCOUNT", text::upper(account.get("ACCOUNT")));
        // A missing field and an empty one are treated alike: STATUS becomes ENABLED, RIGHTS is
        // present but empty, and the others read "none".
        for (std::string_view field : {"STATUS", "GROUP", "VSET", "FSET", "RIGHTS", "LASTACCESS"}) {
            if (!account.has(field) || account.get(field).empty())
                account.set(field, field == "STATUS" ? "ENABLED" : field == "RIGHTS" ? "" : "none");
        }
    }
    return {};
}

// The part of the model within which a key must be unique. An fset name may recur in another vset
// and a file name in another group; other kinds get the empty scope and so share one space. Upper
// case makes V1 and v1 the same scope.
std::string scopeOf(const Record& record)
{
    if (record.kind() == "fset")
        return text::upper(record.get("VSET"));
    if (record.kind() == "file")
        return text::upper(record.get("GROUP"));
    return {};
}

// Covers top-level kinds that have a key. Children such as versions and extents are passed over.
// The error carries code 0 because the finished model no longer knows the lines.
platform::Result<void> checkUniqueKeys(const SiteModel& model)
{
    for (const KindSchema& schema : kindSchemas()) {
        if (schema.keyField.empty() || !schema.parentKind.empty())
            continue;
        // A fresh set for each kind, so a group and a vset may share a name.
        std::set<std::pair<std::string, std::string>> seen;
        for (const Record& record : model.records(schema.kind)) {
            std::string key(record.get(schema.keyField));
            // The key is folded for the comparison alone; the record keeps its spelling. Kinds
            // with case-sensitive keys may hold both abc and ABC.
            if (schema.keyCase == text::Case::Insensitive)
                key = text::upper(key);
            if (!seen.insert({scopeOf(record), key}).second)
                return platform::Error{0, "duplicate " + std::string(schema.kind) + " " + key};
        }
    }
    return {};
}

// An empty key is quoted too, since a header with nothing after the kind would read back as having
// no name and be refused.
std::string quoteKey(std::string_view key)
{
    bool plain = !key.empty() && key.find_first_of(" \t\"[]") == std::string_view::npos;
    return plain ? std::string(key) : text::quoted(key);
}

// Values are one line each; a control character that a command let in is written as a blank.
std::string lineSafe(std::string_view value)
{
    std::string result(value);
    // The cast matters where char is signed: bytes from 0x80 up would be negative, compare below
    // 0x20 and be blanked, which would destroy text outside ASCII.
    for (char& c : result)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return result;
}

// Writes a record and then its children, depth first. A file with two versions comes out as file,
// version, its extents, version, its extents, the order latestRecord relies on to attach each
// child to the right parent.
void formatRecord(std::ostringstream& out, const Record& record)
{
    const KindSchema& schema = schemaOf(record.kind());
    out << '\n' << '[' << record.kind();
    if (!schema.keyField.empty())
        out << ' ' << quoteKey(record.get(schema.keyField));
    out << "]\n";
    // The key field is left out here because the header already carries it.
    for (const auto& [name, value] : record.fields())
        if (name != schema.keyField)
            out << name << " = " << lineSafe(value) << '\n';
    for (const Record& child : record.children())
        formatRecord(out, child);
}

} // namespace

platform::Result<SiteModel> parseFixture(std::string_view text)
{
    SiteModel model;
    std::string section;
    const KindSchema* schema = nullptr;
    int lineNumber = 0;
    size_t position = 0;
    // The bound includes text.size(), so the text after the last newline is handled even when
    // empty; the last pass sets position one beyond it to end the loop. For "a\nb" position goes
    // 0, 2, 4.
    while (position <= text.size()) {
        size_t end = text.find('\n', position);
        // Control characters (a CR of a CRLF file among them) read as blanks, as they are written.
        std::string safeLine = lineSafe(text.substr(position, end == std::string_view::npos ? end : end - position));
        // A view into safeLine, so that string must stay alive for the whole pass.
        std::string_view line = text::trim(safeLine);
        position = end == std::string_view::npos ? text.size() + 1 : end + 1;
        // Counted before blank lines and comments are skipped, so that errors name the line as an
        // editor shows it.
        ++lineNumber;
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            auto header = parseHeader(line);
            if (!header)
                return lineError(lineNumber, "malformed section header");
            section = header->kind;
            // Cleared so that fields of a flat section cannot land in the record before it. With a
            // section set, a null schema means a flat one.
            schema = nullptr;
            if (isFlatSection(section)) {
                if (header->key)
                    return lineError(lineNumber, "section [" + section + "] takes no name");
                continue;
            }
            schema = findSchema(section);
            if (schema == nullptr)
                return lineError(lineNumber, "unknown section [" + section + "]");
            // The two conditions must agree: a kind with a key field needs a name, and a kind
            // without one refuses it.
            if (header->key.has_value() != !schema->keyField.empty())
                return lineError(lineNumber,
                                 "[" + section + "] " + (schema->keyField.empty() ? "takes no name" : "needs a name"));
            Record record{std::string(schema->kind)};
            if (header->key)
                record.set(schema->keyField, *header->key);
            if (schema->parentKind.empty()) {
                model.records(schema->kind).push_back(std::move(record));
            } else {
                Record* parent = latestRecord(model, schemaOf(schema->parentKind));
                if (parent == nullptr)
                    return lineError(lineNumber,
                                     "[" + section + "] before any [" + std::string(schema->parentKind) + "]");
                parent->children().push_back(std::move(record));
            }
            continue;
        }
        // Splits at the first equals sign, so a value may contain more of them: "X = a=b" gives
        // the value a=b.
        size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return lineError(lineNumber, "NAME = value expected");
        std::string name = text::upper(text::trim(line.substr(0, equals)));
        std::string_view value = text::trim(line.substr(equals + 1));
        if (name.empty())
            return lineError(lineNumber, "field name missing");
        if (section.empty())
            return lineError(lineNumber, "field outside any section");
        // Tested before the null schema, which is also the state in the switches section;
        // otherwise switches would be stored as plain named values and have no effect.
        if (section == "switches") {
            HG_TRY(applySwitch(model.switches(), name, value, lineNumber));
        } else if (schema == nullptr) {
            // Flat sections take any field name, and repeated names stay as separate entries in
            // their order.
            model.section(section).push_back({name, std::string(value)});
        } else {
            if (!schema->allows(name))
                return lineError(lineNumber, "[" + section + "] has no field " + name);
            // Cannot be null: the header that set the schema also appended a record of this kind.
            // It is looked up for each field instead of keeping a pointer across later additions.
            latestRecord(model, *schema)->set(name, std::string(value));
        }
    }
    // Runs before the uniqueness check, which compares the canonical account names.
    HG_TRY(normalizeAccounts(model));
    HG_TRY(checkUniqueKeys(model));
    HG_TRY(checkCannedReplies(model));
    return model;
}

platform::Result<SiteModel> loadFixture(const std::filesystem::path& path)
{
    // Binary mode leaves line ends as stored; parseFixture turns a CR into a blank and trims it.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return platform::Error{0, "cannot read fixture " + path.string()};
    std::ostringstream content;
    content << in.rdbuf();
    return parseFixture(content.str());
}

// Output starts with the switches, some of which are left out at their inactive value. The text is
// built in memory; saving it is up to the caller.
std::string formatFixture(const SiteModel& model)
{
    std::ostringstream out;
    out << "# Site state written by the simulated storage manager.\n";
    const Switches& switches = model.switches();
    out << "\n[switches]\n";
    out << "NO_XML = " << (switches.noXml ? "YES" : "NO") << '\n';
    out << "RELEASE_PRIVILEGE_ERROR = " << (switches.releasePrivilegeError ? "YES" : "NO") << '\n';
    out << "SLOW_MS = " << switches.slowDelay.count() << '\n';
    out << "SLOW_COMMANDS = ";
    for (size_t i = 0; i < switches.slowCommands.size(); ++i)
        out << (i ? ", " : "") << switches.slowCommands[i];
    out << '\n';
    if (!switches.undefinedCommands.empty()) {
        out << "UNDEFINED_COMMANDS = ";
        for (size_t i = 0; i < switches.undefinedCommands.size(); ++i)
            out << (i ? ", " : "") << switches.undefinedCommands[i];
        out << '\n';
    }
    out << "CLOCK = " << (switches.fixedClock ? formatQnDate(*switches.fixedClock) : "") << '\n';
    out << "EMPTY_STATUS = " << (switches.emptyStatus ? "YES" : "NO") << '\n';
    out << "LOAD_FAULTS = ";
    for (size_t i = 0; i < switches.loadFaults.size(); ++i)
        out << (i ? ", " : "") << switches.loadFaults[i];
    out << '\n';
    out << "LOAD_PRELABELED = " << (switches.loadPrelabeled ? "YES" : "NO") << '\n';
    // Written when nonzero, so an unused limit leaves no line in the saved text.
    if (switches.refuseSignonsAfter != 0)
        out << "REFUSE_SIGNONS_AFTER = " << switches.refuseSignonsAfter << '\n';
    out << "LOAD_SILENT = " << (switches.loadSilent ? "YES" : "NO") << '\n';
    if (switches.noHelmgate)
        out << "NO_HELMGATE = YES\n";
    // The switches section is skipped because its typed members are written above.
    for (std::string_view section : s_flatSections) {
        if (section == "switches" || model.section(section).empty())
            continue;
        out << "\n[" << section << "]\n";
        for (const NamedValue& entry : model.section(section))
            out << entry.name << " = " << lineSafe(entry.value) << '\n';
    }
    // Child kinds are skipped here, as formatRecord writes them below their parents; listing them
    // again would duplicate them under the wrong one.
    for (const KindSchema& schema : kindSchemas()) {
        if (!schema.parentKind.empty())
            continue;
        for (const Record& record : model.records(schema.kind))
            formatRecord(out, record);
    }
    return out.str();
}

} // namespace qnsim
