/*
 * Tests the registry store through its public calls, the save file format through encode and
 * decode, and sharing between threads and processes. Most tests use a fixture with a new database
 * in its own TempFolder. Whole trees are compared by turning them into text with dump, before and
 * after an operation, so one comparison covers keys, order and types. RegistryPeer runs as a
 * second process on the same database file to show that commits cross the process boundary.
 */
#include "platform/Registry.h"
#include "platform/RegistryFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using namespace platform;

// Handed to posix_spawn so that the peer runs with this process's environment.
extern char** environ;

namespace {

// The whole tree under a key as text: keys in enumeration order, values in their order, with types.
std::string dump(Registry& registry, const std::string& key, int indent = 0)
{
    std::string text;
    const std::string pad(size_t(indent), ' ');
    for (const std::string& name : registry.valueNames(key)) {
        // Read without asking for a type, so that the dump can show which type is stored. A binary
        // value appears by its length alone.
        const auto value = registry.readValue(key, name);
        text += pad + name + " = ";
        // A name that is listed but cannot be read leaves a visible mark, so the comparison of two
        // dumps fails instead of passing over it.
        if (!value)
            text += "(missing)";
        else if (value->type == ValueType::String)
            text += "sz:" + value->text;
        else if (value->type == ValueType::Dword)
            text += "dword:" + std::to_string(value->number);
        else
            text += "binary:" + std::to_string(value->bytes.size());
        text += "\n";
    }
    // Subkeys follow the values, two columns deeper per level, so a key that moved to another
    // parent changes the text.
    for (const std::string& child : registry.subkeyNames(key))
        text += pad + "[" + child + "]\n" + dump(registry, joinKey(key, child), indent + 2);
    return text;
}

// Builds a tree with the awkward cases in it: an empty string, a zero number, bytes that include
// zeros, nested keys and a key without values. ASSERT_TRUE returns from the function it stands in,
// so this one must return void, and a failure here ends the helper but not the calling test.
void fillSample(Registry& registry, const std::string& root)
{
    ASSERT_TRUE(registry.writeDword(root, "ListenPort", 8020));
    ASSERT_TRUE(registry.writeString(root, "LogFileDir", "/var/log/helmgate"));
    ASSERT_TRUE(registry.writeString(root, "Empty", ""));
    ASSERT_TRUE(registry.writeDword(root, "Debug", 0));
    // QNList and SIM do not exist yet; the write has to create them on the way.
    ASSERT_TRUE(registry.writeBinary(joinKey(root, "QNList\\SIM"), "Password", std::vector<uint8_t>{0, 1, 0, 255}));
    ASSERT_TRUE(registry.writeString(joinKey(root, "QNList\\SIM"), "DNSName", "127.0.0.1"));
    ASSERT_TRUE(registry.writeString(joinKey(root, "QNList\\SIM\\ActLog"), "Port", "1300"));
    ASSERT_TRUE(registry.writeString(joinKey(root, "QNList\\ARCH"), "DNSName", "archive"));
    // An empty key shows in a dump only as its own line, which proves that keys are kept even when
    // they hold nothing.
    ASSERT_TRUE(registry.createKey(joinKey(root, "LabelPrinter")));
}

// Gives the peer's exit code, or -1 when it could not be started or did not exit normally, so a
// crash cannot pass for a failed check.
int runPeer(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), REGISTRY_PEER_PATH);
    // These pointers lead into the strings of arguments. The program path is therefore inserted
    // first, since a later insert could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& file, std::string_view bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Returns 0 when the file cannot be examined, which matches none of the modes the tests expect.
mode_t modeOf(const std::filesystem::path& file)
{
    struct stat status
    {
    };
    return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Members are built in the order written and destroyed in reverse. The folder must come first, so
// that it exists before the database is opened in it and goes only after the registry has closed.
class RegistryTest : public ::testing::Test
{
protected:
    TempFolder m_folder;
    std::filesystem::path m_database = m_folder / "registry.db";
    Registry m_registry{m_database};
    const std::string m_root = "Software\\Quorvane\\hg\\Server2";
};

} // namespace

TEST_F(RegistryTest, DatabaseIsPrivate)
{
    ASSERT_TRUE(m_registry.isOpen());
    ASSERT_TRUE(m_registry.writeDword(m_root, "ListenPort", 8020));
    EXPECT_EQ(modeOf(m_database), 0600u);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepIt)
{
    ASSERT_TRUE(m_registry.createKey(m_root));
    // The first three parts match the existing keys apart from case, so only Consoles is new and
    // the older spellings stay.
    ASSERT_TRUE(m_registry.createKey("SOFTWARE\\quorvane\\HG\\Consoles"));
    EXPECT_TRUE(m_registry.keyExists("software\\QUORVANE\\Hg\\server2"));
    EXPECT_EQ(m_registry.subkeyNames("Software\\Quorvane"), (std::vector<std::string>{"hg"}));
    // Subkeys are sorted: Consoles comes first although it was created later.
    EXPECT_EQ(m_registry.subkeyNames("Software\\Quorvane\\HG"), (std::vector<std::string>{"Consoles", "Server2"}));
    // Server is only the beginning of an existing name, and that must not count as a match.
    EXPECT_FALSE(m_registry.keyExists("Software\\Quorvane\\hg\\Server"));

    for (const char* name : {"b", "A", "c", "B2", "a1"})
        ASSERT_TRUE(m_registry.createKey(joinKey("Order", name)));
    // Plain byte order would give A, B2, a1, b, c, so this result shows that sorting ignores case.
    EXPECT_EQ(m_registry.subkeyNames("Order"), (std::vector<std::string>{"A", "a1", "b", "B2", "c"}));

    for (const char* name : {"Zeta", "alpha", "Mid"})
        ASSERT_TRUE(m_registry.writeDword("Order", name, 1));
    // Replaces a number with a string under another spelling: the type changes, the name alpha
    // stays.
    ASSERT_TRUE(m_registry.writeString("Order", "ALPHA", "replaced"));
    EXPECT_EQ(m_registry.valueNames("Order"), (std::vector<std::string>{"Zeta", "alpha", "Mid"}))
        << "values keep creation order, and a replaced value its place and name";
    EXPECT_EQ(m_registry.readString("order", "Alpha").valueOr("?"), "replaced");
}

TEST_F(RegistryTest, TypedReads)
{
    const std::vector<uint8_t> bytes{0, 0x80, 0, 0xFF};
    // The length is given explicitly because the text contains a NUL, which must be stored like
    // any other character.
    ASSERT_TRUE(m_registry.writeString(m_root, "Text", std::string_view("a\0b", 3)));
    ASSERT_TRUE(m_registry.writeString(m_root, "EmptyText", ""));
    // The largest 32-bit value would come back changed if it passed through a signed or narrower
    // type.
    ASSERT_TRUE(m_registry.writeDword(m_root, "Number", 0xFFFFFFFFu));
    ASSERT_TRUE(m_registry.writeBinary(m_root, "Bytes", bytes));
    ASSERT_TRUE(m_registry.writeBinary(m_root, "NoBytes", {}));

    EXPECT_EQ(m_registry.readString(m_root, "Text").valueOr("?"), std::string("a\0b", 3));
    EXPECT_EQ(m_registry.readString(m_root, "EmptyText").valueOr("?"), "");
    EXPECT_EQ(m_registry.readDword(m_root, "Number").valueOr(0), 0xFFFFFFFFu);
    EXPECT_EQ(m_registry.readBinary(m_root, "Bytes").valueOr({}), bytes);
    // An empty value must be read as present and empty, not reported as missing.
    auto noBytes = m_registry.readBinary(m_root, "NoBytes");
    ASSERT_TRUE(noBytes.ok());
    EXPECT_TRUE(noBytes->empty());

    struct Case
    {
        const char* key;
        const char* name;
        int expected;
    };
    // A value of another type is told apart from an absent one, while a missing name and a missing
    // key share one code.
    const Case failures[] = {
        {"Software\\Quorvane\\hg\\Server2", "Number", RegistryWrongType},
        {"Software\\Quorvane\\hg\\Server2", "Missing", RegistryNotFound},
        {"Software\\Quorvane\\hg\\Nothing", "Number", RegistryNotFound},
    };
    for (const Case& c : failures) {
        auto text = m_registry.readString(c.key, c.name);
        ASSERT_FALSE(text.ok()) << c.name;
        EXPECT_EQ(text.error().code, c.expected) << c.key << " " << c.name;
    }
    EXPECT_EQ(m_registry.readDword(m_root, "Text").error().code, RegistryWrongType);
    EXPECT_EQ(m_registry.readBinary(m_root, "Number").error().code, RegistryWrongType);
}

TEST_F(RegistryTest, DeleteValuesAndTrees)
{
    fillSample(m_registry, m_root);
    EXPECT_TRUE(m_registry.deleteValue(m_root, "DEBUG"));
    // The value went with the call before, so a second delete has nothing to remove and says so.
    EXPECT_FALSE(m_registry.deleteValue(m_root, "Debug"));
    EXPECT_FALSE(m_registry.valueExists(m_root, "Debug"));

    EXPECT_TRUE(m_registry.deleteTree(joinKey(m_root, "qnlist")));
    // ActLog lies two levels below the deleted key, so this checks that the delete reaches
    // grandchildren.
    EXPECT_FALSE(m_registry.keyExists(joinKey(m_root, "QNList\\SIM\\ActLog")));
    EXPECT_FALSE(m_registry.deleteTree(joinKey(m_root, "QNList")));
    // Values left behind in the store would reappear once their key exists again, which is why the
    // key is made anew and then inspected.
    ASSERT_TRUE(m_registry.createKey(joinKey(m_root, "QNList\\SIM")));
    EXPECT_TRUE(m_registry.valueNames(joinKey(m_root, "QNList\\SIM")).empty()) << "nothing of the old tree is left";
    EXPECT_FALSE(m_registry.deleteTree("")) << "the root is not deleted";
    EXPECT_TRUE(m_registry.keyExists(m_root));
}

TEST_F(RegistryTest, SavedTreeChangedAndRestoredIsAsSaved)
{
    fillSample(m_registry, m_root);
    // This key lies outside the saved one and serves to show that a restore stays within its own
    // tree.
    ASSERT_TRUE(m_registry.writeString("Software\\Quorvane\\HG\\Systems\\SIM", "QNName", "SIM"));
    const std::string saved = dump(m_registry, m_root);
    const std::string other = dump(m_registry, "Software\\Quorvane\\HG\\Systems");
    const auto file = m_folder / "hgreg1";
    ASSERT_TRUE(m_registry.saveKey(m_root, file).ok());
    EXPECT_EQ(modeOf(file), 0600u);

    // Saving onto an existing file is refused rather than overwriting it.
    auto again = m_registry.saveKey(m_root, file);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, RegistryFileExists);
    EXPECT_EQ(m_registry.saveKey("Software\\Nothing", m_folder / "none").error().code, RegistryNotFound);

    // These changes cover a changed, a removed and an added value and a removed and an added
    // subtree. A restore that only merged the file in would leave New and QNList\NEW behind.
    ASSERT_TRUE(m_registry.writeDword(m_root, "ListenPort", 9000));
    ASSERT_TRUE(m_registry.deleteValue(m_root, "LogFileDir"));
    ASSERT_TRUE(m_registry.writeString(m_root, "New", "x"));
    ASSERT_TRUE(m_registry.deleteTree(joinKey(m_root, "QNList\\SIM")));
    ASSERT_TRUE(m_registry.writeString(joinKey(m_root, "QNList\\NEW"), "DNSName", "n"));
    // Makes sure that the dump notices the changes, as otherwise the comparison after the restore
    // would prove nothing.
    ASSERT_NE(dump(m_registry, m_root), saved);

    auto restored = m_registry.restoreKey(m_root, file);
    ASSERT_TRUE(restored.ok()) << restored.error().text;
    EXPECT_EQ(dump(m_registry, m_root), saved);
    EXPECT_EQ(dump(m_registry, "Software\\Quorvane\\HG\\Systems"), other) << "other keys are left alone";

    // A saved key restores under another name too, as a plain copy of its contents.
    ASSERT_TRUE(m_registry.restoreKey("Software\\Quorvane\\hg\\Copy", file).ok());
    EXPECT_EQ(dump(m_registry, "Software\\Quorvane\\hg\\Copy"), saved);
}

TEST_F(RegistryTest, DamagedOrForeignFilesRestoreNothing)
{
    fillSample(m_registry, m_root);
    const auto file = m_folder / "hgreg1";
    ASSERT_TRUE(m_registry.saveKey(m_root, file).ok());
    const std::string good = readBytes(file);
    // The live value now differs from the saved 8020, so a refused file that was applied even in
    // part would alter the dump.
    ASSERT_TRUE(m_registry.writeDword(m_root, "ListenPort", 9000));
    const std::string before = dump(m_registry, m_root);

    // An ASSERT in this lambda leaves only the lambda, so the loops go on with the next damaged
    // file; the text in what tells which one failed.
    const auto expectRefused = [&](std::string_view bytes, const std::string& what) {
        const auto damaged = m_folder / "damaged";
        writeBytes(damaged, bytes);
        auto result = m_registry.restoreKey(m_root, damaged);
        ASSERT_FALSE(result.ok()) << what;
        EXPECT_EQ(result.error().code, RegistryBadFile) << what;
    };
    // Tries each shorter length from the empty file up to one byte less than the whole.
    for (size_t length = 0; length < good.size(); ++length)
        expectRefused(std::string_view(good).substr(0, length), "truncated to " + std::to_string(length));
    // The first two offsets fall in the header, on the low bytes of the number after the
    // eight-letter mark and of the body size. The other two fall in the body, where the checksum
    // has to catch the change.
    for (size_t offset : {size_t(8), size_t(12), good.size() / 2, good.size() - 1}) {
        std::string flipped = good;
        flipped[offset] = char(flipped[offset] ^ 0x01);
        expectRefused(flipped, "byte " + std::to_string(offset) + " changed");
    }
    expectRefused(good + "x", "trailing byte");
    expectRefused("[QNList]\nSIM=127.0.0.1,1200\n", "an INI file");
    expectRefused(readBytes(m_database).substr(0, 4096), "a database page");
    EXPECT_EQ(dump(m_registry, m_root), before) << "no refused file changed anything";

    auto missing = m_registry.restoreKey(m_root, m_folder / "missing");
    ASSERT_FALSE(missing.ok());
    // A file that cannot be found is reported with the same code as a damaged one.
    EXPECT_EQ(missing.error().code, RegistryBadFile);
}

TEST(RegistryFile, RejectsWellFormedFilesTheRegistryCouldNotHold)
{
    using detail::RegistryNode;
    // The trees are encoded by the regular writer, so header and checksum are right and the
    // refusal must come from the check of the names. Sibling names that differ only in case, a
    // backslash in a name and a key without a name are the faults tried for keys.
    RegistryNode twins;
    twins.children.resize(2);
    twins.children[0].name = "QNList";
    twins.children[1].name = "qnlist";
    RegistryNode separator;
    separator.children.resize(1);
    separator.children[0].name = "a\\b";
    RegistryNode unnamed;
    unnamed.children.resize(1);
    RegistryNode twinValues;
    // Value names must also be unique when case is ignored.
    twinValues.values = {{"Port", RegistryValue::fromDword(1)}, {"PORT", RegistryValue::fromDword(2)}};
    for (const RegistryNode* node : {&twins, &separator, &unnamed, &twinValues})
        EXPECT_FALSE(detail::decodeRegistryFile(detail::encodeRegistryFile(*node)).has_value());

    // With the second child renamed, the same tree is acceptable. Its first value has an empty
    // name, which is allowed for values though not for subkeys.
    RegistryNode good = twins;
    good.children[1].name = "Other";
    good.values = {{"", RegistryValue::fromString("default")}, {"B", RegistryValue::fromBinary({1, 2})}};
    EXPECT_EQ(detail::decodeRegistryFile(detail::encodeRegistryFile(good)), good);
    // This is the well-known check value of the common CRC-32 for these nine digits.
    EXPECT_EQ(detail::crc32("123456789"), 0xCBF43926u);
}

TEST_F(RegistryTest, CopyAndMoveTrees)
{
    fillSample(m_registry, m_root);
    const std::string from = joinKey(m_root, "QNList\\SIM");
    const std::string tree = dump(m_registry, from);

    // Consoles and Shortcuts do not exist yet, so the copy has to create the parents of its
    // target.
    ASSERT_TRUE(m_registry.copyTree(from, "Software\\Quorvane\\HG\\Consoles\\Shortcuts\\Copy").ok());
    EXPECT_EQ(dump(m_registry, "Software\\Quorvane\\HG\\Consoles\\Shortcuts\\Copy"), tree);
    // With true as the third argument the source is removed after copying, which makes it a move.
    ASSERT_TRUE(m_registry.copyTree(from, joinKey(m_root, "QNList\\SIM2"), true).ok());
    EXPECT_FALSE(m_registry.keyExists(from));
    EXPECT_EQ(dump(m_registry, joinKey(m_root, "QNList\\SIM2")), tree);

    struct Case
    {
        const char* name;
        std::string from;
        std::string to;
        int expected;
    };
    // By now the earlier move has removed the key in from, so it serves as the missing source. The
    // third case is spelled QNLIST in the target, so the test for a target inside the source has
    // to ignore case too.
    const Case failures[] = {
        {"missing source", from, joinKey(m_root, "X"), RegistryNotFound},
        {"existing target", joinKey(m_root, "QNList\\SIM2"), joinKey(m_root, "qnlist\\arch"), RegistryFileExists},
        {"into itself", joinKey(m_root, "QNList"), joinKey(m_root, "QNLIST\\SIM2\\Inner"), RegistryInvalidPath},
        {"the root", "", "Elsewhere", RegistryInvalidPath},
    };
    // The empty path is the root, so this dump covers the entire registry.
    const std::string before = dump(m_registry, "");
    for (const Case& c : failures) {
        // Asking for a move makes the check stricter, since a failed call must not have deleted
        // its source either.
        auto result = m_registry.copyTree(c.from, c.to, true);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().code, c.expected) << c.name;
    }
    EXPECT_EQ(dump(m_registry, ""), before);
}

TEST_F(RegistryTest, TransactionIsAllOrNothing)
{
    ASSERT_TRUE(m_registry.writeDword(m_root, "Flags", 1));
    // Returning false undoes everything the callback did: the changed value, the deleted tree and
    // the key created elsewhere.
    EXPECT_FALSE(m_registry.transaction([&] {
        m_registry.writeDword(m_root, "Flags", 2);
        m_registry.deleteTree(m_root);
        m_registry.writeString("Software\\Other", "A", "a");
        return false;
    }));
    EXPECT_EQ(m_registry.readDword(m_root, "Flags").valueOr(0), 1u);
    EXPECT_FALSE(m_registry.keyExists("Software\\Other"));

    EXPECT_TRUE(m_registry.transaction(
        [&] { return m_registry.writeDword(m_root, "Flags", 3) && m_registry.writeString(m_root, "Name", "n"); }));
    EXPECT_EQ(m_registry.readDword(m_root, "Flags").valueOr(0), 3u);
    EXPECT_TRUE(m_registry.valueExists(m_root, "Name"));

    // The lambda throws and has no return statement, so its result type must be spelled out; it
    // would otherwise be deduced as void.
    EXPECT_THROW(m_registry.transaction([&]() -> bool {
        m_registry.writeDword(m_root, "Flags", 4);
        throw std::runtime_error("failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(m_registry.readDword(m_root, "Flags").valueOr(0), 3u);
    // A transaction left open by the exception would get in the way of this write.
    EXPECT_TRUE(m_registry.writeDword(m_root, "Flags", 5)) << "the registry is usable after an exception";
}

// Each thread writes to a key of its own, while all of them read and list through the same
// Registry object at once. A write lost to another thread shows as a count below 40.
TEST_F(RegistryTest, ThreadsShareOneRegistry)
{
    constexpr int threads = 4;
    constexpr int valuesEach = 40;
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread)
        workers.emplace_back([&, thread] {
            for (int index = 0; index < valuesEach; ++index) {
                const std::string key = joinKey(m_root, "T" + std::to_string(thread));
                m_registry.writeDword(key, "V" + std::to_string(index), uint32_t(index));
                (void)m_registry.readDword(key, "V0");
                m_registry.subkeyNames(m_root);
            }
        });
    for (auto& worker : workers)
        worker.join();
    for (int thread = 0; thread < threads; ++thread)
        EXPECT_EQ(m_registry.valueNames(joinKey(m_root, "T" + std::to_string(thread))).size(), size_t(valuesEach));
}

TEST_F(RegistryTest, ProcessesSeeEachOthersCommits)
{
    ASSERT_TRUE(m_registry.writeString(m_root, "FromParent", "p"));
    // The peer asks in other case than the key and value were written, so name matching is checked
    // across processes as well.
    EXPECT_EQ(runPeer({m_database, "check", "SOFTWARE\\QUORVANE\\HG\\SERVER2", "fromparent", "p"}), 0);
    EXPECT_EQ(runPeer({m_database, "write", m_root, "FromPeer", "q"}), 0);
    EXPECT_EQ(m_registry.readString(m_root, "FromPeer").valueOr("?"), "q");

    // Both processes write at once; the busy wait lets every write through.
    constexpr int count = 60;
    // The 60 is passed as text and has to agree with count, against which the peer's values are
    // checked below.
    std::thread peer([&] { EXPECT_EQ(runPeer({m_database, "fill", joinKey(m_root, "Peer"), "60"}), 0); });
    for (int index = 0; index < count; ++index)
        EXPECT_TRUE(m_registry.writeDword(joinKey(m_root, "Parent"), "V" + std::to_string(index), uint32_t(index)));
    peer.join();
    EXPECT_EQ(m_registry.valueNames(joinKey(m_root, "Peer")).size(), size_t(count));
    EXPECT_EQ(m_registry.valueNames(joinKey(m_root, "Parent")).size(), size_t(count));
}

TEST(Registry, ForeignDatabaseFailsEveryCall)
{
    TempFolder folder;
    // The file is filled with one letter, so it is not a database that can be opened.
    writeBytes(folder / "registry.db", std::string(8192, 'x'));
    Registry registry(folder / "registry.db");
    EXPECT_FALSE(registry.isOpen());
    EXPECT_FALSE(registry.writeDword("Software", "A", 1));
    auto read = registry.readDword("Software", "A");
    ASSERT_FALSE(read.ok());
    // readDword can tell a broken store from an absent value by its code, whereas readValue
    // returns just an empty optional for it.
    EXPECT_EQ(read.error().code, RegistryIoError) << "a broken store is not a missing value";
    EXPECT_FALSE(registry.readValue("Software", "A").has_value());
    EXPECT_EQ(registry.copyTree("A", "B").error().code, RegistryIoError);
    EXPECT_EQ(readBytes(folder / "registry.db"), std::string(8192, 'x')) << "a foreign file is not overwritten";
}

TEST(Registry, MachineRegistryLivesInTheInstallationFolder)
{
    TempFolder folder;
    // Has to be in place before machine() is called, so that the registry of the machine is looked
    // for in the temporary folder.
    ScopedInstallationFolder home(folder.path());
    ASSERT_TRUE(Registry::machine().writeString("Software\\Quorvane\\HG", "QuorvaneDirect", "1"));
    EXPECT_TRUE(std::filesystem::exists(folder / "registry.db"));
}
