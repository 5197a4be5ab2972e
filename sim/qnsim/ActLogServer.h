// The simulated activity-log server of a storage manager: a listener on the loopback address that serves one
// client link at a time (the next waits in the backlog), in the framed messages of that link: '*', the body length
// in four bytes, high byte first, then the body. The frame code is its own, so that a framing fault of either side
// shows against the other.
//
// What it answers:
//   '4'  the dictionary: '5' and the sample dictionary's fields
//   '1'  the next queued answer (a record, '7Y', '7N', '3', '8' or any bytes); with none queued, '7N', and the next
//        answer queued afterwards is announced with '7Y'
//   '9'  '7N' (no catch-up: the client answers it with '1')
//   anything else: nothing
// Every message received is recorded, in order, over all links. A test can also send a message at once on the
// link, or close it.
//
// Threading: start() and stop() from the owning thread; every other member from any thread.
#pragma once

#include "platform/Result.h"
#include "sim/serving/OneClientListener.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace qnsim {

//! The body of a record message ('5' and fields 1 to N): field 1 is the record type.
std::string actLogRecordMessage(int type, const std::vector<std::string>& fieldsFrom2);
//! An operator message (type 21): fields 8, 9 and 10 are the prefix, its flag and the text.
std::string actLogOperatorMessage(const std::string& prefix, const std::string& flag, const std::string& text);
//! The dictionary message ('5' and the sample dictionary).
std::string actLogDictionaryMessage();

class ActLogServer
{
public:
    struct Options
    {
        uint16_t port = 0; //!< 0: any free port
        std::string bindAddress = "127.0.0.1";
    };

    explicit ActLogServer(Options options);
    ActLogServer() : ActLogServer(Options{}) {}
    ~ActLogServer();
    ActLogServer(const ActLogServer&) = delete;
    ActLogServer& operator=(const ActLogServer&) = delete;

    platform::Result<void> start();
    //! Closes the listener and the link and waits for the thread. Safe to call twice.
    void stop();
    uint16_t port() const { return m_listener.port(); }

    //! Queues the answer to a later '1' (a message body as it is sent).
    void queueAnswer(std::string body);
    //! Sends a message at once on the link; false when no link is up.
    bool sendNow(const std::string& body);
    //! Closes the link that is up (the client sees it end); the next link is accepted afterwards.
    void closeLink();

    //! Every message received, in order.
    std::vector<std::string> received() const;
    //! Links accepted so far.
    size_t links() const;
    bool linkUp() const;
    bool waitForReceived(size_t count, std::chrono::milliseconds timeout) const;
    bool waitForLinks(size_t count, std::chrono::milliseconds timeout) const;

private:
    void serve(int fd);
    bool answer(const std::string& message);

    const Options m_options;
    mutable std::mutex m_lock; // guards everything below
    mutable std::condition_variable m_changed;
    std::deque<std::string> m_answers;
    bool m_clientWaits = false; // '7N' was answered and no '1' came since
    std::vector<std::string> m_received;
    size_t m_links = 0;
    simserve::OneClientListener m_listener; // last: its thread ends before the members above go
};

} // namespace qnsim
