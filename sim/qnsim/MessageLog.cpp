/*
 * Keeps the simulated storage manager's events in one Contents value behind m_lock and turns each
 * into a text line for the sink. A recording method takes the lock, passes its line to emit,
 * updates the contents and wakes the waiting threads; note only writes a line. The readers return
 * copies, so a caller can examine them without the lock. The waitFor methods are small predicates
 * over waitUntil, which sleeps on m_changed.
 */
#include "sim/qnsim/MessageLog.h"

#include <cstdio>

namespace qnsim {

void MessageLog::setSink(Sink sink)
{
    std::lock_guard lock(m_lock);
    m_sink = std::move(sink);
}

// The caller must already hold m_lock, which is not recursive, so this method does not take it.
// With no sink set the line is dropped, and a sink set later does not get it.
void MessageLog::emit(int session, std::string_view text)
{
    if (m_sink)
        m_sink("session " + std::to_string(session) + " " + std::string(text));
}

int MessageLog::openSession(std::string_view peer)
{
    std::lock_guard lock(m_lock);
    // Incremented before use, so the first session is 1 and the number doubles as the count of
    // sessions opened.
    const int session = ++m_contents.sessionsOpened;
    emit(session, "opened from " + std::string(peer));
    m_changed.notify_all();
    return session;
}

void MessageLog::closeSession(int session, std::string_view reason)
{
    std::lock_guard lock(m_lock);
    ++m_contents.sessionsClosed;
    emit(session, "closed: " + std::string(reason));
    m_changed.notify_all();
}

void MessageLog::received(ReceivedMessage message)
{
    std::lock_guard lock(m_lock);
    // The line is built before push_back moves the message's fields away.
    emit(message.session, "received " + describe(message));
    m_contents.messages.push_back(std::move(message));
    m_changed.notify_all();
}

void MessageLog::violation(int session, std::string text)
{
    std::lock_guard lock(m_lock);
    emit(session, "violation: " + text);
    m_contents.violations.push_back({session, std::move(text)});
    m_changed.notify_all();
}

void MessageLog::transferEnded(TransferRecord transfer)
{
    std::lock_guard lock(m_lock);
    std::string text = transfer.kind + " \"" + transfer.fileName + "\" version " + std::to_string(transfer.version) +
                       ": " + std::to_string(transfer.frames) + " frames, " + std::to_string(transfer.records) +
                       " records, " + std::to_string(transfer.bytes) + " bytes, status " +
                       std::to_string(transfer.status);
    if (!transfer.problem.empty())
        text += " (" + transfer.problem + ")";
    emit(transfer.session, text);
    m_contents.transfers.push_back(std::move(transfer));
    m_changed.notify_all();
}

void MessageLog::note(int session, std::string_view text)
{
    std::lock_guard lock(m_lock);
    // No waiter is woken, because the contents that predicates look at have not changed.
    emit(session, text);
}

MessageLog::Contents MessageLog::contents() const
{
    // One copy under one lock is consistent in itself; separate calls to messages() and
    // transfers() may have a new entry fall between them.
    std::lock_guard lock(m_lock);
    return m_contents;
}

std::vector<ReceivedMessage> MessageLog::messages() const
{
    std::lock_guard lock(m_lock);
    return m_contents.messages;
}

std::vector<ReceivedMessage> MessageLog::messagesOf(int session) const
{
    std::lock_guard lock(m_lock);
    std::vector<ReceivedMessage> result;
    for (const ReceivedMessage& message : m_contents.messages)
        if (message.session == session)
            result.push_back(message);
    return result;
}

std::vector<Violation> MessageLog::violations() const
{
    std::lock_guard lock(m_lock);
    return m_contents.violations;
}

std::vector<TransferRecord> MessageLog::transfers() const
{
    std::lock_guard lock(m_lock);
    return m_contents.transfers;
}

bool MessageLog::waitUntil(const std::function<bool(const Contents&)>& predicate,
                           std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_lock);
    // The predicate is tested before sleeping and again after each wake, so a condition that
    // already holds returns at once. It runs with m_lock held and must not call the log's locking
    // methods.
    return m_changed.wait_for(lock, timeout, [&] { return predicate(m_contents); });
}

bool MessageLog::waitForMessages(size_t count, std::chrono::milliseconds timeout) const
{
    return waitUntil([count](const Contents& contents) { return contents.messages.size() >= count; }, timeout);
}

bool MessageLog::waitForClosedSessions(int count, std::chrono::milliseconds timeout) const
{
    return waitUntil([count](const Contents& contents) { return contents.sessionsClosed >= count; }, timeout);
}

bool MessageLog::waitForTransfers(size_t count, std::chrono::milliseconds timeout) const
{
    return waitUntil([count](const Contents& contents) { return contents.transfers.size() >= count; }, timeout);
}

std::string MessageLog::describe(const ReceivedMessage& message)
{
    std::string text = std::to_string(message.number);
    for (const std::string& field : message.fields) {
        text += " \"";
        // Bytes are taken as unsigned so that those from 0x80 up compare and print as positive
        // values: 0xC3 becomes \xC3.
        for (const unsigned char c : field) {
            if (c == '"' || c == '\\') {
                text += '\\';
                text += char(c);
            } else if (c == '\n') {
                text += "\\n";
            } else if (c < 0x20 || c >= 0x7F) {
                // Backslash, x, two hex digits and the closing NUL fill exactly five characters.
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                text += escaped;
            } else {
                text += char(c);
            }
        }
        text += '"';
    }
    return text;
}

} // namespace qnsim
