// File transfers against a raw socket: the GET, PUT and VRAM sequences on the command link, spelled out block by
// block, and their data links, whose frames the test writes and reads with its own frame code.
#include "sim/qnsim/Server.h"
#include "sim/qnsim/tests/TransferSupport.h"

#include "sim/qnsim/Transfers.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace std::chrono_literals;
using namespace qnsim::test;

namespace {

// The order matters to the tests. DATA.SEQ has two versions, so a relative version can be asked
// for, and the keys stand as K001, K003, K002, so reading by key and reading by position give
// different sequences. The delete line scripts an answer for KEEP.ME.
constexpr const char* Fixture = R"(account OPER SECRET SYSGRP FS1 VS1
frame-size 1024
file DATA.SEQ group=SYSGRP vset=VS1 fset=FS1 type=text max-length=80
  records 100 50
end
file DATA.SEQ group=SYSGRP
  record version two
end
file BIN.KEYED organization=KEYED key-length=4 group=SYSGRP
  key K001 first record
  key K003 third
  key K002 second
end
file KEEP.ME
  record kept
end
command SHOW TIME
  line 12:00
  line done
end
delete KEEP.ME 0 Pretended to delete.
)";

const std::string SignOn = wire("2033|222|250|OPER|SECRET|0|1|0|4|DEFAULT|");
const std::string Continue = wire("2040|");
// The usual end of a command that succeeded: status 13825 and no text. After a transfer it comes
// with the continue that follows the DEASSIGN.
const std::string Done = wire("2034|0000013825|0|1|0||");
// The 1 is the identifier seen in the DEASSIGN of every GET and PUT here; a VRAM file's DEASSIGN
// carries the number its 2035 was opened with.
const std::string DeassignedOk = wire("2021|1|0000013825||");

// Gives each test a running server on the common site. A test that needs other settings calls
// start again, which replaces the server, and then signs on anew because the old server's port no
// longer counts.
class TransferWireTest : public ::testing::Test
{
protected:
    void SetUp() override { start(Fixture); }

    // The ASSERT macros return from this method only, so a caller goes on after a failure. On a
    // second call the new Server is constructed before the old one is destroyed; a test whose
    // servers share a folder has to reset m_server first.
    void start(const std::string& fixture)
    {
        auto site = qnsim::parseSite(fixture);
        ASSERT_TRUE(site) << site.error().text;
        m_server = std::make_unique<qnsim::Server>(std::move(*site));
        ASSERT_TRUE(m_server->start());
    }

    // Leaves the link ready for a command. A failed connection is recorded and a default RawClient
    // returned, since ASSERT cannot be used in a method that returns a value.
    RawClient signedOn()
    {
        auto client = RawClient::connect(m_server->port());
        EXPECT_TRUE(client);
        if (!client)
            return RawClient();
        EXPECT_EQ(fieldsOf(client->exchange(SignOn)).at(3), "1");
        return std::move(*client);
    }

    static RawClient dataLink(const std::string& port)
    {
        auto link = RawClient::connect(uint16_t(std::stoi(port)));
        EXPECT_TRUE(link) << "data link port " << port;
        return link ? std::move(*link) : RawClient();
    }

    std::unique_ptr<qnsim::Server> m_server;
};

// Follows one GET from assign to end of command, then compares the log. VER=-1 selects the version
// before the newest, so the 100 generated records of version 1 arrive and not the single record of
// version 2.
TEST_F(TransferWireTest, GetSendsTheRecordsInFramesThenDeassignsAndEndsTheCommand)
{
    RawClient client = signedOn();
    // The reply names the file and its group but carries neither of the passwords. After the name
    // come seven flags, then the ten identity fields.
    EXPECT_EQ(client.exchange(wire("2034|GET \"DATA.SEQ\"/PASS=RPW/GROU=SYSGRP:GPW/LOCK/VER=-1/WAIT|")),
              wire("2010|DATA.SEQ|0|0|0|0|0|0|0|DATA.SEQ||||SYSGRP||||FS1|VS1||"));
    const auto getFile = fieldsOf(client.exchange(wire("2010|0000013825|DATA.SEQ||||SYSGRP||||FS1|VS1|")));
    ASSERT_EQ(getFile.size(), 15u);
    // The port differs from run to run, so the comparison stops before index 14. Of the numbers,
    // 5000 is 100 records of 50 bytes, 80 the max-length of the site and 01024 its frame size.
    EXPECT_EQ(std::vector<std::string>(getFile.begin(), getFile.begin() + 14),
              (std::vector<std::string>{"2011", "0000005000", "0000000001", "0000000080", "01024", "001", "020", "001",
                                        "008", "005", "000", "033", "065", "QN_SP"}));

    RawClient data = dataLink(getFile[14]);
    const DataBlocks blocks = readDataBlocks(data);
    EXPECT_TRUE(blocks.endOfData);
    EXPECT_TRUE(data.closedByServer());
    // Besides joining the records, the helper checks numbering, positions, flags, lengths and
    // check codes, so a failure in the frame layout shows here before the contents are compared.
    const auto records = sequentialRecords(blocks.frames, 1024, 1);
    ASSERT_EQ(records.size(), 100u);
    for (uint32_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(records[i], expectedRecord(i + 1, 50)) << "record " << i + 1;
    EXPECT_GE(blocks.frames.size(), 5u);
    data.close();

    EXPECT_EQ(client.exchange(Continue), DeassignedOk);
    EXPECT_EQ(client.exchange(Continue), Done);
    // An ordinary command right after the transfer shows that the session is free again.
    EXPECT_EQ(fieldsOf(client.exchange(wire("2034|SHOW TIME|"))).at(1), "12:00");

    const auto transfers = m_server->log().transfers();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].kind, "GET");
    EXPECT_EQ(transfers[0].version, 1);
    // The log counts frames as the client does, without the empty end-of-data block.
    EXPECT_EQ(transfers[0].frames, blocks.frames.size());
    EXPECT_EQ(transfers[0].records, 100u);
    EXPECT_EQ(transfers[0].bytes, 5000u);
    EXPECT_EQ(transfers[0].status, 0);
    EXPECT_TRUE(m_server->log().violations().empty());
    // The passwords of the line never reach the log.
    const auto logged = m_server->log().messages();
    // Message 0 is the sign-on and message 1 the GET. Logged fields leave out the message number,
    // so field 0 is the command line.
    EXPECT_EQ(logged.at(1).fields.at(0), "GET \"DATA.SEQ\"/PASS=suppressed/GROU=SYSGRP:suppressed/LOCK/VER=-1/WAIT");
}

TEST_F(TransferWireTest, AContinueOnceTheDataHaveEndedNeedNotWaitForTheClientsClose)
{
    RawClient client = signedOn();
    EXPECT_EQ(fieldsOf(client.exchange(wire("2034|GET \"KEEP.ME\"|"))).at(0), "2010");
    const auto getFile = fieldsOf(client.exchange(wire("2010|0000013825|KEEP.ME||||||||||")));
    ASSERT_EQ(getFile.size(), 15u);
    RawClient data = dataLink(getFile[14]);
    EXPECT_TRUE(readDataBlocks(data).endOfData);
    // The data link stays open on the client's side.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(client.exchange(Continue), DeassignedOk);
    // The bound tells an immediate DEASSIGN from one that had waited for the client to close its
    // side.
    EXPECT_LT(std::chrono::steady_clock::now() - started, qnsim::Transfers::ClosePatience);
    EXPECT_EQ(client.exchange(Continue), Done);
    // The simulator ends the link by itself, although the client has not closed it.
    EXPECT_TRUE(data.endedByServer());
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST_F(TransferWireTest, AStoreFolderKeepsWhatAPutWroteForTheNextStart)
{
    std::string folder = ::testing::TempDir() + "qnsim_transfer_store_XXXXXX";
    // mkdtemp writes the final name over the six X's in place, so the string must be writable and
    // is read again below for the fixture.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string fixture = "account OPER SECRET SYSGRP - -\nstore " + folder + "\n";
    start(fixture);
    {
        RawClient client = signedOn();
        EXPECT_EQ(fieldsOf(client.exchange(wire("2034|PUT/ASCI \"KEPT.LOG\"/GROU=SYSGRP|"))).at(0), "2017");
        // The client states a maximum record length of 10 and sends lines of 6 bytes. The 065 goes
        // with the text file that PUT/ASCI asks for; the binary PUTs send 066.
        const auto putFile = fieldsOf(client.exchange(wire("2017|0000013825|0000000000|0000000001|0000000010|31744|"
                                                           "020|001|008|005|000|033|065|KEPT.LOG||||SYSGRP||||||")));
        ASSERT_EQ(putFile.size(), 4u);
        RawClient data = dataLink(putFile[2]);
        ASSERT_TRUE(data.writeBlock(makeFrame(31744, 1, 1, 1, 2, {{"line 1", 0, 0}, {"line 2", 0, 1}}, 0x80, true)));
        ASSERT_TRUE(data.writeBlock(""));
        data.close();
        EXPECT_EQ(client.exchange(Continue), DeassignedOk);
        EXPECT_EQ(client.exchange(Continue), Done);
    }
    // The first server has to be gone before start builds the next, so that the second one reads
    // the folder as the first left it.
    m_server.reset();

    start(fixture);
    RawClient client = signedOn();
    EXPECT_EQ(client.exchange(wire("2034|GET \"KEPT.LOG\"|")),
              wire("2010|KEPT.LOG|0|0|0|0|0|0|0|KEPT.LOG||||SYSGRP|||||||"));
    const auto getFile = fieldsOf(client.exchange(wire("2010|0000013825|KEPT.LOG||||SYSGRP||||||")));
    ASSERT_EQ(getFile.size(), 15u);
    // The file is still a text file after the restart, so its attributes were kept along with the
    // records.
    EXPECT_EQ(getFile[12], "065");
    RawClient data = dataLink(getFile[14]);
    // This site sets no frame-size, so the frames come at 31744 bytes and not at the 1024 of the
    // common fixture.
    EXPECT_EQ(sequentialRecords(readDataBlocks(data).frames, 31744, 1), (std::vector<std::string>{"line 1", "line 2"}));
    // Ends the server before its store folder is deleted.
    m_server.reset();
    std::filesystem::remove_all(folder);
}

// These lines fail before any assign, so one 2034 is the whole answer. Status 17388 stands for a
// file that was not found and 17389 for a line that could not be read.
TEST_F(TransferWireTest, GetOfAMissingFileOrAWrongLineEndsTheCommandAtOnce)
{
    RawClient client = signedOn();
    EXPECT_EQ(client.exchange(wire("2034|GET \"NO.SUCH\"|")), wire("2034|0000017388|0|1|0|File not found.|"));
    EXPECT_EQ(client.exchange(wire("2034|GET \"DATA.SEQ\"/GROU=OTHER|")),
              wire("2034|0000017388|0|1|0|File not found.|"));
    // DATA.SEQ has two versions: -1 reaches version 1, so -2 would lie before the first and finds
    // nothing.
    EXPECT_EQ(client.exchange(wire("2034|GET \"DATA.SEQ\"/VER=-2|")), wire("2034|0000017388|0|1|0|File not found.|"));
    EXPECT_EQ(client.exchange(wire("2034|GET DATA.SEQ|")),
              wire("2034|0000017389|0|1|0|Invalid command: the file name must follow a blank, in double quotes|"));
    EXPECT_EQ(client.exchange(wire("2034|GET \"DATA.SEQ\"/GROU=\"SYS\"|")),
              wire("2034|0000017389|0|1|0|Invalid command: the value of /GROU must be written bare|"));
    EXPECT_EQ(client.exchange(wire("2034|PUT \"X\"|")),
              wire("2034|0000017389|0|1|0|Invalid command: PUT needs /ASCI or /BINA|"));
    // A wrong command line is answered as an error and is not counted as a violation of the
    // protocol.
    EXPECT_TRUE(m_server->log().violations().empty());
}

// Stores a binary file whose middle record crosses a frame boundary, then writes an empty second
// version. The file name holds quotes, which are doubled on the command line and single in the
// messages and the store.
TEST_F(TransferWireTest, PutReceivesFramesAndStoresANewVersion)
{
    RawClient client = signedOn();
    EXPECT_EQ(client.exchange(wire("2034|PUT/BINA \"NEW \"\"Q\"\" FILE\"/NEWP=R:W/PASS=:W/GROU=SYSGRP/ATF=2/EDC=2/"
                                   "VSET=VS1/FSET=FS1|")),
              wire("2017|NEW \"Q\" FILE|0|0|0|1|0|0|NEW \"Q\" FILE||||SYSGRP||||FS1|VS1||"));
    const auto putFile = fieldsOf(client.exchange(wire("2017|0000013825|0000000100|0000000001|0000040000|31744|020|"
                                                       "001|008|005|000|033|066|NEW \"Q\" FILE||||SYSGRP||||FS1|"
                                                       "VS1|")));
    ASSERT_EQ(putFile.size(), 4u);
    EXPECT_EQ(putFile[0], "2018");
    EXPECT_EQ(putFile[1], "QN_SP");
    // The check code type comes from /EDC=2 on the command line, not from the site, and the frames
    // below are built with it.
    EXPECT_EQ(putFile[3], "002");

    // Three records; the second spans both frames: 31701 bytes fit after the first record in frame 1.
    const std::string big(40000, 'B');
    {
        RawClient data = dataLink(putFile[2]);
        ASSERT_TRUE(
            data.writeBlock(makeFrame(31744, 2, 1, 1, 2, {{"alpha", 0x00, 0}, {big.substr(0, 31701), 0x40, 1}})));
        ASSERT_TRUE(data.writeBlock(
            makeFrame(31744, 2, 2, 2, 3, {{big.substr(31701), 0x80, 0}, {"omega", 0x00, 1}}, 0x80, true)));
        ASSERT_TRUE(data.writeBlock(""));
        EXPECT_TRUE(data.closedByServer());
    }
    EXPECT_EQ(client.exchange(Continue), DeassignedOk);
    EXPECT_EQ(client.exchange(Continue), Done);

    const qnsim::FileSnapshot stored = m_server->store().find("NEW \"Q\" FILE");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->version, 1);
    ASSERT_EQ(stored->records.size(), 3u);
    EXPECT_EQ(stored->records[0].data, "alpha");
    EXPECT_EQ(stored->records[1].data, big);
    EXPECT_EQ(stored->records[2].data, "omega");
    const qnsim::FileAttributes& a = stored->attributes;
    EXPECT_EQ(a.group, "SYSGRP");
    EXPECT_EQ(a.volumeSet, "VS1");
    EXPECT_EQ(a.fileSet, "FS1");
    EXPECT_EQ(a.atf, 2);
    EXPECT_EQ(a.maximumLength, 40000);
    EXPECT_EQ(a.checkCode, qnsim::CheckCodeType::Plain);
    EXPECT_FALSE(a.text);

    const auto transfers = m_server->log().transfers();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].kind, "PUT");
    EXPECT_EQ(transfers[0].frames, 2u);
    EXPECT_EQ(transfers[0].records, 3u);
    // The pieces count as one record: 5 + 40000 + 5 bytes, without any headers.
    EXPECT_EQ(transfers[0].bytes, 40010u);
    EXPECT_TRUE(m_server->log().violations().empty());
    EXPECT_EQ(
        m_server->log().messages().at(1).fields.at(0),
        "PUT/BINA \"NEW \"\"Q\"\" FILE\"/NEWP=suppressed/PASS=suppressed/GROU=SYSGRP/ATF=2/EDC=2/VSET=VS1/FSET=FS1");

    // A second PUT of the name is its next version; an empty one sends no frame at all.
    EXPECT_EQ(fieldsOf(client.exchange(wire("2034|PUT/ASCI \"NEW \"\"Q\"\" FILE\"|"))).at(0), "2017");
    const auto second = fieldsOf(client.exchange(wire("2017|0000013825|0000000000|0000000001|0000000001|31744|020|"
                                                      "001|008|005|000|033|065|NEW \"Q\" FILE||||||||||")));
    EXPECT_EQ(second.at(3), "001"); // the site's check-code type
    {
        RawClient data = dataLink(second.at(2));
        // With no records the empty block alone is enough. Once a frame has been sent, the end of
        // data must follow a frame with the last flag, as the PUT fault test shows.
        ASSERT_TRUE(data.writeBlock(""));
        EXPECT_TRUE(data.closedByServer());
    }
    EXPECT_EQ(client.exchange(Continue), DeassignedOk);
    EXPECT_EQ(client.exchange(Continue), Done);
    EXPECT_EQ(m_server->store().find("NEW \"Q\" FILE")->version, 2);
    // The attributes belong to the version: the first was binary, and this one is text because of
    // PUT/ASCI.
    EXPECT_TRUE(m_server->store().find("NEW \"Q\" FILE")->attributes.text);
}

// Drives one data link through reads, a delete, a change, a checkpoint and writes at the close.
// The steps depend on each other, because the simulator keeps a current position that next, delete
// and change work from.
TEST_F(TransferWireTest, AKeyedVramFileIsReadByKeyNumberAndNextDeletedFromChangedAndCheckpointed)
{
    RawClient client = signedOn();
    const auto kopen = fieldsOf(client.exchange(wire("2035|10|BIN.KEYED|||SYSGRP|||0|0|UPDATE|KEYED|0|0|0||"
                                                     "0000000000|||31744|020|001|008|005|033|066|0|0|0|0|0|"
                                                     "0000000000|")));
    ASSERT_EQ(kopen.size(), 26u);
    // Indexes 17 and 18 are the last logical and physical record numbers, both 3 for the three
    // keyed records. The port at index 23 is left out because it varies.
    EXPECT_EQ(std::vector<std::string>(kopen.begin(), kopen.begin() + 23),
              (std::vector<std::string>{"2035", "10",  "0000013825", "-4",  "01024", "001", "020",  "001",
                                        "008",  "005", "0000000012", "000", "066",   "0",   "1",    "1",
                                        "1",    "3",   "3",          "0",   "0",     "0",   "QN_SP"}));
    EXPECT_EQ(kopen[24], "");
    EXPECT_EQ(kopen[25], "0");
    RawClient data = dataLink(kopen[23]);

    uint32_t frame = 0;
    // Sends one command record, marked by flag 0x04, and waits for its answer. The frame counter
    // is captured by reference and must go up by one for every frame on this link, the later
    // hand-written ones included. firstRecord carries the record number for a read by number and
    // stays 0 otherwise.
    const auto request = [&](const std::string& command, uint32_t firstRecord = 0) {
        EXPECT_TRUE(
            data.writeBlock(makeFrame(1024, 1, ++frame, firstRecord, firstRecord, {{command, 0x04, 0}}, 0, true)));
        return readVramAnswer(data, 1024, 1);
    };
    struct Step
    {
        const char* name;
        std::string command;
        uint32_t firstRecord;
        std::vector<std::string> data;
        const char* status;
    };
    const Step steps[] = {
        {"read by key", commandRecord(3, "PRIMARY", "K002"), 0, {"second"}, "0000013825"},
        {"read next by key", commandRecord(4), 0, {"third"}, "0000013825"},
        {"read next by key at the end", commandRecord(4), 0, {}, "0000013842"},
        {"read by number", commandRecord(2), 1, {"first record"}, "0000013825"},
        {"read next", commandRecord(1), 0, {"third"}, "0000013825"},
        {"delete", commandRecord(8), 0, {}, "0000013825"},
        {"read a deleted record by number", commandRecord(2), 2, {}, "0000017391"},
        {"read past the end by number", commandRecord(2), 9, {}, "0000013842"},
        {"read by a missing key", commandRecord(3, "PRIMARY", "K999"), 0, {}, "0000017391"},
        {"read by key again", commandRecord(3, "PRIMARY", "K001"), 0, {"first record"}, "0000013825"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const VramAnswer answer = request(step.command, step.firstRecord);
        EXPECT_EQ(answer.data, step.data);
        EXPECT_EQ(answer.id, "009");
        EXPECT_EQ(answer.status, step.status);
    }
    // A change: the client flushes the changed record alone in a frame whose length field gives the whole frame.
    ASSERT_TRUE(data.writeBlock(makeFrame(1024, 1, ++frame, 0, 0, {{"FIRST RECORD!", 0x00, 0}})));
    VramAnswer changed = readVramAnswer(data, 1024, 1);
    EXPECT_TRUE(changed.data.empty());
    EXPECT_EQ(changed.status, "0000013825");
    const VramAnswer checkpoint = request(commandRecord(10));
    EXPECT_EQ(checkpoint.status, "0000013825");
    // The file had no checkpoint before, so the first one is number 1; the attributes checked
    // below hold the same value.
    EXPECT_EQ(checkpoint.checkpoint, "0000000001");
    // Writes at the close: a key record, then its record; a record without a key.
    ASSERT_TRUE(data.writeBlock(
        makeFrame(1024, 1, ++frame, 4, 5, {{"K004", 0x03, 0}, {"fourth", 0x00, 1}, {"loose", 0x00, 2}}, 0x80, true)));
    ASSERT_TRUE(data.writeBlock(""));
    const DataBlocks end = readDataBlocks(data);
    EXPECT_TRUE(end.frames.empty());
    EXPECT_TRUE(end.endOfData);
    data.close();

    EXPECT_EQ(client.exchange(Continue), wire("2021|10|0000013825||"));
    EXPECT_EQ(client.exchange(wire("2034|SIGN|")), wire("2034|0000013825|0|0|1|Signed off.|"));

    const qnsim::FileSnapshot file = m_server->store().find("BIN.KEYED");
    // Three original records plus two written at the close. The deleted one still takes its place,
    // which is why "second" is found at index 2.
    ASSERT_EQ(file->records.size(), 5u);
    EXPECT_EQ(file->records[0].data, "FIRST RECORD!");
    EXPECT_TRUE(file->records[1].deleted);
    EXPECT_EQ(file->records[2].data, "second");
    EXPECT_EQ(file->records[3].key, "K004");
    EXPECT_EQ(file->records[3].data, "fourth");
    EXPECT_FALSE(file->records[4].key);
    EXPECT_EQ(file->attributes.checkpoint, 1u);
    const auto transfers = m_server->log().transfers();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].kind, "VRAM");
    // Reads that ended in 17391 or 13842 were answers to single commands and do not make the
    // transfer a failure.
    EXPECT_EQ(transfers[0].status, 0);
    EXPECT_TRUE(m_server->log().violations().empty());
    EXPECT_EQ(m_server->log().messages().at(1).fields.at(4), "SYSGRP");
}

// Opens a file that is not in the store and appends three records to it. The 1 before the maximum
// length of 10 is 0 in the opens of existing files.
TEST_F(TransferWireTest, CreateAndAppendMakesANewFile)
{
    RawClient client = signedOn();
    const auto kopen = fieldsOf(client.exchange(wire("2035|11|NEW.VRAM||WPW|SYSGRP||GWPW|0|0|APPEND||0|0|1||"
                                                     "0000000010|FS1|VS1|31744|020|001|008|005|033|065|0|0|0|0|0|"
                                                     "0000000000|")));
    ASSERT_EQ(kopen.size(), 26u);
    EXPECT_EQ(kopen[2], "0000013825");
    EXPECT_EQ(kopen[12], "065");
    EXPECT_EQ(kopen[17], "0"); // LastLogRec
    EXPECT_EQ(kopen[18], "0"); // LastPhyRec
    {
        RawClient data = dataLink(kopen[23]);
        ASSERT_TRUE(
            data.writeBlock(makeFrame(1024, 1, 1, 1, 3, {{"one", 0, 0}, {"two", 0, 1}, {"three", 0, 2}}, 0x80, true)));
        ASSERT_TRUE(data.writeBlock(""));
        EXPECT_TRUE(readDataBlocks(data).endOfData);
    }
    EXPECT_EQ(client.exchange(Continue), wire("2021|11|0000013825||"));
    const qnsim::FileSnapshot file = m_server->store().find("NEW.VRAM");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->records.size(), 3u);
    EXPECT_EQ(file->records[2].data, "three");
    EXPECT_TRUE(file->attributes.text);
    EXPECT_EQ(file->attributes.fileSet, "FS1");
    // The write passwords stay out of the log.
    const auto logged = m_server->log().messages().at(1).fields;
    // Field 0 is the open number 11 and field 1 the name, so 3 and 6 are where WPW and GWPW were
    // sent.
    EXPECT_EQ(logged.at(3), "suppressed");
    EXPECT_EQ(logged.at(6), "suppressed");
}

TEST_F(TransferWireTest, RefusedAndAbortedVramOpensEndWithTheirDeassign)
{
    RawClient client = signedOn();
    // A missing file: a KOPEN reply with the status; the client's ABORT/TERM then gets the DEASSIGN.
    const auto refused = fieldsOf(client.exchange(wire("2035|12|NO.FILE||||||0|0|READ|SEQUENTIAL|0|0|0||0000000000"
                                                       "|||31744|020|001|008|005|033|066|0|0|0|0|0|0000000000|")));
    // A refusal has the same 26 fields as a successful open, so the client must look at the
    // status: the port is empty and the reason stands at index 24.
    ASSERT_EQ(refused.size(), 26u);
    EXPECT_EQ(refused[2], "0000017388");
    EXPECT_EQ(refused[23], "");
    EXPECT_EQ(refused[24], "File not found.");
    // The DEASSIGN repeats the reason for the refusal, 17388, and not the abort status 17386 that
    // an open file gets below.
    EXPECT_EQ(client.exchange(wire("2036|12|")), wire("2021|12|0000017388|File not found.|"));

    // An open file aborted while its data link is up.
    const auto open = fieldsOf(client.exchange(wire("2035|13|KEEP.ME||||||0|0|READ|SEQUENTIAL|0|0|0||0000000000"
                                                    "|||31744|020|001|008|005|033|066|0|0|0|0|0|0000000000|")));
    ASSERT_EQ(open.at(2), "0000013825");
    RawClient data = dataLink(open.at(23));
    EXPECT_EQ(client.exchange(wire("2036|13|")), wire("2021|13|0000017386|Command aborted.|"));
    EXPECT_TRUE(data.endedByServer()); // closed, or reset when the abort came before the link was taken

    // Records written to a file opened for reading are dropped, and the DEASSIGN says so.
    const auto reading = fieldsOf(client.exchange(wire("2035|14|KEEP.ME||||||0|0|READ|SEQUENTIAL|0|0|0||"
                                                       "0000000000|||31744|020|001|008|005|033|066|0|0|0|0|0|"
                                                       "0000000000|")));
    {
        RawClient link = dataLink(reading.at(23));
        // The frame is well formed and numbered after the one record of the file, so the read-only
        // open is the sole reason for dropping it.
        ASSERT_TRUE(link.writeBlock(makeFrame(1024, 1, 1, 2, 2, {{"intruder", 0, 0}}, 0x80, true)));
        ASSERT_TRUE(link.writeBlock(""));
        EXPECT_TRUE(readDataBlocks(link).endOfData);
    }
    EXPECT_EQ(client.exchange(Continue),
              wire("2021|14|0000017392|Records written to a file opened for reading were dropped.|"));
    EXPECT_EQ(m_server->store().find("KEEP.ME")->records.size(), 1u);
    // Refusals, aborts and dropped writes end with an error status but are not logged as
    // violations.
    EXPECT_TRUE(m_server->log().violations().empty());
}

// With vram-assign in the site the 2035 is first answered by a 2023. The client's own 2023 takes
// the place of the open, and its answer is the 2035 with the port.
TEST_F(TransferWireTest, AVramAssignGoesFirstWhenTheSiteAsksForIt)
{
    start(std::string(Fixture) + "vram-assign\n");
    RawClient client = signedOn();
    EXPECT_EQ(client.exchange(wire("2035|10|KEEP.ME||||||0|0|READ|SEQUENTIAL|0|0|0||0000000000|||31744|020|001|008|"
                                   "005|033|066|0|0|0|0|0|0000000000|")),
              wire("2023|0|1|000|KEEP.ME||||||||||"));
    const auto kopen =
        fieldsOf(client.exchange(wire("2023|0000013825|31744|020|001|008|005|033|066|KEEP.ME||||||||||")));
    ASSERT_EQ(kopen.size(), 26u);
    EXPECT_EQ(kopen[2], "0000013825");
    RawClient data = dataLink(kopen[23]);
    ASSERT_TRUE(data.writeBlock(makeFrame(1024, 1, 1, 0, 0, {{commandRecord(1), 0x04, 0}}, 0, true)));
    EXPECT_EQ(readVramAnswer(data, 1024, 1).data, std::vector<std::string>{"kept"});
    ASSERT_TRUE(data.writeBlock(""));
    EXPECT_TRUE(readDataBlocks(data).endOfData);
    data.close();
    EXPECT_EQ(client.exchange(Continue), wire("2021|10|0000013825||"));
}

// A command and an open file share the command link. The file is closed while SHOW TIME still has
// one line and its end to send.
TEST_F(TransferWireTest, AVramCloseDuringACommandIsAnsweredBeforeTheCommandGoesOn)
{
    RawClient client = signedOn();
    const auto kopen = fieldsOf(client.exchange(wire("2035|10|KEEP.ME||||||0|0|READ|SEQUENTIAL|0|0|0||0000000000|||"
                                                     "31744|020|001|008|005|033|066|0|0|0|0|0|0000000000|")));
    RawClient data = dataLink(kopen.at(23));
    EXPECT_EQ(client.exchange(wire("2034|SHOW TIME|")), wire("2020|12:00|"));
    ASSERT_TRUE(data.writeBlock(""));
    EXPECT_TRUE(readDataBlocks(data).endOfData);
    data.close();
    // One continue serves the command and the closed data link alike: the DEASSIGN comes with the first continue
    // after the simulator has seen the link end, between the command's messages or, at the latest, after them.
    std::vector<std::string> answers;
    bool deassigned = false;
    bool ended = false;
    // Three answers are due: the line "done", the end of the command and the DEASSIGN, the last at
    // no fixed place. The limit of four leaves room for one surplus answer, which the size check
    // below would then show.
    for (int i = 0; i < 4 && !(deassigned && ended); ++i) {
        const auto answer = client.exchange(Continue);
        ASSERT_TRUE(answer);
        deassigned = deassigned || *answer == wire("2021|10|0000013825||");
        ended = ended || *answer == Done;
        answers.push_back(*answer);
    }
    EXPECT_TRUE(deassigned);
    EXPECT_TRUE(ended);
    EXPECT_NE(std::find(answers.begin(), answers.end(), wire("2020|done|")), answers.end());
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST_F(TransferWireTest, DeleteFileTakesScriptedAnswersFirstThenTheStore)
{
    RawClient client = signedOn();
    EXPECT_EQ(client.exchange(wire("2037|KEEP.ME||SYSGRP||0|0|")), wire("2037|0000013825|Pretended to delete.|"));
    // The scripted line for KEEP.ME answers with success but leaves the store as it was.
    EXPECT_TRUE(m_server->store().find("KEEP.ME"));
    // Without a script the store decides. The newest version goes first, so version 2 is deleted
    // and version 1 becomes the one that find returns.
    EXPECT_EQ(client.exchange(wire("2037|DATA.SEQ|DPW|SYSGRP|GDPW|0|1|")),
              wire("2037|0000013825|File DATA.SEQ version 2 deleted.|"));
    EXPECT_EQ(m_server->store().find("DATA.SEQ")->version, 1);
    EXPECT_EQ(client.exchange(wire("2037|DATA.SEQ||OTHER||0|0|")), wire("2037|0000017388|File not found.|"));
    // An empty group matches although the file belongs to SYSGRP, while the wrong group OTHER
    // above did not.
    EXPECT_EQ(client.exchange(wire("2037|DATA.SEQ||||1|0|")),
              wire("2037|0000013825|File DATA.SEQ version 1 deleted.|"));
    EXPECT_FALSE(m_server->store().find("DATA.SEQ"));
    EXPECT_EQ(client.exchange(wire("2037|DATA.SEQ||||0|0|")), wire("2037|0000017388|File not found.|"));

    start(std::string(Fixture) + "delete * 0x4010 No such file.\n");
    RawClient other = signedOn();
    // GONE is not in the store, which alone would give 17388. The scripted 0x4010, in decimal
    // 16400, shows that the asterisk line was asked first.
    EXPECT_EQ(other.exchange(wire("2037|GONE||||0|0|")), wire("2037|0000016400|No such file.|"));
}

} // namespace
