/*
 * Imitates three database maintenance scripts by composing the lines they would print; nothing is
 * run and the model is only read. The script's name selects the options it takes, the words are
 * parsed against them, the database is looked up in the model, and the script's own lines follow.
 * Each answer ends with an exit status line: 2 for a bad command line, 1 for an unknown database,
 * 0 for success.
 */
#include "sim/engine/MaintenanceScripts.h"

#include "sim/engine/Text.h"

#include <map>

namespace qnsim::handlers {

namespace {

std::string exitLine(int status)
{
    return "HELMGATE: exit status " + std::to_string(status);
}

// The options a script takes: those with a value, those without.
struct Options
{
    std::vector<std::string_view> withValue;
    std::vector<std::string_view> flags;
};

// When error is set, parsing stopped at that word, so values and database may be incomplete; check
// it first.
struct Parsed
{
    std::map<std::string, std::string> values; // option -> value ("" for a flag)
    std::string database;
    std::optional<std::string> error;
};

// Exact comparison, so -T is not taken for -t.
bool listed(const std::vector<std::string_view>& list, std::string_view word)
{
    for (std::string_view each : list)
        if (each == word)
            return true;
    return false;
}

Parsed parse(const std::vector<std::string_view>& words, const Options& options)
{
    Parsed parsed;
    // Starts at 1: the first word is not treated as an option or a database.
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string word(words[i]); // a host's options, in their case
        if (listed(options.withValue, word)) {
            // "-t" with nothing after it but the database: no table named.
            const bool hasValue = i + 2 < words.size() && !words[i + 1].starts_with("-");
            // A value is taken when it does not begin with a dash and another word follows it,
            // which is left for the database. "-t T1 DB" gives T1 and the database DB, while "-t
            // DB" gives an empty value and DB. The increment steps over the value just used.
            parsed.values[word] = hasValue ? std::string(words[++i]) : std::string();
        } else if (listed(options.flags, word)) {
            parsed.values[word] = "";
        } else if (word.starts_with("-")) {
            parsed.error = "unknown option " + std::string(words[i]);
            return parsed;
        } else {
            // With several bare words the last one wins.
            parsed.database = std::string(words[i]);
        }
    }
    return parsed;
}

std::vector<std::string> journalArchive(const std::string& name, const std::string& db, const Parsed& parsed)
{
    // Tested by presence, since a flag's stored value is empty.
    const bool purgeOnly = parsed.values.count("-o") > 0;
    std::vector<std::string> lines{name + ": journal of database " + db +
                                   (purgeOnly ? " purged" : " archived and purged")};
    if (const auto overrides = parsed.values.find("-s"); overrides != parsed.values.end())
        lines.push_back(name + ": storage overrides " + overrides->second);
    if (const auto days = parsed.values.find("-p"); days != parsed.values.end())
        lines.push_back(name + ": archived files older than " + days->second + " days purged");
    if (const auto copies = parsed.values.find("-c"); copies != parsed.values.end())
        lines.push_back(name + ": " + copies->second + " safe copies kept");
    return lines;
}

std::vector<std::string> segmentDelete(const std::string& name, const std::string& db, const Parsed& parsed)
{
    // A missing -t and a -t without a value give the same answer, "no table".
    const auto tables = parsed.values.find("-t");
    const std::string which =
        tables == parsed.values.end() || tables->second.empty() ? "no table" : "tables " + tables->second;
    std::vector<std::string> lines{name + ": invalidated segments of " + which + " of database " + db + " deleted"};
    if (const auto days = parsed.values.find("-d"); days != parsed.values.end())
        lines.push_back(name + ": segments invalidated at least " + days->second + " days");
    if (const auto lock = parsed.values.find("-l"); lock != parsed.values.end())
        lines.push_back(name + ": lock limit " + lock->second + " seconds");
    return lines;
}

} // namespace

// Nullopt means that the name is none of these scripts, which lets the caller tell that from a
// script that ran and failed.
std::optional<std::vector<std::string>> runMaintenanceScript(const CommandContext& context, const std::string& name,
                                                             const std::vector<std::string_view>& words)
{
    Options options;
    // The first list holds options with a value, the second plain flags. The same letter can
    // differ between scripts: -v is a flag for arkjou_cycle but takes a value for arkseg_delete.
    if (name == "arkjou_archive")
        options = {{"-s", "-p", "-c"}, {"-o"}};
    else if (name == "arkjou_cycle")
        options = {{}, {"-v"}};
    else if (name == "arkseg_delete")
        options = {{"-d", "-l", "-t", "-v"}, {}};
    else
        return std::nullopt;
    const Parsed parsed = parse(words, options);
    // Checked before the database, because an unknown option stops parsing before a later database
    // name is seen.
    if (parsed.error)
        return std::vector<std::string>{name + ": " + *parsed.error, exitLine(2)};
    if (parsed.database.empty())
        return std::vector<std::string>{name + ": no database named", exitLine(2)};
    const Record* found = context.model.find("database", parsed.database);
    if (found == nullptr)
        return std::vector<std::string>{name + ": database " + text::upper(parsed.database) + " does not exist",
                                        exitLine(1)};
    // Takes the name as the model stores it, so the answer does not depend on how it was typed.
    const std::string db(found->get("NAME"));
    std::vector<std::string> lines;
    if (name == "arkjou_archive")
        lines = journalArchive(name, db, parsed);
    else if (name == "arkjou_cycle")
        lines = {name + ": journal files of database " + db + " cycled"};
    else
        lines = segmentDelete(name, db, parsed);
    lines.push_back(exitLine(0));
    return lines;
}

} // namespace qnsim::handlers
