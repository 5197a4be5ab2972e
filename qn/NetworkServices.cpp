/*
 * Runs one network link per task on top of the link layer's FN calls and keeps its state in the
 * task's context. IGNOP1 fills that slot, IGNREA and IGNWRI make the link call and record its
 * outcome in their direction, and IGNCHK consumes that record, so a transfer takes a post followed
 * by a check. Link failures pass through linkFailureText, which also marks the state when the link
 * is lost; the transfer routines test that mark before they touch the link. IGNCLO closes the
 * connection but keeps the state, and IGNREL frees it.
 */
#include "qn/NetworkServices.h"

#include "qn/ErrorTextRing.h"
#include "qn/TaskContext.h"
#include "qn/TraceTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace qn {

namespace {

// The size of a network state, reported when it cannot be allocated.
constexpr long NetworkStateAllocationSize = 50;

NetworkState* currentState()
{
    TaskContext* context = currentTaskContext();
    return context != nullptr ? context->network.get() : nullptr;
}

bool linkLostBy(int32_t linkStatus)
{
    return linkStatus == VNSDISC || linkStatus == VNSDOWN || linkStatus == VNSERR;
}

// Records why a link call failed: the ring gets the status text, the trace the link's own text.
void linkFailureText(NetworkState& state, int32_t linkStatus)
{
    // The call that discovers the loss still returns NetFailed with the link's text; later reads,
    // writes and checks see this mark and return NetLinkLost. Nothing in these routines sets it
    // back to 0, so it takes a new IGNOP1 to get a usable state.
    if (linkLostBy(linkStatus))
        state.failure = NetLinkLost;
    int systemError = 0;
    const std::string text = state.link ? FNSTXT(*state.link, systemError) : std::string();
    IGERR1(TextRole::FirstForCaller, SystemErrorText::No, StatusCodes{linkStatus, systemError}, "%s", text.c_str());
}

void logicError()
{
    IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {}, "XID195E Software Logic Error.");
}

// The first eight bytes of a buffer as two little-endian words and as characters, for the trace.
void traceContents(const char* routine, std::span<const std::byte> data)
{
    // Zero-filled so that a buffer shorter than eight bytes still gives two full words: the three
    // bytes 41 42 43 print as 00434241 00000000, with ABC as the characters.
    std::array<unsigned char, 8> first{};
    const size_t shown = std::min(data.size(), first.size());
    std::memcpy(first.data(), data.data(), shown);
    const auto word = [&](size_t at) {
        return static_cast<unsigned long>(first[at]) | static_cast<unsigned long>(first[at + 1]) << 8 |
               static_cast<unsigned long>(first[at + 2]) << 16 | static_cast<unsigned long>(first[at + 3]) << 24;
    };
    IGTRAC(routine, "Buffer Contents 0:7 Hex: %08lX %08lX Char: %.*s", word(0), word(4), int(shown),
           reinterpret_cast<const char*>(first.data()));
}

// Keeps the outcome of one link call in its direction and posts or reports it.
Status finishPosting(NetworkState& state, NetworkState::Direction& direction, TaskEvent& event, IoMode mode,
                     int32_t linkStatus)
{
    // The outcome is stored before the mode is looked at, as IGNCHK works from it in both modes.
    // An asynchronous call returns 0 even when the link call failed: the status waits in the event
    // and in the direction until IGNCHK turns it into NetFailed.
    direction.status = linkStatus;
    direction.posted = true;
    if (mode == IoMode::Asynchronous) {
        event.post(linkStatus);
        return 0;
    }
    if (linkStatus != 0) {
        linkFailureText(state, linkStatus);
        return NetFailed;
    }
    return 0;
}

} // namespace

NetworkState::~NetworkState()
{
    // Freed with its task: the link ends without tracing, as the trace may already be gone.
    if (link) {
        link->flags &= ~LinkTraceCalls;
        FNEND(link);
    }
}

Status IGNOP1(const NetworkOpenRequest& request, NetworkState** placeOut, TaskEvent** readEventOut,
              TaskEvent** writeEventOut)
{
    const std::string host(request.hostName), linkName(request.linkName), parameters(request.parameters);
    IGTRAC("IGNOP1", "Net Open, XferMode %.1s, rdlen=%ld, wrlen=%ld", &request.transferMode, long(request.readLength),
           long(request.writeLength));
    IGTRAC("IGNOP2", "Net Hostname=%.8s Linkname=%.8s Parms=%.4s Type %.1s", host.c_str(), linkName.c_str(),
           parameters.c_str(), &request.networkType);

    TaskContext* context = currentTaskContext();
    if (placeOut != nullptr)
        *placeOut = nullptr;
    if (context == nullptr) {
        logicError();
        return NetFailed;
    }
    try {
        // Filling the slot destroys an earlier state and ends its link, so places and events
        // handed out by a former open are dead from here on.
        context->network = std::make_unique<NetworkState>();
    } catch (const std::bad_alloc&) {
        context->network.reset();
        IGERR1(TextRole::FirstForCaller, SystemErrorText::No, {},
               "XID193E Virtual Memory shortage; Cannot allocate %ld bytes for %s.", NetworkStateAllocationSize,
               "IGN STATIC");
        return NetFailed;
    }
    NetworkState& state = *context->network;
    if (placeOut != nullptr)
        *placeOut = &state;

    const int32_t begun = FNBEGIN(request.networkType, "", nullptr, IGTRACV, state.link);
    if (begun != 0) {
        linkFailureText(state, begun); // no link: the text is the status alone
        return NetFailed;
    }
    // Set before connecting so that the flag already holds for the connect call.
    FNSET(*state.link, LinkTraceCalls);
    const int32_t connected = FNCONN(*state.link, request.hostName, request.linkName);
    if (connected != 0) {
        linkFailureText(state, connected);
        // The link is ended, but the state stays in the slot and in the caller's place until
        // IGNREL frees it or the next open replaces it.
        FNEND(state.link);
        return connected == VNSNOLNK ? NetNoOffer : NetFailed;
    }
    IGTRAC("IGNOP3", "Net Open OK, Readlen=%ld, Writelen=%ld", long(request.readLength), long(request.writeLength));
    if (readEventOut != nullptr)
        *readEventOut = &state.readEvent;
    if (writeEventOut != nullptr)
        *writeEventOut = &state.writeEvent;
    return 0;
}

Status IGNREA(IoMode mode, std::span<std::byte> buffer)
{
    NetworkState* state = currentState();
    IGTRAC("IGNREA", "Net Read,  Async=%ld, Bufr=0x%lX, Len=%ld, FEV=0x%lX", long(mode == IoMode::Asynchronous),
           reinterpret_cast<unsigned long>(buffer.data()), long(buffer.size()),
           static_cast<unsigned long>(state != nullptr ? state->failure : 0));
    // A missing link counts as misuse only while no loss is recorded; after a loss the next test
    // returns NetLinkLost instead.
    if (state == nullptr || (state->failure == 0 && !state->link)) {
        logicError();
        return NetFailed;
    }
    if (state->failure != 0)
        return state->failure;
    // Kept for IGNCHK, which traces the first bytes from it; the caller's buffer must therefore
    // outlive the check.
    state->read.buffer = buffer.data();
    int32_t length = 0;
    const int32_t linkStatus = FNREAD(*state->link, buffer, length);
    state->read.length = length;
    return finishPosting(*state, state->read, state->readEvent, mode, linkStatus);
}

Status IGNWRI(IoMode mode, std::span<const std::byte> data)
{
    NetworkState* state = currentState();
    IGTRAC("IGNWRI", "Net WRITE, Async=%ld, Bufr=0x%lX, Len=%ld, FEV=0x%lX", long(mode == IoMode::Asynchronous),
           reinterpret_cast<unsigned long>(data.data()), long(data.size()),
           static_cast<unsigned long>(state != nullptr ? state->failure : 0));
    if (state == nullptr || (state->failure == 0 && !state->link)) {
        logicError();
        return NetFailed;
    }
    if (state->failure != 0)
        return state->failure;
    if (!data.empty())
        traceContents("IGNWRI", data);
    const int32_t linkStatus = FNWRITE(*state->link, data);
    state->write.buffer = data.data();
    // This is the length asked for, not one confirmed by the link, and IGNCHK hands it back as the
    // bytes moved. An empty write therefore ends in NetZeroLength there.
    state->write.length = int32_t(data.size());
    return finishPosting(*state, state->write, state->writeEvent, mode, linkStatus);
}

Status IGNCHK(IoDirection direction, int32_t& length)
{
    length = 0;
    NetworkState* state = currentState();
    if (state == nullptr) {
        logicError();
        return NetFailed;
    }
    NetworkState::Direction& side = direction == IoDirection::Read ? state->read : state->write;
    // The flag is taken and the event reset before any of the returns below, so a posting can be
    // checked once: a second IGNCHK without a new read or write is a logic error, or NetLinkLost
    // if the link is gone.
    const bool posted = std::exchange(side.posted, false);
    (direction == IoDirection::Read ? state->readEvent : state->writeEvent).reset();
    if (state->failure != 0)
        return state->failure;
    const long operation = long(direction == IoDirection::Read);
    if (!posted) {
        IGTRAC("IGNCHK", "Check called but io unposted, rop=%ld", operation);
        logicError();
        return NetFailed;
    }
    IGTRAC("IGNCHK", "Net I/O End, rop=%ld, Len=%ld, Stat=0x%lX", operation, long(side.length),
           static_cast<unsigned long>(side.status));
    if (side.status != 0) {
        linkFailureText(*state, side.status);
        return NetFailed;
    }
    if (side.length == 0)
        return NetZeroLength;
    if (direction == IoDirection::Read)
        traceContents("IGNCHK", std::span(side.buffer, size_t(side.length)));
    length = side.length;
    return 0;
}

Status IGNCLO(CloseMode mode)
{
    NetworkState* state = currentState();
    IGTRAC("IGNCLO", "Close Net Ab=0x%lX, LCB=0x%lX FEV=0x%lX", static_cast<unsigned long>(mode == CloseMode::Abort),
           reinterpret_cast<unsigned long>(state != nullptr ? state->link.get() : nullptr),
           static_cast<unsigned long>(state != nullptr ? state->failure : 0));
    // Having nothing to close counts as success, so a caller can close without knowing whether an
    // open took place.
    if (state == nullptr || !state->link)
        return 0;
    const int32_t linkStatus = FNCLOSE(*state->link, mode);
    IGTRAC("IGNCLO", "Close Complete Rc=0x%lX", static_cast<unsigned long>(linkStatus));
    if (linkStatus != 0) {
        linkFailureText(*state, linkStatus);
        return NetFailed;
    }
    return 0;
}

void IGNREL(NetworkState** place)
{
    if (place != nullptr)
        *place = nullptr;
    TaskContext* context = currentTaskContext();
    if (context == nullptr || !context->network)
        return;
    // Ended explicitly with the trace flag left as it was, unlike in the destructor, which clears
    // the flag first.
    FNEND(context->network->link);
    context->network.reset();
}

} // namespace qn
