// The data sources under HG\Systems, the storage-manager list records and the wizard's texts and proposals.
#include "shell/ConsoleRecords.h"
#include "shell/ConsoleRegistry.h"
#include "shell/DataSourceRegistry.h"
#include "shell/WizardRules.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace hgframe {
namespace {

// The name is joined on unchecked, so a backslash inside it addresses a key further down. The
// write test uses that to look for the nested key that must not appear.
std::string sourceKey(const std::string& name)
{
    return std::string(SystemsKey) + "\\" + name;
}

// Gives each test a registry in a database file of its own. The file name joins the process id and
// the running test's name, so test processes running at the same time do not write to one
// another's file.
class DataSourceTest : public ::testing::Test
{
protected:
    // Members are built in the order of their declaration, not of this list: the file path first,
    // then the registry that opens it, then the data sources that work on that registry. The
    // test's name can be asked for here because gtest builds the fixture while its test is the
    // current one.
    DataSourceTest()
        : m_file(std::filesystem::temp_directory_path() /
                 ("shell-sources-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db")),
          registry(std::make_unique<platform::Registry>(m_file)), sources(*registry)
    {
    }
    ~DataSourceTest() override
    {
        // The registry goes before its file is removed, so nothing still has the database open at
        // that point. From here on nothing may go through sources, which was built on this
        // registry.
        registry.reset();
        std::filesystem::remove(m_file);
    }

    std::filesystem::path m_file;
    std::unique_ptr<platform::Registry> registry;
    // Must stay declared after registry, as its construction dereferences that pointer.
    DataSourceRegistry sources;
};

TEST_F(DataSourceTest, WritingKeepsTheReportValuesAndRefusesNamesThatAddressOtherKeys)
{
    // These two values share the key with the connection values that write() sets. They are put
    // there first, so that a write which cleared or recreated the key would lose them.
    registry->writeString(sourceKey("Site A"), "DataPath", "/data/site-a");
    registry->writeString(sourceKey("Site A"), "DefaultPrefix", "SA");
    ASSERT_TRUE(sources.write("Site A", {"QNPROD", "host-a,8020"}));
    EXPECT_EQ(sources.read("Site A"), (DataSource{"QNPROD", "host-a,8020"}));
    EXPECT_EQ(registry->readString(sourceKey("Site A"), "DataPath").valueOr(""), "/data/site-a");
    EXPECT_EQ(registry->readString(sourceKey("Site A"), "DefaultPrefix").valueOr(""), "SA");

    // An empty name would address the Systems key itself, an inner backslash a key below Site A,
    // and a leading one a key outside the plain list of names. Each must be refused before
    // anything is written.
    for (const std::string name : {"", "Site A\\Nested", "\\Site A"})
        EXPECT_FALSE(sources.write(name, {"QN", "host,1"})) << name;
    // A false result alone would not show that nothing was stored, so the places where the refused
    // names would have landed are looked at too.
    EXPECT_FALSE(registry->keyExists(sourceKey("Site A\\Nested")));
    EXPECT_FALSE(registry->valueExists(SystemsKey, "QNName"));
    EXPECT_EQ(sources.names(), std::vector<std::string>{"Site A"});
    // A missing value reads as empty.
    registry->createKey(sourceKey("Bare"));
    EXPECT_EQ(sources.read("Bare"), DataSource{});
}

TEST_F(DataSourceTest, FindingComparesAddressAndStorageManagerExactlyInListOrder)
{
    // First and Second are equal in both values, and Other differs from them in letter case alone.
    sources.write("First", {"QNPROD", "host-a,8020"});
    sources.write("Second", {"QNPROD", "host-a,8020"});
    sources.write("Other", {"qnprod", "host-a,8020"});
    // This order decides between equal sources, not the order of writing: Second stands before
    // First here, so it is the one found although First was written earlier.
    const std::vector<std::string> names{"Other", "Second", "First"};
    EXPECT_EQ(sources.find(names, "host-a,8020", "QNPROD"), "Second");
    EXPECT_EQ(sources.find(names, "host-a,8020", "qnprod"), "Other");
    EXPECT_EQ(sources.find(names, "host-a,8021", "QNPROD"), std::nullopt);
    // The address is compared as one text, port included. A host without its port is no match, not
    // even as a prefix.
    EXPECT_EQ(sources.find(names, "host-a", "QNPROD"), std::nullopt);
    // Names that were not listed when the wizard opened are not searched.
    EXPECT_EQ(sources.find(std::vector<std::string>{"Other"}, "host-a,8020", "QNPROD"), std::nullopt);
}

TEST_F(DataSourceTest, RemovingTheLastSourceRemovesTheSystemsKey)
{
    sources.write("One", {"QN1", "h,1"});
    sources.write("Two", {"QN2", "h,2"});
    EXPECT_TRUE(sources.remove("One"));
    // One source is left, so the parent key has to stay. It goes with the removal of Two below.
    EXPECT_TRUE(registry->keyExists(SystemsKey));
    EXPECT_TRUE(sources.remove("Two"));
    EXPECT_FALSE(registry->keyExists(SystemsKey));
    // Removing a source that is already gone reports false, as does an empty name, which would
    // otherwise mean the Systems key itself.
    EXPECT_FALSE(sources.remove("Two"));
    EXPECT_FALSE(sources.remove(""));
}

// The two functions agree as long as there is a comma and differ without one: for "8020" the split
// gives an empty host and port "8020", while serverHost() returns "8020" as the host. The port
// part keeps at most 80 characters, so ninety nines come back as eighty.
TEST(ServerAddress, SplitsAtTheFirstComma)
{
    struct Case
    {
        std::string address;
        ServerAddressParts parts;
        std::string host;
    };
    const Case cases[] = {
        {"host-a,8020", {"host-a", "8020"}, "host-a"},
        {"10.0.0.1,80,81", {"10.0.0.1", "80,81"}, "10.0.0.1"},
        {"8020", {"", "8020"}, "8020"}, // no comma: the whole value is the port
        {",8020", {"", "8020"}, ""},
        {"", {"", ""}, ""},
        {"h," + std::string(90, '9'), {"h", std::string(80, '9')}, "h"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitServerAddress(c.address), c.parts) << c.address;
        EXPECT_EQ(serverHost(c.address), c.host) << c.address;
    }
}

// Builds a list message with room for the given number of entries. The count field is written as
// passed and need not fit that room, which lets the cases below claim more or fewer entries than
// there are. There must not be more names than entries, or the copy would run past the end of the
// buffer.
std::vector<char> qnList(int32_t count, const std::vector<std::string>& names, size_t entries)
{
    // Zero filling matters: a short name ends at the zero behind it, and an entry that gets no
    // name reads as an empty one.
    std::vector<char> message(QNListEntriesOffset + entries * QNListEntrySize, '\0');
    message[0] = char(MT_QNLIST);
    // Copied as the machine holds it, so the bytes follow the byte order of the platform the test
    // runs on.
    std::memcpy(message.data() + QNListCountOffset, &count, 4);
    for (size_t i = 0; i < names.size(); ++i)
        std::memcpy(message.data() + QNListEntriesOffset + i * QNListEntrySize + QNListNameOffset, names[i].data(),
                    std::min(names[i].size(), QNListNameField));
    return message;
}

TEST(QNListRecords, RequestIsTheHeaderAloneAndNamesAreReadWithinTheMessage)
{
    EXPECT_EQ(qnListRequest(), (std::array<char, 4>{12, 0, 0, 0}));

    struct Case
    {
        const char* what;
        std::vector<char> message;
        std::vector<std::string> names;
    };
    // Seven letters are copied in and no terminator follows, so the field's length is all that
    // ends this name. The message is built without names because the helper is not needed for a
    // raw copy.
    std::vector<char> fullName = qnList(1, {}, 1);
    std::memcpy(fullName.data() + QNListEntriesOffset + QNListNameOffset, "ABCDEFGHIJ", 7);
    fullName.push_back('X'); // a byte behind the name field is not part of it
    // The number of names is bounded by the count and by the entries that fit the message: a count
    // of 5 with room for 2 gives two names, and a negative count gives none. An entry without a
    // name still yields an empty string, so positions in the result match positions in the
    // message.
    const Case cases[] = {
        {"two of sixteen", qnList(2, {"QNPROD", "QNTEST"}, 16), {"QNPROD", "QNTEST"}},
        {"name filling its field", fullName, {"ABCDEFG"}},
        {"count beyond the message", qnList(5, {"ONE", "TWO"}, 2), {"ONE", "TWO"}},
        {"negative count", qnList(-1, {"ONE"}, 1), {}},
        {"empty list", qnList(0, {}, 16), {}},
        {"unfilled entry", qnList(2, {"ONE"}, 2), {"ONE", ""}},
        {"shorter than a header and count", std::vector<char>(20, '\0'), {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qnListNames(c.message), c.names) << c.what;
}

TEST(WizardRules, WhatAModuleNeeds)
{
    // For kind 1 the module's exact name decides: "HG Admin" needs a server and a system, while
    // "HGAdmin2" needs the server alone. Next stays disabled until the user has picked.
    const ModuleNeeds both = moduleNeeds(1, "HG Admin");
    EXPECT_TRUE(both.serverControls && both.qnControls && !both.nextEnabled);
    EXPECT_EQ(both.message, "The HG module you selected requires both a HG server and Arkelon system. Pick a server "
                            "from the list, or click New to define one, then pick a Arkelon system.");
    const ModuleNeeds server = moduleNeeds(1, "HGAdmin2");
    EXPECT_TRUE(server.serverControls && !server.qnControls);
    EXPECT_EQ(server.message,
              "The HG module you selected only requires a HG server. Pick a server from the list, or click New to "
              "define one.");
    EXPECT_TRUE(moduleNeeds(1, "hgadmin").qnControls); // the name test minds letter case
    // Kind 2 shows both sets of controls but demands neither, so Next is enabled from the start.
    const ModuleNeeds any = moduleNeeds(2, "Arkeo");
    EXPECT_TRUE(any.serverControls && any.qnControls && any.nextEnabled);
    const ModuleNeeds none = moduleNeeds(0, "Tools");
    EXPECT_FALSE(none.serverControls || none.qnControls);
    // A number without a rule of its own gives an empty message instead of failing.
    EXPECT_EQ(moduleNeeds(7, "Tools").message, "");
}

TEST(WizardRules, ProposedNamesAndTheShortcutPage)
{
    // The host is the address up to its comma; the port never shows in a proposal. Without a
    // storage manager name just the host remains, in brackets for a data source and bare for a
    // shortcut.
    EXPECT_EQ(proposedDataSourceName("host-a,8020", "QNPROD", true), "QNPROD (host-a)");
    EXPECT_EQ(proposedDataSourceName("host-a,8020", "", false), "(host-a)");
    // Without an address there is no host to build from, so the fixed name is proposed even though
    // a storage manager was given.
    EXPECT_EQ(proposedDataSourceName("", "QNPROD", true), "Arkelon");
    EXPECT_EQ(proposedShortcutName("host-a,8020", "QNPROD", true), "QNPROD on host-a");
    EXPECT_EQ(proposedShortcutName("host-a,8020", "", false), "host-a");

    EXPECT_EQ(shortcutPageText(WizardShortcutType::Module, "HG Admin", "QNPROD (host-a)", true),
              "A shortcut will be created for HG Admin using QNPROD (host-a) as the data source. Rename the "
              "shortcut, or accept the default, then click Finish.");
    EXPECT_EQ(shortcutPageText(WizardShortcutType::Module, "HGAdmin2", "(host-a)", false),
              "A shortcut will be created  using (host-a) as the data source. Rename the shortcut, or accept the "
              "default, then click Finish.");
    EXPECT_EQ(shortcutPageText(WizardShortcutType::Application, "", "", false),
              "Rename the shortcut, or accept the default, then click Finish.");

    // The name is cut at the first dot, not the last, and its first letter is raised:
    // "report.viewer.bin" becomes "report", then "Report". A leading dot leaves nothing, so the
    // result is empty.
    EXPECT_EQ(shortcutNameForFile("/opt/tools/report.viewer.bin"), "Report");
    EXPECT_EQ(shortcutNameForFile("/usr/bin/xterm"), "Xterm");
    EXPECT_EQ(shortcutNameForFile("/docs/.hidden"), "");
    EXPECT_EQ(folderOfFile("/opt/tools/report.bin"), "/opt/tools");
    // The root keeps its slash, while other folders come without a trailing one. A bare file name
    // has no folder and gives an empty text.
    EXPECT_EQ(folderOfFile("/report.bin"), "/");
    EXPECT_EQ(folderOfFile("report.bin"), "");
}

} // namespace
} // namespace hgframe
