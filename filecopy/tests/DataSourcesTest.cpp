// The settings of the copy program in a temporary registry and INI file: which sources the login offers in both
// modes, every refusal of the data-source check, and the typed address.
#include "filecopy/DataSources.h"

#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace eoxfer;

namespace {

// Walks through settling on a data source: collecting the names the login offers, checking the
// chosen one, and storing an address typed for a name the INI file lacks. Each test fills its own
// temporary registry through addSource and its INI file through writeIni, then hands both to the
// functions under test. An empty string returned by the checks means acceptance; other text is the
// message shown for a refusal.
class DataSourcesTest : public testing::Test
{
protected:
    DataSourcesTest() : m_registry(m_folder / "registry.db") {}

    // Writes a QNName value even when qnName is empty, so a test can have a source that exists but
    // names no system.
    void addSource(const std::string& name, const std::string& qnName)
    {
        const std::string key = platform::joinKey(SystemsKey, name);
        m_registry.createKey(key);
        m_registry.writeString(key, "QNName", qnName);
        m_registry.writeString(key, "DataPath", "/data/" + name);
        m_registry.writeString(key, "DefaultPrefix", "qn");
    }
    // The stream is a temporary, so the text is flushed and closed when the statement ends, before
    // the code under test reads it. Each call replaces the whole file.
    void writeIni(const std::string& text) { std::ofstream(m_ini) << text; }

    // Declared before the registry and the INI path because both are built from it; it is also
    // destroyed after them.
    TempFolder m_folder;
    platform::Registry m_registry;
    std::filesystem::path m_ini = m_folder / "QUORVANE.INI";
};

} // namespace

TEST_F(DataSourcesTest, RegistrySourcesWithAStorageManagerAreOfferedElseTheIniFile)
{
    writeIni("[QNList]\nARK1=127.0.0.1,1200\nARK2=host,1200\n[ZELMON]\nDefaultPrefix=ab\nDataPath=/perf\n");
    addSource("Site A", "ARK1");
    addSource("Site B", "");
    // A QNName of another type reads as empty.
    m_registry.createKey(platform::joinKey(SystemsKey, "Site C"));
    m_registry.writeDword(platform::joinKey(SystemsKey, "Site C"), "QNName", 7);

    // Site B and Site C both drop out for want of a usable QNName, and the INI names are not mixed
    // in with the registry's.
    LoginSources sources = loadLoginSources(m_registry, m_ini);
    EXPECT_TRUE(sources.fromRegistry);
    EXPECT_EQ(sources.names, (std::vector<std::string>{"Site A"}));

    // The keys of Site B and Site C remain, so the fall back to the INI file depends on usable
    // sources, not on whether the registry holds keys.
    m_registry.deleteTree(platform::joinKey(SystemsKey, "Site A"));
    sources = loadLoginSources(m_registry, m_ini);
    EXPECT_FALSE(sources.fromRegistry);
    EXPECT_EQ(sources.names, (std::vector<std::string>{"ARK1", "ARK2"}));
    EXPECT_EQ(sources.prefix, "ab");
    EXPECT_EQ(sources.dataPath, "/perf");

    writeIni("[QNList]\nARK1=127.0.0.1,1200\n");
    sources = loadLoginSources(m_registry, m_ini);
    EXPECT_EQ(sources.prefix, "qn") << "the default prefix";
    EXPECT_EQ(sources.dataPath, "");
}

TEST_F(DataSourcesTest, EveryRefusalOfBothModes)
{
    // SIXSIX has exactly six characters and SEVENSV seven, which puts the length limit between
    // them in both modes.
    writeIni("[QNList]\nARK1=127.0.0.1,1200\nSIXSIX=h,1\n");
    addSource("Site A", "ARK1");
    addSource("Empty", "");
    addSource("Six", "SIXSIX");
    addSource("Seven", "SEVENSV");
    struct Case
    {
        const char* source;
        bool registryMode;
        const char* refusal;
        bool needsAddress;
    } const cases[] = {
        {"Site A", true, "", false},
        {"Unknown", true, "The HG Data Source specified is invalid or does not exist. Reconfigure the data source.",
         false},
        {"", true, "The HG Data Source specified is invalid or does not exist. Reconfigure the data source.", false},
        {"Empty", true, "The HG Data Source reference specifies no Arkelon system. Reconfigure the data source.",
         false},
        {"Six", true, "", false},
        {"Seven", true, "The HG Data Source reference specifies a Arkelon system name longer than 6 characters.",
         false},
        {"ARK1", false, "", false},
        {"NEWQN", false, "", true},
        {"", false, "The data source field may not be blank.", false},
        {"SIXSIX", false, "", false},
        {"SEVENSV", false, "The name in the source file location field must be no more than 6 characters.", false},
    };
    for (const Case& c : cases) {
        // In registry mode the source is a key name and the length rule applies to its QNName:
        // "Unknown" has seven characters yet is refused as nonexistent. In INI mode the name
        // itself is measured, and an acceptable one missing from QNList, such as NEWQN, passes
        // with needsAddress set.
        const SourceCheck check = checkDataSource(c.source, c.registryMode, m_registry, m_ini);
        EXPECT_EQ(check.refusal, c.refusal) << c.source << (c.registryMode ? " (registry)" : " (INI)");
        EXPECT_EQ(check.needsAddress, c.needsAddress) << c.source;
    }
    const SourceCheck siteA = checkDataSource("Site A", true, m_registry, m_ini);
    EXPECT_EQ(siteA.qnName, "ARK1");
    EXPECT_EQ(siteA.dataPath, "/data/Site A");
    EXPECT_EQ(siteA.prefix, "qn");
}

TEST_F(DataSourcesTest, ATypedAddressIsCheckedAndStoredWithThePortOf1200)
{
    writeIni("[QNList]\nARK1=127.0.0.1,4000\n");
    EXPECT_EQ(storeTypedAddress(m_ini, "NEWQN", ""), "The address may not be blank.");
    // The address shares its INI line with the port, so a comma or a line break in it would alter
    // the entry or add another one.
    for (const char* bad : {"host,99", "a b", "host\nARK2=evil", "x;y", "ä"})
        EXPECT_EQ(storeTypedAddress(m_ini, "NEWQN", bad), "The address must be a host name or an IP address.") << bad;
    EXPECT_EQ(storeTypedAddress(m_ini, "NEWQN", std::string(65, 'a')),
              "The address must be a host name or an IP address.");
    // After all the refusals the key is still absent: a refused address writes nothing.
    EXPECT_EQ(platform::readProfileString(m_ini, "QNList", "NEWQN"), "");

    EXPECT_EQ(storeTypedAddress(m_ini, "NEWQN", "qn-host.example"), "");
    EXPECT_EQ(platform::readProfileString(m_ini, "QNList", "NEWQN"), "qn-host.example,1200");
    // Removes the entry that was there from the start; the key list then shows that the stored
    // neighbour survives.
    forgetAddress(m_ini, "ARK1");
    EXPECT_EQ(platform::readProfileKeys(m_ini, "QNList"), (std::vector<std::string>{"NEWQN"}));
}
