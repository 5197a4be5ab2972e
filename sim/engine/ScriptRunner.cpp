/*
 * Turns the parameters of a RUN HELMGATE command into one script line, records it in the site
 * model and builds the lines that script would print. runHelmgate stops early on an empty line or
 * when the site has no runner; otherwise the normalised first word picks the branch: the metadata
 * backup worked out here, the maintenance scripts, the database creation script, or a not-found
 * answer. The split words are views, so the line they were cut from has to stay alive and
 * unchanged until the chosen branch has returned.
 */
#include "sim/engine/ScriptRunner.h"

#include "sim/engine/DatabaseCreateScript.h"
#include "sim/engine/MaintenanceScripts.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Text.h"

#include <algorithm>
#include <cctype>

namespace qnsim::handlers {

namespace {

constexpr std::string_view s_recordSection = "scripts";

//! The script line: the quoted parameter as given, or the bare words after HELMGATE joined by blanks.
std::string scriptLine(const CommandContext& context)
{
    std::string line;
    for (size_t i = 1; i < context.params.size(); ++i)
        line += (line.empty() ? "" : " ") + context.params[i].text;
    // A quoted parameter of nothing but blanks becomes empty here, which runHelmgate answers as a
    // syntax error.
    return std::string(text::trim(line));
}

//! The script's name: its first word without a leading "./", in lower case as the host's file names are.
std::string scriptName(std::string_view firstWord)
{
    if (firstWord.starts_with("./"))
        firstWord.remove_prefix(2);
    std::string name(firstWord);
    // std::tolower is undefined for negative values, so the characters pass through unsigned char.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return name;
}

std::string exitLine(int status)
{
    return "HELMGATE: exit status " + std::to_string(status);
}

// "-n [-force] [-j] [-s <overrides>] <database>": the metadata of the database is backed up.
std::vector<std::string> metadataBackup(const CommandContext& context, const std::string& name,
                                        const std::vector<std::string_view>& words)
{
    bool force = false;
    bool journal = false;
    std::string overrides;
    std::string database;
    // Word 0 is the script itself. "-s" consumes the following word; as the last word it has none
    // to take, falls through to the unknown options and ends with status 2. Of several bare words
    // the last one is the database: "-n A B" backs up B.
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "-n")
            continue;
        if (words[i] == "-force")
            force = true;
        else if (words[i] == "-j")
            journal = true;
        else if (words[i] == "-s" && i + 1 < words.size())
            overrides = std::string(words[++i]);
        else if (words[i].starts_with("-"))
            return {name + ": unknown option " + std::string(words[i]), exitLine(2)};
        else
            database = std::string(words[i]);
    }
    if (database.empty())
        return {name + ": no database named", exitLine(2)};
    // Usage errors above end with status 2, a database the site does not have with status 1.
    const Record* found = context.model.find("database", database);
    if (found == nullptr)
        return {name + ": database " + text::upper(database) + " does not exist", exitLine(1)};
    // The output names the database as its record spells it, not as it was typed.
    const std::string db(found->get("NAME"));
    std::vector<std::string> lines{name + ": metadata backup of database " + db + " started"};
    if (force)
        lines.push_back(name + ": active loads ignored");
    if (journal)
        lines.push_back(name + ": journaling enabled for " + db);
    if (!overrides.empty())
        lines.push_back(name + ": storage overrides " + overrides);
    lines.push_back(name + ": metadata backup of database " + db + " complete");
    lines.push_back(exitLine(0));
    return lines;
}

} // namespace

CommandReply runHelmgate(CommandContext& context)
{
    const std::string line = scriptLine(context);
    if (line.empty())
        return errorReply(MessageId::Syntax, "RUN HELMGATE needs a script");
    // Recorded before the switch is looked at, so a line sent to a site without the runner is kept
    // too.
    context.model.section(s_recordSection).push_back({"RUN", line});
    if (context.model.switches().noHelmgate)
        return linesReply({"%QN-E-XTCBCMD, HELMGATE: no such command procedure on this host"});

    // The trimmed line is not empty, so there is a first word to take.
    const std::vector<std::string_view> words = text::words(line);
    const std::string name = scriptName(words.front());
    std::vector<std::string> lines{"HELMGATE: running " + line};
    if (name == "meta_bkup" || name == "arkdb_backup") {
        std::vector<std::string> output = metadataBackup(context, name, words);
        lines.insert(lines.end(), output.begin(), output.end());
    } else if (auto maintenance = runMaintenanceScript(context, name, words)) {
        lines.insert(lines.end(), maintenance->begin(), maintenance->end());
    } else if (name == "syscreate") {
        std::vector<std::string> output = createDatabaseScript(context, words);
        lines.insert(lines.end(), output.begin(), output.end());
    } else {
        // The word is shown as typed, with its "./" and its case, unlike the name used for
        // choosing the branch.
        lines.push_back("HELMGATE: " + std::string(words.front()) + ": not found");
        lines.push_back(exitLine(127));
    }
    return linesReply(std::move(lines));
}

} // namespace qnsim::handlers
