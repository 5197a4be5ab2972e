/*
 * Checks waiting on events from one and several threads: the index a wait returns, what a wait
 * does to the signal in each reset mode, and how long a named event lives. Short sleeps let a wait
 * begin before the signal comes, while the long timeouts only bound a failing run.
 */
#include "platform/Event.h"
#include "platform/ThreadMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

TEST(Event, WaitOnEventsAndMessagesWakesOnEitherAndTimesOut)
{
    ensureMessageQueue();
    Event stop(ResetMode::Auto);
    Event start(ResetMode::Manual);
    Event* events[] = {&start, &stop};

    EXPECT_EQ(waitAnyOrMessage(events, 20ms), WaitTimedOut);

    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        stop.set();
    });
    // The result is the position in the array, and stop stands second, so 1 is expected.
    EXPECT_EQ(waitAnyOrMessage(events, 5s), 1);
    setter.join();
    EXPECT_FALSE(stop.isSet()) << "an auto-reset event is consumed by the wait";

    // The id is taken here because inside the poster thread the call would give that thread's own
    // id.
    const ThreadId self = currentThreadId();
    std::thread poster([self] {
        std::this_thread::sleep_for(20ms);
        postThreadMessage(self, WM_USER, 0, 0);
    });
    // A message is reported as one past the last event index: with two events, 0 and 1 are theirs
    // and 2 means a message.
    EXPECT_EQ(waitAnyOrMessage(events, 5s), 2);
    poster.join();
    EXPECT_EQ(pendingMessageCount(), 1u) << "the message stays queued";
    Message message;
    peekMessage(message, PeekMode::Remove);
}

TEST(Event, FirstSignalledEventInArgumentOrderWins)
{
    Event a(ResetMode::Manual, true), b(ResetMode::Manual, true);
    Event* events[] = {&a, &b};
    // A timeout of zero only polls. Both events are set, so the lower index wins.
    EXPECT_EQ(waitAny(events, 0ms), 0);
    a.reset();
    EXPECT_EQ(waitAny(events, 0ms), 1);
    EXPECT_TRUE(b.isSet()) << "a manual-reset event stays set";
}

TEST(Event, AutoResetWakesExactlyOneWaiter)
{
    Event event(ResetMode::Auto);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.wait(300ms))
                ++woken;
        });
    // The pause gives the four threads time to start waiting. One signal then releases one of
    // them, and the other three run out their 300 ms.
    std::this_thread::sleep_for(50ms);
    event.set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 1);
    EXPECT_FALSE(event.isSet());
}

TEST(Event, ManualResetWakesEveryWaiter)
{
    Event event(ResetMode::Manual);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.wait(5s))
                ++woken;
        });
    std::this_thread::sleep_for(20ms);
    // The signal stays set, so a thread that reaches its wait late gets through as well.
    event.set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 4);
}

TEST(Event, NamedEventsAreSharedWhileAlive)
{
    auto first = createNamedEvent("ClientMsgReady-42", ResetMode::Auto);
    auto second = createNamedEvent("ClientMsgReady-42", ResetMode::Auto);
    EXPECT_EQ(first, second);
    EXPECT_EQ(openNamedEvent("ClientMsgReady-42"), first);
    first.reset();
    second.reset();
    // The two references were the last ones, so the name no longer finds an event.
    EXPECT_EQ(openNamedEvent("ClientMsgReady-42"), nullptr);
}
