// The bridge from posted window messages (platform/ThreadMessages.h) to a Qt window. It gives the window a
// 32-bit window handle; a message posted to that handle from any thread (the transport's reader threads, for
// example) is delivered to the handler in the window's thread, in the order each poster posted, also while a
// modal box runs its nested loop. When the window goes, the handle stops taking posts (postMessage returns
// false) and messages still waiting are dropped: each goes to the drop handler, so that a message carrying a
// buffer can free it.
//
// A message sent to the handle (platform::sendMessage) runs the handler in the window's thread while the sender
// waits, or at once when the sender is that thread; the send returns false when the window goes before the
// handler ran.
//
// The bridge is a child object of the window and goes with it. Threading: create and destroy it in the window's
// thread; post and send from anywhere.
#pragma once

#include "ui/Export.h"

#include "platform/ThreadMessages.h"

#include <QObject>

#include <functional>
#include <memory>

namespace ui {

namespace detail {
struct SendTarget;
}

class HG_UI_EXPORT WindowMessages : public QObject
{
public:
    using Handler = std::function<void(const platform::Message&)>;

    //! `onMessage` runs in the window's thread through the exception guard (scope: the window). `onDropped`
    //! runs for each message that was posted but never delivered, in the thread that drops it.
    WindowMessages(QObject* window, Handler onMessage, Handler onDropped = {});
    ~WindowMessages() override;

    platform::WindowHandle handle() const { return m_handle; }

protected:
    bool event(QEvent* event) override;

private:
    //! Runs the handler for a sent message in the window's thread.
    void runSent(const platform::Message& message);

    std::shared_ptr<const Handler> m_onMessage;       // shared: a handler may destroy the window it runs for
    std::shared_ptr<const Handler> m_onDropped;       // shared with the waiting messages, which outlive the bridge
    std::shared_ptr<detail::SendTarget> m_sendTarget; // shared with the senders, cleared when the bridge goes
    platform::WindowHandle m_handle = 0;
};

} // namespace ui
