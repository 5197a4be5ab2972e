// Sequential files (LQNOS, LQNR, LQNW, LQNCLO) against the simulated storage manager: a file written across many
// frames and read back byte for byte, the close before the end, the storage manager's end status, the command
// lines sent, and the argument checks of the open.
#include "qn/tests/FileFixture.h"

#include <algorithm>

using namespace filetest;

namespace {

// Writes, reads and closes sequential files through the exported calls and checks the return codes
// against what the simulator logged and stored. Every test starts with a running server and one
// signed-on session, m_session, which the opens go through. The first open file occupies that
// session's command interface until its close, so a further file gets a session of its own. The
// transfer status of BAD.END shows up at the close, after its three records were read normally.
constexpr const char* Site = R"(
account OPER SECRET SYSGRP FSET1 VSET1
edc-type 1
file SMALL.TXT group=SYSGRP type=text
  record first line
  record second line
  record third line
end
file BAD.END group=SYSGRP
  records 3 20
end
transfer-fault BAD.END end-status 0x4123 The archive volume went off line.
command SHOW TIME
  line 12:00
  status 0
end
)";

class SequentialFileTest : public FileTest
{
protected:
    void SetUp() override
    {
        // The server has to come first: startServer writes the port into the configuration of the
        // installation folder, where the sign-on looks it up.
        startServer(Site);
        signOnSession();
    }
};

} // namespace

TEST_F(SequentialFileTest, RecordsWrittenAcrossFramesReadBackByteEqual)
{
    // About 100 KB: short and long records, some longer than a frame.
    std::vector<std::string> records;
    size_t bytes = 0;
    for (int n = 1; bytes < 100 * 1024; ++n) {
        // The test on 9 comes before the one on 4, so n=36 would be long rather than empty. With
        // n=1 the length is 37, with n=4 it is 0 and with n=9 it is 31753. The loop stops after
        // n=27, with three long records and 104166 bytes in total.
        const size_t length = n % 9 == 0 ? 31744 + size_t(n) : n % 4 == 0 ? 0 : size_t(n * 37 % 3000);
        records.push_back(patternRecord(n, length));
        bytes += length;
    }
    LQNHANDLE file{};
    ASSERT_EQ(openWrite(file, "BIG.DAT"), 0);
    EXPECT_EQ(writeAll(file, records), 0);
    EXPECT_EQ(LQNCLO(&file, 0), 0);
    EXPECT_EQ(file.Block, nullptr);

    // The first entry is the number of entries that follow, here 7. The open fills entry 1 with
    // the size of the file, which must equal the 104166 bytes written.
    int32_t optionsA[] = {7, 0, 0, 0, 0, 0, 0, 0};
    LQNHANDLE reading{};
    ASSERT_EQ(openRead(reading, "BIG.DAT", optionsA), 0);
    EXPECT_EQ(optionsA[1], int32_t(bytes)) << "file size";
    int32_t last = 0;
    const std::vector<std::string> back = readAll(reading, last);
    EXPECT_EQ(last, LQNRC_END_OF_FILE);
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(back[i], records[i]) << "record " << i + 1;
    // Once more at the end: still the end, with length 0.
    char buffer[8];
    int32_t length = -1;
    EXPECT_EQ(LQNR(&reading, buffer, sizeof buffer, &length), LQNRC_END_OF_FILE);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(LQNCLO(&reading, 0), 0);

    EXPECT_TRUE(m_server->log().violations().empty());
    const auto transfers = m_server->log().transfers();
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[0].kind, "PUT");
    EXPECT_EQ(transfers[0].records, records.size());
    EXPECT_GT(transfers[0].frames, 3u);
    EXPECT_EQ(transfers[1].kind, "GET");

    // The session goes on: a command after the transfers.
    const auto lines = output(m_session, "SHOW TIME");
    EXPECT_EQ(lines.front().text, "12:00");
}

TEST_F(SequentialFileTest, ReadsCutLongRecordsAndCloseBeforeTheEndSays2189)
{
    LQNHANDLE file{};
    ASSERT_EQ(openRead(file, "SMALL.TXT"), 0);
    // Five bytes are too few for "first line", so the call delivers "first" and reports the cut.
    // The remaining bytes are dropped: the next call moves on to record 2 instead of returning "
    // line".
    char buffer[5];
    int32_t length = -1;
    int32_t number = -1;
    EXPECT_EQ(LQNRS(&file, buffer, sizeof buffer, &length, &number), LQNRC_RECORD_TRUNCATED);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::string(buffer, 5), "first");
    EXPECT_EQ(number, 1);
    EXPECT_EQ(LQNRS(&file, buffer, sizeof buffer, &length, &number), LQNRC_RECORD_TRUNCATED);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(LQNCLO(&file, 0), LQNRC_CLOSED_BEFORE_EOF);

    // A file read to its end and closed with abort.
    ASSERT_EQ(openRead(file, "SMALL.TXT"), 0);
    int32_t last = 0;
    EXPECT_EQ(readAll(file, last).size(), 3u);
    EXPECT_EQ(LQNCLO(&file, 1), LQNRC_CLOSED_ABORT_AFTER_EOF);
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST_F(SequentialFileTest, RebufferedReadsGiveSeveralRecordsPerCall)
{
    LQNHANDLE file{};
    ASSERT_EQ(openRead(file, "SMALL.TXT"), 0);
    const auto entries = [](const char* buffer, int32_t length) {
        std::vector<std::string> records;
        for (int32_t at = 0; at + 3 <= length;) {
            // An entry is one byte that is skipped here, a two-byte length with the low byte
            // first, then the text. The casts to uint8_t keep a length byte above 127 from turning
            // negative where char is signed.
            const int32_t size = uint8_t(buffer[at + 1]) | uint8_t(buffer[at + 2]) << 8;
            records.emplace_back(buffer + at + 3, size_t(size));
            at += 3 + size;
        }
        return records;
    };
    // "first line" takes 3 + 10 = 13 bytes and "second line" 3 + 11 = 14, together 27. Another 13
    // for "third line" would make 40. A negative size in the call asks for this packed form.
    char buffer[30];
    int32_t length = 0;
    // Two records fit in 30 bytes with their prefixes; the third waits for the next call.
    EXPECT_EQ(LQNR(&file, buffer, -30, &length), 0);
    EXPECT_EQ(entries(buffer, length), (std::vector<std::string>{"first line", "second line"}));
    EXPECT_EQ(LQNR(&file, buffer, -30, &length), 0);
    EXPECT_EQ(entries(buffer, length), (std::vector<std::string>{"third line"}));
    EXPECT_EQ(LQNR(&file, buffer, -30, &length), LQNRC_END_OF_FILE);
    // The mask keeps the low 13 bits, which turns 0x88A6 into 2214. The refused call does not
    // spoil the file, since the close below still returns 0.
    EXPECT_EQ(LQNR(&file, buffer, -(2 << 20), &length), 0x88A6 & 0x1FFF) << "a rebuffer larger than allowed";
    EXPECT_EQ(LQNCLO(&file, 0), 0);
}

TEST_F(SequentialFileTest, TheStorageManagersEndStatusComesBackFromTheClose)
{
    LQNHANDLE file{};
    ASSERT_EQ(openRead(file, "BAD.END", nullptr, "", nullptr, 1), 0);
    int32_t last = 0;
    EXPECT_EQ(readAll(file, last).size(), 3u);
    EXPECT_EQ(last, LQNRC_END_OF_FILE);
    // 0x4123 becomes 0x0123, or 291, once the bits above the low 13 are removed.
    EXPECT_EQ(LQNCLO(&file, 0), 0x4123 & 0x1FFF);
    // The file was kept: its messages hold the storage manager's text.
    const std::vector<std::string> texts = messages(file);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "The archive volume went off line."), texts.end())
        << ::testing::PrintToString(texts);
    // Reading the messages to the end released the kept block.
    EXPECT_EQ(file.Block, nullptr);
}

TEST_F(SequentialFileTest, TheCommandLinesOfTheOpens)
{
    const Slots<3> passwords{"rpw", "", ""};
    LQNHANDLE file{};
    ASSERT_EQ(openRead(file, "SMALL.TXT", nullptr, "sysgrp", passwords.data()), 0);
    EXPECT_EQ(LQNCLO(&file, 1), LQNRC_CLOSED_BEFORE_EOF);

    const int32_t optionsB[] = {2, 1, 0};
    ASSERT_EQ(openWrite(file, "NEW \"Q\".DAT", 100, 0, optionsB), 0);
    EXPECT_EQ(writeAll(file, {"one"}), 0);
    EXPECT_EQ(LQNCLO(&file, 0), 0);

    std::vector<std::string> lines;
    // The session is still open, so seenNow is used: seen would wait for a connection to close.
    // Messages numbered 2034 carry the command text in their first field.
    for (const Seen& message : seenNow())
        if (message.number == 2034 && !message.fields.empty())
            lines.push_back(message.fields[0]);
    ASSERT_EQ(lines.size(), 2u);
    // The log hides the password, and the group given as "sysgrp" is sent in capitals.
    EXPECT_EQ(lines[0], "GET \"SMALL.TXT\"/PASS=suppressed/GROU=SYSGRP");
    // A quote inside the name is doubled, because a single one would end the quoted name.
    EXPECT_EQ(lines[1], "PUT/BINA \"NEW \"\"Q\"\".DAT\"/GROU=SYSGRP/LOCK/FSET=FSET1/VSET=VSET1");
    EXPECT_TRUE(m_server->store().find("NEW \"Q\".DAT"));
}

TEST_F(SequentialFileTest, ArgumentsRefusedBeforeAnythingIsSent)
{
    LQNHANDLE file{};
    EXPECT_EQ(LQNOS(&m_session, 0, &file, "APPEND", "SMALL.TXT", 0, nullptr, "", nullptr, nullptr, nullptr, nullptr),
              LQNRC_MODE_INVALID);
    int32_t noLength[] = {2, 0, 0};
    // The mode is accepted in small letters, so the refusal concerns the length.
    EXPECT_EQ(LQNOS(&m_session, 0, &file, "write", "X", 0, nullptr, "", nullptr, nullptr, noLength, nullptr),
              LQNRC_BAD_LENGTH);
    EXPECT_EQ(openRead(file, std::string(57, 'N').c_str()), LQNRC_ARGUMENT_TOO_LONG);
    // Nine of these hold a character other than a letter, and the last is too long at 9
    // characters. A slash, for one, starts the next qualifier on the command line, as in
    // /PASS=suppressed/GROU=SYSGRP, so a password holding it would be cut there. They share one
    // return code with values that are too long.
    for (const char* password : {"A/B", "A B", "A:B", "A\"B", "A=B", "A,B", "A;B", "A!B", "A\tB", "TOOLONGPW"}) {
        const Slots<3> passwords{password, "", ""};
        EXPECT_EQ(openRead(file, "SMALL.TXT", nullptr, "", passwords.data()), LQNRC_ARGUMENT_TOO_LONG) << password;
    }
    EXPECT_EQ(openRead(file, "SMALL.TXT", nullptr, "SYS/GRP"), LQNRC_ARGUMENT_TOO_LONG);
    EXPECT_EQ(file.Block, nullptr);
    // Nothing but the sign-on reached the storage manager.
    EXPECT_EQ(numbersSeen(), std::vector<uint16_t>{2033});

    // File requests on a session handle, session requests on nothing.
    char buffer[8];
    int32_t length = 0;
    EXPECT_EQ(LQNR(&m_session, buffer, sizeof buffer, &length), LQNRC_NOT_FILE_BLOCK);
    EXPECT_EQ(LQNCLO(&m_session, 0), LQNRC_NOT_FILE_BLOCK);
    EXPECT_EQ(LQNCLO(nullptr, 0), LQNRC_NO_HANDLE);
    EXPECT_EQ(LQNOS(&m_session, 0, nullptr, "READ", "X", 0, nullptr, "", nullptr, nullptr, nullptr, nullptr),
              LQNRC_NO_HANDLE);

    // A read-only file refuses writes; a negative length is refused before anything is sent.
    ASSERT_EQ(openRead(file, "SMALL.TXT"), 0);
    int32_t number = 0;
    EXPECT_EQ(LQNW(&file, "x", -1, &number), LQNRC_BAD_LENGTH);
    // After masking, the three codes from here on are 2206, 2207 and 2181. None of these refusals
    // closes the file.
    EXPECT_EQ(LQNW(&file, "x", 1, &number), 0x489E & 0x1FFF);
    EXPECT_EQ(LQNDEL(&file), 0x489F & 0x1FFF) << "a VRAM request on a sequential file";
    int32_t checkpoint = -1;
    EXPECT_EQ(LQNCP(&file, &checkpoint), 0x4885 & 0x1FFF) << "a checkpoint of a file open for reading";
    EXPECT_EQ(LQNCLO(&file, 1), LQNRC_CLOSED_BEFORE_EOF);

    // Closing a file being written with abort says so after a good close.
    ASSERT_EQ(openWrite(file, "ABANDONED.DAT"), 0);
    EXPECT_EQ(writeAll(file, {"partial"}), 0);
    // The abort discards the data, so the store has no such file afterwards.
    EXPECT_EQ(LQNCLO(&file, 1), LQNRC_CLOSE_ABORTED);
    EXPECT_EQ(file.Block, nullptr);
    EXPECT_FALSE(m_server->store().find("ABANDONED.DAT"));
}

TEST_F(SequentialFileTest, ASecondSequentialFileSignsOnSeparately)
{
    LQNHANDLE first{};
    LQNHANDLE second{};
    ASSERT_EQ(openRead(first, "SMALL.TXT"), 0);
    // The session's command interface is busy with the first file's transfer.
    EXPECT_EQ(command(m_session, "SHOW TIME").status, LQNRC_SEQUENTIAL_OPEN);
    ASSERT_EQ(openRead(second, "BAD.END"), 0);
    EXPECT_TRUE(m_server->log().waitUntil([](const auto& log) { return log.sessionsOpened == 2; }, LogWait));

    int32_t last = 0;
    EXPECT_EQ(readAll(first, last).size(), 3u);
    EXPECT_EQ(LQNCLO(&first, 0), 0);
    // The first file's close does not end the second one's session.
    EXPECT_EQ(readAll(second, last).size(), 3u);
    EXPECT_EQ(last, LQNRC_END_OF_FILE);
    EXPECT_EQ(LQNCLO(&second, 0), 0x4123 & 0x1FFF);
    EXPECT_TRUE(m_server->log().waitForClosedSessions(1, LogWait)) << "the second file's own session signed off";
    EXPECT_EQ(output(m_session, "SHOW TIME").front().text, "12:00");
}

TEST_F(SequentialFileTest, SignOffClosesTheOpenFilesFirst)
{
    LQNHANDLE file{};
    ASSERT_EQ(openRead(file, "SMALL.TXT"), 0);
    EXPECT_EQ(LQNDIS(&m_session), LQNRC_FILES_CLOSED);
    EXPECT_EQ(m_session.Block, nullptr);
    char buffer[16];
    int32_t length = 0;
    EXPECT_EQ(LQNR(&file, buffer, sizeof buffer, &length), LQNRC_BAD_HANDLE);
    // seen waits until the connection is closed, so the last message in the log is the final one
    // of the session.
    const std::vector<Seen> messages = seen();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), (Seen{2032, {"0"}}));
    EXPECT_TRUE(m_server->log().violations().empty());
}
