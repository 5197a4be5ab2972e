// TSPThread: the server's owner of one serial operator-console port of a storage manager. It opens and sets up the
// port, reads whatever the console prints, keeps the most recent output for replay (PortHoldBuffer), sends every
// chunk of output to the terminal windows attached to the port, appends it to the port's log file, and scans it
// for operator messages, which it pushes to the viewer sessions of its storage manager. Session threads write the
// keystrokes of their windows to the port through WriteToSerialPort.
//
// It does not handle client requests: the session code fills the ten attach slots (attach, detach,
// releaseSession), checks isAttached before it writes keystrokes, and sends the attach reply before it calls
// SendHoldBuffer. Records reach sessions only through the send function the server gives it (which finds the
// session of a NetId under ClientListLock and calls its SendResponse), operator messages only through the push
// function.
//
// Life: create() lists the port's definition in SPParmsList and sets the port up on the calling thread; when that
// succeeds, it links the definition to the thread (Thread) and the port thread runs the read loop until StopEvent
// is set or a read fails. The port thread holds the object while it runs; others reach it through the
// definition's Thread link, which is set only once the port is set up. When the port thread ends (or set-up
// fails) the port is closed and the definition stays listed, marked SPF_ENDED, or, while the server stops, is
// removed from the list.
//
// Threading: the port thread runs the read loop, the output, the log of each read and the scanner. Session threads
// call the slot members, SendHoldBuffer, LogPortData and WriteToSerialPort, any number at once. The output lock
// guards the slots and the held output and is held while records are sent, so a slot released by a session gets
// no record afterwards; it is taken before ClientListLock (inside the send function) and the logger's lock, so the
// session code must not hold ClientListLock when it calls the slot members or SendHoldBuffer. Log calls of one
// port run one at a time under the port's log lock. Writes of several sessions run one after the other.
#pragma once

#include "server/core/SerialPortDefinition.h"
#include "server/core/SerialPortRecords.h"
#include "server/core/TLogThread.h"
#include "server/links/serial/OperMsgScanner.h"
#include "server/links/serial/PortHoldBuffer.h"

#include "platform/Event.h"
#include "platform/SerialPort.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class Registry;
}

namespace hgserver {

class TQNThread;

class TSPThread : public std::enable_shared_from_this<TSPThread>
{
public:
    //! Sends a record to the session of a NetId: the record is writable (the session fills in a FormId of 0).
    using SendFunction = std::function<void(uint16_t netId, std::span<std::byte> record)>;
    //! Pushes an operator-message record to the viewer sessions of the port's storage manager.
    using PushFunction = std::function<void(std::span<std::byte> record)>;
    //! Runs the port thread's body on a new thread; false when no thread could be started.
    using ThreadStarter = std::function<bool(std::function<void()> body)>;

    struct Options
    {
        SendFunction sendToSession;
        PushFunction pushToViewers; //!< empty: operator messages go nowhere
        //! The major release of the storage manager (0 while unknown); operator messages are looked for on the
        //! ports of releases 1 to 4.
        std::function<int()> qnRelease;
        std::string qnDnsName;                  //!< for the operator-message trace
        std::string deviceFolder = "/dev";      //!< where port names are looked up (platform/SerialPort.h)
        platform::Registry* registry = nullptr; //!< the definitions' registry; null: the machine's
        LogClock clock = currentLocalTime;      //!< the port log's date and time
        ThreadStarter startThread;              //!< empty: a thread of its own, let go
    };

    //! Lists parms (handed over, all fields zero) in SPParmsList under portName, reads its definition and sets the
    //! port up; then starts the port thread. The thread object is returned also when the port could not be set
    //! up: it has then ended already.
    static std::shared_ptr<TSPThread> create(std::shared_ptr<TSPParms> parms, std::string portName, std::string qnName,
                                             std::weak_ptr<TQNThread> owner, Options options);
    ~TSPThread();
    TSPThread(const TSPThread&) = delete;
    TSPThread& operator=(const TSPThread&) = delete;

    // The attach slots.

    //! Takes the first free slot for the window; false when all ten are taken.
    bool attach(uint16_t netId, uint16_t formId);
    //! Frees the first slot of exactly that window; false when it holds none.
    bool detach(uint16_t netId, uint16_t formId);
    //! Frees every slot of a session that has ended; returns how many.
    int releaseSession(uint16_t netId);
    //! True when the session holds a slot (keystrokes are taken only from such a session).
    bool isAttached(uint16_t netId) const;
    //! Slots in use.
    uint16_t UserCount() const;
    //! The slots in order; a free slot reads as zero.
    std::array<TPortSlot, PORT_SLOT_COUNT> Attached() const;

    //! Replays the held output to the session, in one record with FormId 0 (the session's current request tag is
    //! filled in when it sends). Nothing when no output is held.
    void SendHoldBuffer(uint16_t netId);
    //! Writes bytes to the port: true when all were written, or when the write timed out with nothing written
    //! (the receive side is then purged); false on an error.
    bool WriteToSerialPort(const void* data, int32_t length);
    //! Appends text to the port log file; nothing when the port is not logged. An empty text writes a pending
    //! banner.
    void LogPortData(std::string_view text);
    //! Sets the definition's log file name from the thread's Flags (SPF_LOGGED), or empties it.
    void SetLogFileName(TSPParms& definition);

    const std::string PortName;            //!< the port's name, also its SPParmsList key
    const int32_t PortHandle;              //!< how clients name the port
    const std::shared_ptr<TSPParms> Parms; //!< the port's definition
    const std::weak_ptr<TQNThread> QNThread;
    std::atomic<uint32_t> Flags{0}; //!< the definition's flags and SPF_RUNNING, SPF_BANNER, SPF_LINESTART, SPF_ENDED
    std::atomic<uint32_t> BytesRead{0};    //!< written by the port thread only
    std::atomic<uint32_t> BytesWritten{0}; //!< bytes handed to WriteToSerialPort
    //! Ends the read loop (set by the owning storage-manager thread when it ends).
    const std::unique_ptr<platform::Event> StopEvent;

private:
    TSPThread(std::shared_ptr<TSPParms> parms, std::string portName, std::string qnName, std::weak_ptr<TQNThread> owner,
              Options options);

    bool setUp();
    bool openPort();
    bool configurePort(platform::SerialPort& port);
    void logConfiguration(const platform::SerialTimeouts& timeouts);
    void startThread();
    void Execute();
    void ProcessInput();
    void AddToHoldBuffer(std::span<const std::byte> bytes);
    void SendPortOutput();
    void SendToChatClients(std::span<std::byte> record);
    void ReportPortError(int error, std::string_view operation);
    void AddPortParms();
    bool RemovePortParms();
    void ScanOperMsg();
    void SerialReadSendOperMsg(std::string_view text);
    bool scansOperMsgs() const;
    //! The end of the thread's life: closes the port and marks the definition ended (or removes it).
    void finish();
    std::string portTitle() const; //!< port + " (" + description + " on Arkelon " + storage manager + ")"

    const std::string m_qnName;
    const Options m_options;
    std::atomic<bool> m_terminated{false};

    // Set by set-up before the thread is published (the definition's Thread link) and never replaced; closed at
    // the end, so that late writes of sessions fail cleanly.
    std::unique_ptr<platform::SerialPort> m_port;

    // Port thread only.
    int32_t ReadLength = 0;
    std::array<std::byte, PORT_DATA_SIZE + 12> ReadBuffer{}; // a read takes at most PORT_DATA_SIZE bytes
    OperMsgScanner m_scanner;

    mutable std::mutex m_outputLock; // guards the slots and the held output; held while records are sent
    std::array<TPortSlot, PORT_SLOT_COUNT> m_attached{};
    std::array<bool, PORT_SLOT_COUNT> m_slotInUse{};
    uint16_t m_userCount = 0;
    PortHoldBuffer m_hold;

    std::mutex m_logLock;      // one log call at a time; guards m_logFileName
    std::string m_logFileName; // copy of the definition's LogFileName
};

//! Tells the listed port threads to end: those of the storage manager of exactly that name, or every one for an
//! empty name. Any thread; takes SPListLock.
void StopPortThreads(std::string_view qnName = {});

} // namespace hgserver
