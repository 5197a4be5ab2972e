/*
 * Exercises reading and rewriting of INI files on real files in a TempFolder, mostly by comparing
 * the complete text after a write. Lookups have to ignore case while the spelling, order, comments
 * and line ends already in the file survive. Refused writes are followed by a check that the file
 * is unchanged, and the last test lets several threads rewrite one file together.
 */
#include "platform/Profile.h"
#include "platform/InstallFolder.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace platform;

namespace {

// Binary mode on both sides keeps \r\n visible, so the tests can compare line ends exactly.
void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(Profile, QNListIsReadWhateverTheCaseOfFileSectionAndKeys)
{
    TempFolder folder;
    // Points the installation folder at the temporary one, which is where quorvaneIniPath then
    // looks.
    ScopedInstallationFolder home(folder.path());
    // The text mixes what a hand-edited file may hold: a comment, a blank line, CRLF ends, and
    // blanks around a key and its value that reading has to trim.
    writeText(folder / "Quorvane.Ini", "; written by hand\r\n"
                                       "[zelmon]\r\n"
                                       "Trace=1\r\n"
                                       "\r\n"
                                       "[qnlist]\r\n"
                                       "  Sim = 127.0.0.1,1200  \r\n"
                                       "ARCH2=archive2,1201\r\n");

    EXPECT_EQ(quorvaneIniPath(), folder / "Quorvane.Ini");
    EXPECT_EQ(installationFolder(), folder.path());
    // This spelling differs from the name on disk, so the reads succeed only if the file is looked
    // up without regard to case.
    const std::filesystem::path asked = folder / "QUORVANE.INI";
    EXPECT_EQ(readProfileString(asked, "QNList", "SIM"), "127.0.0.1,1200");
    EXPECT_EQ(readProfileString(asked, "QNLIST", "arch2"), "archive2,1201");
    // Keys and sections come back in file order and in the file's spelling, not the caller's.
    EXPECT_EQ(readProfileKeys(asked, "QnList"), (std::vector<std::string>{"Sim", "ARCH2"}));
    EXPECT_EQ(readProfileSections(asked), (std::vector<std::string>{"zelmon", "qnlist"}));

    ASSERT_TRUE(writeProfileString(asked, "QNLIST", "sim", "127.0.0.1,1300"));
    EXPECT_EQ(readProfileString(quorvaneIniPath(), "qnlist", "Sim"), "127.0.0.1,1300");
    EXPECT_FALSE(std::filesystem::exists(asked)) << "the write went to the file that exists, under its own name";
    // One entry means that the write made no second file beside the first.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(Profile, MissingFileSectionOrKeyGivesFallback)
{
    TempFolder folder;
    const auto file = folder / "missing.ini";
    EXPECT_EQ(readProfileString(file, "QNList", "SIM", "none"), "none");
    EXPECT_TRUE(readProfileKeys(file, "QNList").empty());
    EXPECT_TRUE(readProfileSections(file).empty());

    // One and ONE are the same section to a reader. Key is found as "first", while Later stands
    // only in the second copy and so gives the fallback, and the section list names One once.
    writeText(folder / "a.ini", "[One]\nKey=first\n[two]\nKey=other\n[ONE]\nkey=second\nLater=x\n");
    EXPECT_EQ(readProfileString(folder / "a.ini", "one", "key"), "first") << "the first copy of a section counts";
    EXPECT_EQ(readProfileString(folder / "a.ini", "one", "Later", "fb"), "fb");
    EXPECT_EQ(readProfileString(folder / "a.ini", "three", "Key", "fb"), "fb");
    EXPECT_EQ(readProfileSections(folder / "a.ini"), (std::vector<std::string>{"One", "two"}));
}

// The steps share one file, each starting from the text the step before left, so their order
// cannot be changed without changing the expected texts.
TEST(Profile, WritesChangeOnlyTheirLines)
{
    struct Step
    {
        const char* name;
        const char* section;
        const char* key;
        // A missing value asks for the key to be deleted, which differs from writing an empty one.
        std::optional<std::string_view> value;
        const char* expected;
    };
    const Step steps[] = {
        {"creates the file", "QNList", "SIM", "host,1200", "[QNList]\nSIM=host,1200\n"},
        {"adds a section after a blank line", "ZELMON", "Trace", "1", "[QNList]\nSIM=host,1200\n\n[ZELMON]\nTrace=1\n"},
        {"adds a key at the end of its section", "qnlist", "B", "b,1",
         "[QNList]\nSIM=host,1200\nB=b,1\n\n[ZELMON]\nTrace=1\n"},
        {"replaces in place, keeping the key's spelling", "QNLIST", "sim", "other,1",
         "[QNList]\nSIM=other,1\nB=b,1\n\n[ZELMON]\nTrace=1\n"},
        {"deletes a key", "QNList", "b", std::nullopt, "[QNList]\nSIM=other,1\n\n[ZELMON]\nTrace=1\n"},
        {"deleting a missing key changes nothing", "QNList", "nokey", std::nullopt,
         "[QNList]\nSIM=other,1\n\n[ZELMON]\nTrace=1\n"},
    };
    TempFolder folder;
    const auto file = folder / "quorvane.ini";
    for (const Step& step : steps) {
        EXPECT_TRUE(writeProfileString(file, step.section, step.key, step.value)) << step.name;
        // Comparing the complete text also catches damage to lines the step should not have
        // touched.
        EXPECT_EQ(readText(file), step.expected) << step.name;
    }
    EXPECT_TRUE(deleteProfileSection(file, "qnlist"));
    EXPECT_EQ(readText(file), "[ZELMON]\nTrace=1\n") << "the section goes with its trailing blank line";
}

TEST(Profile, CommentsLineEndsAndModeSurviveARewrite)
{
    TempFolder folder;
    const auto file = folder / "quorvane.ini";
    // The line ;SIM=old is a comment and must not be mistaken for the key, although the same name
    // follows the semicolon.
    writeText(file, "; keep me\r\n[QNList]\r\n;SIM=old\r\nSIM=a,1\r\n");
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(writeProfileString(file, "QNList", "SIM", "b,2"));
    EXPECT_EQ(readText(file), "; keep me\r\n[QNList]\r\n;SIM=old\r\nSIM=b,2\r\n");
    struct stat status
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mode was set by hand before the write, so a rewrite that made a new file with default
    // permissions would show here.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(Profile, TextsThatWouldNotReadBackAreRefused)
{
    struct Case
    {
        const char* name;
        std::string_view section;
        std::string_view key;
        std::string_view value;
    };
    // The first value, written as it is, would put [Evil] on a line of its own and so open a new
    // section. The key of one blank counts as empty because blanks around a key are trimmed. The
    // NUL case gives its length, as a plain literal would end at the NUL.
    const Case cases[] = {
        {"line feed in value", "QNList", "SIM", "a\n[Evil]"},
        {"carriage return in value", "QNList", "SIM", "a\rb"},
        {"line feed in key", "QNList", "S\nIM", "a"},
        {"NUL in value", "QNList", "SIM", std::string_view("a\0b", 3)},
        {"'=' in key", "QNList", "S=IM", "a"},
        {"']' in section", "QN]List", "SIM", "a"},
        {"empty key", "QNList", " ", "a"},
        {"empty section", "", "SIM", "a"},
        {"key that reads as a comment", "QNList", ";SIM", "a"},
    };
    TempFolder folder;
    const auto file = folder / "quorvane.ini";
    writeText(file, "[QNList]\nSIM=a,1\n");
    for (const Case& c : cases)
        EXPECT_FALSE(writeProfileString(file, c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(readText(file), "[QNList]\nSIM=a,1\n");
}

TEST(Profile, ASectionIsWrittenInOneRewriteKeepingItsOtherKeys)
{
    TempFolder folder;
    const auto file = folder / "layouts.qpl";
    writeText(file, "[Other]\r\nA=1\r\n\r\n[Mine]\r\nKept=yes\r\nShift=3\r\n");
    // The name mine finds [Mine]. Kept is not in the list and stays, Shift changes from 3 to 1 in
    // its place, CageEdgeColor is given twice and yields one line with the last value, 8, and
    // Extra is written with nothing after the equals sign.
    EXPECT_TRUE(writeProfileSection(file, "mine",
                                    {{"Shift", "1"}, {"CageEdgeColor", "7"}, {"Extra", ""}, {"CageEdgeColor", "8"}}));
    EXPECT_EQ(readText(file), "[Other]\r\nA=1\r\n\r\n[Mine]\r\nKept=yes\r\nShift=1\r\nCageEdgeColor=8\r\nExtra=\r\n");
    EXPECT_TRUE(writeProfileSection(file, "New", {{"Description", "d"}}));
    EXPECT_EQ(readProfileSections(file), (std::vector<std::string>{"Other", "Mine", "New"}));

    // One value that could not be read back refuses the whole section: the file stays as it was.
    const std::string before = readText(file);
    // The first pair is valid and would change Shift, so a writer that checked pairs while writing
    // them would leave a half-done section.
    EXPECT_FALSE(writeProfileSection(file, "Mine", {{"Shift", "2"}, {"Title", "two\nlines"}}));
    EXPECT_FALSE(writeProfileSection(file, "Bad]", {{"Shift", "2"}}));
    // The parent folder is missing, and the write reports failure.
    EXPECT_FALSE(writeProfileSection(folder / "missing" / "x.qpl", "Mine", {{"Shift", "2"}}));
    EXPECT_EQ(readText(file), before);
}

// Each write adds a key to the text already there, so two writers starting from the same old text
// would lose one of their keys. The names are all different, which makes 4 times 20, or 80 keys,
// the only correct count.
TEST(Profile, ConcurrentWritersLoseNothing)
{
    TempFolder folder;
    const auto file = folder / "quorvane.ini";
    constexpr int writers = 4;
    constexpr int keysEach = 20;
    std::vector<std::thread> threads;
    // The writer number is captured by value because the loop changes it while the thread runs.
    for (int writer = 0; writer < writers; ++writer)
        threads.emplace_back([&, writer] {
            for (int key = 0; key < keysEach; ++key)
                writeProfileString(file, "QNList", "K" + std::to_string(writer) + "_" + std::to_string(key), "v");
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(readProfileKeys(file, "QNList").size(), size_t(writers * keysEach));
}
