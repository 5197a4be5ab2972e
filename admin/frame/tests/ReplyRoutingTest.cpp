// The routing decision for delivered messages and the reply timer's outcomes, without a form.
#include "admin/frame/ReplyRouting.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/ReplyTimeouts.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

// Builds a raw message: type byte, a zero byte, then the form id low byte first, so id 300
// (0x012C) becomes 2C 01. The other builders here go through it, which keeps the four-byte header
// in one place.
Bytes message(uint8_t type, uint16_t formId, Bytes rest = {})
{
    // The header goes in front of the rest rather than the rest after a four-byte header, which GCC 12 at -O2
    // takes for a write past that header (-Warray-bounds).
    const Bytes header = {type, 0, uint8_t(formId & 0xFF), uint8_t(formId >> 8)};
    rest.insert(rest.begin(), header.begin(), header.end());
    return rest;
}

// The code follows the header as four bytes, lowest first, so a complete status is eight bytes
// long.
Bytes status(uint16_t formId, int32_t code)
{
    // Shifting the unsigned copy keeps the byte split well defined for negative codes too.
    const auto bits = uint32_t(code);
    return message(MT_STATUS, formId, {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)});
}

// Puts eight zero bytes between header and text and ends the text with a zero byte. The expected
// log lines show the text although those eight bytes are zero.
Bytes reply(uint16_t formId, std::string_view text)
{
    Bytes rest(8, 0);
    rest.insert(rest.end(), text.begin(), text.end());
    rest.push_back(0);
    return message(MT_COMMAND, formId, rest);
}

// The session passed to routeMessage as the main one; s_task stands for a session that differs
// from it.
constexpr uint32_t s_main = 7;
constexpr uint32_t s_task = 9;
// A form id equal to this tag marks a start-up chain reply on the main session, which is why the
// chain cases use 40 and the others 3.
constexpr intptr_t s_chainTag = 40;

// Zero is skipped at the wrap: 65535 + 1 would be 0 in sixteen bits, and the expected next tag is
// 1.
TEST(ReplyRouting, TagsWrapFrom65535ToOne)
{
    EXPECT_EQ(nextRequestTag(0), 1);
    EXPECT_EQ(nextRequestTag(1), 2);
    EXPECT_EQ(nextRequestTag(65534), 65535);
    EXPECT_EQ(nextRequestTag(65535), 1);
}

// One table covers destination, timer and log line together, since a message may be dropped and
// still stop the reply timer.
TEST(ReplyRouting, EachMessageFindsItsWay)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        uint32_t session;
        RouteKind kind;
        bool stopsTimer;
        std::string line;
    };
    // Byte counts in the "Malformed" lines include the header: a label answer with 17 bytes after
    // it is reported as 21, and one byte more is enough for it to be accepted.
    const Case cases[] = {
        {"lost storage manager on a task session", status(3, SC_QN_DISCONNECTED), s_task, RouteKind::QNDisconnected,
         true, ""},
        {"aborted command", status(3, SC_CMD_ABORTED), s_main, RouteKind::CommandAborted, true, ""},
        {"bad command", status(3, SC_UNKNOWN_TYPE), s_main, RouteKind::UnknownType, true, ""},
        {"too long: to the requester", status(3, SC_MSG_TOO_LONG), s_main, RouteKind::Form, true,
         "F3: Response received"},
        {"too long on a task session", status(3, SC_MSG_TOO_LONG), s_task, RouteKind::TaskSession, true, ""},
        {"push on the main session", message(MT_PUSH, 0, {1, 0}), s_main, RouteKind::Push, false, ""},
        {"push elsewhere", message(MT_PUSH, 0, {1, 0}), s_task, RouteKind::PushElsewhere, false, ""},
        {"task output", reply(3, "out"), s_task, RouteKind::TaskSession, true, ""},
        {"chain reply", reply(40, "5.6"), s_main, RouteKind::StartupChain, true, "F40: 5.6"},
        {"chain sign-on echo", message(MT_SIGNON, 40, Bytes(55, 0)), s_main, RouteKind::StartupChain, true, ""},
        {"dialog reply", reply(3, "text"), s_main, RouteKind::Form, true, "F3: text"},
        {"SQL reply", message(MT_QDREQUEST, 3, Bytes(12, 0)), s_main, RouteKind::Form, true, "F3: Response received"},
        {"no header", Bytes{MT_COMMAND, 0, 3}, s_main, RouteKind::Dropped, true,
         "Malformed message of type 2 dropped: 3 bytes"},
        {"short push", Bytes{MT_PUSH}, s_main, RouteKind::Dropped, false,
         "Malformed message of type 13 dropped: 1 bytes"},
        {"status without its code", message(MT_STATUS, 3, {0x68, 0x42}), s_task, RouteKind::Dropped, true,
         "Malformed message of type 0 dropped: 6 bytes"},
        {"reply without its text field", message(MT_COMMAND, 3, Bytes(7, 0)), s_main, RouteKind::Dropped, true,
         "Malformed message of type 2 dropped: 11 bytes"},
        // Read as zeros, a label answer without its job result would count as a printed label.
        {"label answer without its job result", message(MT_PRNLABEL, 3, Bytes(17, 0)), s_main, RouteKind::Dropped,
         true, "Malformed message of type 6 dropped: 21 bytes"},
        {"label answer", message(MT_PRNLABEL, 3, Bytes(18, 0)), s_main, RouteKind::Form, true,
         "F3: Response received"},
    };
    // The case name is streamed into each expectation, so a failure tells which row broke.
    for (const Case& c : cases) {
        const Route route = routeMessage(c.bytes, c.session, int32_t(s_main), s_chainTag);
        EXPECT_EQ(route.kind, c.kind) << c.name;
        EXPECT_EQ(route.stopsReplyTimer, c.stopsTimer) << c.name;
        EXPECT_EQ(route.logLine, c.line) << c.name;
    }
}

TEST(ReplyRouting, AReplyClaimingMoreThanTheBufferIsIgnored)
{
    // Offset 8 is four bytes past the header, the low byte of a field stored lowest byte first. F3
    // 7F therefore reads as 0x7FF3, or 32755.
    Bytes bytes = reply(3, "x");
    bytes[8] = 0xF3; // 32755
    bytes[9] = 0x7F;
    EXPECT_EQ(routeMessage(bytes, s_main, int32_t(s_main), s_chainTag).kind, RouteKind::Dropped);
    EXPECT_EQ(routeMessage(bytes, s_main, int32_t(s_main), s_chainTag).logLine, "Message buffer overrun; ignored");
    // The message is still only 14 bytes long, so the claim is held against a fixed limit and not
    // against the bytes that arrived.
    bytes[8] = 0xF2; // 32754: still taken
    EXPECT_EQ(routeMessage(bytes, s_main, int32_t(s_main), s_chainTag).kind, RouteKind::Form);
}

// The second argument tells whether start-up information is still awaited; for timer 200 it
// decides between a logged notice and the end of the plugin.
TEST(ReplyTimeouts, OnlyAMissingStartUpReplyEndsThePlugin)
{
    const TimeoutOutcome command = replyTimeout(200, false);
    EXPECT_EQ(command.logLine, "Non-fatal Command Language time-out occurred.");
    EXPECT_FALSE(command.endsPlugin);
    const TimeoutOutcome startUp = replyTimeout(200, true);
    EXPECT_EQ(startUp.logLine, "Fatal Command Language time-out occurred: no start-up info.");
    EXPECT_EQ(startUp.boxText, "Aborting: The HG Server did not provide critical start-up information.\r\nYou may try "
                               "to run Arkelon/Admin again or contact your in-house technical support staff.");
    EXPECT_TRUE(startUp.endsPlugin);
    // Timer 201 gives the same outcome with either flag.
    for (const bool pending : {false, true}) {
        const TimeoutOutcome sql = replyTimeout(201, pending);
        EXPECT_EQ(sql.logLine, "SQL execute time-out occurred.");
        EXPECT_FALSE(sql.endsPlugin);
    }
    // Seconds become milliseconds, and zero or negative settings give 0. For ten million seconds
    // the test asks for a positive interval and leaves its exact value open.
    EXPECT_EQ(replyTimeoutInterval(60), 60000);
    EXPECT_EQ(replyTimeoutInterval(0), 0);
    EXPECT_EQ(replyTimeoutInterval(-5), 0);
    EXPECT_GT(replyTimeoutInterval(10000000), 0);
}

} // namespace
