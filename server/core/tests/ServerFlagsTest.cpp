/*
 * Checks that the shared flag word can be changed from several threads without losing bits, and
 * that a configuration update touches only the option bits.
 */
#include "server/core/ServerFlags.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace hgserver;

TEST(ServerFlags, ConfigurationUpdateReplacesOnlyTheOptionBits)
{
    ServerFlagWord flags;
    flags.store(SF_INITIALIZING | SF_SERVICE | SF_STOPPING | SF_DEBUG | SF_CALLHOME | SF_CONFIGUPDATE);
    // The update also carries SF_SERVICE and the top bit, which are not option bits and must have
    // no effect. SF_DEBUG and SF_CALLHOME are missing from it, so they are dropped. The return
    // value is the word before the change.
    const uint32_t before = flags.replaceOptionBits(SF_HIDE | SF_NETDEBUG | SF_SERVICE | 0x80000000);
    EXPECT_TRUE(before & SF_DEBUG);
    EXPECT_EQ(flags.value(), SF_INITIALIZING | SF_SERVICE | SF_STOPPING | SF_CONFIGUPDATE | SF_HIDE | SF_NETDEBUG)
        << "state bits stay, option bits are replaced, other bits of the update are ignored";
    EXPECT_EQ(SF_OPTION_BITS, 0x0008F980u);
}

TEST(ServerFlags, BitsChangedByManyThreadsAtOnceAreNotLost)
{
    ServerFlagWord flags;
    const uint32_t stateBits[] = {SF_INITIALIZING, SF_NETBANNER, SF_STOPPING, SF_LOGOPENFAILED};
    std::vector<std::thread> threads;
    for (uint32_t bit : stateBits) {
        // The bit is captured by value, because the loop variable is gone before the thread ends.
        threads.emplace_back([&flags, bit] {
            for (int i = 0; i < 10000; ++i) {
                flags.set(bit);
                flags.clear(bit);
            }
            // Each thread finishes with its bit set. A separate read and write of the shared word
            // could let another thread undo that.
            flags.set(bit);
        });
    }
    threads.emplace_back([&flags] {
        // The last round has i = 9999, an odd number, so SF_DEBUG is the option left at the end.
        for (int i = 0; i < 10000; ++i)
            flags.replaceOptionBits(i % 2 ? SF_DEBUG : SF_CALLHOME);
    });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(flags.value(), SF_INITIALIZING | SF_NETBANNER | SF_STOPPING | SF_LOGOPENFAILED | SF_DEBUG);
}
