// Tqvrnetmt: the shell's network component. It opens and ends network operations of the transport, has the
// transport post its notices to a window handle of its own (delivered in the owner's GUI thread), and turns them
// into events: status notices into OnConnect, OnListen, OnDisconnect or OnError, received messages into OnReceive.
//
// A received message is copied before OnReceive runs, and the transport's record is returned with FreeRecv after
// the handler, whatever it did: a handler that runs a nested loop in which the operation ends (and the transport
// frees its records) still reads its own copy. Records of notices that never reach the window are returned too.
//
// Close ends the operation, which frees the records the transport still lists for it, also those whose notices
// wait in the window's queue. Close therefore posts a barrier behind them: notices of that NetId that arrive
// before the barrier are stale and are dropped without touching their records. Notices of a later operation
// that happens to get the same NetId are posted after the barrier and are delivered.
//
// Each component of one owner window gets its own message numbers: StatusMsg 1524 + k and ReceiveMsg 1724 + k,
// where k counts from 1 over the owner's components.
//
// Threading: create, use and destroy it in the owner's GUI thread; the transport posts from its own threads.
#pragma once

#include "shell/NetworkTransport.h"

#include "platform/ThreadMessages.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace ui {
class WindowMessages;
}

namespace hgframe {

enum class TnetType
{
    ntClient,
    ntServer,
};

enum class TnetMode
{
    nmMessage,
    nmRaw,
    nmBlock,
};

class Tqvrnetmt : public QObject
{
    Q_OBJECT

public:
    using TStatusEvent = std::function<void(Tqvrnetmt* sender, uint16_t netId, int16_t status)>;
    using TRecvEvent = std::function<void(Tqvrnetmt* sender, uint16_t netId, int32_t size, const char* data)>;

    explicit Tqvrnetmt(QObject* owner, NetworkTransport& transport = qvrnetmtTransport());
    ~Tqvrnetmt() override;

    TnetType NetType = TnetType::ntClient;
    TnetMode NetMode = TnetMode::nmMessage;
    std::string Port;    //!< own port as text (listeners); empty in the shell
    std::string Partner; //!< "host,port" of the server

    TStatusEvent OnConnect;    //!< NS_CONNECTED
    TStatusEvent OnListen;     //!< NS_LISTENING
    TStatusEvent OnDisconnect; //!< NS_CLOSED
    TStatusEvent OnError;      //!< every other code
    TRecvEvent OnReceive;

    //! Starts one network operation with the current properties: its NetId (> 0), or the failure (0 or
    //! negative). A Port or Partner longer than 20 characters is refused with NR_BAD_PARAMETER, never cut.
    int16_t Open();
    //! Ends the operation; the transport's result is ignored.
    void Close(uint16_t netId);
    //! Queues a message: 0, or the transport's failure.
    int16_t Send(uint16_t netId, const void* data, int32_t length);

    int number() const { return m_number; }
    uint16_t statusMessage() const { return uint16_t(1524 + m_number); }
    uint16_t receiveMessage() const { return uint16_t(1724 + m_number); }
    platform::WindowHandle windowHandle() const;

    //! The longest Port or Partner text (the transport's fields hold 20 characters and a NUL).
    static constexpr size_t MaxAddressText = 20;

private:
    void windowMessage(const platform::Message& message);
    void statusStep(const platform::Message& message);
    void receiveStep(const platform::Message& message);
    bool isStale(uint16_t netId) const;

    NetworkTransport& m_transport;
    int m_number = 1;
    ui::WindowMessages* m_messages = nullptr;
    std::unordered_map<uint16_t, int> m_closeBarriers; // NetId -> barriers posted by Close, not yet reached
};

} // namespace hgframe
