// ClientSession as the rest of the server sees it: the session of one accepted console connection, listed in
// ClientThreadList. The session itself (its thread, its dispatcher, its request handlers) lives with the server's
// sessions; this is the face that the main server thread, the shutdown thread, the serial port threads and the
// storage-manager threads use.
//
// Threading: NetId is set at creation and never changes. ClientFlags changes with atomic bit operations. The events
// may be set and every member function called from any thread.
#pragma once

#include "platform/Event.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace hgserver {

class TQNThread;

// ClientFlags
inline constexpr uint32_t CF_PUSHES = 0x01;     //!< the session receives pushes of its storage manager
inline constexpr uint32_t CF_SIGNEDON = 0x02;   //!< the session's storage-manager session is signed on
inline constexpr uint32_t CF_BUSY = 0x04;       //!< a command text is being relayed
inline constexpr uint32_t CF_CANCEL = 0x08;     //!< the client asked to abort the running command
inline constexpr uint32_t CF_BACKEDUP = 0x10;   //!< the registry was backed up for this session's first update
inline constexpr uint32_t CF_CONNECTED = 0x20;  //!< the transport connection is up
inline constexpr uint32_t CF_DBLISTWAIT = 0x40; //!< the session waits for its storage manager's database list
inline constexpr uint32_t CF_ADMIN = 0x80;      //!< administration session: receives the server's log lines
//! The session's user has proved a login to the storage manager (its sign-on, or while the storage manager is down a
//! credential it accepted before, or the definition's own account): the session may attach to its serial consoles.
inline constexpr uint32_t CF_PORTACCESS = 0x100;
//! The session may send administration requests: its peer is an administration host, or it signed on with an
//! administration account. Set once and kept for the life of the session.
inline constexpr uint32_t CF_ADMINAUTH = 0x200;

class ClientSession
{
public:
    virtual ~ClientSession() = default;
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    //! Sends a record to the client: true when the transport queued it. A negative length sends |length| bytes
    //! without the trace lines. A FormId of 0 in the record is replaced by the session's current request tag.
    virtual bool SendResponse(std::span<std::byte> record, int32_t length) = 0;

    //! Tells the session to end as soon as it can.
    virtual void terminate() = 0;
    virtual bool terminated() const = 0;

    virtual std::string account() const = 0;
    //! The storage-manager thread the session is signed on to, or null.
    virtual std::shared_ptr<TQNThread> attachedQN() const = 0;

    void setFlags(uint32_t bits) { ClientFlags.fetch_or(bits); }
    void clearFlags(uint32_t bits) { ClientFlags.fetch_and(~bits); }
    bool hasFlags(uint32_t bits) const { return (ClientFlags.load() & bits) != 0; }

    const int16_t NetId;
    std::atomic<uint32_t> ClientFlags{0};
    std::unique_ptr<platform::Event> StopEvent;   //!< "ClientStop-%d": end the session
    std::unique_ptr<platform::Event> DBListEvent; //!< "ClientDBList-%d": the database list is ready

protected:
    explicit ClientSession(int16_t netId) : NetId(netId) {}
};

} // namespace hgserver
