/*
 * Checks the store of message texts: they come out in the order added, clear() forgets them, and a
 * text that does not fit with its NUL is refused.
 */
#include "qn/MessageStore.h"

#include <gtest/gtest.h>

#include <string>

using namespace qn;

TEST(MessageStore, TextsAreKeptUntilTheNextRequestAndTheStoreFills)
{
    MessageStore store;
    EXPECT_EQ(store.add("first"), 0);
    EXPECT_EQ(store.add("second"), 0);
    EXPECT_EQ(store.takeNext(), "first");
    EXPECT_EQ(store.takeNext(), "second");
    EXPECT_EQ(store.takeNext(), std::nullopt);

    store.clear();
    EXPECT_EQ(store.takeNext(), std::nullopt) << "a new request forgets the texts";
    const std::string line(99, 'x');
    int added = 0;
    while (store.add(line) == 0)
        ++added;
    EXPECT_EQ(added, int(MessageStore::Capacity / 100));
    EXPECT_EQ(store.add(line), StatusMessageStoreFull);
    // Each line took 100 bytes with its NUL. Were Capacity 1050, ten lines would fit and this text
    // would have 49 characters, its NUL taking the last byte.
    const std::string rest(MessageStore::Capacity - size_t(added) * 100 - 1, 'r');
    EXPECT_EQ(store.add(rest), 0) << "a text whose NUL ends the store still fits";
    // Even an empty text needs a byte for its NUL.
    EXPECT_EQ(store.add(""), StatusMessageStoreFull);

    store.clear();
    EXPECT_EQ(store.add("again"), 0) << "the first text of a request starts at the beginning";
    EXPECT_EQ(store.takeNext(), "again");
}
