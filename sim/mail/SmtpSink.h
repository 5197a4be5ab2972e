// A small mail server that keeps what it is sent: it listens on the loopback address, speaks the plain SMTP
// dialogue (greeting, EHLO or HELO, MAIL, RCPT, DATA, RSET, NOOP, QUIT), and records every line of the dialogue in
// both directions and each message taken (the greeting name, the envelope and the data with the dot-stuffing
// undone). One client at a time; the next waits in the backlog.
//
// Faults: a command verb can be refused (answered 550), and the sink can stall after its greeting (it reads
// nothing and answers nothing until the client gives up). A sink not started stands for an unreachable server.
//
// Threading: start() and stop() from the owning thread; every other member from any thread.
#pragma once

#include "platform/Result.h"
#include "sim/serving/OneClientListener.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace smtpsink {

struct Message
{
    std::string greeting; //!< the name given with EHLO or HELO
    std::string from;     //!< the MAIL FROM argument as sent, e.g. "<host>"
    std::vector<std::string> recipients;
    std::string data; //!< every line after DATA up to the lone dot, each ending in CR LF, dots unstuffed
};

class SmtpSink
{
public:
    explicit SmtpSink(uint16_t port = 0);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    platform::Result<void> start();
    //! Closes the listener and the client's connection and waits for the thread. Safe to call twice.
    void stop();
    uint16_t port() const { return m_listener.port(); }

    //! From now on, commands with this verb (upper case: "MAIL", "RCPT", "DATA", "EHLO"...) are answered 550.
    void refuse(const std::string& verb);
    //! From now on, the sink greets and then neither reads nor answers.
    void stallAfterGreeting(bool stall);

    std::vector<Message> messages() const;
    //! Every line of the dialogue, "C: " for the client's and "S: " for the sink's, without their line ends.
    std::vector<std::string> dialogue() const;
    size_t connections() const;
    bool waitForMessages(size_t count, std::chrono::milliseconds timeout) const;
    bool waitForConnections(size_t count, std::chrono::milliseconds timeout) const;

private:
    void serve(int fd);
    bool reply(int fd, const std::string& line);
    void note(std::string line);

    const uint16_t m_requestedPort;
    mutable std::mutex m_lock; // guards everything below
    mutable std::condition_variable m_changed;
    std::set<std::string> m_refused;
    bool m_stall = false;
    std::vector<Message> m_messages;
    std::vector<std::string> m_dialogue;
    simserve::OneClientListener m_listener; // last: its thread ends before the members above go
};

} // namespace smtpsink
