// TQNThread as the rest of the server sees it: one storage-manager thread per defined storage manager, found in
// QNThreadList by Name, driven only through its events and its flag word. The thread itself (its monitoring
// session, its commands, its links) lives with the server's back-end links; this is the face that the client
// sessions and the main server thread use.
//
// Threading: Name and DisplayName are set before the thread is listed and never change. Flags, SessionCount and
// the countdowns are changed by several threads with atomic operations. The events may be set from any thread.
// ProcQNDisconnect may be called from any client session thread.
#pragma once

#include "platform/Event.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

// Run-time bits of the flag word (the configuration bits are in QNDefinition.h).
inline constexpr uint32_t QNF_ALOGUP = 0x0001;       //!< the activity-log link is ready
inline constexpr uint32_t QNF_STOPPING = 0x0002;     //!< told to stop: the storage-manager list leaves it out
inline constexpr uint32_t QNF_CONNECTED = 0x0020;    //!< the monitoring session is signed on
inline constexpr uint32_t QNF_DEVSTATSBUSY = 0x0080; //!< the device-status command runs or its document waits
inline constexpr uint32_t QNF_MONITORBUSY = 0x0100;  //!< the monitor command runs or its document waits
inline constexpr uint32_t QNF_NORMALDISC = 0x1000;   //!< the next loss of the monitoring session counts as normal
inline constexpr uint32_t QNF_DOWN = 0x2000;         //!< an abnormal disconnect was reported
inline constexpr uint32_t QNF_NEW = 0x8000;          //!< set at creation

//! The last entry of a database list whose reply broke off; never a database of its own.
inline constexpr std::string_view IncompleteListMarker = "IncompleteList";

class TQNThread
{
public:
    virtual ~TQNThread() = default;

    //! The storage manager was lost: tells the signed-on client sessions of this storage manager (status 17000)
    //! and voids their sign-on.
    virtual void ProcQNDisconnect() = 0;

    //! The storage manager's relational databases as last read (under DBListLock); none until a list was read.
    virtual std::optional<std::vector<std::string>> databaseNames() const { return std::nullopt; }
    //! True when name is a database of the last list (case ignored); the incomplete-list marker never is.
    bool isListedDatabase(std::string_view name) const;

    //! What the relational-database requests need of the definition, as last read.
    struct QDDefinition
    {
        std::string DNSName;       //!< the ODBC data source and the host of the relational manager
        int16_t MaxQDSessions = 0; //!< open relational-database connections allowed at once
    };
    virtual QDDefinition qdDefinition() const { return {}; }

    void setFlags(uint32_t bits) { Flags.fetch_or(bits); }
    void clearFlags(uint32_t bits) { Flags.fetch_and(~bits); }
    bool hasFlags(uint32_t bits) const { return (Flags.load() & bits) != 0; }

    std::string Name;        //!< the definition's name, at most 6 characters
    std::string DisplayName; //!< Name + " (dns=" + DNS name + ")", for log lines
    std::atomic<uint32_t> Flags{QNF_NEW};
    std::atomic<uint16_t> SessionCount{0}; //!< client sessions signed on to this storage manager
    //! Open relational-database connections to this storage manager, held against its MaxQDSessions.
    std::atomic<int16_t> QDSessionCount{0};
    std::atomic<int16_t> MonitorCountdown{0};
    std::atomic<int16_t> DevStatsCountdown{0};
    std::atomic<int16_t> Release{0};       //!< major release of the storage-manager software; 0 until known
    std::atomic<uint32_t> CommandCount{0}; //!< raised by 3 each time the identity commands are read again
    std::atomic<uint32_t> SpareCount{0};   //!< never raised; read by the statistics reply
    //! The one-minute tick (also: run the due automatic commands now). "QNTimerEvt-%d".
    std::unique_ptr<platform::Event> TimerEvent;
    //! End the thread. "QNStopThread-%d".
    std::unique_ptr<platform::Event> StopEvent;
    //! Sign on now when not signed on. "QNReconnect-%d".
    std::unique_ptr<platform::Event> ReconnectEvent;
    //! Re-read the definition. "QNUpdateParms-%d".
    std::unique_ptr<platform::Event> UpdateParmsEvent;
    //! Read the database list again. "QNQDDBList-%d".
    std::unique_ptr<platform::Event> QDDBListEvent;
};

//! QNThreadList under QNListLock: the storage-manager threads in order of creation.
//!
//! Threading: every member may be called from any thread. QNListLock is taken before SPListLock when both are
//! needed, and is held by forEach while the function runs (it must not take QNListLock again).
class TQNThreadList
{
public:
    void add(std::shared_ptr<TQNThread> thread);
    void remove(const TQNThread* thread);
    //! The first thread whose Name equals name without regard to case.
    std::shared_ptr<TQNThread> findByName(std::string_view name) const;
    void forEach(const std::function<void(TQNThread&)>& fn) const;
    //! Runs fn once while holding QNListLock, with the threads as listed (fn must not take QNListLock again).
    void whileLocked(const std::function<void(const std::vector<std::shared_ptr<TQNThread>>&)>& fn) const;
    std::vector<std::shared_ptr<TQNThread>> snapshot() const;
    size_t size() const;
    bool empty() const { return size() == 0; }
    void clear();

private:
    mutable std::mutex m_lock; // QNListLock
    std::vector<std::shared_ptr<TQNThread>> m_threads;
};

} // namespace hgserver
