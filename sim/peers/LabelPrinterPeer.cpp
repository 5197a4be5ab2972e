/*
 * Plays a label printer on top of a ConsolePeer: it splits the bytes it receives into commands,
 * records them and answers status requests. The console's reader thread hands each piece to
 * take(), which adds it to m_pending and calls parseOne() until no whole command is left. Tests
 * steer the answers from other threads through the setters and watch the recorded commands through
 * the wait methods, all under m_lock. Answers and the stall are carried out after that lock is
 * released.
 */
#include "sim/peers/LabelPrinterPeer.h"

#include <algorithm>
#include <utility>

namespace simpeers {

namespace {

constexpr size_t StatusBlockSize = 32;
constexpr char Esc = 0x1B;
constexpr std::string_view Xon = "\x11";
constexpr std::string_view Xoff = "\x13";

} // namespace

platform::Result<std::unique_ptr<LabelPrinterPeer>> LabelPrinterPeer::create()
{
    auto console = ConsolePeer::create();
    if (!console)
        return console.error();
    std::unique_ptr<LabelPrinterPeer> peer(new LabelPrinterPeer(std::move(console.value())));
    // The raw pointer stays good for the hook's life: the peer does not move on the heap, and its
    // destructor ends the console first.
    peer->m_console->setReceiveHook([raw = peer.get()](std::string_view piece) { raw->take(piece); });
    return peer;
}

// m_line is built from the member, since the parameter is empty after the move; m_console
// therefore has to be declared before m_line.
LabelPrinterPeer::LabelPrinterPeer(std::unique_ptr<ConsolePeer> console)
    : m_console(std::move(console)), m_line(*m_console)
{
}

LabelPrinterPeer::~LabelPrinterPeer()
{
    // The console's reader ends with it; no hook runs after this. The hook reaches the line only through m_line.
    m_console.reset();
}

void LabelPrinterPeer::setStatus(Status status)
{
    std::lock_guard guard(m_lock);
    m_status = status;
}

// Each queued entry answers one status request, in order and ahead of the standing status from
// setStatus().
void LabelPrinterPeer::queueStatus(Status status)
{
    std::lock_guard guard(m_lock);
    m_queued.push_back(status);
}

void LabelPrinterPeer::queueSilence()
{
    std::lock_guard guard(m_lock);
    // An empty entry uses up one request without an answer; the request after it is treated as
    // usual.
    m_queued.push_back(std::nullopt);
}

// While silent, requests are still recorded but the queue is left alone, so queued answers wait
// until silence is lifted.
void LabelPrinterPeer::setSilent(bool silent)
{
    std::lock_guard guard(m_lock);
    m_silent = silent;
}

void LabelPrinterPeer::stallAfterNextBand()
{
    std::lock_guard guard(m_lock);
    m_stallAfterBand = true;
}

bool LabelPrinterPeer::sendXon()
{
    return m_line.write(Xon).ok();
}

bool LabelPrinterPeer::sendXoff()
{
    return m_line.write(Xoff).ok();
}

bool LabelPrinterPeer::sendRaw(std::string_view bytes)
{
    return m_line.write(bytes).ok();
}

std::vector<LabelPrinterPeer::Command> LabelPrinterPeer::commands() const
{
    std::lock_guard guard(m_lock);
    return m_commands;
}

size_t LabelPrinterPeer::bandDataBytes() const
{
    std::lock_guard guard(m_lock);
    return m_bandData;
}

// The condition runs on the caller's thread with m_lock held, so it should work from the list it
// is given and not call back into the peer.
bool LabelPrinterPeer::waitFor(const std::function<bool(const std::vector<Command>&)>& condition,
                               std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, timeout, [&] { return condition(m_commands); });
}

bool LabelPrinterPeer::waitForLabels(size_t count, std::chrono::milliseconds timeout) const
{
    // A label counts as printed when its form feed has been parsed; the count covers all recorded
    // commands, not those since the call.
    return waitFor(
        [count](const std::vector<Command>& commands) {
            return static_cast<size_t>(std::count_if(commands.begin(), commands.end(), [](const Command& command) {
                       return command.kind == Kind::FormFeed;
                   })) >= count;
        },
        timeout);
}

void LabelPrinterPeer::take(std::string_view piece)
{
    // Collected under the lock and written after it, because a write may wait for room on the line
    // and would hold up every other member meanwhile.
    std::vector<std::string> answers;
    bool stall = false;
    {
        std::lock_guard guard(m_lock);
        m_pending.append(piece);
        while (parseOne()) {
            const Command& last = m_commands.back();
            // The exchange runs for a band only, so the request survives other commands and is
            // used up by the first band. Commands behind that band in the same piece are still
            // parsed and answered.
            if (last.kind == Kind::Band && std::exchange(m_stallAfterBand, false))
                stall = true;
            if (last.kind != Kind::StatusRequest || m_silent)
                continue;
            std::optional<Status> queued = m_status;
            if (!m_queued.empty()) {
                queued = m_queued.front();
                m_queued.pop_front();
            }
            if (queued) {
                const Status status = *queued;
                // Bytes not set below stay zero. Byte 1 holds the block's own length, 32.
                std::string block(StatusBlockSize, '\0');
                block[0] = static_cast<char>(0x80);
                block[1] = static_cast<char>(StatusBlockSize);
                block[8] = static_cast<char>(status.errorInfo1);
                block[9] = static_cast<char>(status.errorInfo2);
                block[10] = static_cast<char>(status.tapeWidth);
                answers.push_back(std::move(block));
            }
        }
    }
    m_changed.notify_all();
    // Called on the reader thread, which looks at the switch before its next read.
    if (stall)
        m_line.setReading(false);
    // Each answer in one write, so that the server reads a status block whole. An answer the line does not take
    // is lost, as it would be on a real line; the test sees the server's reaction.
    for (const std::string& answer : answers)
        static_cast<void>(m_line.write(answer));
}

// Moves one command from the front of m_pending to m_commands and returns true, or returns false
// and changes nothing when more bytes are needed. take() relies on this when it looks at
// m_commands.back(). The caller holds m_lock.
bool LabelPrinterPeer::parseOne()
{
    if (m_pending.empty())
        return false;
    auto emit = [this](Kind kind, size_t length) {
        m_commands.push_back(Command{kind, m_pending.substr(0, length)});
        // Ends the life of the view named head below, so every call of emit is the last thing its
        // branch does.
        m_pending.erase(0, length);
        return true;
    };
    const std::string_view head(m_pending);
    if (head[0] == '\x0C')
        return emit(Kind::FormFeed, 1);
    if (head[0] == '\r') {
        // A CR at the end of a piece waits for its next byte, which decides between a line feed
        // command and a stray CR.
        if (head.size() < 2)
            return false;
        return head[1] == '\n' ? emit(Kind::LineFeed, 2) : emit(Kind::Other, 1);
    }
    if (head[0] != Esc)
        return emit(Kind::Other, 1);
    if (head.size() < 2)
        return false;
    if (head[1] == '@')
        return emit(Kind::Initialise, 2);
    if (head[1] == 'i') {
        if (head.size() < 4)
            return false;
        switch (head[2]) {
        case 'M':
            return emit(Kind::Mode, 4);
        case 'D':
            return emit(Kind::Density, 4);
        case 'S':
            return emit(Kind::StatusRequest, 4);
        default:
            // Only the escape byte is given up; parsing resumes at the next byte, so an unknown
            // sequence is recorded as single bytes of kind Other.
            return emit(Kind::Other, 1);
        }
    }
    if (head[1] == '*') {
        if (head.size() < 5)
            return false;
        // The column count is little-endian: bytes 0x2C 0x01 give 44 + 256 = 300 columns, so 900
        // data bytes and a length of 905. The casts to uint8_t keep bytes from 0x80 up from
        // turning negative where char is signed.
        const size_t columns = static_cast<uint8_t>(head[3]) | static_cast<size_t>(static_cast<uint8_t>(head[4])) << 8;
        const size_t length = 5 + 3 * columns;
        // Waiting for the whole band keeps its data from being read as commands: a 0x0C inside it
        // is not a form feed. The data is counted after this check, so a band arriving in several
        // pieces counts once.
        if (head.size() < length)
            return false;
        m_bandData += 3 * columns;
        return emit(Kind::Band, length);
    }
    return emit(Kind::Other, 1);
}

} // namespace simpeers
