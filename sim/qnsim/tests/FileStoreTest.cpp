// The file store: versions and how they are named, the attributes a fixture sets, and the folder that keeps it.
#include "sim/qnsim/FileStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qnsim;

namespace {

// Builds file versions in memory, puts them into a store and checks what comes back, from the same
// store or from a second one that loads the same folder. The helper leaves the version number
// alone, as the store gives it when the file is added. A store with a folder is loaded before
// files are put in, and each later change is looked for in the folder as well as in the store.
// Damaged files are written by hand, past the store, to see how loading refuses them.
FileVersion fileOf(std::string name, std::vector<std::string> records)
{
    FileVersion version;
    version.attributes.name = std::move(name);
    // The records get no key and are not marked deleted; tests that need either add their records
    // themselves.
    for (std::string& record : records)
        version.records.push_back(StoredRecord{std::move(record), std::nullopt, false});
    return version;
}

// A folder of its own for one test, removed with all it holds when the test ends, even after a
// failed assertion. Tests declare it before their stores, so it outlives them.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // The six X at the end are required by mkdtemp, which writes the name it chose over them;
        // the string must therefore be one that can be changed.
        std::string path = ::testing::TempDir() + "qnsim_store_XXXXXX";
        EXPECT_NE(::mkdtemp(path.data()), nullptr);
        m_path = path;
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }
    const std::string& path() const { return m_path; }
    // The bare file names, sorted because a directory is read in no set order and the tests
    // compare whole lists.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
};

TEST(FileStoreTest, VersionsAreNumberedAndFoundNewestRelativeOrByNumber)
{
    FileStore store;
    // The three become versions 1, 2 and 3, in the order they are added.
    for (const char* content : {"one", "two", "three"})
        ASSERT_TRUE(store.add(fileOf("LOG.DAT", {content})));
    ASSERT_TRUE(store.add(fileOf("OTHER", {})));
    struct Case
    {
        int asked;
        int version; // 0: none
    };
    // 0 asks for the newest, a negative number counts back from it and a positive one is the
    // version itself. With three versions -2 gives 1, while -3 goes past the oldest and 4 past the
    // newest, and both find nothing.
    for (const Case& test : {Case{0, 3}, Case{-1, 2}, Case{-2, 1}, Case{-3, 0}, Case{2, 2}, Case{4, 0}}) {
        const FileSnapshot found = store.find("LOG.DAT", test.asked);
        EXPECT_EQ(found ? found->version : 0, test.version) << "asked " << test.asked;
    }
    EXPECT_EQ(store.find("LOG.DAT", -1)->records.front().data, "two");
    // Names are matched with their case.
    EXPECT_FALSE(store.find("log.dat"));

    // 0 means the newest here too, so version 3 goes and version 2 becomes the newest.
    auto removed = store.remove("LOG.DAT", 0);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(*removed);
    EXPECT_EQ(store.find("LOG.DAT")->version, 2);
    // The number follows the highest version still there, so the 3 just freed is given again.
    EXPECT_EQ(*store.add(fileOf("LOG.DAT", {"four"})), 3);
    ASSERT_TRUE(store.remove("LOG.DAT", 1));
    // Versions 2 and 3 are left, and those that remain keep their numbers: one back from the
    // newest is 2.
    EXPECT_EQ(store.find("LOG.DAT", -1)->version, 2);
    // Removing what is not there is no error: the call succeeds and its value says that nothing
    // was removed.
    EXPECT_FALSE(*store.remove("NOTHING", 0));
    EXPECT_EQ(store.names(), (std::vector<std::string>{"LOG.DAT", "OTHER"}));

    // The dereference copies the version, so the edit touches the store only through update(),
    // which finds its place by the name and version number in the copy.
    FileVersion changed = *store.find("LOG.DAT", 2);
    changed.records.front().data = "changed";
    ASSERT_TRUE(store.update(changed));
    EXPECT_EQ(store.find("LOG.DAT", 2)->records.front().data, "changed");
}

TEST(FileStoreTest, TheFolderKeepsEveryVersionWithItsAttributesAndRecords)
{
    TemporaryFolder folder;
    // A name with everything that could go wrong in a path: a leading dot, a slash, a blank and
    // the semicolon that separates name and version in the folder.
    FileVersion keyed = fileOf("../ODD NAME;1", {});
    keyed.attributes.organization = "KEYED";
    keyed.attributes.group = "SYSGRP";
    keyed.attributes.text = true;
    keyed.attributes.checkCode = CheckCodeType::Plain;
    keyed.attributes.created = "05-MAR-2024:10:11:12";
    keyed.attributes.checkpoint = 7;
    // The lengths are given because both strings contain a NUL, which would otherwise end them.
    // Together with the line end in the data they show that records are not kept as lines of text.
    keyed.records.push_back(StoredRecord{std::string("bin\0ary\n", 8), std::string("K\0\x01", 3), false});
    keyed.records.push_back(StoredRecord{"gone", std::string("K2"), true});
    // An empty record without a key has to come back as just that, neither dropped nor given an
    // empty key.
    keyed.records.push_back(StoredRecord{"", std::nullopt, false});
    {
        // The inner scope ends this store before the next one is made, so what is read back below
        // can come from the folder alone.
        FileStore store(folder.path());
        ASSERT_TRUE(store.load());
        // Two files of one name in a single call become versions 1 and 2 in the order of the list.
        ASSERT_TRUE(store.replaceFiles({fileOf("PLAIN", {"a", "b"}), fileOf("PLAIN", {"c"}), keyed}));
    }
    // The odd name stays inside the folder.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"%2E.%2FODD%20NAME%3B1;1", "PLAIN;1", "PLAIN;2"}));

    FileStore reloaded(folder.path());
    ASSERT_TRUE(reloaded.load());
    const FileSnapshot odd = reloaded.find("../ODD NAME;1");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->attributes.organization, "KEYED");
    EXPECT_EQ(odd->attributes.group, "SYSGRP");
    EXPECT_TRUE(odd->attributes.text);
    EXPECT_EQ(odd->attributes.checkCode, CheckCodeType::Plain);
    EXPECT_EQ(odd->attributes.created, "05-MAR-2024:10:11:12");
    EXPECT_EQ(odd->attributes.checkpoint, 7u);
    ASSERT_EQ(odd->records.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(odd->records[i].data, keyed.records[i].data);
        EXPECT_EQ(odd->records[i].key, keyed.records[i].key);
        EXPECT_EQ(odd->records[i].deleted, keyed.records[i].deleted);
    }
    EXPECT_EQ(reloaded.find("PLAIN", 1)->records.size(), 2u);
    EXPECT_EQ(reloaded.find("PLAIN")->records.front().data, "c");

    // Files put in again replace every version of their name, in the folder too.
    ASSERT_TRUE(reloaded.replaceFiles({fileOf("PLAIN", {"new"})}));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"%2E.%2FODD%20NAME%3B1;1", "PLAIN;1"}));
    ASSERT_TRUE(reloaded.remove("../ODD NAME;1", 0));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"PLAIN;1"});
}

TEST(FileStoreTest, LoadRefusesDamagedFilesAndIgnoresOthers)
{
    TemporaryFolder folder;
    // Neither name ends in a semicolon and a number, and loading passes over both, the
    // half-written one included.
    std::ofstream(folder.path() + "/README") << "not a version\n";
    std::ofstream(folder.path() + "/LEFT;1.tmp") << "half written\n";
    {
        FileStore store(folder.path());
        ASSERT_TRUE(store.load());
        EXPECT_TRUE(store.names().empty());
    }
    struct Case
    {
        const char* name;
        std::string content;
        const char* error;
    };
    // Each content gets one step further than the last: the first line, the attributes up to their
    // empty line, an attribute's value, the name, then a record. The last string needs its length
    // because of its NULs: 27 bytes reach through the empty line, and the 5 after them are not a
    // whole record.
    const Case cases[] = {
        {"not a store file", "hello\n", "not a file of the store"},
        {"attributes without end", "qnsim file store 1\nname=A\n", "attributes without their end"},
        {"bad attribute", "qnsim file store 1\nname=A\nlevel=Q\n\n", "level needs F, L, S or R"},
        {"no name", "qnsim file store 1\n\n", "no file name"},
        {"record cut short", std::string("qnsim file store 1\nname=A\n\n\0\x09\0\0\0abc", 32), "record cut short"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The stream is a temporary, so it is flushed and closed by the end of this statement,
        // before the store loads. Each case writes over the file of the one before.
        std::ofstream(folder.path() + "/BROKEN;1", std::ios::binary) << test.content;
        FileStore store(folder.path());
        auto loaded = store.load();
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().text.find(test.error), std::string::npos) << loaded.error().text;
        // The message must name the file, or nobody could tell which one in a full folder is
        // damaged.
        EXPECT_NE(loaded.error().text.find("BROKEN;1"), std::string::npos);
    }
}

TEST(FileStoreTest, AttributesTakeTheirValuesOrSayWhatIsWrong)
{
    FileAttributes a;
    const std::pair<const char*, const char*> good[] = {
        {"group", "USERS"},      {"type", "text"},       {"organization", "keyed"},
        {"key-length", "12"},    {"max-length", "4000"}, {"edc", "0"},
        {"vtf", "direct"},       {"protection", "rw"},   {"date", "01-JAN-1999:00:00:00"},
        {"last-access", "none"}, {"level", "S"},         {"descriptor", "(SOFT_DISABLED)"},
        {"extent-mf", "1F"},
    };
    // An empty string means the value was taken; anything else is the text of the complaint. All
    // the values go into the same object, which is looked at afterwards.
    for (const auto& [name, value] : good)
        EXPECT_EQ(setFileAttribute(a, name, value), "") << name;
    // Keywords given in lower case are stored in capitals, so later comparisons need one spelling
    // only.
    EXPECT_EQ(a.organization, "KEYED");
    EXPECT_TRUE(a.keyed());
    EXPECT_EQ(a.vtf, "DIRECT");
    EXPECT_EQ(a.protection, "RW");
    EXPECT_EQ(a.checkCode, CheckCodeType::None);

    // Values just outside what is taken: a key length of 0 or 255, check code type 3, hour 24, a
    // day of one digit, a month that does not exist and two level letters where one is allowed.
    const std::pair<const char*, const char*> bad[] = {
        {"group", "A,B"},
        {"type", "ebcdic"},
        {"key-length", "0"},
        {"key-length", "255"},
        {"edc", "3"},
        {"vtf", "LATER"},
        {"protection", "RX"},
        {"date", "1-JAN-1999:00:00:00"},
        {"date", "01-JAX-1999:00:00:00"},
        {"date", "01-JAN-1999:24:00:00"},
        {"level", "FL"},
        {"colour", "red"},
    };
    for (const auto& [name, value] : bad)
        EXPECT_NE(setFileAttribute(a, name, value), "") << name << "=" << value;
    // The store's own clock has to produce the form that the date attributes accept.
    EXPECT_TRUE(isStoreDate(currentStoreDate()));
}

} // namespace
