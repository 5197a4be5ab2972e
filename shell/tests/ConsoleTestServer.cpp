/*
 * Runs a message loop on its own thread that serves as a console server for tests. The transport
 * posts status and receive messages to that thread; the loop keeps the list of clients, notes
 * requests and sends the replies. The constructor waits until the listener's port is known, and
 * the destructor ends the loop and joins the thread. Test threads share the lists with the loop
 * under one mutex, and changes that a test may wait for are announced through one condition
 * variable.
 */
#include "shell/tests/ConsoleTestServer.h"

#include "transport/ListeningPort.h"
#include "transport/Qvrnetmt.h"

#include "platform/ThreadMessages.h"

#include <algorithm>
#include <cstring>

namespace hgframe::test {

namespace {

constexpr uint16_t StatusMessage = 1601;
constexpr uint16_t ReceiveMessage = 1602;
constexpr uint32_t BroadcastMessage = platform::WM_USER + 1;

// Writes the low byte first, one byte at a time, so the offset needs no alignment: 259 becomes 3,
// 1, 0, 0.
void putU32(std::vector<char>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

ConsoleTestServer::ConsoleTestServer()
{
    m_thread = std::thread([this] { run(); });
    std::unique_lock lock(m_mutex);
    // The wait is bounded, so a server thread that gets stuck while starting can't block the test
    // here for good.
    m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_ready; });
}

ConsoleTestServer::~ConsoleTestServer()
{
    if (m_threadId != 0)
        platform::postThreadMessage(m_threadId, platform::WM_QUIT, 0, 0);
    if (m_thread.joinable())
        m_thread.join();
}

void ConsoleTestServer::run()
{
    // The queue must exist before the thread's id is given out, or a message posted early could be
    // lost.
    platform::ensureMessageQueue();
    TNetOpsParams params{};
    params.nNetType = nmMessage;
    params.nRole = ROLE_SERVER | ROLE_THREAD_MSG;
    std::strcpy(params.OurName, "0");
    params.StatusMsg = StatusMessage;
    params.ReceiveMsg = ReceiveMessage;
    // With ROLE_THREAD_MSG this field carries a thread id in place of a window handle.
    params.hWnd = platform::currentThreadId();
    const int16_t listener = BeginNetworkOps(&params);
    {
        std::lock_guard lock(m_mutex);
        m_threadId = platform::currentThreadId();
        m_listener = listener;
        // A failed start gives port 0, and m_ready is set all the same, so the constructor doesn't
        // wait its ten seconds.
        m_port = listener > 0 ? transport::listeningPort(listener).value_or(0) : 0;
        m_ready = true;
    }
    m_changed.notify_all();

    platform::Message message;
    while (platform::getMessage(message)) {
        const auto netId = int16_t(message.wParam);
        if (message.message == StatusMessage) {
            const auto status = int16_t(message.lParam);
            std::lock_guard lock(m_mutex);
            // The listener's own status must not be counted as a client. Erasing a NetId that
            // isn't in the list does nothing.
            if (status == NS_CONNECTED && netId != m_listener)
                m_clients.push_back(netId);
            else if (status != NS_CONNECTED && status != NS_LISTENING)
                std::erase(m_clients, netId);
            m_changed.notify_all();
        } else if (message.message == ReceiveMessage) {
            auto* record = reinterpret_cast<TNetRecvRecord*>(message.lParam);
            // The record is used up before FreeRecv hands it back; received() copies what it
            // keeps.
            received(netId, record->Data, record->Length);
            FreeRecv(netId, record);
        } else if (message.message == BroadcastMessage) {
            sendNotice();
        }
    }

    // Copied under the lock and ended outside it, so no transport call is made while the mutex is
    // held.
    std::vector<int16_t> clients;
    {
        std::lock_guard lock(m_mutex);
        clients = m_clients;
    }
    for (int16_t client : clients)
        EndNetworkOps(client);
    if (listener > 0)
        EndNetworkOps(listener);
}

void ConsoleTestServer::received(int16_t netId, const char* data, int32_t length)
{
    if (length < 4)
        return;
    Request request;
    request.type = uint8_t(data[0]);
    // The low byte comes first, and the casts keep a byte above 127 from turning negative: 7, 1
    // gives 263.
    request.formId = uint16_t(uint8_t(data[2]) | uint8_t(data[3]) << 8);
    // The text ends at a zero or at the end of the data, so a text without a closing zero is taken
    // whole.
    if (request.type == 2 && length > 12)
        request.text.assign(data + 12, std::find(data + 12, data + length, '\0'));
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    m_changed.notify_all();
    if (request.type == 12)
        sendQNList(netId, data);
    if (request.type != 2)
        return;

    // The reply keeps the request's header; Sequence is the piece code of a reply in one piece.
    const std::string text = "REPLY " + request.text;
    // Header, text and a closing zero: the command HELP gives REPLY HELP, 10 characters, so 23
    // bytes with 11 in the length field.
    std::vector<char> reply(12 + text.size() + 1, '\0');
    std::memcpy(reply.data(), data, 4);
    reply[1] = 0;
    putU32(reply, 8, uint32_t(text.size() + 1));
    std::memcpy(reply.data() + 12, text.data(), text.size());
    SendNetworkMsg(netId, reply.data(), int32_t(reply.size()));
}

void ConsoleTestServer::setStorageManagers(std::vector<std::string> names)
{
    std::lock_guard lock(m_mutex);
    m_storageManagers = std::move(names);
}

void ConsoleTestServer::sendQNList(int16_t netId, const char* request)
{
    // TQNListRec: level at 4, MinClientBuildNumber at 8, count at 28, 16 entries of 15 bytes from 32 (up flag,
    // serial ports, name of 7 bytes).
    std::vector<std::string> names;
    {
        std::lock_guard lock(m_mutex);
        names = m_storageManagers;
    }
    std::vector<char> reply(32 + 16 * 15, '\0');
    std::memcpy(reply.data(), request, 4);
    putU32(reply, 4, 22);
    std::strcpy(reply.data() + 8, "2.1.0.0");
    putU32(reply, 28, uint32_t(names.size()));
    for (size_t i = 0; i < names.size() && i < 16; ++i) {
        // Entry 1 starts at 47 and its name at 55. A name of 7 bytes fills its field to the end
        // and has no closing zero.
        const size_t entry = 32 + i * 15;
        putU32(reply, entry, 1);
        std::memcpy(reply.data() + entry + 8, names[i].data(), std::min<size_t>(names[i].size(), 7));
    }
    SendNetworkMsg(netId, reply.data(), int32_t(reply.size()));
}

void ConsoleTestServer::sendNotice()
{
    std::vector<char> notice(259, '\0');
    notice[0] = 14;
    std::strcpy(notice.data() + 4, ShutdownNotice);
    std::vector<int16_t> clients;
    {
        std::lock_guard lock(m_mutex);
        clients = m_clients;
    }
    for (int16_t client : clients)
        SendNetworkMsg(client, notice.data(), int32_t(notice.size()));
}

void ConsoleTestServer::broadcastNotice()
{
    // Posted to the server thread, which does the sending, so this returns before the notice has
    // gone out.
    platform::postThreadMessage(m_threadId, BroadcastMessage, 0, 0);
}

bool ConsoleTestServer::waitConnections(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // More connections than asked for also count; the result is false when the time runs out
    // first.
    return m_changed.wait_for(lock, timeout, [&] { return m_clients.size() >= count; });
}

size_t ConsoleTestServer::connectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_clients.size();
}

std::vector<ConsoleTestServer::Request> ConsoleTestServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

} // namespace hgframe::test
