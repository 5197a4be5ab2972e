// Posted messages: each thread has a queue, created on first use (as a thread gets one with its first message
// call), identified by the thread's 32-bit id. Window handles are 32-bit ids registered with a delivery function;
// posting to a window calls that function in the poster's thread, and the function moves the message to wherever
// the window lives (a thread queue, a Qt event loop).
//
// Threading: every function may be called from any thread; the get and peek functions act on the caller's queue.
#pragma once

#include "platform/Event.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

using ThreadId = uint32_t;
using WindowHandle = uint32_t;

inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_USER = 0x0400;

struct Message
{
    WindowHandle window = 0; //!< 0 for a thread message
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

//! The calling thread's id (the kernel's thread id), never 0.
ThreadId currentThreadId();

//! Creates the calling thread's queue if it has none yet; posts to a thread without a queue fail.
void ensureMessageQueue();

//! Appends to the queue of that thread. False when the thread has no queue (not started, ended).
bool postThreadMessage(ThreadId thread, uint32_t message, uintptr_t wParam, intptr_t lParam);

//! Waits for the next message of the caller's queue. False when it is WM_QUIT (the message is still returned).
bool getMessage(Message& out);
//! Waits at most the time-out; std::nullopt when none came.
std::optional<Message> getMessage(Timeout timeout);

enum class PeekMode
{
    Keep,
    Remove,
};
//! Looks at the first message of the caller's queue without waiting.
bool peekMessage(Message& out, PeekMode mode);
//! Messages waiting in the caller's queue.
size_t pendingMessageCount();

using WindowDelivery = std::function<void(const Message&)>;
//! Runs a sent message's handler and returns once it has run: true, or false when the window went first.
using WindowSendDelivery = std::function<bool(const Message&)>;

//! A new window handle whose posted messages go to the delivery function (called in the poster's thread). Sent
//! messages go to `send` when it is given; without it the delivery function itself runs them, in the sender's
//! thread.
WindowHandle registerWindow(WindowDelivery deliver, WindowSendDelivery send = {});
//! A window handle whose posted messages go into that thread's queue with their window field set. It takes no
//! sent messages.
WindowHandle registerThreadWindow(ThreadId thread);
//! After this returns, posts to the handle fail and the delivery function is not called again.
void unregisterWindow(WindowHandle window);
bool isWindow(WindowHandle window);

//! Hands the message to the window's delivery function. False when the handle is not registered.
bool postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
//! Hands the message to the window and returns only after its handler has run, so the parameters may point at
//! the sender's own data. False when the handle is not registered, takes no sent messages, or was unregistered
//! before the handler ran.
bool sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

} // namespace platform
