/*
 * Checks the per-thread message queues and the window handles that route messages either to a
 * function or to a thread's queue. Tests that receive through a queue first create it for their
 * own thread, then post from that thread or another one and read back with getMessage or
 * peekMessage. Sequence numbers in wParam show loss or reordering. The window tests also check
 * what happens after unregistering, and that a send reports whether the message was handled.
 */
#include "platform/ThreadMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

TEST(ThreadMessages, MessagesFromOtherThreadsArriveInOrderWithPointerParameter)
{
    // The queue has to exist before the poster starts, since a post to a thread without one is
    // refused.
    ensureMessageQueue();
    const ThreadId self = currentThreadId();
    std::thread poster([self] {
        for (int i = 0; i < 3; ++i) {
            // The string travels as an integer in lParam, and ownership goes with it: the poster
            // never frees it, and the receiving loop wraps it in a unique_ptr.
            auto* text = new std::string("message " + std::to_string(i));
            ASSERT_TRUE(postThreadMessage(self, WM_USER + 1, i, reinterpret_cast<intptr_t>(text)));
        }
    });
    // Joining first means all three messages are queued before the first read, so the loop tests
    // order rather than timing.
    poster.join();
    for (int i = 0; i < 3; ++i) {
        auto message = getMessage(1s);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->message, WM_USER + 1);
        EXPECT_EQ(message->wParam, static_cast<uintptr_t>(i));
        std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(message->lParam));
        EXPECT_EQ(*text, "message " + std::to_string(i));
    }
    // Nothing is left after three reads, so the short wait ends with an empty result.
    EXPECT_FALSE(getMessage(10ms));
}

// A thread blocked in its wait is woken by every post: two threads hand one message back and forth, so each wait
// begins before its message is posted; then a burst posted while the owner wakes arrives whole and in order.
TEST(ThreadMessages, EveryPostReachesAnOwnerThatWaits)
{
    ensureMessageQueue();
    const ThreadId self = currentThreadId();
    constexpr int Exchanges = 500;
    constexpr int Burst = 2000;
    // 0 means that the echo thread has not published its id yet.
    std::atomic<ThreadId> partner{0};
    std::jthread echo([&] {
        // The queue is created before the id is published; in the other order, the first post
        // could reach a thread that has no queue.
        ensureMessageQueue();
        partner = currentThreadId();
        for (int i = 0; i < Exchanges; ++i) {
            auto message = getMessage(10s);
            // Echoing wParam lets the owner match each answer to its own exchange. A timeout or a
            // refused post ends the thread early, and the owner's next wait then fails.
            if (!message || !postThreadMessage(self, WM_USER + 2, message->wParam, 0))
                return;
        }
        for (int i = 0; i < Burst; ++i)
            postThreadMessage(self, WM_USER + 3, i, 0);
    });
    while (partner.load() == 0)
        std::this_thread::yield();
    for (int i = 0; i < Exchanges; ++i) {
        ASSERT_TRUE(postThreadMessage(partner, WM_USER + 1, i, 0));
        auto answer = getMessage(10s);
        ASSERT_TRUE(answer) << "exchange " << i;
        ASSERT_EQ(answer->wParam, uintptr_t(i));
    }
    // The burst was numbered from 0 to 1999, so comparing wParam with the loop index detects a
    // lost, repeated or reordered message.
    for (int i = 0; i < Burst; ++i) {
        auto message = getMessage(10s);
        ASSERT_TRUE(message) << "burst message " << i;
        ASSERT_EQ(message->wParam, uintptr_t(i));
    }
}

TEST(ThreadMessages, PostToThreadWithoutQueueFails)
{
    std::atomic<ThreadId> id{0};
    // The worker records its id without ever creating a queue, and it has ended by the time of the
    // post.
    std::thread worker([&] { id = currentThreadId(); });
    worker.join();
    EXPECT_FALSE(postThreadMessage(id, WM_USER, 0, 0));
    EXPECT_FALSE(postThreadMessage(0, WM_USER, 0, 0));
}

TEST(ThreadMessages, GetMessageReportsQuit)
{
    ensureMessageQueue();
    ASSERT_TRUE(postThreadMessage(currentThreadId(), WM_QUIT, 0, 0));
    Message message;
    // This overload returns false for WM_QUIT yet still fills in the message, so a loop can stop
    // on the result and inspect what ended it.
    EXPECT_FALSE(getMessage(message));
    EXPECT_EQ(message.message, WM_QUIT);
}

TEST(ThreadMessages, PeekKeepsOrRemoves)
{
    ensureMessageQueue();
    postThreadMessage(currentThreadId(), WM_USER + 7, 1, 2);
    Message message;
    ASSERT_TRUE(peekMessage(message, PeekMode::Keep));
    // Keep copies the message out and leaves it queued, so the count stays 1. Remove then takes
    // the same message, and the final peek finds nothing.
    EXPECT_EQ(pendingMessageCount(), 1u);
    ASSERT_TRUE(peekMessage(message, PeekMode::Remove));
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_FALSE(peekMessage(message, PeekMode::Remove));
}

TEST(ThreadMessages, WindowsDeliverThroughTheirFunctionUntilUnregistered)
{
    std::vector<Message> seen;
    WindowHandle window = registerWindow([&](const Message& message) { seen.push_back(message); });
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(isWindow(window));
    EXPECT_TRUE(postMessage(window, WM_USER + 2, 5, 6));
    unregisterWindow(window);
    EXPECT_FALSE(postMessage(window, WM_USER + 3, 0, 0));
    EXPECT_FALSE(isWindow(window));
    // Only the first post got through; the one made after unregistering returned false and never
    // reached the function.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].window, window);
    EXPECT_EQ(seen[0].lParam, 6);
}

TEST(ThreadMessages, ThreadWindowFeedsThatThreadsQueue)
{
    ensureMessageQueue();
    WindowHandle window = registerThreadWindow(currentThreadId());
    // The window belongs to the test's thread, so messages posted from the other thread must land
    // in the test's queue, in order and carrying the window handle.
    std::thread poster([window] {
        for (int i = 0; i < 1000; ++i)
            postMessage(window, WM_USER, i, 0);
    });
    poster.join();
    for (int i = 0; i < 1000; ++i) {
        auto message = getMessage(1s);
        ASSERT_TRUE(message);
        ASSERT_EQ(message->wParam, static_cast<uintptr_t>(i));
        ASSERT_EQ(message->window, window);
    }
    unregisterWindow(window);
}

TEST(ThreadMessages, SendRunsTheHandlerBeforeItReturns)
{
    // A plain delivery function runs in the sender's thread; the text it is given lives only during the call.
    std::string seen;
    std::thread::id ranIn;
    const WindowHandle plain = registerWindow([&](const Message& message) {
        // The text is copied into a string, because the pointer refers to a local of the sending
        // lambda.
        seen = reinterpret_cast<const char*>(message.lParam);
        ranIn = std::this_thread::get_id();
    });
    std::thread sender([&] {
        const std::string text = "sent text";
        EXPECT_TRUE(sendMessage(plain, WM_USER + 3, 0, reinterpret_cast<intptr_t>(text.c_str())));
        EXPECT_EQ(seen, "sent text");
        EXPECT_EQ(ranIn, std::this_thread::get_id());
    });
    sender.join();

    // A send function decides itself; its result comes back.
    std::atomic<int> sends{0};
    // The posted path reports a failure if it is used at all. The send function returns true on
    // its first call and false on its second, so both results are seen to come back unchanged.
    const WindowHandle own = registerWindow([](const Message&) { ADD_FAILURE() << "posted path used"; },
                                            [&](const Message&) { return ++sends == 1; });
    EXPECT_TRUE(sendMessage(own, WM_USER, 0, 0));
    EXPECT_FALSE(sendMessage(own, WM_USER, 0, 0));

    unregisterWindow(plain);
    unregisterWindow(own);
    EXPECT_FALSE(sendMessage(plain, WM_USER, 0, 0));
    EXPECT_FALSE(sendMessage(own, WM_USER, 0, 0));
    // The count is still 2, which shows that the sends after unregistering did not call the
    // function.
    EXPECT_EQ(sends, 2);

    // A thread's queue cannot tell the sender that its message was handled.
    ensureMessageQueue();
    const WindowHandle queued = registerThreadWindow(currentThreadId());
    EXPECT_FALSE(sendMessage(queued, WM_USER, 0, 0));
    // The refused send must also leave nothing behind in the queue, or the message could be
    // handled after the sender was told it was not.
    EXPECT_EQ(pendingMessageCount(), 0u);
    unregisterWindow(queued);
}
