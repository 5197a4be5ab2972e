#include "ui/WindowMessages.h"

#include "ui/ExceptionRoute.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>

namespace ui {

namespace {

const QEvent::Type s_messageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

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
      m_onDropped(std::make_shared<const Handler>(std::move(onDropped)))
{
    // Called in the poster's thread. The platform layer serialises the calls for one handle and waits for a
    // running one before unregistering, so `this` is alive here.
    m_handle = platform::registerWindow([this](const platform::Message& message) {
        QCoreApplication::postEvent(this, new MessageEvent(message, m_onDropped));
    });
}

WindowMessages::~WindowMessages()
{
    // First no more posts; then QObject's destructor deletes the events still waiting, which drops them.
    platform::unregisterWindow(m_handle);
}

bool WindowMessages::event(QEvent* event)
{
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

} // namespace ui
