/*
 * Plays the server side of a polled message link for tests. The listener runs serve() with the
 * descriptor of each link; it reads a frame, records the body, wakes the waiting tests and passes
 * the body to answer(). Tests feed the other side through queueAnswer(), whose bodies go out one
 * per '1'. m_lock guards the queue, the record, the link count and the waiting flag, and is
 * released before anything is sent, so a slow client does not hold up the test's other calls.
 * Replies and messages a test sends itself share sendNow().
 */
#include "sim/qnsim/ActLogServer.h"

#include "sim/actlog/ActLogGenerator.h"

#include <array>

namespace qnsim {

namespace {

// The marker byte and the four length bytes.
constexpr size_t FrameHeaderSize = 5;
//! A client's message is one order byte; anything much longer is not this link's peer.
constexpr uint32_t LargestMessage = 1 << 16;

// A view, not a copy: the text must outlive the span.
std::span<const std::byte> bytesOf(const std::string& text)
{
    return std::as_bytes(std::span(text.data(), text.size()));
}

} // namespace

// The type is written as field 1, so the first entry of fieldsFrom2 becomes field 2.
std::string actLogRecordMessage(int type, const std::vector<std::string>& fieldsFrom2)
{
    actloggen::Record record;
    record.type = type;
    record.header.push_back(std::to_string(type));
    record.header.insert(record.header.end(), fieldsFrom2.begin(), fieldsFrom2.end());
    return actloggen::recordMessage(record);
}

std::string actLogOperatorMessage(const std::string& prefix, const std::string& flag, const std::string& text)
{
    // Six fixed values take fields 2 to 7, which puts the prefix at field 8; adding or dropping
    // one would shift the last three.
    return actLogRecordMessage(21, {"QNSIM", "OPER", "OPER", "01-JAN-2026 10:00:00", "01-JAN-2026 10:00:00",
                                    "01-JAN-2026 10:00:00", prefix, flag, text});
}

std::string actLogDictionaryMessage()
{
    return "5" + actloggen::dictionaryFields(actloggen::sampleDictionary());
}

ActLogServer::ActLogServer(Options options)
    : m_options(std::move(options)), m_listener([this](int fd) { serve(fd); },
                                                [this] {
                                                    {
                                                        // A new link starts with no '7N' outstanding, so an
                                                        // answer queued before its first '1' is not
                                                        // announced on the strength of the former link's
                                                        // wait.
                                                        std::lock_guard guard(m_lock);
                                                        m_clientWaits = false;
                                                        ++m_links;
                                                    }
                                                    m_changed.notify_all();
                                                },
                                                [this] { m_changed.notify_all(); })
{
}

ActLogServer::~ActLogServer()
{
    stop();
}

platform::Result<void> ActLogServer::start()
{
    return m_listener.start(m_options.port, m_options.bindAddress);
}

void ActLogServer::stop()
{
    m_listener.stop();
}

void ActLogServer::serve(int fd)
{
    for (;;) {
        std::array<std::byte, FrameHeaderSize> header{};
        if (!platform::receiveExact(fd, header))
            return;
        if (header[0] != std::byte{'*'})
            return; // not a frame of this link: the link ends
        // The bytes 00 00 01 02 give 256 + 2 = 258.
        const uint32_t length = (uint32_t(header[1]) << 24) | (uint32_t(header[2]) << 16) | (uint32_t(header[3]) << 8) |
                                uint32_t(header[4]);
        // Checked before the buffer is allocated, so that a wrong length cannot ask for up to 4
        // GB.
        if (length > LargestMessage)
            return;
        std::string message(length, '\0');
        // An empty body is a valid frame: nothing more is read, and it is recorded and left
        // unanswered.
        if (length > 0 && !platform::receiveExact(fd, std::as_writable_bytes(std::span(message.data(), length))))
            return;
        {
            // Recorded before it is answered, so a test may see a message here before its reply is
            // sent. The guard must end before answer(), which locks the same non-recursive mutex.
            std::lock_guard guard(m_lock);
            m_received.push_back(message);
        }
        m_changed.notify_all();
        if (!answer(message))
            return;
    }
}

// Returns false only when a reply could not be sent, which makes serve() end the link; an unknown
// message returns true and keeps it.
bool ActLogServer::answer(const std::string& message)
{
    if (message == "4")
        return sendNow(actLogDictionaryMessage());
    if (message == "9")
        return sendNow("7N");
    if (message != "1")
        return true;
    std::string next;
    {
        std::lock_guard guard(m_lock);
        // The empty queue is seen and the flag set under one lock, so a concurrent queueAnswer()
        // either has its body taken here or finds the flag set.
        if (m_answers.empty()) {
            m_clientWaits = true;
            next = "7N";
        } else {
            next = std::move(m_answers.front());
            m_answers.pop_front();
        }
    }
    return sendNow(next);
}

// Announces once per wait: after a '7N', the first body queued sends '7Y' and clears the flag, and
// a second one is queued silently. The body itself stays queued until the client sends '1'.
void ActLogServer::queueAnswer(std::string body)
{
    bool announce = false;
    {
        std::lock_guard guard(m_lock);
        m_answers.push_back(std::move(body));
        announce = m_clientWaits && m_listener.clientUp();
        m_clientWaits = m_clientWaits && !announce;
    }
    if (announce)
        sendNow("7Y");
}

bool ActLogServer::sendNow(const std::string& body)
{
    const auto length = static_cast<uint32_t>(body.size());
    // The body "7N" goes out as '*', 00 00 00 02, '7', 'N'.
    std::string frame = {'*', char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    frame += body;
    return m_listener.withClient([&](int fd) { return fd >= 0 && platform::sendAll(fd, bytesOf(frame)).ok(); });
}

void ActLogServer::closeLink()
{
    m_listener.closeClient();
}

std::vector<std::string> ActLogServer::received() const
{
    std::lock_guard guard(m_lock);
    return m_received;
}

size_t ActLogServer::links() const
{
    std::lock_guard guard(m_lock);
    return m_links;
}

bool ActLogServer::linkUp() const
{
    return m_listener.clientUp();
}

bool ActLogServer::waitForReceived(size_t count, std::chrono::milliseconds timeout) const
{
    // Counts over all links and from the start, so messages that came before the call count too;
    // false means the timeout passed first.
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, timeout, [&] { return m_received.size() >= count; });
}

bool ActLogServer::waitForLinks(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, timeout, [&] { return m_links >= count; });
}

} // namespace qnsim
