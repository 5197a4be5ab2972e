// The keymover program run as administrators run it, on a registry of its own (a temporary HELMGATE_HOME): its
// standard output byte for byte, its exit code and the trees it leaves, for each kind of command line.
#include "RegistryDump.h"
#include "TempFolder.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using platform::Registry;
using platform::RegistryValue;

const std::string Usage = "\nIncorrect number of arguments.  Syntax is:\n\n"
                          "   keymover [/C | /M] ('C' for copy, 'M' for move)\n"
                          "   \"source key name\" \"destination key name\"\n"
                          "\n\n    Notes:\n"
                          "       - 'HKEY_LOCAL_MACHINE\\Software\\Quorvane\\'\n"
                          "         is pre-pended to each key argument.\n"
                          "       - Registry keys with imbedded blanks\n"
                          "         must be surrounded with double quotes.\n\n";
const std::string SameKey = "\nSource and destination cannot be the same.\n\n" + Usage;
const std::string InvalidAction =
    "\n\n    Invalid 'action' argument specified.  First argument must be /C for COPY or /M for MOVE." + Usage;
const std::string InsideSource = "\nDestination cannot lie inside the source.\n\n" + Usage;

struct ProgramRun
{
    std::string output;
    int exitCode = -1;
};

//! Runs the built program with the given arguments and the current environment (HELMGATE_HOME included).
ProgramRun runProgram(std::vector<std::string> arguments)
{
    const char* bin = std::getenv("HELMGATE_BIN");
    const std::string program = std::string(bin ? bin : ".") + "/keymover";
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& word : arguments)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ProgramRun run;
    char buffer[4096];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, size_t(got));
    ::close(output[0]);
    int status = 0;
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

const std::string Root = "Software\\Quorvane";
std::string key(std::string_view name)
{
    return platform::joinKey(Root, name);
}

// What the cases start from.
void seedConsoles(Registry& registry)
{
    const std::string consoles = key("HG\\Consoles");
    registry.writeString(consoles, "DefaultShortcut", "");
    registry.writeDword(consoles, "LaunchWidth", 640);
    registry.writeString(consoles, "Sheet0", "Modules");
    registry.writeString(consoles + "\\Arkelon Admin", "ExePath", "/opt/helmgate/bin/arkadmin");
    registry.writeDword(consoles + "\\Arkelon Admin", "Sheet", 0);
    registry.writeString(consoles + "\\Arkelon Admin\\Site North", "System", "north");
    registry.writeString(consoles + "\\Online Guide", "ExePath", "/usr/bin/xdg-open");
    registry.writeString(consoles + "\\Online Guide", "Params", "\"/media/disc/Docs/OnlineGuide.PDF\"");
    registry.writeDword(consoles + "\\Online Guide", "Sheet", 1);
}

void seedTreeA(Registry& registry)
{
    registry.writeString(key("A"), "", "default of A");
    registry.writeDword(key("A"), "Count", 7);
    registry.writeString(key("A\\First"), "Name", "first");
    registry.writeString(key("A\\First\\Deep"), "Name", "deep");
    registry.createKey(key("A\\Second"));
    registry.writeString(key("Other"), "Kept", "yes");
}

// Every type our registry knows, the default value and empty data among them; bytes that are not text.
void seedTypes(Registry& registry)
{
    registry.writeString(key("A"), "", "the default value");
    registry.writeBinary(key("A"), "Blob", std::vector<std::uint8_t>{0x00, 0x01, 0x7f, 0x80, 0xff, 0x00});
    registry.writeBinary(key("A"), "EmptyBlob", std::vector<std::uint8_t>{});
    registry.writeDword(key("A"), "Largest", 0xffffffffu);
    registry.writeDword(key("A"), "Zero", 0);
    registry.writeString(key("A"), "EmptyText", "");
    registry.writeString(key("A"), "Odd name \\ with \"quotes\"", "text with\nline break");
    registry.writeBinary(key("A\\Sub"), "", std::vector<std::uint8_t>{0xde, 0xad});
}

// B exists already and lacks the subkey Second (and Deep) of A: a merge would add them.
void seedTreeAAndB(Registry& registry)
{
    seedTreeA(registry);
    registry.writeString(key("B\\First"), "Name", "B's own first");
}

void seedNothing(Registry&) {}

enum class Effect
{
    Unchanged, //!< the whole registry as it was
    Copied,    //!< `to` holds `from`'s tree as it was, and the rest is as it was
    Moved,     //!< `to` holds `from`'s tree as it was, `from` is gone
};

struct ProgramCase
{
    const char* name;
    void (*seed)(Registry&);
    std::vector<std::string> arguments;
    std::string output;
    int exitCode;
    Effect effect = Effect::Unchanged;
    std::string from = {};
    std::string to = {};
    std::string created = {}; //!< the topmost key a copy creates, when not `to` (missing parents)
};

const ProgramCase Cases[] = {
    // Copies and moves.
    {"module registry copied",
     seedConsoles,
     {"/C", "HG\\Consoles", "HG\\ConsolesBak"},
     "",
     0,
     Effect::Copied,
     "HG\\Consoles",
     "HG\\ConsolesBak"},
    {"two arguments copy", seedTreeA, {"A", "B"}, "", 0, Effect::Copied, "A", "B"},
    {"lower-case copy into missing parents",
     seedTreeA,
     {"/c", "A", "New\\Parents\\B"},
     "",
     0,
     Effect::Copied,
     "A",
     "New\\Parents\\B",
     "New"},
    {"lower-case move", seedTreeA, {"/m", "A", "B"}, "", 0, Effect::Moved, "A", "B"},
    {"move of a subkey",
     seedTreeA,
     {"/M", "A\\First", "Other\\First"},
     "",
     0,
     Effect::Moved,
     "A\\First",
     "Other\\First"},
    {"runs of backslashes are one",
     seedTreeA,
     {"/C", "A\\\\First\\", "\\C\\\\\\D"},
     "",
     0,
     Effect::Copied,
     "A\\First",
     "C\\D",
     "C"},
    {"types, bytes and default values kept", seedTypes, {"/C", "A", "B"}, "", 0, Effect::Copied, "A", "B"},

    // Wrong counts: usage, 1.
    {"no arguments", seedTreeA, {}, Usage, 1},
    {"one argument", seedTreeA, {"A"}, Usage, 1},
    {"copy action with one key", seedTreeA, {"/C", "A"}, Usage, 1},
    {"move action with one key, lower case", seedTreeA, {"/m", "A"}, Usage, 1},
    {"four arguments", seedTreeA, {"/C", "A", "B", "C"}, Usage, 1},

    // Refused arguments: message and usage, 2, nothing touched.
    {"same key in another case", seedTreeA, {"A", "a"}, SameKey, 2},
    {"same key before the action is looked at", seedTreeA, {"/X", "A\\First", "a\\\\first\\"}, SameKey, 2},
    {"unknown action", seedTreeA, {"/X", "A", "B"}, InvalidAction, 2},
    {"destination inside the source", seedTreeA, {"/C", "A", "A\\B"}, InsideSource, 2},
    {"move inside the source, other case", seedTreeA, {"/M", "a", "A\\First\\X"}, InsideSource, 2},
    {"empty source names the whole root", seedTreeA, {"", "B"}, InsideSource, 2},
    {"both names empty", seedTreeA, {"/C", "", "\\"}, SameKey, 2},

    // Missing source: message only, 3.
    {"missing source",
     seedNothing,
     {"/C", "A", "B"},
     "Source registry key 'Software\\Quorvane\\A' could not be found.\n",
     3},
    {"missing source on a move",
     seedTreeA,
     {"/M", "A\\Third", "B"},
     "Source registry key 'Software\\Quorvane\\A\\Third' could not be found.\n",
     3},

    // An existing destination is not merged at any level.
    {"copy onto an existing destination",
     seedTreeAAndB,
     {"/C", "A", "B"},
     "Destination registry key 'Software\\Quorvane\\B' already exists; nothing was copied.\n",
     0},
    {"move onto an existing destination",
     seedTreeAAndB,
     {"/M", "A", "b"},
     "Destination registry key 'Software\\Quorvane\\b' already exists; nothing was copied.\n",
     0},
    {"move onto the source's own parent",
     seedTreeA,
     {"/M", "A\\First", "A"},
     "Destination registry key 'Software\\Quorvane\\A' already exists; nothing was copied.\n",
     0},
};

TEST(KeyMoverProgram, EachCommandLineGivesItsOutputExitCodeAndTrees)
{
    for (const ProgramCase& test : Cases) {
        SCOPED_TRACE(test.name);
        TempFolder home;
        ScopedInstallationFolder installation(home.path());
        Registry registry(home / "registry.db");
        ASSERT_TRUE(registry.isOpen());
        test.seed(registry);
        const std::string before = dumpTree(registry, "");
        const std::string sourceBefore = dumpTree(registry, key(test.from));

        const ProgramRun run = runProgram(test.arguments);
        EXPECT_EQ(run.output, test.output);
        EXPECT_EQ(run.exitCode, test.exitCode);

        switch (test.effect) {
        case Effect::Unchanged:
            EXPECT_EQ(dumpTree(registry, ""), before);
            break;
        case Effect::Copied:
            EXPECT_EQ(dumpTree(registry, key(test.to)), sourceBefore);
            EXPECT_EQ(dumpTree(registry, key(test.from)), sourceBefore);
            // Only the destination (and its missing parents) was added: without it, the registry is as it was.
            registry.deleteTree(key(test.created.empty() ? test.to : test.created));
            EXPECT_EQ(dumpTree(registry, ""), before);
            break;
        case Effect::Moved:
            EXPECT_EQ(dumpTree(registry, key(test.to)), sourceBefore);
            EXPECT_FALSE(registry.keyExists(key(test.from)));
            break;
        }
    }
}

// The copy's values keep their type and bytes, read back through the registry's own typed calls.
TEST(KeyMoverProgram, CopiedValuesReadBackWithTheirTypes)
{
    TempFolder home;
    ScopedInstallationFolder installation(home.path());
    Registry registry(home / "registry.db");
    seedTypes(registry);
    ASSERT_EQ(runProgram({"/C", "A", "B"}).exitCode, 0);
    EXPECT_EQ(registry.readValue(key("B"), ""), RegistryValue::fromString("the default value"));
    EXPECT_EQ(registry.readValue(key("B"), "blob"), RegistryValue::fromBinary({0x00, 0x01, 0x7f, 0x80, 0xff, 0x00}));
    EXPECT_EQ(registry.readValue(key("B"), "Largest"), RegistryValue::fromDword(0xffffffffu));
    EXPECT_EQ(registry.readValue(key("B\\Sub"), ""), RegistryValue::fromBinary({0xde, 0xad}));
    EXPECT_EQ(registry.valueNames(key("B")), registry.valueNames(key("A")));
}

// A registry that cannot be opened is a registry error, not a missing source.
TEST(KeyMoverProgram, ARegistryThatCannotBeOpenedIsARegistryError)
{
    TempFolder home;
    ScopedInstallationFolder installation(home.path());
    std::filesystem::create_directory(home / "registry.db");
    const ProgramRun run = runProgram({"/M", "A", "B"});
    EXPECT_EQ(run.output, "Registry error: 'Software\\Quorvane\\A' could not be copied to 'Software\\Quorvane\\B'.\n");
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(std::filesystem::is_directory(home / "registry.db"));
}

} // namespace
