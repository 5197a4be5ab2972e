/*
 * Plays the server side of an SMTP conversation and keeps the mail it is given in memory, for
 * callers to inspect. The listener hands each connection to serve(), which takes lines from a
 * LineReader, answers through reply() and records both directions in the dialogue. A message joins
 * the list once its data has ended. Connections and callers share the messages, dialogue, refusals
 * and stall switch under m_lock, and m_changed wakes the waiting calls. Set a stall before the
 * client connects, because serve() looks at it once, straight after the greeting; refusals are
 * looked up for each command.
 */
#include "sim/mail/SmtpSink.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <sys/socket.h>

namespace smtpsink {

namespace {

//! The longest command line taken (the protocol's own limit is 512 with its line end).
constexpr size_t LongestLine = 4096;

std::string upper(std::string text)
{
    // The unsigned char parameter matters: toupper() is undefined for negative values, which plain
    // char can give for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Gives what follows the first skip characters, without leading spaces: "EHLO host" with 4 gives
// "host". A line shorter than skip, or with only spaces after it, gives an empty string.
std::string argumentAfter(const std::string& line, size_t skip)
{
    std::string rest = line.size() > skip ? line.substr(skip) : std::string();
    const size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : rest.substr(start);
}

//! Reads lines from a connection; the line end (LF, with or without CR before it) is taken off.
class LineReader
{
public:
    explicit LineReader(int fd) : m_fd(fd) {}

    // Gives the next line, or false when the peer has closed, the receive failed or too much
    // arrived without a line end; an unfinished last line is then dropped. One receive may bring
    // several lines, and the rest waits in m_buffer. Commands and mail data must therefore go
    // through the same reader.
    bool next(std::string& line)
    {
        for (;;) {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return true;
            }
            // Reached only when the buffer holds no line end. Beyond 262,144 bytes (4096 * 64) the
            // reader gives up, which bounds the memory one connection can take.
            if (m_buffer.size() > LongestLine * 64)
                return false;
            char chunk[4096];
            auto got = platform::receiveSome(m_fd, std::as_writable_bytes(std::span(chunk)));
            if (!got || got.value() == 0)
                return false;
            m_buffer.append(chunk, got.value());
        }
    }

private:
    int m_fd;
    std::string m_buffer;
};

} // namespace

// The first callback serves a connection; the other two only wake waiters, because
// waitForConnections() depends on a count that the listener keeps and note() doesn't announce.
SmtpSink::SmtpSink(uint16_t port)
    : m_requestedPort(port),
      m_listener([this](int fd) { serve(fd); }, [this] { m_changed.notify_all(); }, [this] { m_changed.notify_all(); })
{
}

// The callbacks use this object's members, so the listener is stopped before they are destroyed.
// After an explicit stop() the listener is stopped a second time here.
SmtpSink::~SmtpSink()
{
    stop();
}

platform::Result<void> SmtpSink::start()
{
    return m_listener.start(m_requestedPort);
}

void SmtpSink::stop()
{
    m_listener.stop();
}

// Takes m_lock itself, so call it outside a guarded block. The lock is released before notifying,
// so a woken waiter can take it at once.
void SmtpSink::note(std::string line)
{
    {
        std::lock_guard guard(m_lock);
        m_dialogue.push_back(std::move(line));
    }
    m_changed.notify_all();
}

// The line is noted before it is sent, so a client that has read a reply will find it in the
// dialogue. False means the send failed and the conversation should end.
bool SmtpSink::reply(int fd, const std::string& line)
{
    note("S: " + line);
    const std::string bytes = line + "\r\n";
    return platform::sendAll(fd, std::as_bytes(std::span(bytes.data(), bytes.size()))).ok();
}

void SmtpSink::serve(int fd)
{
    if (!reply(fd, "220 smtpsink ready"))
        return;
    {
        // A stalled sink holds the connection without a word until the client leaves or the sink stops (which
        // shuts the connection down). What the client sends meanwhile is dropped unanswered.
        std::unique_lock guard(m_lock);
        if (m_stall) {
            // Polls without blocking, as m_lock is held here. Zero means the client closed;
            // EAGAIN, EWOULDBLOCK and EINTR mean it is still there, and other errors count as
            // gone.
            const auto left = [&] {
                char scratch[512];
                const ssize_t got = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
                return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            };
            while (!left())
                m_changed.wait_for(guard, std::chrono::milliseconds(50));
            return;
        }
    }
    LineReader reader(fd);
    Message message;
    std::string line;
    while (reader.next(line)) {
        note("C: " + line);
        // Without a space find() gives npos and the whole line is the verb, so "quit" becomes
        // "QUIT".
        const std::string verb = upper(line.substr(0, line.find(' ')));
        bool refused = false;
        {
            std::lock_guard guard(m_lock);
            // Copied out under the lock and acted on after it, because reply() locks again through
            // note(). A refusal comes before the verb's own handling: a refused QUIT gets 550 and
            // the connection stays open.
            refused = m_refused.contains(verb);
        }
        bool sent = true;
        if (refused) {
            sent = reply(fd, "550 " + verb + " refused");
        } else if (verb == "EHLO" || verb == "HELO") {
            message = Message{};
            message.greeting = argumentAfter(line, 4);
            sent = reply(fd, "250 smtpsink greets " + message.greeting);
        } else if (verb == "MAIL") {
            // The address starts after the colon: in "MAIL FROM:<a@b>" it stands at index 9, so 10
            // characters are skipped and "<a@b>" is kept, brackets included. Without a colon, all
            // after the verb is taken.
            message.from = argumentAfter(line, line.find(':') == std::string::npos ? 4 : line.find(':') + 1);
            message.recipients.clear();
            sent = reply(fd, "250 OK");
        } else if (verb == "RCPT") {
            message.recipients.push_back(
                argumentAfter(line, line.find(':') == std::string::npos ? 4 : line.find(':') + 1));
            sent = reply(fd, "250 OK");
        } else if (verb == "DATA") {
            if (!reply(fd, "354 End data with <CR><LF>.<CR><LF>"))
                return;
            message.data.clear();
            bool ended = false;
            while (reader.next(line)) {
                if (line == ".") {
                    ended = true;
                    break;
                }
                // A sender doubles a dot that begins a line, so one is removed: "..end" is stored
                // as ".end". The reader took the line end off, and CRLF is put back whichever form
                // arrived.
                message.data += (line.starts_with('.') ? line.substr(1) : line) + "\r\n";
            }
            // The connection ended before the lone dot, so the partial message is discarded.
            if (!ended)
                return;
            note("C: <" + std::to_string(message.data.size()) + " bytes of data>");
            {
                std::lock_guard guard(m_lock);
                // Stored before the 250 goes out, so a client that has its answer can rely on
                // messages() containing the mail. It stays stored even if that answer can't be
                // sent.
                m_messages.push_back(message);
            }
            m_changed.notify_all();
            sent = reply(fd, "250 OK: queued");
        } else if (verb == "RSET" || verb == "NOOP") {
            sent = reply(fd, "250 OK");
        } else if (verb == "QUIT") {
            reply(fd, "221 Bye");
            return;
        } else {
            sent = reply(fd, "500 Command not recognised");
        }
        if (!sent)
            return;
    }
}

void SmtpSink::refuse(const std::string& verb)
{
    std::lock_guard guard(m_lock);
    // Kept in upper case because serve() compares the upper-cased verb: refuse("data") stops DATA
    // however the client writes it.
    m_refused.insert(upper(verb));
}

void SmtpSink::stallAfterGreeting(bool stall)
{
    std::lock_guard guard(m_lock);
    m_stall = stall;
}

std::vector<Message> SmtpSink::messages() const
{
    // Returns a copy made under the lock, so the caller can read it while connections go on adding
    // messages.
    std::lock_guard guard(m_lock);
    return m_messages;
}

std::vector<std::string> SmtpSink::dialogue() const
{
    std::lock_guard guard(m_lock);
    return m_dialogue;
}

size_t SmtpSink::connections() const
{
    return m_listener.connections();
}

// True as soon as at least count messages are stored, at once if they already are; false if the
// timeout passes first. Messages are counted over the sink's whole life, not from the call.
bool SmtpSink::waitForMessages(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, timeout, [&] { return m_messages.size() >= count; });
}

bool SmtpSink::waitForConnections(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(m_lock);
    // The count comes from the listener; m_lock is taken because the condition variable needs it,
    // and it is released while waiting so that serve() can go on.
    return m_changed.wait_for(guard, timeout, [&] { return m_listener.connections() >= count; });
}

} // namespace smtpsink
