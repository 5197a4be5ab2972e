#include "tools/keymover/KeyMover.h"

#include "tools/keymover/KeyStore.h"
#include "tools/keymover/KeyTree.h"

#include <algorithm>
#include <optional>

namespace keymover {

namespace {

constexpr std::string_view UsageLines[] = {
    "\nIncorrect number of arguments.  Syntax is:\n\n",      "   keymover [/C | /M] ('C' for copy, 'M' for move)\n",
    "   \"source key name\" \"destination key name\"\n",     "\n\n    Notes:\n",
    "       - 'HKEY_LOCAL_MACHINE\\Software\\Quorvane\\'\n", "         is pre-pended to each key argument.\n",
    "       - Registry keys with imbedded blanks\n",         "         must be surrounded with double quotes.\n\n",
};
constexpr std::string_view SameKeyMessage = "\nSource and destination cannot be the same.\n\n";
constexpr std::string_view InvalidActionMessage =
    "\n\n    Invalid 'action' argument specified.  First argument must be /C for COPY or /M for MOVE.";
constexpr std::string_view InsideSourceMessage = "\nDestination cannot lie inside the source.\n\n";

enum class Action
{
    Copy,
    Move,
    Unknown,
};

struct Arguments
{
    Action action = Action::Copy;
    std::string source;
    std::string destination;
};

//! The registry matches names without regard to ASCII case, and so do we.
bool equalNoCase(std::string_view left, std::string_view right)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::ranges::equal(left, right, [&](char a, char b) { return lower(a) == lower(b); });
}

Action parseAction(std::string_view word)
{
    if (equalNoCase(word, "/C"))
        return Action::Copy;
    if (equalNoCase(word, "/M"))
        return Action::Move;
    return Action::Unknown;
}

//! The names of a key path; the registry joins runs of '\' and ignores them at either end, and so do we.
std::vector<std::string_view> keyNames(std::string_view key)
{
    std::vector<std::string_view> names;
    while (!key.empty()) {
        const size_t separator = key.find('\\');
        if (const std::string_view name = key.substr(0, separator); !name.empty())
            names.push_back(name);
        key.remove_prefix(separator == std::string_view::npos ? key.size() : separator + 1);
    }
    return names;
}

//! True when `inner` names `outer` itself (orEqual) or a key below it.
bool namesKeyWithin(std::string_view outer, std::string_view inner, bool orEqual)
{
    const auto outerNames = keyNames(outer);
    const auto innerNames = keyNames(inner);
    if (innerNames.size() < outerNames.size() + (orEqual ? 0 : 1))
        return false;
    return std::equal(outerNames.begin(), outerNames.end(), innerNames.begin(), equalNoCase);
}

bool sameKey(std::string_view source, std::string_view destination)
{
    return keyNames(source).size() == keyNames(destination).size() && namesKeyWithin(source, destination, true);
}

void printUsage(std::ostream& out)
{
    for (const std::string_view line : UsageLines)
        out << line;
}

//! The arguments, or nullopt when their count is wrong.
std::optional<Arguments> parseArguments(const std::vector<std::string>& words)
{
    if (words.size() == 3)
        return Arguments{parseAction(words[0]), words[1], words[2]};
    if (words.size() == 2 && parseAction(words[0]) == Action::Unknown)
        return Arguments{Action::Copy, words[0], words[1]};
    return std::nullopt;
}

enum class Outcome
{
    Copied,
    SourceMissing,
    DestinationExists,
    RegistryError,
};

//! The copy, and for a move the deletion of the source, as one transaction: a failure anywhere changes nothing.
Outcome duplicateKeyTree(KeyStore& store, const std::string& source, const std::string& destination, bool move)
{
    if (!store.isOpen())
        return Outcome::RegistryError;
    Outcome outcome = Outcome::RegistryError;
    store.transaction([&] {
        if (!store.keyExists(source)) {
            outcome = Outcome::SourceMissing;
            return false;
        }
        // An existing destination is left as it is at every level: no subkeys merged into it, no source deleted.
        if (store.keyExists(destination)) {
            outcome = Outcome::DestinationExists;
            return false;
        }
        if (!copyKeyTree(store, source, destination) || (move && !store.deleteTree(source)))
            return false;
        outcome = Outcome::Copied;
        return true;
    });
    return outcome;
}

} // namespace

int runKeyMover(const std::vector<std::string>& words, KeyStore& store, std::ostream& out)
{
    const auto arguments = parseArguments(words);
    if (!arguments) {
        printUsage(out);
        return ExitWrongArgumentCount;
    }
    const auto refuse = [&](std::string_view message) {
        out << message;
        printUsage(out);
        return ExitBadArguments;
    };
    if (sameKey(arguments->source, arguments->destination))
        return refuse(SameKeyMessage);
    if (arguments->action == Action::Unknown)
        return refuse(InvalidActionMessage);
    // A copy into its own tree would keep finding the keys it creates.
    if (namesKeyWithin(arguments->source, arguments->destination, false))
        return refuse(InsideSourceMessage);

    const std::string source = std::string(KeyPrefix) + arguments->source;
    const std::string destination = std::string(KeyPrefix) + arguments->destination;
    switch (duplicateKeyTree(store, source, destination, arguments->action == Action::Move)) {
    case Outcome::Copied:
        return ExitDone;
    case Outcome::SourceMissing:
        out << "Source registry key '" << source << "' could not be found.\n";
        return ExitSourceMissing;
    case Outcome::DestinationExists:
        out << "Destination registry key '" << destination << "' already exists; nothing was copied.\n";
        return ExitDone;
    case Outcome::RegistryError:
        break;
    }
    out << "Registry error: '" << source << "' could not be copied to '" << destination << "'.\n";
    return ExitRegistryError;
}

} // namespace keymover
