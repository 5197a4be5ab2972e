// The console peer's echo: what the server side writes to the line comes back to it while echo is on, as a
// console echoes what is typed, and only then.
#include "sim/peers/ConsolePeer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

// Reads from the descriptor until `count` bytes came or two seconds passed.
std::string readSome(int fd, size_t count)
{
    std::string got;
    char buffer[256];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 50) <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, size_t(n));
    }
    return got;
}

TEST(ConsolePeer, EchoesWhatItReceivesOnlyWhileEchoIsOn)
{
    auto created = simpeers::ConsolePeer::create();
    ASSERT_TRUE(created) << created.error().text;
    simpeers::ConsolePeer& peer = *created.value();
    const int line = ::open(peer.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    ASSERT_GE(line, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(line, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(line, TCSANOW, &raw), 0);

    ASSERT_EQ(::write(line, "quiet", 5), 5);
    ASSERT_TRUE(peer.waitForReceived(5, std::chrono::seconds(5)));
    EXPECT_EQ(readSome(line, 1), "");

    peer.setEcho(true);
    ASSERT_EQ(::write(line, "\x1BOA", 3), 3);
    EXPECT_EQ(readSome(line, 3), "\x1BOA");
    EXPECT_EQ(peer.received(), "quiet\x1BOA");
    ::close(line);
}

} // namespace
