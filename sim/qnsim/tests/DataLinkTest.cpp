// The simulator's end of a data link against a plain client socket: blocks it writes while the client reads slowly
// (so that the socket takes them in pieces) arrive whole and in order, and blocks the client sends in pieces of any
// size, from single bytes to several blocks at once, are read back whole from the receive buffer.
#include "sim/qnsim/DataLink.h"
#include "sim/qnsim/StopSignal.h"

#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Connected
{
    qnsim::StopSignal stop;
    qnsim::StopSignal cancel;
    platform::Socket client;
    std::optional<qnsim::DataLink> link;
};

// A data link and the client's socket on it. A small receive buffer on the client makes the link's sends fill the
// socket long before a large block has gone.
std::unique_ptr<Connected> connectedPair(int clientReceiveBuffer)
{
    auto pair = std::make_unique<Connected>();
    auto listener = qnsim::DataLink::listen("127.0.0.1");
    EXPECT_TRUE(listener);
    if (!listener)
        return nullptr;
    pair->client = platform::Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ::setsockopt(pair->client.fd(), SOL_SOCKET, SO_RCVBUF, &clientReceiveBuffer, sizeof clientReceiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(platform::localPort(*listener).valueOr(0));
    EXPECT_EQ(::connect(pair->client.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    auto link = qnsim::DataLink::accept(*listener, pair->stop, pair->cancel, 10s);
    EXPECT_TRUE(link);
    if (!link)
        return nullptr;
    pair->link.emplace(std::move(*link));
    return pair;
}

// Blocks of every kind of size: empty, one byte, the largest, and random ones between.
std::vector<std::string> someBlocks(std::mt19937& random, size_t count)
{
    std::vector<std::string> blocks = {"", "x", std::string(65535, 'L')};
    std::uniform_int_distribution<size_t> size(0, 65535);
    while (blocks.size() < count) {
        std::string block(size(random), '\0');
        for (char& c : block)
            c = char(random());
        blocks.push_back(std::move(block));
    }
    return blocks;
}

std::string framed(const std::vector<std::string>& blocks)
{
    std::string stream;
    for (const std::string& block : blocks) {
        stream.push_back(char(block.size() >> 8));
        stream.push_back(char(block.size() & 0xFF));
        stream += block;
    }
    return stream;
}

TEST(DataLinkTest, BlocksWrittenWhileTheClientReadsSlowlyArriveWholeAndInOrder)
{
    auto pair = connectedPair(4096);
    ASSERT_TRUE(pair);
    std::mt19937 random(3);
    // About 10 MB, more than the largest send buffer takes, so that sends are cut short and resumed.
    const std::vector<std::string> blocks = someBlocks(random, 300);
    const std::string expected = framed(blocks);

    std::thread writer([&] {
        for (const std::string& block : blocks)
            EXPECT_TRUE(pair->link->writeBlock(block));
        pair->link->finishSending();
    });
    std::string received;
    char piece[777];
    for (;;) {
        const ssize_t got = ::recv(pair->client.fd(), piece, sizeof piece, 0);
        if (got <= 0)
            break;
        received.append(piece, size_t(got));
    }
    writer.join();
    ASSERT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}

TEST(DataLinkTest, BlocksSentInPiecesOfAnySizeAreReadBackWhole)
{
    auto pair = connectedPair(1 << 20);
    ASSERT_TRUE(pair);
    std::mt19937 random(5);
    const std::vector<std::string> blocks = someBlocks(random, 80);
    const std::string stream = framed(blocks);

    // Pieces from single bytes (a length split in two) to several blocks at once (the receive buffer fills and
    // what is left is moved to its front).
    std::thread sender([&, pieceRandom = std::mt19937(9)]() mutable {
        std::uniform_int_distribution<size_t> small(1, 3);
        std::uniform_int_distribution<size_t> large(1, 200000);
        for (size_t at = 0; at < stream.size();) {
            const size_t size =
                std::min(stream.size() - at, pieceRandom() % 4 == 0 ? small(pieceRandom) : large(pieceRandom));
            ASSERT_TRUE(platform::sendAll(pair->client.fd(), std::as_bytes(std::span(stream.data() + at, size))));
            at += size;
        }
    });
    for (size_t i = 0; i < blocks.size(); ++i) {
        auto block = pair->link->readBlock();
        ASSERT_TRUE(block) << "block " << i << ": " << block.error().text;
        ASSERT_EQ(block->size(), blocks[i].size()) << "block " << i;
        EXPECT_TRUE(*block == blocks[i]) << "block " << i;
    }
    sender.join();
}

} // namespace
