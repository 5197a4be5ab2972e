#include "qn/LinkLayer.h"

#include "LoopbackPeer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

using namespace qn;

namespace {

std::unique_ptr<Link> tcpLink()
{
    std::unique_ptr<Link> link;
    // The type goes in as a lower-case t, while the status texts show it as T. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(FNBEGIN('t', "", nullptr, nullptr, link), 0);
    return link;
}

std::string statusText(const Link& link)
{
    int systemError = 0;
    return FNSTXT(link, systemError);
}

} // namespace

TEST(LinkLayer, ExchangesEmptyAndLargestBlocksAndRefusesOneOver)
{
    const std::vector<std::byte> largest = patternBytes(LinkMaxBlock);
    // Filled on the peer's thread without a lock, so it may be read only after join().
    std::vector<std::vector<std::byte>> received;
    LoopbackPeer peer([&](platform::Socket& socket) {
        bool ok = true;
        // Echo what arrives until the client closes.
        for (;;) {
            std::vector<std::byte> block = LoopbackPeer::receiveBlock(socket, ok);
            if (!ok)
                break;
            received.push_back(block);
            LoopbackPeer::sendBlock(socket, block);
        }
    });
    auto link = tcpLink();
    ASSERT_EQ(FNCONN(*link, "127.0.0.1", peer.linkName()), 0);

    // Larger than the largest block, so that a length of LinkMaxBlock must come from the block
    // received and not from the size of the buffer.
    std::vector<std::byte> buffer(LinkMaxBlock + 100);
    int32_t length = -1;
    ASSERT_EQ(FNWRITE(*link, {}), 0);
    ASSERT_EQ(FNREAD(*link, buffer, length), 0);
    EXPECT_EQ(length, 0) << "an empty block reads as zero data bytes";

    ASSERT_EQ(FNWRITE(*link, largest), 0);
    ASSERT_EQ(FNREAD(*link, buffer, length), 0);
    ASSERT_EQ(length, LinkMaxBlock);
    EXPECT_TRUE(std::equal(largest.begin(), largest.end(), buffer.begin()));

    const std::vector<std::byte> oneOver = patternBytes(LinkMaxBlock + 1);
    EXPECT_EQ(FNWRITE(*link, oneOver), VNS2MUCH);
    // Nothing of the refused block went out: the next block is the next thing the peer sees.
    ASSERT_EQ(FNWRITE(*link, bytesOf("after")), 0);
    ASSERT_EQ(FNREAD(*link, buffer, length), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), size_t(length)), "after");

    // The peer's echo loop ends only when a receive fails. The link has to be closed before
    // join(), or the join would wait for ever.
    EXPECT_EQ(FNCLOSE(*link, CloseMode::Orderly), 0);
    FNEND(link);
    EXPECT_EQ(link, nullptr);
    peer.join();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_TRUE(received[0].empty());
    EXPECT_EQ(received[1].size(), size_t(LinkMaxBlock));
    EXPECT_EQ(received[2], bytesOf("after"));
}

TEST(LinkLayer, OverlongReceivedBlockFillsTheBufferAndTheNextBlockReadsCorrectly)
{
    LoopbackPeer peer([&](platform::Socket& socket) {
        // A peer may send up to 65535 bytes in a block; the link reads at most its largest block.
        LoopbackPeer::sendBlock(socket, patternBytes(LinkMaxBlock + 1));
        // Read into a 10-byte buffer below: the 15 bytes left over must be dropped, or the next
        // read would take them for a block header.
        LoopbackPeer::sendBlock(socket, patternBytes(25));
        LoopbackPeer::sendBlock(socket, bytesOf("next"));
        // Keeps the connection open while the client reads; it returns when the client closes or
        // after the default time-out of 5 seconds.
        LoopbackPeer::partnerClosed(socket);
    });
    auto link = tcpLink();
    ASSERT_EQ(FNCONN(*link, "127.0.0.1", peer.linkName()), 0);

    std::vector<std::byte> large(LinkMaxBlock + 500);
    int32_t length = -1;
    EXPECT_EQ(FNREAD(*link, large, length), VNS2MUCH);
    EXPECT_EQ(length, LinkMaxBlock) << "the largest block is stored even when the buffer is larger";
    EXPECT_EQ(link->status, VNS2MUCH);

    std::vector<std::byte> small(10);
    EXPECT_EQ(FNREAD(*link, small, length), VNS2MUCH);
    EXPECT_EQ(length, 10);
    const std::vector<std::byte> expected = patternBytes(25);
    EXPECT_TRUE(std::equal(small.begin(), small.end(), expected.begin()));

    EXPECT_EQ(FNREAD(*link, small, length), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(small.data()), size_t(length)), "next");
    FNEND(link);
}

TEST(LinkLayer, PartnerThatClosesGivesConnectionLost)
{
    LoopbackPeer peer([&](platform::Socket& socket) {
        // Half a block, then the close.
        const std::byte header[] = {std::byte(0), std::byte(10), std::byte('a')};
        (void)platform::sendAll(socket.fd(), header);
        // The header announces 10 data bytes and only one follows, so the client's read meets the
        // end of the stream inside a block.
        socket.close();
    });
    auto link = tcpLink();
    ASSERT_EQ(FNCONN(*link, "127.0.0.1", peer.linkName()), 0);
    std::vector<std::byte> buffer(64);
    int32_t length = -1;
    EXPECT_EQ(FNREAD(*link, buffer, length), VNSDISC);
    // The one data byte that did arrive is not reported: a block cut short gives no length.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(link->failedCall, "recv");
    EXPECT_EQ(FNREAD(*link, buffer, length), VNSDISC) << "the end of the stream stays";
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // text and leaves open what follows it.
    EXPECT_EQ(statusText(*link).rfind("VNSDISC - Net connection lost. Net:T func:recv stat:0", 0), 0u);
    FNEND(link);
}

TEST(LinkLayer, ConnectFailuresGiveTheirStatusAndText)
{
    auto link = tcpLink();
    const std::string port = unusedLinkName();
    EXPECT_EQ(FNCONN(*link, "127.0.0.1   ignored", port + " x"), VNSNOLNK) << "nobody listens";
    EXPECT_EQ(link->hostName, "127.0.0.1") << "names end at their first blank";
    EXPECT_EQ(link->linkName, port);
    EXPECT_EQ(link->failedCall, "connect");
    EXPECT_EQ(link->systemError, ECONNREFUSED);
    const std::string text = statusText(*link);
    // Only the first line is compared in full. The second carries the system's own wording, which
    // differs between platforms, so just its frame of stat=< and > is checked.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "VNSNOLNK - Link not found. Net:T func:connect stat:" + std::to_string(ECONNREFUSED) +
                  " linkname:" + port + " sysname:127.0.0.1");
    EXPECT_NE(text.find("\nstat=<"), std::string::npos);
    EXPECT_EQ(text.back(), '>');

    // The .invalid domain is reserved and never resolves. The call reuses the link of the refused
    // connect, so the ECONNREFUSED and the function name of that attempt must be gone from the
    // link and its text.
    EXPECT_EQ(FNCONN(*link, "nosuchhost.invalid", "1200"), VNSNOSYS);
    EXPECT_EQ(link->systemError, 0);
    EXPECT_EQ(statusText(*link), "VNSNOSYS - System doesn't exist. Net:T func: stat:0 linkname:1200 "
                                 "sysname:nosuchhost.invalid")
        << "no system error part";
    FNEND(link);
}

TEST(LinkLayer, OnlyTcpLinksCanBeCreated)
{
    struct Case
    {
        char type;
        const char* stderrText;
    };
    // Three types print a line that names their own function, whether given in upper or lower
    // case, and X prints nothing. The return code, the null link and the text given to the error
    // routine are the same for all four.
    const Case cases[] = {
        {'N', "\a***Invalid call to network function fnnbegin\n"},
        {'c', "\a***Invalid call to network function fncbegin\n"},
        {'D', "\a***Invalid call to network function fndbegin\n"},
        {'X', ""},
    };
    for (const Case& c : cases) {
        // Static, so that the lambda can write to it without a capture; cleared in each round so
        // that a text from the round before cannot pass the check.
        static std::string told;
        told.clear();
        const LinkErrorRoutine errorRoutine = [](const char* where, const char*) { told = where; };
        std::unique_ptr<Link> link;
        testing::internal::CaptureStderr();
        EXPECT_EQ(FNBEGIN(c.type, "", errorRoutine, nullptr, link), VNSERR) << c.type;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText) << c.type;
        EXPECT_EQ(link, nullptr);
        EXPECT_EQ(told, "FNBEGIN network");
    }
}

TEST(LinkLayer, StatusTextsOfTheTable)
{
    // Never connected: the text is built from the fields alone, so setting them by hand is enough.
    Link link;
    link.type = 'T';
    link.status = 70;
    EXPECT_EQ(statusText(link), "VNSSLIM - Session limit exceeded. Net:T func: stat:0");
    // A status without an entry in the table. The text does not carry the number, which goes to
    // stderr instead; the device appears as soon as it is set.
    link.status = 12345;
    link.device = "DEV";
    testing::internal::CaptureStderr();
    EXPECT_EQ(statusText(link), "UNKNOWN STATUS. Net:T func: stat:0 device:DEV");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "UNKNOWN STATUS. 12345\n");
}
