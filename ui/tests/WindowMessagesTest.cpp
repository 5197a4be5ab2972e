/*
 * Checks how messages posted or sent from other threads reach a handler in the window's thread. A
 * WindowMessages object gives its window a handle, and workers use only that handle, which stays
 * harmless to call after the window has gone. Posted messages wait until the window's thread
 * processes events, in a test's wait or a modal loop, while a send blocks its caller until the
 * handler has run or the window is gone. Buffers travel as raw pointers in lParam, so each test
 * must account for who frees them.
 */
#include "ui/WindowMessages.h"

#include "ui/ExceptionRoute.h"
#include "ui/Form.h"

#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using platform::Message;

namespace {

// The modal loop test also uses the two numbers after this one.
constexpr uint32_t WM_NETRECEIVE = platform::WM_USER + 301;

// The buffer a message carries, as received data would: whoever ends up with the message frees it.
struct Buffer
{
    int poster;
    int sequence;
};

// Call it once per message, and only for messages whose lParam holds a Buffer made with new.
void freeBuffer(const Message& message)
{
    delete reinterpret_cast<Buffer*>(message.lParam);
}

} // namespace

// Order is promised per poster only; messages of the two threads may interleave freely.
TEST(WindowMessages, MessagesFromTwoThreadsArriveInTheWindowThreadInOrderPerPoster)
{
    constexpr int PerPoster = 5000;
    QWidget window;
    std::vector<int> next(2, 0);
    int outOfOrder = 0;
    int received = 0;
    bool inWindowThread = true;
    auto* messages = new ui::WindowMessages(&window, [&](const Message& message) {
        // Takes ownership first, so the buffer is freed on every way out of the handler.
        std::unique_ptr<Buffer> buffer(reinterpret_cast<Buffer*>(message.lParam));
        inWindowThread = inWindowThread && QThread::currentThread() == window.thread();
        if (message.message != WM_NETRECEIVE || static_cast<int>(message.wParam) != buffer->poster ||
            buffer->sequence != next[buffer->poster])
            ++outOfOrder;
        // Resumes from what really arrived, so one gap counts once: if 5 comes when 4 was
        // expected, 6 is in order again.
        next[buffer->poster] = buffer->sequence + 1;
        ++received;
    });
    const platform::WindowHandle handle = messages->handle();
    ASSERT_NE(handle, 0u);

    std::vector<std::thread> posters;
    std::atomic<int> refused{0};
    for (int poster = 0; poster < 2; ++poster) {
        posters.emplace_back([handle, poster, &refused] {
            for (int i = 0; i < PerPoster; ++i) {
                auto* buffer = new Buffer{poster, i};
                // A refused message never reaches a handler, so the buffer still belongs to the
                // poster.
                if (!platform::postMessage(handle, WM_NETRECEIVE, poster, reinterpret_cast<intptr_t>(buffer))) {
                    delete buffer;
                    ++refused;
                }
            }
        });
    }
    // No events are processed here while joining, so posting must not wait for the window's
    // thread; up to 10000 messages queue up.
    for (auto& poster : posters)
        poster.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return received == 2 * PerPoster; }, 20000));
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(received, 2 * PerPoster);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_TRUE(inWindowThread);
}

TEST(WindowMessages, MessagesToAGoneWindowAreDroppedAndFreed)
{
    // Each message must end in exactly one of three ways: delivered, dropped with the window, or
    // refused at the post. Each way frees the buffer and counts it.
    constexpr int Posted = 2000;
    std::atomic<int> delivered{0};
    std::atomic<int> dropped{0};
    std::atomic<int> refused{0};
    std::atomic<bool> firstPosted{false};
    auto window = std::make_unique<QWidget>();
    auto* messages = new ui::WindowMessages(
        window.get(),
        [&](const Message& message) {
            freeBuffer(message);
            ++delivered;
        },
        [&](const Message& message) {
            freeBuffer(message);
            ++dropped;
        });
    const platform::WindowHandle handle = messages->handle();

    std::thread poster([&] {
        for (int i = 0; i < Posted; ++i) {
            auto* buffer = new Buffer{0, i};
            if (!platform::postMessage(handle, WM_NETRECEIVE, 0, reinterpret_cast<intptr_t>(buffer))) {
                delete buffer;
                ++refused;
            }
            firstPosted = true;
        }
    });
    // Makes sure that posting has begun while the window still exists.
    while (!firstPosted)
        std::this_thread::yield();
    QCoreApplication::processEvents(); // some are delivered, the rest wait or come after the window
    // A few more that are certainly still queued when the window goes, however the threads were scheduled.
    constexpr int QueuedAtTheEnd = 10;
    for (int i = 0; i < QueuedAtTheEnd; ++i)
        ASSERT_TRUE(platform::postMessage(handle, WM_NETRECEIVE, 0, reinterpret_cast<intptr_t>(new Buffer{1, i})));
    // The window goes before the join, so the poster may be posting at that very moment.
    window.reset();
    poster.join();

    EXPECT_FALSE(platform::isWindow(handle));
    EXPECT_FALSE(platform::postMessage(handle, WM_NETRECEIVE, 0, 0));
    EXPECT_EQ(delivered + dropped + refused, Posted + QueuedAtTheEnd);
    // No events are processed between queuing the last ten and destroying the window, so none of
    // them can have been delivered.
    EXPECT_GE(dropped + refused, QueuedAtTheEnd);
    // Nothing more arrives for the gone window; the leak checker sees every buffer freed.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered + dropped + refused, Posted + QueuedAtTheEnd);
}

TEST(WindowMessages, DeliveredDuringAModalLoopAndHandlerExceptionsAreRouted)
{
    ui::TForm dialog;
    std::vector<std::string> caught;
    ui::setExceptionHandler(
        &dialog, [&](QObject*, std::exception_ptr error) { caught.push_back(ui::describeException(error)); });
    std::vector<uint32_t> seen;
    auto* messages = new ui::WindowMessages(&dialog, [&](const Message& message) {
        seen.push_back(message.message);
        if (message.message == WM_NETRECEIVE + 1)
            throw std::runtime_error("bad reply");
        if (message.message == WM_NETRECEIVE + 2)
            dialog.setModalResult(ui::ModalResult::Ok);
    });
    const platform::WindowHandle handle = messages->handle();
    // The timer fires only once ShowModal runs its loop. Joining there holds up the window's
    // thread, so all three messages are queued before the first is handled; a send in place of the
    // post would deadlock.
    QTimer::singleShot(0, [handle] {
        std::thread poster([handle] {
            for (uint32_t offset = 0; offset < 3; ++offset)
                platform::postMessage(handle, WM_NETRECEIVE + offset, 0, 0);
        });
        poster.join();
    });
    // The third message closes the dialog, so returning at all shows that the exception from the
    // second did not stop delivery.
    EXPECT_EQ(dialog.ShowModal(), ui::ModalResult::Ok);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_NETRECEIVE, WM_NETRECEIVE + 1, WM_NETRECEIVE + 2}));
    EXPECT_EQ(caught, std::vector<std::string>{"std::runtime_error: bad reply"});
}

TEST(WindowMessages, SendReturnsAfterTheHandlerRanInTheWindowThread)
{
    QWidget window;
    std::string seen;
    bool inWindowThread = false;
    auto* messages = new ui::WindowMessages(&window, [&](const Message& message) {
        // Copies the text, because the pointer leads to a local string of the sender.
        seen = reinterpret_cast<const char*>(message.lParam); // valid only during the send
        inWindowThread = QThread::currentThread() == window.thread();
    });
    const platform::WindowHandle handle = messages->handle();

    std::atomic<bool> sent{false};
    std::atomic<bool> result{false};
    std::string seenWhenReturned;
    std::thread sender([&] {
        const std::string text = "from the worker";
        result = platform::sendMessage(handle, WM_NETRECEIVE, 0, reinterpret_cast<intptr_t>(text.c_str()));
        seenWhenReturned = seen; // the handler ran before the send returned
        sent = true;
    });
    // The wait must come before the join: the handler needs this thread to process events, and the
    // sender cannot finish until it has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent.load(); }, 20000));
    sender.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(seenWhenReturned, "from the worker");
    EXPECT_TRUE(inWindowThread);

    // From the window's own thread the handler runs at once.
    const std::string own = "from the window";
    EXPECT_TRUE(platform::sendMessage(handle, WM_NETRECEIVE, 0, reinterpret_cast<intptr_t>(own.c_str())));
    EXPECT_EQ(seen, "from the window");
}

TEST(WindowMessages, SendToAWindowThatGoesMeanwhileReturnsFalse)
{
    auto window = std::make_unique<QWidget>();
    std::atomic<int> handled{0};
    auto* messages = new ui::WindowMessages(window.get(), [&](const Message&) { ++handled; });
    const platform::WindowHandle handle = messages->handle();
    std::atomic<bool> sending{false};
    // Starts as true, so the false expected below can only come from the send.
    std::atomic<bool> result{true};
    std::thread sender([&] {
        sending = true;
        result = platform::sendMessage(handle, WM_NETRECEIVE, 0, 0);
    });
    // The flag is set just before the send, so the window may go before or during the call; both
    // must give false.
    while (!sending)
        std::this_thread::yield();
    // The window goes without handling events: the waiting send (or one that comes after) gets false.
    window.reset();
    // Returns only because the window's end releases a waiting send, as this thread processes no
    // events.
    sender.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(handled, 0);
    EXPECT_FALSE(platform::sendMessage(handle, WM_NETRECEIVE, 0, 0));
}
