#include "transport/BufferReuse.h"

#include <gtest/gtest.h>

using namespace transport;

namespace {

// A stand-in buffer that only has a capacity and a name.
struct Buffer
{
    size_t size = 0;
    int tag = 0;
};

size_t capacityOf(const Buffer& buffer)
{
    return buffer.size;
}

} // namespace

TEST(KeptBuffers, ServesTheNewestBufferThatFitsAndOnlyMessagesNeedingHalfOfIt)
{
    KeptBuffers<Buffer> kept;
    kept.keep({LargeBuffers.largest + 1, 1}); // too large to keep
    EXPECT_EQ(kept.take(LargeBuffers.largest + 1).tag, 0);

    kept.keep({1 << 20, 2});
    kept.keep({1 << 20, 3});
    EXPECT_EQ(kept.take(1 << 20).tag, 3);       // the newest
    EXPECT_EQ(kept.take((1 << 19) - 1).tag, 0); // needs less than half of it
    EXPECT_EQ(kept.take((1 << 20) + 1).tag, 0); // does not fit
    EXPECT_EQ(kept.take(1 << 19).tag, 2);

    kept.keep({4096, 4});
    EXPECT_EQ(kept.take(3000).tag, 4);
    EXPECT_EQ(roomFor(3000), 4096u); // small buffers come in powers of two
    EXPECT_EQ(roomFor(1), 16u);
    EXPECT_EQ(roomFor(40000), 40000u); // above 32 KB exactly, so that it stays a small buffer
    EXPECT_EQ(roomFor(1 << 20), size_t(1) << 20);
}

TEST(KeptBuffers, EachSizeRangeKeepsWithinItsBudgetDroppingTheOldest)
{
    KeptBuffers<Buffer> kept;
    const int count = int(LargeBuffers.budget >> 20) + 3;
    for (int i = 0; i < count; ++i)
        kept.keep({1 << 20, 100 + i});
    int served = 0;
    for (Buffer buffer = kept.take(1 << 20); buffer.tag != 0; buffer = kept.take(1 << 20)) {
        EXPECT_GE(buffer.tag, 100 + 3); // the three oldest went
        ++served;
    }
    EXPECT_EQ(size_t(served), LargeBuffers.budget >> 20);

    kept.keep({1 << 20, 1});
    kept.keep({1024, 2});
    EXPECT_EQ(kept.release().size(), 2u);
    EXPECT_EQ(kept.take(1 << 20).tag, 0);
    EXPECT_EQ(kept.take(1024).tag, 0);
}

TEST(KeptBuffers, SmallRangeKeepsAtMostItsCount)
{
    KeptBuffers<Buffer> kept;
    for (int i = 0; i < int(SmallBuffers.count) + 10; ++i)
        kept.keep({128, 1000 + i});
    EXPECT_EQ(kept.release().size(), SmallBuffers.count);
}
