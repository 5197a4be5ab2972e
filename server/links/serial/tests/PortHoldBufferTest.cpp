// The hold buffer keeps the last 16371 bytes of a port's output, oldest first, and says what it dropped.
#include "server/links/serial/PortHoldBuffer.h"

#include <gtest/gtest.h>

#include <string>

using hgserver::HOLD_BUFFER_SIZE;
using hgserver::PortHoldBuffer;

namespace {

// Adds text to the buffer in pieces and compares what is held with the tail of everything added.
// While the bytes fit, add returns nothing; otherwise it returns the figures of the adjustment:
// the length of the read, the space that was free and the old bytes that were kept. The numbered
// text makes a shifted or reordered result show up in the comparison.
std::span<const std::byte> bytesOf(const std::string& text)
{
    return std::as_bytes(std::span(text.data(), text.size()));
}

std::string held(const PortHoldBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.held().data()), buffer.held().size());
}

// Output where every byte tells its position.
std::string numbered(size_t count, size_t from = 0)
{
    std::string text;
    for (size_t i = from; i < from + count; ++i)
        text += char('a' + i % 26);
    return text;
}

TEST(PortHoldBuffer, AppendsWhileThereIsRoom)
{
    PortHoldBuffer buffer;
    EXPECT_FALSE(buffer.add(bytesOf("abc")));
    EXPECT_FALSE(buffer.add(bytesOf(std::string("\x80\xff", 2))));
    EXPECT_EQ(held(buffer), std::string("abc\x80\xff", 5)) << "bytes are held as read";
    // Five bytes are held and 16366 more arrive, which fills the buffer exactly; a full buffer
    // alone drops nothing.
    EXPECT_FALSE(buffer.add(bytesOf(numbered(HOLD_BUFFER_SIZE - 5))));
    EXPECT_EQ(buffer.HoldLength(), int32_t(HOLD_BUFFER_SIZE));
}

TEST(PortHoldBuffer, DropsTheOldestBytesToMakeRoom)
{
    PortHoldBuffer buffer;
    const std::string output = numbered(20000);
    // 20000 bytes in reads as large as a port gives, then a small one.
    ASSERT_FALSE(buffer.add(bytesOf(output.substr(0, 10000))));
    // With 10000 bytes held, 6371 are free. The 9990 new bytes push out the oldest 3619, which
    // leaves 6381 old ones and a full buffer.
    const auto adjusted = buffer.add(bytesOf(output.substr(10000, 9990)));
    ASSERT_TRUE(adjusted);
    EXPECT_EQ(adjusted->readLength, 9990);
    EXPECT_EQ(adjusted->freeSpace, int32_t(HOLD_BUFFER_SIZE) - 10000);
    EXPECT_EQ(adjusted->newLength, int32_t(HOLD_BUFFER_SIZE) - 9990);
    // The last ten bytes push out ten more, so the held output starts at position 3629.
    ASSERT_TRUE(buffer.add(bytesOf(output.substr(19990))));
    EXPECT_EQ(held(buffer), output.substr(20000 - HOLD_BUFFER_SIZE));
}

TEST(PortHoldBuffer, AReadLongerThanTheBufferLeavesItsOwnLastBytes)
{
    PortHoldBuffer buffer;
    ASSERT_FALSE(buffer.add(bytesOf("old")));
    // One byte more than the buffer holds: all the old content goes, and the first byte of the
    // read too.
    const std::string read = numbered(16372, 7);
    const auto adjusted = buffer.add(bytesOf(read));
    ASSERT_TRUE(adjusted);
    EXPECT_EQ(adjusted->newLength, 0);
    EXPECT_EQ(adjusted->readLength, 16372);
    EXPECT_EQ(held(buffer), read.substr(1));
}

} // namespace
