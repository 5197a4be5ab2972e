// The diagnostics log files: rotation from A to B, 75-character lines, timestamps.
#include "admin/frame/DiagnosticsLog.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

// Checks the log on real files, with fixed times passed in so that whole file contents can be
// compared. startSession picks the folder, moves an existing A to B and writes the header; append
// adds lines until stop. logFileLines and timestampedLine are tested apart from the files, as
// plain text functions.
const DateTime s_morning = *makeDateTime(2026, 12, 5, 9, 15, 0);
const DateTime s_noon = *makeDateTime(2026, 12, 5, 12, 0, 30);

TEST(DiagnosticsLog, EachSessionKeepsThePreviousFileAsB)
{
    TempFolder folder;
    DiagnosticsLog log(folder / "fallback");
    const std::string logDir = folder.path().string() + "/";

    ASSERT_TRUE(log.startSession(logDir, s_morning));
    EXPECT_EQ(log.fileA(), folder / "ARADiagsA.log");
    EXPECT_EQ(log.fileB(), folder / "ARADiagsB.log");
    ASSERT_TRUE(log.append("first session line"));
    // The header is followed by an empty line, and an appended line ends with a line feed.
    EXPECT_EQ(readFile(log.fileA()), "Begin logging session: 12/05/2026 09:15:00\n\nfirst session line\n");
    EXPECT_FALSE(std::filesystem::exists(log.fileB()));

    ASSERT_TRUE(log.startSession(logDir, s_noon));
    EXPECT_EQ(readFile(log.fileB()), "Begin logging session: 12/05/2026 09:15:00\n\nfirst session line\n");
    EXPECT_EQ(readFile(log.fileA()), "Begin logging session: 12/05/2026 12:00:30\n\n");

    // Two files are the limit: the noon file replaces the morning one in B.
    ASSERT_TRUE(log.startSession(logDir, s_noon));
    EXPECT_EQ(readFile(log.fileB()), "Begin logging session: 12/05/2026 12:00:30\n\n") << "the oldest is gone";
}

TEST(DiagnosticsLog, AnEmptyLogDirUsesTheFallbackFolder)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "logs");
    DiagnosticsLog log(folder / "logs");
    ASSERT_TRUE(log.startSession("", s_morning));
    EXPECT_EQ(log.fileA(), folder / "logs" / "ARADiagsA.log");
    EXPECT_TRUE(std::filesystem::exists(folder / "logs" / "ARADiagsA.log"));
}

TEST(DiagnosticsLog, NothingIsWrittenWhileStopped)
{
    TempFolder folder;
    DiagnosticsLog log(folder.path());
    // Appending without a session counts as success, so callers need not ask first whether logging
    // is on.
    ASSERT_TRUE(log.append("before any session"));
    EXPECT_FALSE(std::filesystem::exists(folder / "ARADiagsA.log"));
    ASSERT_TRUE(log.startSession("", s_morning));
    log.stop();
    ASSERT_TRUE(log.append("after stopping"));
    EXPECT_EQ(readFile(log.fileA()).find("after stopping"), std::string::npos);
}

TEST(DiagnosticsLog, AFolderThatDoesNotExistIsReported)
{
    TempFolder folder;
    DiagnosticsLog log(folder.path());
    // A missing folder given as the log directory is not created, so the start fails.
    EXPECT_FALSE(log.startSession((folder / "missing").string(), s_morning));
    EXPECT_TRUE(log.logging()) << "later lines are tried again";
    EXPECT_FALSE(log.append("a line"));
}

// Text is split at its line breaks first, then into pieces of at most 75: 160 characters give 75,
// 75 and 10. The length counts bytes: "é" takes two in UTF-8, so after 74 letters it would end at
// 76 and moves whole to the next line.
TEST(DiagnosticsLog, LinesOfAtMost75Characters)
{
    const std::string seventyFive(75, 'a');
    struct Case
    {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", {"short"}},
        {seventyFive, {seventyFive}},
        {seventyFive + "b", {seventyFive, "b"}},
        {std::string(160, 'c'), {std::string(75, 'c'), std::string(75, 'c'), std::string(10, 'c')}},
        {"\r\n>> F3: SHOW TIME", {"", ">> F3: SHOW TIME"}},
        {"one\r\ntwo", {"one", "two"}},
        {"", {""}},
        // A piece never ends inside a character.
        {std::string(74, 'd') + "é", {std::string(74, 'd'), "é"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logFileLines(c.text), c.lines) << c.text;
}

TEST(DiagnosticsLog, Timestamps)
{
    EXPECT_EQ(timestampedLine("F3: reply", s_noon), "12/05/2026 12:00:30  F3: reply");
    // Leading line breaks stay in front of the stamp, so the time stands beside the text and not
    // on the empty line.
    EXPECT_EQ(timestampedLine("\r\n>> F3: SHOW TIME", s_noon), "\r\n12/05/2026 12:00:30  >> F3: SHOW TIME");
    EXPECT_EQ(timestampedLine("", s_noon), "");
}

} // namespace
