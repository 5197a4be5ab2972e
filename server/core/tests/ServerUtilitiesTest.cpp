/*
 * Tests the server's small helpers: path trimming, system error texts, transport debug output, the
 * version lookup and the label job queue. Apart from the path cases they run on ServerTest, so
 * what a helper logs lands in the fixture's log and the flag word starts at zero. Steps within a
 * test build on one another: a flag, banner or queued job left by one step is what the next one
 * starts from.
 */
#include "ServerTestSupport.h"

#include "server/core/LabelJobQueue.h"
#include "server/core/ServerUtilities.h"

#include <cerrno>
#include <fstream>

using namespace hgserver;
using namespace hgserver::testing;

TEST(ServerUtilities, StripTrailingSeparatorsRemovesAMixedRun)
{
    struct Case
    {
        std::string_view path;
        std::string_view stripped;
        std::string_view folder;
    };
    // Slashes and backslashes are trimmed in any mixture, and the folder form then gets a single
    // slash. A path of separators alone trims to nothing yet has "/" as its folder form, while an
    // empty path stays empty in both.
    for (const Case& test : {Case{"/opt/hg\\/", "/opt/hg", "/opt/hg/"}, Case{"C:\\dir\\", "C:\\dir", "C:\\dir/"},
                             Case{"\\/\\", "", "/"}, Case{"", "", ""}, Case{"/var/log", "/var/log", "/var/log/"}}) {
        EXPECT_EQ(StripTrailingSeparators(test.path), test.stripped) << test.path;
        EXPECT_EQ(folderWithSeparator(test.path), test.folder) << test.path;
    }
}

class LoggingUtilitiesTest : public ServerTest
{
};

TEST_F(LoggingUtilitiesTest, LogSysErrorLogsTheSystemsTextOnly)
{
    LogSysError(ENOENT);
    // The system knows no error 987654, and such a number logs no line, so two calls leave one red
    // line.
    LogSysError(987654);
    EXPECT_EQ(log.texts(LogColor::Red), std::vector<std::string>{"Error was: No such file or directory"});
    EXPECT_EQ(systemErrorText(EACCES), "Permission denied");
}

TEST_F(LoggingUtilitiesTest, TransportDebugTextsKeepTheBannerAndAreLoggedToTheFileOnly)
{
    QvrnetDebugProc("Build: Dec 21 2024 - 12:00:00 TCPIP");
    QvrnetDebugProc("Client created successfully");
    EXPECT_EQ(NetBanner(), "Build: Dec 21 2024 - 12:00:00 TCPIP");
    EXPECT_TRUE(ServerFlags.isSet(SF_NETBANNER));
    EXPECT_TRUE(log.lines().empty()) << "without transport debugging nothing is logged";

    ServerFlags.set(SF_NETDEBUG);
    QvrnetDebugProc("Sending 42 bytes");
    // A null text is logged as an empty one and leaves the banner alone.
    QvrnetDebugProc(nullptr);
    EXPECT_EQ(log.texts(LogColor::FileOnly), (std::vector<std::string>{"QVRNET: Sending 42 bytes", "QVRNET: "}));
    EXPECT_EQ(NetBanner(), "Build: Dec 21 2024 - 12:00:00 TCPIP");
}

TEST_F(LoggingUtilitiesTest, FileVersionComesFromTheCompiledVersionRecord)
{
    EXPECT_EQ(GetFileVersion(programFilePath()), buildFileVersion());
    EXPECT_EQ(buildFileVersion(), "2.1.0.0");
    EXPECT_EQ(GetFileVersion(home() / "missing"), "Unknown");

    const std::string tag = std::string("HGVERSIONINFO\\StringFileInfo") + "\\040904E4\\FileVersion=";
    // The temporary stream is destroyed at the end of its statement, so the file is complete and
    // closed before its path is returned.
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(home() / name, std::ios::binary) << content;
        return home() / name;
    };
    EXPECT_EQ(GetFileVersion(write("plain", "no record here")), "Unknown");
    EXPECT_EQ(GetFileVersion(write("empty", tag + std::string(1, '\0'))), "Unknown");
    EXPECT_EQ(GetFileVersion(write("other", "\\StringFileInfo\\040704B0\\FileVersion=1.0" + std::string(1, '\0'))),
              "Unknown")
        << "another language or code page";
    // The tag has 50 characters, so 65511 bytes of filler put 25 of them before offset 65536 and
    // 25 after it.
    std::string split(65536 - tag.size() / 2, 'x');
    split += tag + "3.4.5.6" + std::string(1, '\0');
    EXPECT_EQ(GetFileVersion(write("split", split)), "3.4.5.6") << "a record across the read chunks";
}

namespace {

// Notes its number when started and never reports its end, so the test decides with LabelJobDone
// when the next job may run.
class RecordingJob final : public LabelJob
{
public:
    explicit RecordingJob(std::vector<int>& started, int number) : m_started(started), m_number(number) {}
    void start() override { m_started.push_back(m_number); }
    void stop() override {}

private:
    std::vector<int>& m_started;
    int m_number;
};

} // namespace

TEST_F(LoggingUtilitiesTest, LabelJobsRunOneAfterAnotherInRequestOrder)
{
    TLabelJobQueue queue;
    std::vector<int> started;
    for (int number = 1; number <= 3; ++number)
        queue.Lblprt([&started, number] { return std::make_shared<RecordingJob>(started, number); });
    // Job 1 starts at once but still counts as queued, which is why the logged counts begin at 2.
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_EQ(log.texts(LogColor::Plain), (std::vector<std::string>{"Queued a label printer thread.  Count is 2",
                                                                    "Queued a label printer thread.  Count is 3"}));
    queue.LabelJobDone();
    EXPECT_EQ(started, (std::vector<int>{1, 2}));
    ServerFlags.set(SF_STOPPING);
    // Removes job 2 and leaves job 3 waiting, hence the size of 1.
    queue.LabelJobDone();
    EXPECT_EQ(started, (std::vector<int>{1, 2})) << "no job starts while the server stops";
    EXPECT_EQ(queue.size(), 1u);
    queue.LabelJobDone();
    // This call meets an empty queue and must change nothing.
    queue.LabelJobDone();
    EXPECT_EQ(queue.size(), 0u);

    // The factory's exception stays inside Lblprt, which logs two red lines and keeps no entry.
    queue.Lblprt([]() -> std::shared_ptr<LabelJob> { throw std::bad_alloc(); });
    EXPECT_TRUE(log.has(LogColor::Red, "Could not allocate memory.  Function terminated (26)"));
    EXPECT_TRUE(log.has(LogColor::Red, "Buffer memory allocation failed in Lblprt26, further processing may be "
                                       "unpredictable."));
    EXPECT_EQ(queue.size(), 0u);
}
