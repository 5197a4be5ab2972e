/*
 * Writes a small QUORVANE.INI for a test, builds the client configuration from it and checks
 * entries, defaults, status and diagnostics. The fixture makes a temporary folder the installation
 * folder and clears QNCONFIG, so the machine's own settings stay out. A test writes the file
 * first, then calls build, which keeps what went to stderr in m_diagnostics until the next build
 * replaces it.
 */
#include "qn/ClientConfig.h"

#include "platform/Profile.h"
#include "platform/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qn;

namespace {

// A QUORVANE.INI in a temporary installation folder.
class ClientConfigTest : public testing::Test
{
protected:
    ClientConfigTest() : m_home(m_folder.path()) { ::unsetenv("QNCONFIG"); }

    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before build reads it. A second call replaces the content.
    void writeIni(const std::string& content) { std::ofstream(m_folder / "QUORVANE.INI") << content; }
    Status build(ClientConfig& config)
    {
        testing::internal::CaptureStderr();
        const Status status = buildClientConfig(config, "config_filename=QNCONFIG/translate");
        m_diagnostics = testing::internal::GetCapturedStderr();
        return status;
    }

    // Must stay declared before m_home, whose constructor takes this folder's path: members are
    // initialised in declaration order.
    TempFolder m_folder;
    ScopedInstallationFolder m_home;
    std::string m_diagnostics;
};

} // namespace

TEST_F(ClientConfigTest, EntriesComeFromTheQnListSection)
{
    // Section and entry names match in either case and blanks around values go: "backup =
    // host.example , 1300 " gives BACKUP, HOST.EXAMPLE and 1300.
    writeIni("[Other]\nX=1\n[qnlist]\nSIM=127.0.0.1,1200\nbackup = host.example , 1300 \n");
    ClientConfig config;
    EXPECT_EQ(build(config), 0) << m_diagnostics;
    EXPECT_EQ(m_diagnostics, "");
    ASSERT_EQ(config.entryCount, 2);
    EXPECT_EQ(config.entries[0].name, "SIM");
    EXPECT_EQ(config.entries[0].hostId, "127.0.0.1");
    EXPECT_EQ(config.entries[0].linkName, "1200");
    EXPECT_EQ(config.entries[0].networkType, 'T');
    EXPECT_EQ(config.entries[0].operStart, 'M');
    EXPECT_EQ(config.entries[1].name, "BACKUP");
    EXPECT_EQ(config.entries[1].hostId, "HOST.EXAMPLE");
    EXPECT_EQ(config.entries[1].linkName, "1300");
    // The built-in lines and defaults.
    EXPECT_EQ(config.thisHostId, "DEFAULT");
    EXPECT_EQ(config.testMode, 0);
    EXPECT_EQ(config.fileSystemType, 'C');
    EXPECT_EQ(config.connRetryCount, 12);
    EXPECT_EQ(config.configFileName, "") << "QNCONFIG is not set";
    EXPECT_EQ(qnEntryIndex(config, "BACKUP"), 1);
    EXPECT_EQ(qnEntryIndex(config, "SIM   "), 0);
    // An unknown name also gives 0, the index of SIM here, so 0 does not prove that the name was
    // found.
    EXPECT_EQ(qnEntryIndex(config, "NONE"), 0);
}

TEST_F(ClientConfigTest, ConfigurationFileNameComesFromTheEnvironment)
{
    writeIni("[QNList]\nSIM=127.0.0.1,1200\n");
    ::setenv("QNCONFIG", "/etc/qn.cfg", 1);
    ClientConfig config;
    EXPECT_EQ(build(config), 0);
    // Unlike a host name, the path keeps its lower case.
    EXPECT_EQ(config.configFileName, "/etc/qn.cfg");
    ::unsetenv("QNCONFIG");
}

TEST_F(ClientConfigTest, ValueWithoutCommaLeavesTheEntryIncomplete)
{
    writeIni("[QNList]\nSIM=127.0.0.1\n");
    ClientConfig config;
    EXPECT_EQ(build(config), ConfigFailed);
    EXPECT_EQ(m_diagnostics, "XIC080I QN entry (SIM) is incomplete\n");
    // The link name stays empty; the default entry's 1200 does not fill the gap.
    EXPECT_EQ(config.entries[0].linkName, "");
}

TEST_F(ClientConfigTest, MissingSectionFails)
{
    writeIni("[Other]\nSIM=127.0.0.1,1200\n");
    ClientConfig config;
    EXPECT_EQ(build(config), ConfigFailed);
    EXPECT_EQ(m_diagnostics, "No entries in QNList section of QUORVANE.INI\n");
}

TEST_F(ClientConfigTest, FailedLinesAreNumberedThreePerKeyAndTheRestIsStillRead)
{
    writeIni("[QNList]\nFIRST=a,1\nSECOND=b,123456789\nTHIRD=c,3\n");
    ClientConfig config;
    EXPECT_EQ(build(config), ConfigFailed);
    EXPECT_NE(m_diagnostics.find("\n     XIC078I 1 Error(s) in Line 6 of File QUORVANE.INI\n"), std::string::npos)
        << m_diagnostics;
    EXPECT_NE(m_diagnostics.find("XIC080I QN entry (SECOND) is incomplete"), std::string::npos);
    EXPECT_EQ(config.entryCount, 3);
    EXPECT_EQ(config.entries[2].linkName, "3");
}

TEST_F(ClientConfigTest, EveryKeyNameIsReadUpToTheEntryLimit)
{
    // 25 names of six characters: far more than a buffer of 140 bytes of names holds.
    std::string ini = "[QNList]\n";
    for (int number = 0; number < 25; ++number)
        ini += "QNM" + std::to_string(100 + number) + "=host" + std::to_string(number) + "," +
               std::to_string(1200 + number) + "\n";
    writeIni(ini);
    ClientConfig config;
    EXPECT_EQ(build(config), 0) << m_diagnostics;
    ASSERT_EQ(config.entryCount, 25);
    EXPECT_EQ(config.entries[24].name, "QNM124");
    EXPECT_EQ(config.entries[24].linkName, "1224");

    // Numbers 25 to 32 add eight names to the 25 still in ini; these 33 exceed MaxQnEntries, and
    // the count stops at that limit.
    for (int number = 25; number < 33; ++number)
        ini += "QNM" + std::to_string(100 + number) + "=host,1\n";
    writeIni(ini);
    EXPECT_EQ(build(config), ConfigFailed);
    EXPECT_EQ(config.entryCount, MaxQnEntries);
    EXPECT_NE(m_diagnostics.find("XIC094I The maximum number of QN_NAMEs has been exceeded"), std::string::npos);
}

TEST_F(ClientConfigTest, WithoutEntriesTheDefaultEntryStands)
{
    writeIni("[QNList]\nTOOLONGNAME=host,1\n");
    ClientConfig config;
    EXPECT_EQ(build(config), ConfigFailed);
    // The count is 1 although the build failed, so only the status tells a caller that no listed
    // entry was accepted.
    EXPECT_EQ(config.entryCount, 1);
    EXPECT_EQ(config.entries[0].name, "DEFQN");
    EXPECT_EQ(config.entries[0].hostId, "QN_SP");
    EXPECT_EQ(config.entries[0].linkName, "1200");
}
