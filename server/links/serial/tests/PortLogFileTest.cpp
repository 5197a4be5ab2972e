// The port log file: its name inside the port log folder, the safe open of an existing file, and the bytes that
// each call appends (banner, date prefixes at line starts, CRs removed).
#include "server/links/serial/PortLogFile.h"
#include "server/core/SerialPortRecords.h"

#include "server/core/tests/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace hgserver;
using hgserver::testing::TempFolder;

namespace {

// Checks the formatter, the file name and the open and append on real files. The fixed time and
// banner make the expected bytes exact. The formatter takes the flags by reference and leaves in
// them where the next text continues, so the calls within a test build on each other and their
// order matters.
const LocalTime Now{2024, 1, 2, 3, 4, 5};
const PortLogBanner Banner{"COM1", "Console 1", "QN1"};

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

TEST(PortLogFile, FormatsLinesWithTheirDateAndTime)
{
    uint32_t flags = SPF_LINESTART;
    EXPECT_EQ(formatPortLogText("abc\r\ndef", Now, flags, Banner), "01/02/24 03:04:05: abc\n01/02/24 03:04:05: def");
    EXPECT_EQ(flags & SPF_LINESTART, 0u) << "a partial line continues without a prefix";
    EXPECT_EQ(formatPortLogText("gh\r\n", Now, flags, Banner), "gh\n");
    // The previous call ended with a line feed, so this text starts with a prefix; an empty line
    // gets one too.
    EXPECT_EQ(formatPortLogText("ij\r\n\r\nk", Now, flags, Banner),
              "01/02/24 03:04:05: ij\n01/02/24 03:04:05: \n01/02/24 03:04:05: k");
    EXPECT_EQ(formatPortLogText("", Now, flags, Banner), "");
    // The previous line is still open after "k", so no prefix appears. The length is given because
    // the text begins with a zero byte, which is removed like the CR.
    EXPECT_EQ(formatPortLogText(std::string("\0l\rm\n", 5), Now, flags, Banner), "lm\n");
}

TEST(PortLogFile, WritesTheBannerOnceBeforeTheFirstText)
{
    uint32_t flags = SPF_BANNER | SPF_LINESTART;
    const std::string rule(71, '-');
    // Empty text is enough to write the banner, whose own CRs stay, unlike those of the port's
    // output.
    EXPECT_EQ(formatPortLogText("", Now, flags, Banner),
              "\r\n" + rule + "\r\nLogging started for port COM1 (Console 1 - QN1) on 01/02/24 at 03:04:05\r\n" + rule +
                  "\r\n\r\n");
    // Only the banner bit is cleared; the line start remains, so the first text after the banner
    // gets its prefix.
    EXPECT_EQ(flags, SPF_LINESTART);
    EXPECT_EQ(formatPortLogText("x\n", Now, flags, Banner), "01/02/24 03:04:05: x\n");
}

TEST(PortLogFile, NamesTheFileInsideTheFolderWhateverTheDescription)
{
    struct Case
    {
        std::string folder, description, qnName, name;
    };
    // Slashes, backslashes and control characters become underscores in both names. The dots may
    // stay, since without separators "../../etc" is just part of one file name. An empty folder
    // gives an empty name, which LogPortData treats as not logged.
    const Case cases[] = {
        {"/var/log/ports/", "Console 1", "QN1", "/var/log/ports/Console 1 on QN1"},
        {"/var/log/ports", "Console 1", "QN1", "/var/log/ports/Console 1 on QN1"},
        {"/logs/", "../../etc/cron.d/x", "QN1", "/logs/.._.._etc_cron.d_x on QN1"},
        {"/logs/", "a\\b\tc", "Q/N", "/logs/a_b_c on Q_N"},
        {"", "Console 1", "QN1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portLogFileName(c.folder, c.description, c.qnName), c.name) << c.description;
}

TEST(PortLogFile, OpensOnlyAnExistingRegularFileAndAppends)
{
    TempFolder folder;
    const auto dir = folder.path();
    std::ofstream(dir / "log") << "earlier\n";
    std::ofstream(dir / "target") << "untouched\n";
    std::filesystem::create_symlink(dir / "target", dir / "link");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    {
        // The inner scope ends the file object before the content is read back.
        auto file = PortLogFile::open((dir / "log").string());
        ASSERT_TRUE(file) << file.error().text;
        ASSERT_TRUE(file->append("more\n"));
    }
    EXPECT_EQ(readFile(dir / "log"), "earlier\nmore\n");

    struct Case
    {
        const char* name;
        int error;
    };
    // The link is refused although its target is a regular file. The fifo has no reader, so a
    // blocking open for writing would hang here; ENXIO shows that the open returns at once.
    const Case refused[] = {{"missing", ENOENT}, {"link", ELOOP}, {"folder", EISDIR}, {"fifo", ENXIO}};
    for (const Case& c : refused) {
        auto file = PortLogFile::open((dir / c.name).string());
        ASSERT_FALSE(file) << c.name;
        EXPECT_EQ(file.error().code, c.error) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing")) << "the log file is never created";
    EXPECT_EQ(readFile(dir / "target"), "untouched\n");
}

} // namespace
