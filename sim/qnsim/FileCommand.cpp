/*
 * Parses the command lines of the file store and masks the passwords in a line meant for a log.
 * parseFileCommand cuts the line at its first quote, finds the verb in the part before it, and has
 * qualifiersOf read the qualifiers on both sides of the quoted name. The two lists are then joined
 * and held against the verb's table by checkQualifiers. withoutSecrets scans the raw text by
 * itself, so it also works on lines that do not parse.
 */
#include "sim/qnsim/FileCommand.h"

#include "sim/qnsim/MessageLog.h"

#include <algorithm>
#include <array>
#include <span>

namespace qnsim {

namespace {

struct QualifierRule
{
    std::string_view name;
    // True when the qualifier must be written with '=', false when it must be written without; an
    // empty value, as in /PASS=, still counts as a value.
    bool valued;
};

constexpr QualifierRule GetQualifiers[] = {
    {"PASS", true}, {"GROU", true}, {"LOCK", false}, {"WAIT", false}, {"VER", true},
};
constexpr QualifierRule PutQualifiers[] = {
    {"ASCI", false},  {"BINA", false}, {"NEWP", true},  {"PASS", true},  {"GROU", true}, {"ATF", true},
    {"NOEDC", false}, {"EDC", true},   {"LIMI", true},  {"LOCK", false}, {"NEW", false}, {"UNLOCK", false},
    {"VTF", true},    {"WAIT", false}, {"RETEN", true}, {"VER", true},   {"FSET", true}, {"VSET", true},
};
constexpr QualifierRule ShowQualifiers[] = {
    {"FULL", false}, {"EXTENT", false},   {"VERS", true},   {"GROUP", true},  {"FSET", true},
    {"VSET", true},  {"PASSWORDS", true}, {"UNUSED", true}, {"VOLUME", true}, {"LEVEL", true},
};

std::string upper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return result;
}

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

platform::Error commandError(std::string text)
{
    return platform::Error{0, std::move(text)};
}

// "/A=1/B" into its qualifiers; blanks are allowed between qualifiers only.
platform::Result<std::vector<CommandQualifier>> qualifiersOf(std::string_view text)
{
    std::vector<CommandQualifier> result;
    text = trimmed(text);
    if (text.empty())
        return result;
    if (text.front() != '/')
        return commandError("\"" + std::string(text) + "\" is not a qualifier");
    text.remove_prefix(1);
    for (;;) {
        // With "A=1/B" left, end is 3 and the item is "A=1"; the next round finds no '/', so end
        // is the size of "B" and the loop returns. A '/' at the very end leaves an empty item,
        // which is refused for its empty name.
        const size_t end = std::min(text.find('/'), text.size());
        const std::string_view item = trimmed(text.substr(0, end));
        const size_t equals = item.find('=');
        // Without '=' the position is npos and substr takes the whole item as the name. The name
        // is folded to upper case, the value keeps its case.
        CommandQualifier qualifier{upper(item.substr(0, equals)), std::nullopt};
        if (equals != std::string_view::npos)
            qualifier.value = std::string(item.substr(equals + 1));
        // The outer blanks are already trimmed, so a blank found here stands inside the name, as
        // in "/LOCK WAIT".
        if (qualifier.name.empty() || qualifier.name.find_first_of(" \"") != std::string::npos)
            return commandError("bad qualifier \"/" + std::string(item) + "\"");
        if (qualifier.value && qualifier.value->find_first_of(" \"") != std::string::npos)
            return commandError("the value of /" + qualifier.name + " must be written bare");
        result.push_back(std::move(qualifier));
        if (end == text.size())
            return result;
        text.remove_prefix(end + 1);
    }
}

platform::Result<void> checkQualifiers(const std::vector<CommandQualifier>& qualifiers,
                                       std::span<const QualifierRule> rules)
{
    for (const CommandQualifier& qualifier : qualifiers) {
        const auto rule = std::find_if(rules.begin(), rules.end(),
                                       [&](const QualifierRule& entry) { return entry.name == qualifier.name; });
        if (rule == rules.end())
            return commandError("unknown qualifier /" + qualifier.name);
        if (rule->valued != qualifier.value.has_value())
            return commandError("/" + qualifier.name + (rule->valued ? " needs a value" : " takes no value"));
        // Counts over the whole list, so a qualifier written once before and once after the file
        // name is caught too, provided the caller passes both lists joined.
        const auto same = std::count_if(qualifiers.begin(), qualifiers.end(),
                                        [&](const CommandQualifier& other) { return other.name == qualifier.name; });
        if (same > 1)
            return commandError("/" + qualifier.name + " given twice");
    }
    return {};
}

// The quoted name starting at text[0]; the rest of the text after its closing quote goes to rest.
platform::Result<std::string> quotedName(std::string_view text, std::string_view& rest)
{
    std::string name;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '"') {
            name.push_back(text[i]);
            continue;
        }
        // A doubled quote stands for one quote in the name and does not close it: "A""B"/LOCK
        // gives the name A"B and leaves /LOCK in rest. The extra step of i skips the second quote.
        if (i + 1 < text.size() && text[i + 1] == '"') {
            name.push_back('"');
            ++i;
            continue;
        }
        rest = text.substr(i + 1);
        return name;
    }
    return commandError("the file name has no closing quote");
}

} // namespace

const CommandQualifier* FileCommand::find(std::string_view name) const
{
    const auto found = std::find_if(qualifiers.begin(), qualifiers.end(),
                                    [&](const CommandQualifier& qualifier) { return qualifier.name == name; });
    // The pointer leads into the qualifiers vector and holds until that vector is changed.
    return found == qualifiers.end() ? nullptr : &*found;
}

std::string FileCommand::value(std::string_view name, std::string_view fallback) const
{
    const CommandQualifier* qualifier = find(name);
    // The fallback also stands in for a qualifier written without '='. One written with nothing
    // after '=' gives the empty string, not the fallback.
    return qualifier != nullptr && qualifier->value ? *qualifier->value : std::string(fallback);
}

std::optional<platform::Result<FileCommand>> parseFileCommand(std::string_view line)
{
    line = trimmed(line);
    // The quote is looked for first, so that a '/' inside the file name is not taken for the start
    // of a qualifier.
    const size_t quote = line.find('"');
    const std::string_view head = line.substr(0, quote);
    const size_t slash = std::min(head.find('/'), head.size());
    const std::string verbWords = upper(trimmed(head.substr(0, slash)));
    // The first word ends at a quote as well, so GET"X" is recognised as a GET and refused with a
    // message instead of being passed on as an unknown line. GET X is caught in the same way, as
    // its verbWords are "GET X".
    const std::string firstWord = upper(line.substr(0, std::min(line.find_first_of(" /\""), line.size())));

    FileCommand command;
    std::span<const QualifierRule> rules;
    if (firstWord == "GET" || firstWord == "PUT") {
        if (verbWords != firstWord)
            return platform::Result<FileCommand>(commandError("the file name must follow a blank, in double quotes"));
        command.verb = firstWord == "GET" ? FileCommand::Verb::Get : FileCommand::Verb::Put;
        rules = firstWord == "GET" ? std::span<const QualifierRule>(GetQualifiers) : PutQualifiers;
    } else if (verbWords == "SHOW FILE" && slash < head.size()) {
        command.verb = FileCommand::Verb::ShowFile;
        rules = ShowQualifiers;
    } else {
        return std::nullopt;
    }

    // The result is not tested at once because the verbs differ: bad qualifiers make a SHOW FILE
    // line somebody else's (nullopt), but are an error for GET and PUT.
    auto leading = qualifiersOf(head.substr(slash));
    if (command.verb == FileCommand::Verb::ShowFile) {
        // Only the query form belongs to the store; the dialogs' /XML listings go to the command engine.
        if (!leading)
            return std::nullopt;
        const auto named = [&](std::string_view name) {
            return std::any_of(leading->begin(), leading->end(),
                               [&](const CommandQualifier& qualifier) { return qualifier.name == name; });
        };
        if (!named("FULL") || !named("EXTENT") || named("XML"))
            return std::nullopt;
    }
    if (!leading)
        return platform::Result<FileCommand>(leading.error());
    // The head must end in a blank: in GET/VER=-1 "X" it is the one after -1. A line without any
    // quote fails here too.
    if (quote == std::string_view::npos || head.empty() || head.back() != ' ')
        return platform::Result<FileCommand>(commandError("the file name must follow a blank, in double quotes"));
    std::string_view rest;
    auto name = quotedName(line.substr(quote), rest);
    if (!name)
        return platform::Result<FileCommand>(name.error());
    if (name->empty() || name->size() > 56)
        return platform::Result<FileCommand>(commandError("the file name needs 1 to 56 characters"));
    auto trailing = qualifiersOf(rest);
    if (!trailing)
        return platform::Result<FileCommand>(trailing.error());
    if (command.verb == FileCommand::Verb::ShowFile && !trailing->empty())
        return platform::Result<FileCommand>(commandError("SHOW FILE takes its qualifiers before the file name"));
    // PUT's position rules need the two lists apart: the type goes before the name and the rest
    // after it. The table check on the joined list cannot tell where a qualifier stood.
    const bool putMode = command.verb == FileCommand::Verb::Put;
    for (const CommandQualifier& qualifier : *leading) {
        if (putMode && qualifier.name != "ASCI" && qualifier.name != "BINA")
            return platform::Result<FileCommand>(commandError("PUT takes only /ASCI or /BINA before the file name"));
    }
    command.fileName = std::move(*name);
    command.qualifiers = std::move(*leading);
    command.qualifiers.insert(command.qualifiers.end(), trailing->begin(), trailing->end());
    // Checking after the join finds duplicates across the name, and comes before the position test
    // below, so an unknown qualifier is reported as unknown.
    if (auto checked = checkQualifiers(command.qualifiers, rules); !checked)
        return platform::Result<FileCommand>(checked.error());
    for (const CommandQualifier& qualifier : *trailing) {
        if (putMode && (qualifier.name == "ASCI" || qualifier.name == "BINA"))
            return platform::Result<FileCommand>(commandError("/" + qualifier.name + " goes before the file name"));
    }
    // The two sides are equal when both types or neither are given, and both cases are refused.
    if (putMode && command.has("ASCI") == command.has("BINA"))
        return platform::Result<FileCommand>(commandError("PUT needs /ASCI or /BINA"));
    return platform::Result<FileCommand>(std::move(command));
}

std::string withoutSecrets(std::string_view line)
{
    // Outside the quoted name, the value of a password qualifier runs to the next '/', blank or quote; a group
    // qualifier keeps its group name, up to the first ':'.
    static constexpr std::array<std::string_view, 3> passwordQualifiers = {"/PASS=", "/NEWP=", "/PASSWORDS="};
    static constexpr std::array<std::string_view, 2> groupQualifiers = {"/GROU=", "/GROUP="};
    std::string result;
    bool quoted = false;
    for (size_t i = 0; i < line.size();) {
        // A doubled quote inside a name flips the state twice and so leaves it quoted, which keeps
        // a "/PASS=" within a file name from being masked.
        if (line[i] == '"')
            quoted = !quoted;
        size_t valueStart = std::string_view::npos;
        bool group = false;
        if (!quoted && line[i] == '/') {
            // Twelve characters are enough for the longest name, "/PASSWORDS=" with eleven. As
            // each name includes its '=', "/PASS=" does not match the start of "/PASSWORDS=".
            const std::string rest = upper(line.substr(i, 12));
            for (std::string_view name : passwordQualifiers)
                if (rest.starts_with(name))
                    valueStart = i + name.size();
            for (std::string_view name : groupQualifiers)
                if (rest.starts_with(name)) {
                    valueStart = i + name.size();
                    group = true;
                }
        }
        if (valueStart == std::string_view::npos) {
            result.push_back(line[i++]);
            continue;
        }
        const size_t valueEnd = std::min(line.find_first_of("/ \"", valueStart), line.size());
        size_t secretStart = valueStart;
        // For /GROU=G:P the secret starts at the ':', so "/GROU=G" is copied and the ':' is put
        // back before the replacement text. Without a ':' in the value, secretStart equals
        // valueEnd and the group is copied whole.
        if (group)
            secretStart = std::min(line.find(':', valueStart), valueEnd);
        result.append(line.substr(i, secretStart - i));
        if (secretStart < valueEnd)
            result += (group ? ":" : "") + std::string(Suppressed);
        // Goes on at the character that ended the value, not after it: a '/' there may begin
        // another password qualifier, and a quote must still flip the quoted state.
        i = valueEnd;
    }
    return result;
}

} // namespace qnsim
