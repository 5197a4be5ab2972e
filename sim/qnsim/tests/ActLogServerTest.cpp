// The simulated activity-log server on a plain socket: its frames, its answers to each order, the announcement of
// data that comes while the client waits, the record of what it received; and the fixture directives that set it up.
#include "sim/qnsim/ActLogServer.h"
#include "platform/Socket.h"
#include "sim/qnsim/Site.h"

#include <gtest/gtest.h>

#include <array>

using namespace std::chrono_literals;

namespace {

// The client end of the link, framing by hand: '*', the body length in four bytes with the highest
// first, then the body. "7N" travels as '*', 0, 0, 0, 2, '7', 'N'.
class Link
{
public:
    explicit Link(uint16_t port)
    {
        auto connected = platform::connectTcp("127.0.0.1", port);
        // EXPECT rather than ASSERT, because a constructor cannot return early the way ASSERT
        // does. After a failed connection the socket stays in its default state.
        EXPECT_TRUE(connected.ok());
        if (connected.ok())
            m_socket = std::move(connected.value());
    }

    void send(const std::string& body)
    {
        const auto length = uint32_t(body.size());
        std::string frame = {'*', char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
        frame += body;
        ASSERT_TRUE(platform::sendAll(m_socket.fd(), std::as_bytes(std::span(frame.data(), frame.size()))).ok());
    }

    // Gives nothing when the wait runs out, the link ends or the marker is wrong, which lets a
    // test check for a closed link. A frame of length 0 gives an empty string instead.
    std::optional<std::string> receive()
    {
        std::array<std::byte, 5> header{};
        if (!platform::waitReadable(m_socket.fd(), 10000).valueOr(false) ||
            !platform::receiveExact(m_socket.fd(), header).ok() || header[0] != std::byte{'*'})
            return std::nullopt;
        const uint32_t length = (uint32_t(header[1]) << 24) | (uint32_t(header[2]) << 16) | (uint32_t(header[3]) << 8) |
                                uint32_t(header[4]);
        std::string body(length, '\0');
        if (length > 0 && !platform::receiveExact(m_socket.fd(), std::as_writable_bytes(std::span(body))).ok())
            return std::nullopt;
        return body;
    }

private:
    platform::Socket m_socket;
};

TEST(ActLogServer, AnswersEachOrderAndAnnouncesLateData)
{
    qnsim::ActLogServer server;
    ASSERT_TRUE(server.start().ok());
    server.queueAnswer(qnsim::actLogOperatorMessage("ABC", "1", "Mount tape"));
    Link link(server.port());

    link.send("4");
    EXPECT_EQ(link.receive(), qnsim::actLogDictionaryMessage());
    link.send("1");
    // '5', then fields 1 to 10, each ending in a NUL.
    const auto record = link.receive();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->starts_with(std::string("521\0", 4)));
    // The explicit length keeps the NULs inside the string: 4 + 2 + 11 bytes make 17. The literal
    // is split before the 1 because "\01" would be read as one octal escape.
    EXPECT_TRUE(record->ends_with(std::string("ABC\0"
                                              "1\0"
                                              "Mount tape\0",
                                              17)));
    // The only queued record is gone, so this order is answered "7N" and leaves the client
    // waiting. The next queueAnswer then brings "7Y" unasked, and the data itself comes only with
    // another "1".
    link.send("1");
    EXPECT_EQ(link.receive(), "7N");
    server.queueAnswer("8");
    EXPECT_EQ(link.receive(), "7Y");
    link.send("1");
    EXPECT_EQ(link.receive(), "8");
    link.send("9");
    EXPECT_EQ(link.receive(), "7N");
    link.send("3");
    // The test reads no reply to "3", so it must wait until the server has noted all six orders
    // before comparing the list.
    ASSERT_TRUE(server.waitForReceived(6, 10s));
    EXPECT_EQ(server.received(), (std::vector<std::string>{"4", "1", "1", "1", "9", "3"}));
    // Unlike a queued answer, this goes out with no order from the client and no "7Y" ahead of it.
    EXPECT_TRUE(server.sendNow("x"));
    EXPECT_EQ(link.receive(), "x");
    server.closeLink();
    EXPECT_FALSE(link.receive());
    server.stop();
}

TEST(ActLogServer, FixtureDirectivesSetItUp)
{
    auto site = qnsim::parseSite("actlog-server 0\n"
                                 "actlog-record 21 SYS|ACC|USR|t1|t2|t3|ABC|1|Mount tape\n"
                                 "actlog-answer 7Y\n"
                                 "actlog-answer x\\x01\n");
    ASSERT_TRUE(site.ok()) << site.error().text;
    ASSERT_TRUE(site.value().actLog);
    // The directive's 21 follows the '5' and its nine parts become NUL-ended fields, 42 bytes in
    // all. The escape written as text in the last answer arrives as the single byte 1.
    EXPECT_EQ(site.value().actLog->answers,
              (std::vector<std::string>{std::string("521\0SYS\0ACC\0USR\0t1\0t2\0t3\0ABC\0"
                                                    "1\0Mount tape\0",
                                                    42),
                                        "7Y", "x\x01"}));
    // Each fixture must be refused: an answer with no server directive before it, a port above
    // 65535, and a malformed record.
    for (const char* bad : {"actlog-answer 7Y\n", "actlog-server 70000\n", "actlog-server 0\nactlog-record x\n"})
        EXPECT_FALSE(qnsim::parseSite(bad).ok()) << bad;
}

} // namespace
