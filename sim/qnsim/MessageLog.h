// The record of what a simulated storage manager saw: every message received, in order, with its session; the
// protocol violations it found; the file transfers as they ended; sessions opened and closed. Tests assert on it and
// wait on it; the program copies each entry as a text line to its log file through the sink.
//
// Secrets never enter the log: the sign-on password, the delete passwords and the answer to a secret prompt are
// recorded as "suppressed" (an empty field stays empty).
//
// Threading: every member may be called from any thread; the sink is called under the log's lock, one line at a
// time, and must not call back into the log.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

//! The text that stands in a log for a secret field.
inline constexpr std::string_view Suppressed = "suppressed";

struct ReceivedMessage
{
    int session = 0;                 //!< the connection, numbered from 1 in the order of acceptance
    uint16_t number = 0;             //!< the message number
    std::vector<std::string> fields; //!< the fields after the number, secrets suppressed
};

struct Violation
{
    int session = 0;
    std::string text;
};

//! One file transfer as it ended: what moved over its data link and the status its DEASSIGN gave.
struct TransferRecord
{
    int session = 0;
    std::string kind; //!< "GET", "PUT" or "VRAM"
    std::string fileName;
    int version = 0;     //!< the version read, written or opened (0: none was stored)
    uint32_t frames = 0; //!< frames sent or received
    uint64_t records = 0;
    uint64_t bytes = 0;
    uint16_t status = 0; //!< 0: success
    std::string problem; //!< why the transfer did not go through as it should, empty when it did
};

class MessageLog
{
public:
    using Sink = std::function<void(std::string_view line)>;

    //! Everything the log holds; a predicate of waitUntil() sees it under the lock.
    struct Contents
    {
        std::vector<ReceivedMessage> messages;
        std::vector<Violation> violations;
        std::vector<TransferRecord> transfers;
        int sessionsOpened = 0;
        int sessionsClosed = 0;
    };

    void setSink(Sink sink);

    int openSession(std::string_view peer); //!< the new session's number
    void closeSession(int session, std::string_view reason);
    void received(ReceivedMessage message);
    void violation(int session, std::string text);
    void transferEnded(TransferRecord transfer);
    //! An event worth a line in the log file (a fault step, an engine failure); not kept in memory.
    void note(int session, std::string_view text);

    Contents contents() const;
    std::vector<ReceivedMessage> messages() const;
    std::vector<ReceivedMessage> messagesOf(int session) const;
    std::vector<Violation> violations() const;
    std::vector<TransferRecord> transfers() const;

    //! Waits until the predicate holds (true) or the time-out passes (false).
    bool waitUntil(const std::function<bool(const Contents&)>& predicate, std::chrono::milliseconds timeout) const;
    bool waitForMessages(size_t count, std::chrono::milliseconds timeout) const;
    bool waitForClosedSessions(int count, std::chrono::milliseconds timeout) const;
    bool waitForTransfers(size_t count, std::chrono::milliseconds timeout) const;

    //! A message as the log file shows it: the number, then each field in double quotes with C escapes.
    static std::string describe(const ReceivedMessage& message);

private:
    void emit(int session, std::string_view text);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    Contents m_contents;
    Sink m_sink;
};

} // namespace qnsim
