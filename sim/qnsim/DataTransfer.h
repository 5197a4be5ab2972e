// One transfer's data link on a thread of its own: it waits for the client's connection on the listener the
// session opened, runs the transfer's job on the link, and reports when the data have gone through and when it has
// finished. The session reads the result once the thread has ended; cancel() (or the server's stop) ends the job
// at its next wait.
//
// Threading: created, started, cancelled and read by the session thread; the job runs on the transfer thread. The
// callback runs on the transfer thread, when the data have ended and last of all.
#pragma once

#include "platform/Socket.h"
#include "sim/qnsim/FileStore.h"
#include "sim/qnsim/StopSignal.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qnsim {

class DataLink;

struct TransferResult
{
    bool complete = false;              //!< the data went through and the link ended as it should
    std::string problem;                //!< why not (also a fault that was asked for), for the log
    std::string violation;              //!< a fault of the client on the data link
    uint32_t frames = 0;                //!< frames sent or received
    uint64_t records = 0;               //!< data records sent or received
    uint64_t bytes = 0;                 //!< their bytes
    std::vector<StoredRecord> received; //!< PUT: the records in order
    std::optional<FileVersion> changed; //!< VRAM: the file as the transfer left it, when it changed it
    bool refusedWrites = false;         //!< VRAM: writes came for a file opened for reading
};

class DataTransfer
{
public:
    //! The job calls dataEnded once the data have gone through, before it waits for the client to close.
    using Job = std::function<TransferResult(DataLink& link, const std::function<void()>& dataEnded)>;
    //! How long the client has to connect its data link.
    static constexpr std::chrono::seconds ConnectPatience{30};

    DataTransfer(platform::Socket listener, const StopSignal& stop, std::function<void()> finished);
    ~DataTransfer();
    DataTransfer(const DataTransfer&) = delete;
    DataTransfer& operator=(const DataTransfer&) = delete;

    //! The port the client is to connect to.
    uint16_t port() const { return m_port; }
    void start(Job job);
    void cancel() { m_cancel.raise(); }
    bool finished() const { return m_finished.load(); }
    //! Finished, or the data have gone through and only the client's close is awaited: its result may be taken
    //! (after a cancel) without waiting.
    bool settled() const { return m_finished.load() || m_dataEnded.load(); }
    //! Waits for the thread and gives its result.
    TransferResult& result();

private:
    void run(const Job& job);

    platform::Socket m_listener;
    uint16_t m_port = 0;
    const StopSignal& m_stop;
    StopSignal m_cancel;
    std::function<void()> m_finishedCallback;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_dataEnded{false};
    TransferResult m_result; // written by the transfer thread, read after the join
    std::thread m_thread;
};

} // namespace qnsim
