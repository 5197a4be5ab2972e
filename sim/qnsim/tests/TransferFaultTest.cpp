// The fault knobs of the file transfers, each provoked over a raw socket: faults in the frames a GET or a VRAM
// open sends, a data link closed early, an error status at the end, a DEASSIGN in place of the data-link
// parameters; and what the simulator does with a client's faults and aborts.
#include "sim/qnsim/Server.h"
#include "sim/qnsim/tests/TransferSupport.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace qnsim::test;

namespace {

// The account and password match the account line that serverWith puts into each site, so signedOn
// can use the same block against any server built there.
const std::string SignOn = wire("2033|222|250|OPER|SECRET|0|1|0|4|DEFAULT|");
// Asks for the next block the simulator owes. After a data link has ended, the first one fetches
// the DEASSIGN (2021) and the next one the end of the command (2034).
const std::string Continue = wire("2040|");
// A file identity of ten fields, the name and nine empty ones. Each bar closes a field, so
// dropping one would change the field count of the reply.
const std::string Hsis = "DATA.SEQ||||||||||";

// Builds a site with one account, 1024-byte frames, a 100-record file and a one-record file, then
// appends the caller's lines. Because those lines come last, a test can add fault knobs, further
// files or an edc-type without repeating the base.
std::unique_ptr<qnsim::Server> serverWith(const std::string& lines)
{
    auto site = qnsim::parseSite("account OPER SECRET - - -\nframe-size 1024\n"
                                 "file DATA.SEQ\n  records 100 50\nend\n"
                                 "file KEEP.ME\n  record kept\nend\n" +
                                 lines);
    EXPECT_TRUE(site) << site.error().text;
    // A site that did not parse has already been reported above. The empty Site keeps the helper
    // from dereferencing the missing result, so the test goes on to fail by its own checks.
    auto server = std::make_unique<qnsim::Server>(site ? std::move(*site) : qnsim::Site());
    EXPECT_TRUE(server->start());
    return server;
}

// Connects and signs on, and hands the open command link to the caller. It returns a value, so it
// cannot use the ASSERT macros, which return void; a failed connection is recorded and a default
// RawClient comes back instead.
RawClient signedOn(qnsim::Server& server)
{
    auto client = RawClient::connect(server.port());
    EXPECT_TRUE(client);
    if (!client)
        return RawClient();
    // Field 3 of the reply is "1" for an accepted sign-on. If no block came, fieldsOf gives an
    // empty list and at() throws, which ends the test.
    EXPECT_EQ(fieldsOf(client->exchange(SignOn)).at(3), "1");
    return std::move(*client);
}

// Opens the data link on the port the simulator named in its reply. The port arrives as text, so a
// field that is not a number makes stoi throw; startGet therefore falls back to "0" and not to an
// empty string.
RawClient dataLink(const std::string& port)
{
    auto link = RawClient::connect(uint16_t(std::stoi(port)));
    EXPECT_TRUE(link);
    return link ? std::move(*link) : RawClient();
}

//! Runs a GET of DATA.SEQ up to its data link: the link's port.
std::string startGet(RawClient& client)
{
    EXPECT_EQ(fieldsOf(client.exchange(wire("2034|GET \"DATA.SEQ\"|"))).at(0), "2010");
    // The client's assign reply: the success status 13825 and the file identity. The simulator
    // answers with the data-link parameters, whose last field, index 14 of 15, is the port.
    const auto getFile = fieldsOf(client.exchange(wire("2010|0000013825|" + Hsis)));
    EXPECT_EQ(getFile.size(), 15u);
    return getFile.size() == 15 ? getFile[14] : "0";
}

// Runs a complete GET for each fault and both check code types, with a new server each time, and
// judges the fault from the frames alone.
TEST(TransferFaultTest, FrameFaultsOfAGetShowInTheFramesSent)
{
    struct Case
    {
        const char* fault;
        bool (*holds)(const std::vector<TestFrame>& frames);
    };
    const Case cases[] = {
        {"frame-number 3",
         [](const std::vector<TestFrame>& frames) {
             // The fault takes effect at the third frame and shifts all that follow: 1, 2, 4, 5.
             // One number is skipped, and the count goes on from there.
             return frames[0].number == 1 && frames[1].number == 2 && frames[2].number == 4 && frames[3].number == 5;
         }},
        {"bad-check 2",
         [](const std::vector<TestFrame>& frames) {
             // The knob counts frames from one, so 2 spoils frames[1]; its neighbours must still
             // match, which shows that the damage stays in one frame.
             return frames[0].checkCodeMatches && !frames[1].checkCodeMatches && frames[2].checkCodeMatches;
         }},
        {"bad-check 0",
         [](const std::vector<TestFrame>& frames) {
             const TestFrame& last = frames.back();
             // Here 0 stands for the last frame. Its code must be wrong both with and without the
             // last flag counted in, which tells this fault from last-flag-after-check below.
             return frames[0].checkCodeMatches && last.flags == 0x80 && !last.checkCodeMatches &&
                    !last.checkCodeMatchesWithoutLast;
         }},
        {"last-flag-after-check",
         [](const std::vector<TestFrame>& frames) {
             const TestFrame& last = frames.back();
             // The code was computed before flag 0x80 was set, so it matches the frame's bytes
             // with that flag taken out and fails on the frame as sent.
             return last.flags == 0x80 && !last.checkCodeMatches && last.checkCodeMatchesWithoutLast;
         }},
        {"no-last-flag",
         [](const std::vector<TestFrame>& frames) {
             // Every frame is sound in itself, the final one included. The missing 0x80 is the
             // sole sign, since the empty end-of-data block still comes.
             return std::all_of(frames.begin(), frames.end(),
                                [](const TestFrame& frame) { return frame.flags == 0 && frame.checkCodeMatches; });
         }},
    };
    for (const int checkType : {1, 2}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.fault) + ", check code type " + std::to_string(checkType));
            auto server =
                serverWith("edc-type " + std::to_string(checkType) + "\ntransfer-fault DATA.SEQ " + test.fault + "\n");
            RawClient client = signedOn(*server);
            RawClient data = dataLink(startGet(client));
            const DataBlocks blocks = readDataBlocks(data);
            EXPECT_TRUE(blocks.endOfData);
            std::vector<TestFrame> frames;
            for (const std::string& block : blocks.frames)
                frames.push_back(readFrame(block, checkType));
            // The predicates index up to frames[3], so this has to stop the test first. The file
            // needs more than five frames anyway: 100 records of 50 bytes plus 5 header bytes make
            // 5500, and a 1024-byte frame holds 996 after its 28 bytes of overhead.
            ASSERT_GE(frames.size(), 5u);
            EXPECT_TRUE(test.holds(frames));
            data.close();
            // The simulator reports success although it sent a damaged frame: noticing the damage
            // is left to the client.
            EXPECT_EQ(client.exchange(Continue), wire("2021|1|0000013825||"));
        }
    }
}

TEST(TransferFaultTest, AGetLinkClosedEarlyEndsWithoutTheRestAndTheEndOfData)
{
    // The asterisk applies the fault without naming a file; the other GET tests here name
    // DATA.SEQ.
    auto server = serverWith("transfer-fault * close-early 2\n");
    RawClient client = signedOn(*server);
    RawClient data = dataLink(startGet(client));
    const DataBlocks blocks = readDataBlocks(data);
    EXPECT_EQ(blocks.frames.size(), 2u);
    // The link ends after two frames with no empty block, so readDataBlocks stops because reading
    // fails. That is how a client tells a broken transfer from a finished one.
    EXPECT_FALSE(blocks.endOfData);
    for (const std::string& block : blocks.frames)
        EXPECT_EQ(readFrame(block, 1).flags, 0u);
    data.close();
    // Both closing messages still carry the success status 13825, so the shortfall shows on the
    // data link alone.
    EXPECT_EQ(client.exchange(Continue), wire("2021|1|0000013825||"));
    EXPECT_EQ(client.exchange(Continue), wire("2034|0000013825|0|1|0||"));
}

TEST(TransferFaultTest, AnErrorStatusAtTheEndComesInTheDeassignAndTheCommandsEnd)
{
    auto server = serverWith("transfer-fault DATA.SEQ end-status 0x4020 Tape error.\n");
    RawClient client = signedOn(*server);
    RawClient data = dataLink(startGet(client));
    // The data arrive complete, with their end-of-data block; the error follows on the command
    // link.
    EXPECT_TRUE(readDataBlocks(data).endOfData);
    data.close();
    // The site gives the status in hex and the messages carry it as ten decimal digits: 0x4020 is
    // 16384 + 32 = 16416. The log below keeps the plain number.
    EXPECT_EQ(client.exchange(Continue), wire("2021|1|0000016416|Tape error.|"));
    EXPECT_EQ(client.exchange(Continue), wire("2034|0000016416|0|1|0|Tape error.|"));
    EXPECT_EQ(server->log().transfers().at(0).status, 0x4020);
}

TEST(TransferFaultTest, ADeassignInPlaceOfTheDataLinkParametersIsFollowedByTheClientsAbort)
{
    auto server = serverWith("transfer-fault DATA.SEQ deassign-early 0x4021 Volume offline.\n");
    RawClient client = signedOn(*server);
    EXPECT_EQ(fieldsOf(client.exchange(wire("2034|GET \"DATA.SEQ\"|"))).at(0), "2010");
    // The 2021 comes where startGet expects the 2011 with the port, so this test cannot use
    // startGet and there is no data link to open.
    EXPECT_EQ(client.exchange(wire("2010|0000013825|" + Hsis)), wire("2021|1|0000016417|Volume offline.|"));
    // The abort brings the command's end directly, because the DEASSIGN has already been sent. An
    // abort during a running transfer gets its 2021 first, as the abort test below shows. The
    // status stays that of the fault, 0x4021 = 16417.
    EXPECT_EQ(client.exchange(wire("2030|")), wire("2034|0000016417|1|1|0|Volume offline.|"));
    EXPECT_TRUE(server->log().transfers().empty());
    EXPECT_TRUE(server->log().violations().empty());
}

// Sends faulty or interrupted PUT data and checks that nothing is stored. Faults set in the site
// and faults made by the client end the transfer alike, but the client's own are also logged as
// violations.
TEST(TransferFaultTest, PutFaultsLeaveTheFileUnstored)
{
    const std::string putReply = wire("2017|0000013825|0000000100|0000000001|0000000100|31744|020|001|008|005|000|"
                                      "033|066|NEW||||||||||");
    struct Case
    {
        const char* fixture;
        std::vector<std::string> frames; // before the end of data
        std::string deassign;
        bool violation;
    };
    // The arguments after the frame size are check code type, frame number, first and last record
    // number, then the records as data, flags and position. The closing true makes the length
    // field give the bytes used and not the whole frame.
    const std::string frame1 = makeFrame(31744, 1, 1, 1, 1, {{"one", 0, 0}});
    const std::string last2 = makeFrame(31744, 1, 2, 2, 2, {{"two", 0, 0}}, 0x80, true);
    std::string badCheck = last2;
    // The frame header takes 20 bytes and the record header 5, so "two" lies at 25 to 27 and this
    // changes its middle letter. The lengths stay right, which leaves the check code as the one
    // thing to object to.
    badCheck[26] = 'X'; // a data byte
    const Case cases[] = {
        {"transfer-fault NEW close-early 1\n",
         {frame1, last2},
         wire("2021|1|0000017390|Data transfer incomplete: fault: data link closed after 1 frames|"),
         false},
        {"transfer-fault * end-status 0x4022 Disk full.\n",
         {frame1, last2},
         wire("2021|1|0000016418|Disk full.|"),
         false},
        {"", {frame1, badCheck}, wire("2021|1|0000017390|Data transfer failed: frame 2: wrong check code|"), true},
        {"",
         {frame1, makeFrame(31744, 1, 3, 2, 2, {{"two", 0, 0}}, 0x80, true)},
         wire("2021|1|0000017390|Data transfer failed: frame 3: expected frame number 2|"),
         true},
        {"",
         {frame1, makeFrame(31744, 1, 2, 2, 2, {{"two", 0, 1}}, 0x80, true)},
         wire("2021|1|0000017390|Data transfer failed: frame 2: record position 1, expected 0|"),
         true},
        {"",
         {frame1, makeFrame(31744, 1, 2, 2, 2, {{"two", 0, 0}}, 0x80, false)},
         wire("2021|1|0000017390|Data transfer failed: frame 2: length field 31744, expected 36|"),
         true},
        {"", {frame1}, wire("2021|1|0000017390|Data transfer failed: end of data without a last-in-file frame|"), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.deassign);
        auto server = serverWith(test.fixture);
        RawClient client = signedOn(*server);
        EXPECT_EQ(fieldsOf(client.exchange(wire("2034|PUT/BINA \"NEW\"|"))).at(0), "2017");
        const auto putFile = fieldsOf(client.exchange(putReply));
        ASSERT_EQ(putFile.size(), 4u);
        {
            RawClient data = dataLink(putFile[2]);
            // Writes after the simulator has closed the link may fail; that is the fault.
            for (const std::string& frame : test.frames)
                (void)data.writeBlock(frame);
            (void)data.writeBlock("");
            // Accepts a closed link as well as a reset one, since the client may still be writing
            // when the simulator gives up on the link.
            EXPECT_TRUE(data.endedByServer());
        }
        EXPECT_EQ(client.exchange(Continue), test.deassign);
        EXPECT_EQ(fieldsOf(client.exchange(Continue)).at(0), "2034");
        EXPECT_FALSE(server->store().find("NEW"));
        EXPECT_EQ(server->log().violations().size(), test.violation ? 1u : 0u);
        // A failed PUT is still logged as a transfer, even though the store has no file for it.
        EXPECT_EQ(server->log().transfers().size(), 1u);
    }
}

TEST(TransferFaultTest, AnAbortEndsTheTransferWithItsDeassignThenTheCommand)
{
    // In the data phase, while the simulator is still sending.
    // A file larger than the socket buffers hold, so that the simulator is still sending at the abort.
    auto server = serverWith("file BIG\n  records 3000 5000\nend\n");
    RawClient client = signedOn(*server);
    EXPECT_EQ(fieldsOf(client.exchange(wire("2034|GET \"BIG\"|"))).at(0), "2010");
    const auto getFile = fieldsOf(client.exchange(wire("2010|0000013825|BIG||||||||||")));
    ASSERT_EQ(getFile.size(), 15u);
    RawClient data = dataLink(getFile[14]);
    // Reading one block first proves that the link is taken and data are flowing, so the abort
    // falls in the data phase.
    ASSERT_TRUE(data.readBlock());
    EXPECT_EQ(client.exchange(wire("2030|")), wire("2021|1|0000017386|Command aborted.|"));
    EXPECT_EQ(client.exchange(Continue), wire("2034|0000017386|1|1|0|Command aborted.|"));
    // Blocks already under way may still be read after the abort, but the empty block must not
    // follow them.
    EXPECT_FALSE(readDataBlocks(data).endOfData);

    // In place of the assign reply.
    EXPECT_EQ(fieldsOf(client.exchange(wire("2034|GET \"BIG\"|"))).at(0), "2010");
    // No data link exists yet, but the abort is answered in the same two steps, a 2021 and then
    // the 2034.
    EXPECT_EQ(client.exchange(wire("2030|")), wire("2021|1|0000017386|Command aborted.|"));
    EXPECT_EQ(client.exchange(Continue), wire("2034|0000017386|1|1|0|Command aborted.|"));

    // A refused assign.
    EXPECT_EQ(fieldsOf(client.exchange(wire("2034|GET \"BIG\"|"))).at(0), "2010");
    // The client's own status, 18440, comes back in both closing messages. The field after it in
    // the 2034 is 0 here and 1 after an abort.
    EXPECT_EQ(client.exchange(wire("2010|0000018440|BIG||||||||||")),
              wire("2021|1|0000018440|The host refused the file.|"));
    EXPECT_EQ(client.exchange(Continue), wire("2034|0000018440|0|1|0|The host refused the file.|"));
    EXPECT_TRUE(server->log().violations().empty());
}

// Each reply breaks the assign dialogue in one way. The simulator answers none of them: it closes
// the session and logs one violation, whose text names the field or message at fault.
TEST(TransferFaultTest, AssignRepliesThatDoNotFitAreViolations)
{
    struct Case
    {
        std::string command;
        std::string reply;
        const char* violation;
    };
    const Case cases[] = {
        {"GET \"DATA.SEQ\"", wire("2010|0000013825|OTHER||||||||||"), "is not the file identity as sent"},
        {"GET \"DATA.SEQ\"",
         wire("2017|0000013825|0000000100|0000000001|0000000100|31744|020|001|008|005|000|033|066|" + Hsis),
         "2017 out of turn during a GET"},
        {"PUT/BINA \"NEW\"",
         wire("2017|0000013825|0000000100|0000000001|0000000100|16384|020|001|008|005|000|033|066|NEW||||||||||"),
         "field 6 is \"16384\", not 31744"},
        {"PUT/BINA \"NEW\"",
         wire("2017|0000013825|0000000100|0000000001|0000000100|31744|020|001|008|005|000|033|067|NEW||||||||||"),
         "HFSYS is \"067\""},
        {"PUT/BINA \"NEW\"", wire("2040|"), "2040 out of turn during a PUT"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.violation);
        auto server = serverWith("");
        RawClient client = signedOn(*server);
        // GET ASSIGN has seven flags, PUT ASSIGN six.
        EXPECT_EQ(fieldsOf(client.exchange(wire("2034|" + test.command + "|"))).size(),
                  test.command.starts_with("GET") ? 20u : 19u);
        // Written without waiting for an answer, because the simulator closes the link in place of
        // one.
        ASSERT_TRUE(client.writeBlock(test.reply));
        EXPECT_TRUE(client.closedByServer());
        // The client may see the close before the server has finished with the session, so the log
        // is read after the session is recorded as closed.
        ASSERT_TRUE(server->log().waitForClosedSessions(1, 5s));
        const auto violations = server->log().violations();
        ASSERT_EQ(violations.size(), 1u);
        EXPECT_NE(violations[0].text.find(test.violation), std::string::npos) << violations[0].text;
    }
}

TEST(TransferFaultTest, AVramOpenAcceptsItsOwnFaultsInTheAnswers)
{
    auto server = serverWith("transfer-fault KEEP.ME frame-number 2\n");
    RawClient client = signedOn(*server);
    const auto kopen = fieldsOf(client.exchange(wire("2035|10|KEEP.ME||||||0|0|READ|SEQUENTIAL|0|0|0||0000000000|||"
                                                     "31744|020|001|008|005|033|066|0|0|0|0|0|0000000000|")));
    ASSERT_EQ(kopen.size(), 26u);
    RawClient data = dataLink(kopen[23]);
    std::vector<uint32_t> numbers;
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        // The client numbers its own frames 1, 2, 3 without a gap. The fault touches the
        // simulator's answers, whose second frame is numbered 3, giving 1, 3, 4.
        ASSERT_TRUE(
            data.writeBlock(makeFrame(1024, 1, frame, 0, 0, {{commandRecord(frame == 1 ? 2 : 1), 0x04, 0}}, 0, true)));
        numbers.push_back(readVramAnswer(data, 1024, 1).number);
    }
    EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 3, 4}));
    ASSERT_TRUE(data.writeBlock(""));
    EXPECT_TRUE(readDataBlocks(data).endOfData);
    data.close();
    EXPECT_EQ(client.exchange(Continue), wire("2021|10|0000013825||"));
}

TEST(TransferFaultTest, ABadFrameOfAVramClientIsAViolationOfItsDataLinkOnly)
{
    auto server = serverWith("");
    RawClient client = signedOn(*server);
    const auto kopen = fieldsOf(client.exchange(wire("2035|10|KEEP.ME||||||0|0|UPDATE||0|0|0||0000000000|||"
                                                     "31744|020|001|008|005|033|066|0|0|0|0|0|0000000000|")));
    ASSERT_EQ(kopen.size(), 26u);
    RawClient data = dataLink(kopen[23]);
    // No command has the id 77, so the frame is well formed but its command record is not.
    ASSERT_TRUE(data.writeBlock(makeFrame(1024, 1, 1, 0, 0, {{commandRecord(77), 0x04, 0}}, 0, true)));
    EXPECT_TRUE(data.endedByServer());
    EXPECT_EQ(client.exchange(Continue), wire("2021|10|0000017390|Data transfer failed: command record with id 77|"));
    // The sign-off still works: the violation ended the data link and the open file, not the
    // session.
    EXPECT_EQ(client.exchange(wire("2034|SIGN|")), wire("2034|0000013825|0|0|1|Signed off.|"));
    ASSERT_EQ(server->log().violations().size(), 1u);
}

} // namespace
