#include "ui/WindowMessages.h"

#include "ui/ExceptionRoute.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace ui {

namespace detail {

// What a sender needs of the bridge; the bridge clears `receiver` before it goes, under the lock.
struct SendTarget
{
    std::mutex lock;
    WindowMessages* receiver = nullptr;
    QThread* thread = nullptr;
};

} // namespace detail

namespace {

const QEvent::Type s_messageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type s_sendEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// A sender waiting for its message's handler.
struct SendWait
{
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool handled = false;

    void finish(bool ran)
    {
        std::lock_guard guard(lock);
        if (finished)
            return;
        finished = true;
        handled = ran;
        done.notify_all();
    }
    bool wait()
    {
        std::unique_lock guard(lock);
        done.wait(guard, [this] { return finished; });
        return handled;
    }
};

// A sent message on its way to the window's thread. Deleted undelivered (the window went), it releases its sender
// with false.
class SendEvent final : public QEvent
{
public:
    SendEvent(const platform::Message& message, std::shared_ptr<SendWait> wait)
        : QEvent(s_sendEventType), m_message(message), m_wait(std::move(wait))
    {
    }
    ~SendEvent() override { m_wait->finish(false); }

    const platform::Message& message() const { return m_message; }
    void finish() { m_wait->finish(true); }

private:
    platform::Message m_message;
    std::shared_ptr<SendWait> m_wait;
};

bool sendToWindow(const std::shared_ptr<detail::SendTarget>& target, const platform::Message& message)
{
    std::unique_lock guard(target->lock);
    WindowMessages* receiver = target->receiver;
    if (receiver == nullptr)
        return false;
    if (QThread::currentThread() == target->thread) {
        // The window's own thread: nothing else can destroy the bridge meanwhile.
        guard.unlock();
        QCoreApplication::sendEvent(receiver, std::make_unique<SendEvent>(message, std::make_shared<SendWait>()).get());
        return true;
    }
    auto wait = std::make_shared<SendWait>();
    QCoreApplication::postEvent(receiver, new SendEvent(message, wait)); // Qt owns the event
    guard.unlock();
    return wait->wait();
}

// One posted message on its way through Qt's event queue. Qt deletes the events still waiting for a receiver
// that goes away; such an event hands its message to the drop handler.
class MessageEvent final : public QEvent
{
public:
    MessageEvent(const platform::Message& message, std::shared_ptr<const WindowMessages::Handler> onDropped)
        : QEvent(s_messageEventType), m_message(message), m_onDropped(std::move(onDropped))
    {
    }

    ~MessageEvent() override
    {
        if (m_delivered || !*m_onDropped)
            return;
        try {
            (*m_onDropped)(m_message);
        } catch (...) {
            qCritical().noquote() << "Drop handler of a window message failed:"
                                  << QString::fromStdString(describeException(std::current_exception()));
        }
    }

    const platform::Message& message() const { return m_message; }
    void markDelivered() { m_delivered = true; }

private:
    platform::Message m_message;
    std::shared_ptr<const WindowMessages::Handler> m_onDropped;
    bool m_delivered = false;
};

} // namespace

WindowMessages::WindowMessages(QObject* window, Handler onMessage, Handler onDropped)
    : QObject(window), m_onMessage(std::make_shared<const Handler>(std::move(onMessage))),
      m_onDropped(std::make_shared<const Handler>(std::move(onDropped))),
      m_sendTarget(std::make_shared<detail::SendTarget>())
{
    m_sendTarget->receiver = this;
    m_sendTarget->thread = thread();
    // Called in the poster's thread. The platform layer serialises the calls for one handle and waits for a
    // running one before unregistering, so `this` is alive here.
    m_handle = platform::registerWindow(
        [this](const platform::Message& message) {
            QCoreApplication::postEvent(this, new MessageEvent(message, m_onDropped));
        },
        [target = m_sendTarget](const platform::Message& message) { return sendToWindow(target, message); });
}

WindowMessages::~WindowMessages()
{
    // First no more posts or sends; then QObject's destructor deletes the events still waiting, which drops them
    // and releases their senders.
    {
        std::lock_guard guard(m_sendTarget->lock);
        m_sendTarget->receiver = nullptr;
    }
    platform::unregisterWindow(m_handle);
}

bool WindowMessages::event(QEvent* event)
{
    if (event->type() == s_sendEventType) {
        auto* sendEvent = static_cast<SendEvent*>(event);
        runSent(sendEvent->message());
        sendEvent->finish();
        return true;
    }
    if (event->type() != s_messageEventType)
        return QObject::event(event);
    auto* messageEvent = static_cast<MessageEvent*>(event);
    messageEvent->markDelivered();
    const std::shared_ptr<const Handler> onMessage = m_onMessage;
    QObject* window = parent();
    if (*onMessage)
        guarded(window, [&] { (*onMessage)(messageEvent->message()); });
    return true;
}

void WindowMessages::runSent(const platform::Message& message)
{
    const std::shared_ptr<const Handler> onMessage = m_onMessage;
    QObject* window = parent();
    if (*onMessage)
        guarded(window, [&] { (*onMessage)(message); });
}

} // namespace ui
