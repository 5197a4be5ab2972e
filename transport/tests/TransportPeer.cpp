// The second process of the transport tests. It opens one operation from its command line, echoes what it
// receives, and takes commands on standard input; it reports every notification and result on standard output, one
// line each, for the test to read.
//
//   transport_peer listen <OurName> <nNetType>      prints "PORT <port>" first
//   transport_peer connect <Partner> <nNetType>
//
// Output: "STATUS <NetId> <code>", "RECV <NetId> <length>", "RESULT <command> <value>".
// Commands: "send <NetId> <length> <seed>", "end <NetId>", "fail eventfd|accept4 <count>" (the next calls fail with
// EMFILE), "fail poll" (every later poll fails with ENOMEM), "quit".
//
// nmMessage: each message goes back as it came. nmBlock: the partner sends a 4-byte big-endian length and then that
// many bytes; the peer sends both back.

#include "transport/ListeningPort.h"
#include "transport/Qvrnetmt.h"

#include "platform/ThreadMessages.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <iostream>
#include <map>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// System calls that fail on command. These definitions in the program take the place of the C library's for the
// whole process, the transport library included; each forwards to the next definition (the C library's, or a
// sanitizer's) unless it is told to fail. The errno values are the ones Linux gives when descriptors or memory run
// out. (Exhausting descriptors for real would also break the sanitizers, which need a pipe to probe memory.)
namespace {

std::atomic<int> s_failEventfd{0};
std::atomic<int> s_failAccept{0};
std::atomic<bool> s_failPoll{false};

bool takeFailure(std::atomic<int>& count)
{
    int left = count.load();
    while (left > 0 && !count.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

template <typename Function> Function* nextDefinition(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int eventfd(unsigned int count, int flags) noexcept
{
    if (takeFailure(s_failEventfd)) {
        errno = EMFILE;
        return -1;
    }
    static auto* next = nextDefinition<int(unsigned int, int)>("eventfd");
    return next(count, flags);
}

extern "C" int accept4(int fd, sockaddr* address, socklen_t* length, int flags)
{
    if (takeFailure(s_failAccept)) {
        errno = EMFILE;
        return -1;
    }
    static auto* next = nextDefinition<int(int, sockaddr*, socklen_t*, int)>("accept4");
    return next(fd, address, length, flags);
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeout)
{
    if (s_failPoll) {
        errno = ENOMEM;
        return -1;
    }
    static auto* next = nextDefinition<int(pollfd*, nfds_t, int)>("poll");
    return next(fds, count, timeout);
}

namespace {

constexpr uint16_t StatusMessage = 1427;
constexpr uint16_t ReceiveMessage = 1428;
constexpr uint32_t CommandMessage = platform::WM_USER + 100;

void say(const std::string& line)
{
    std::cout << line << std::endl;
}

struct BlockState
{
    bool haveLength = false;
    std::vector<char> length;
};

class Peer
{
public:
    Peer(uint32_t netType) : m_netType(netType) {}

    void onStatus(int16_t netId, int16_t code)
    {
        say("STATUS " + std::to_string(netId) + " " + std::to_string(code));
        if (code == NS_CONNECTED && (m_netType & 0xFF) == nmBlock) {
            m_blocks[netId] = BlockState{};
            ReceiveNetworkMsg(netId, 4);
        }
    }

    void onRecord(int16_t netId, TNetRecvRecord* record)
    {
        const auto length = size_t(record->Length);
        if ((m_netType & 0xFF) == nmBlock) {
            onBlock(netId, record);
        } else {
            const int16_t result = SendNetworkMsg(netId, record->Data, record->Length);
            if (result != 0)
                say("RESULT echo " + std::to_string(result));
        }
        FreeRecv(netId, record);
        say("RECV " + std::to_string(netId) + " " + std::to_string(length));
    }

    bool onCommand(const std::string& line)
    {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "send") {
            int netId = 0;
            size_t length = 0;
            uint32_t seed = 0;
            in >> netId >> length >> seed;
            std::vector<char> bytes(length, char(seed));
            say("RESULT send " + std::to_string(SendNetworkMsg(int16_t(netId), bytes.data(), int32_t(length))));
        } else if (command == "end") {
            int netId = 0;
            in >> netId;
            say("RESULT end " + std::to_string(EndNetworkOps(int16_t(netId))));
        } else if (command == "fail") {
            std::string call;
            int count = 0;
            in >> call >> count;
            if (call == "eventfd")
                s_failEventfd = count;
            else if (call == "accept4")
                s_failAccept = count;
            else if (call == "poll")
                s_failPoll = true;
            say("RESULT fail " + call);
        } else if (command == "quit") {
            return false;
        } else {
            say("RESULT unknown " + command);
        }
        return true;
    }

private:
    void onBlock(int16_t netId, TNetRecvRecord* record)
    {
        BlockState& state = m_blocks[netId];
        if (!state.haveLength) {
            state.length.assign(record->Data, record->Data + record->Length);
            state.haveLength = true;
            const auto* b = reinterpret_cast<const uint8_t*>(record->Data);
            const int32_t body = int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
            ReceiveNetworkMsg(netId, body);
            return;
        }
        SendNetworkMsg(netId, state.length.data(), 4);
        SendNetworkMsg(netId, record->Data, record->Length);
        state.haveLength = false;
        ReceiveNetworkMsg(netId, 4);
    }

    uint32_t m_netType;
    std::map<int16_t, BlockState> m_blocks;
};

void readCommands(platform::ThreadId mainThread)
{
    std::string line;
    while (std::getline(std::cin, line))
        platform::postThreadMessage(mainThread, CommandMessage, 0, reinterpret_cast<intptr_t>(new std::string(line)));
    platform::postThreadMessage(mainThread, CommandMessage, 0, reinterpret_cast<intptr_t>(new std::string("quit")));
}

void copyField(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: transport_peer listen|connect <OurName|Partner> <nNetType>\n";
        return 2;
    }
    const std::string role = argv[1];
    const auto netType = uint32_t(std::stoul(argv[3]));

    platform::ensureMessageQueue();
    TNetOpsParams params{};
    params.nNetType = netType;
    params.nRole = (role == "listen" ? ROLE_SERVER : ROLE_CLIENT) | ROLE_THREAD_MSG;
    params.StatusMsg = StatusMessage;
    params.ReceiveMsg = ReceiveMessage;
    params.hWnd = platform::currentThreadId();
    if (role == "listen")
        copyField(params.OurName, sizeof params.OurName, argv[2]);
    else
        copyField(params.Partner, sizeof params.Partner, argv[2]);

    const int16_t netId = BeginNetworkOps(&params);
    if (netId <= 0) {
        say("RESULT begin " + std::to_string(netId));
        return 1;
    }
    if (role == "listen")
        say("PORT " + std::to_string(transport::listeningPort(netId).value_or(0)));

    std::thread commands(readCommands, platform::currentThreadId());
    Peer peer(netType);
    for (;;) {
        platform::Message message;
        platform::getMessage(message);
        if (message.message == StatusMessage) {
            peer.onStatus(int16_t(message.wParam), int16_t(message.lParam));
        } else if (message.message == ReceiveMessage) {
            peer.onRecord(int16_t(message.wParam), reinterpret_cast<TNetRecvRecord*>(message.lParam));
        } else if (message.message == CommandMessage) {
            std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(message.lParam));
            if (!peer.onCommand(*line))
                break;
        }
    }
    s_failPoll = false;
    EndNetworkOps(netId);
    say("BYE");
    // The command reader ends with standard input; the test closes it after "quit".
    commands.join();
    platform::Message leftover;
    while (platform::peekMessage(leftover, platform::PeekMode::Remove))
        if (leftover.message == CommandMessage)
            delete reinterpret_cast<std::string*>(leftover.lParam);
    return 0;
}
