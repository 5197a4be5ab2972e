#include "transport/ReturnedRecords.h"

#include <gtest/gtest.h>

#include <atomic>

#include <thread>
#include <vector>

using namespace transport;

TEST(ReturnedRecords, RecordsComeBackForMessagesTheyFit)
{
    ReturnedRecords returned;
    EXPECT_EQ(returned.take(64), nullptr);
    auto record = ReceivedRecord::create(64, 64);
    TNetRecvRecord* address = record->record();
    returned.give(std::move(record));
    EXPECT_EQ(returned.take(1000), nullptr); // too small for it
    auto again = returned.take(40);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->record(), address);
    EXPECT_EQ(again->expected(), 40u);
    EXPECT_EQ(again->length(), 0u);
}

TEST(ReturnedRecords, RecordsOfASizeNoLongerSentDoNotKeepNewOnesAway)
{
    ReturnedRecords returned;
    // The cache fills with records of one size...
    for (int i = 0; i < 100; ++i)
        returned.give(ReceivedRecord::create(64, 64));
    EXPECT_NE(returned.take(64), nullptr);
    // ...then the messages change size: records of the new size that come back are found all the same.
    std::vector<TNetRecvRecord*> given;
    for (int i = 0; i < 3; ++i) {
        auto record = ReceivedRecord::create(4096, 4096);
        given.push_back(record->record());
        returned.give(std::move(record));
    }
    for (int i = 0; i < 3; ++i) {
        auto record = returned.take(4096);
        ASSERT_NE(record, nullptr);
        EXPECT_NE(std::find(given.begin(), given.end(), record->record()), given.end());
    }
}

TEST(ReturnedRecords, GivenFromOtherThreadsWhileTheReaderTakes)
{
    ReturnedRecords returned;
    std::vector<std::thread> givers;
    std::atomic<int> giving{4};
    for (int t = 0; t < 4; ++t)
        givers.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                returned.give(ReceivedRecord::create(100, 128));
            --giving;
        });
    int taken = 0;
    // Takes while the givers run, and once more after they have ended, so that the count does not depend on
    // how the threads were scheduled.
    while (giving.load() > 0)
        if (returned.take(100))
            ++taken;
    for (std::thread& giver : givers)
        giver.join();
    while (returned.take(100))
        ++taken;
    EXPECT_GT(taken, 0);
    EXPECT_LE(taken, 4000);
    returned.clear();
}
