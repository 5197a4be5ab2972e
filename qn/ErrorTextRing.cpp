/*
 * Builds the texts that explain a failure and keeps the latest ones in the running task's ring
 * until they are read. IGERR1V has IGGTXTV build a text straight in the ring's next slot, traces
 * it, and only then commits the slot, which brings it within the reader's reach. IGENXT reads from
 * the first slot up to the last. IGEINI must have given the task its ring beforehand; without one
 * a text is still traced, but not kept.
 */
#include "qn/ErrorTextRing.h"

#include "qn/LinkLayer.h"
#include "qn/TaskContext.h"
#include "qn/TraceTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace qn {

namespace {

// The work buffer in which a text is built before it is stored.
constexpr size_t WorkBufferSize = 2688;
// The size of a ring, reported when it cannot be allocated.
constexpr long RingAllocationSize = 4176;

int nextIndex(int index)
{
    return (index + 1) % ErrorTextSlots;
}

ErrorTextRing* currentRing()
{
    TaskContext* context = currentTaskContext();
    return context != nullptr ? context->ring.get() : nullptr;
}

// Stores a built text: whole (with a newline added when it has none) when it fits, else cut and ended by "+\n".
size_t storeText(std::span<char> destination, std::string_view text)
{
    const size_t size = destination.size();
    if (size < 3) {
        if (size > 0)
            destination[0] = '\0';
        return 0;
    }
    const bool endsInNewline = !text.empty() && text.back() == '\n';
    size_t stored = 0;
    // Room is kept for the newline and the terminating zero, or for the zero alone when the text
    // brings its own newline. In a slot of 832, a text of 830 characters fits in any case and one
    // of 831 only if it ends in a newline; a longer one keeps its first 829 characters.
    if (text.size() <= size - 2 || (text.size() == size - 1 && endsInNewline)) {
        std::memcpy(destination.data(), text.data(), text.size());
        stored = text.size();
        if (!endsInNewline)
            destination[stored++] = '\n';
    } else {
        std::memcpy(destination.data(), text.data(), size - 3);
        stored = size - 3;
        destination[stored++] = '+';
        destination[stored++] = '\n';
    }
    destination[stored] = '\0';
    return stored;
}

} // namespace

// A format may use two values at most, an unsigned long and then a long, because IGGTXTV passes
// both for every status; a format that uses fewer ignores the rest.
const char* statusTextFormat(int32_t linkStatus)
{
    switch (linkStatus) {
    case VNSNOSYS:
        return "XIG122I QN Processor is not active on the Network.";
    case VNSNOLNK:
        return "XIG121I No Network Session OFFER from QN.";
    case VNSDISC:
    case VNSTMO:
        return "XIG123I Unexpected Disconnect of Network Link, Codes=0x%lX, %ld";
    case VNSSLIM:
        return "XIG124I Network Session Limit Exceeded";
    case VNSERR:
    case VNSOTHER:
        return "XIG125I Network function logical error, Codes=0x%lX, %ld";
    default:
        return "XIG128I Unknown Error Code 0x%lX.";
    }
}

bool ErrorTextRing::next(std::string_view& text)
{
    text = slot(m_first);
    // The last text comes with false as well, so a reader must use the text before it acts on the
    // result. As first stays where it is, another call gives the same text again.
    if (m_first == m_last)
        return false;
    m_first = nextIndex(m_first);
    return true;
}

void ErrorTextRing::commit(TextRole role)
{
    // first must be taken from next before next moves on. With next at 3, a FirstForCaller text
    // and then a Follow text leave first at 3, last at 0 and next at 1.
    if (role == TextRole::FirstForCaller)
        m_first = m_next;
    m_last = m_next;
    m_next = nextIndex(m_next);
}

ErrorTextRing* IGEINI()
{
    TaskContext* context = currentTaskContext();
    if (context == nullptr)
        return nullptr;
    try {
        context->ring = std::make_unique<ErrorTextRing>();
    } catch (const std::bad_alloc&) {
        context->ring.reset();
        IGTRAC("IGEINI", "XID193E Virtual Memory shortage; Cannot allocate %ld bytes for %s.", RingAllocationSize,
               "IGE STATIC");
        return nullptr;
    }
    return context->ring.get();
}

size_t IGGTXTV(std::span<char> destination, SystemErrorText systemError, StatusCodes codes, const char* format,
               va_list values)
{
    // Saved before any call here that could change errno.
    const int err = errno;
    char work[WorkBufferSize] = {};
    size_t length = 0;
    if (codes.linkStatus != 0) {
        const int written = std::snprintf(work, sizeof work, statusTextFormat(codes.linkStatus),
                                          static_cast<unsigned long>(codes.linkStatus), codes.code);
        // snprintf returns the length the whole text would have had, or a negative value on
        // failure, so it is brought into the range 0 to 2687.
        length = std::min(size_t(std::max(written, 0)), sizeof work - 1);
    } else if (systemError == SystemErrorText::Yes) {
        char buffer[512] = {};
        // The GNU strerror_r may return a text of its own and leave the buffer unused, so only the
        // result is read.
        const std::string_view text = strerror_r(err, buffer, sizeof buffer);
        if (text.size() >= sizeof work - 1) {
            std::memcpy(work, text.data(), sizeof work - 2);
            work[sizeof work - 2] = '+';
            length = sizeof work - 1;
        } else {
            std::memcpy(work, text.data(), text.size());
            length = text.size();
        }
    }
    if (format != nullptr) {
        if (length > 0 && length < sizeof work - 1)
            work[length++] = ' ';
        const int written = std::vsnprintf(work + length, sizeof work - length, format, values);
        length = std::min(length + size_t(std::max(written, 0)), sizeof work - 1);
    }
    return storeText(destination, std::string_view(work, length));
}

size_t IGGTXT(std::span<char> destination, SystemErrorText systemError, StatusCodes codes, const char* format, ...)
{
    va_list values;
    va_start(values, format);
    const size_t stored = IGGTXTV(destination, systemError, codes, format, values);
    va_end(values);
    return stored;
}

void IGERR1V(TextRole role, SystemErrorText systemError, StatusCodes codes, const char* format, va_list values)
{
    ErrorTextRing* ring = currentRing();
    std::array<char, ErrorTextSize> scratch{};
    const std::span<char> slot = ring != nullptr ? ring->slotToWrite() : std::span<char>(scratch);
    // The values may be walked twice, once for the slot and once for the trace, and a va_list
    // cannot be reused after the first walk.
    va_list copy;
    va_copy(copy, values);
    if (codes.linkStatus != 0 || systemError == SystemErrorText::Yes) {
        IGGTXTV(slot, systemError, codes, nullptr, copy);
        IGTRAC("IGERR1", "%s", slot.data());
    } else {
        IGGTXTV(slot, SystemErrorText::No, {}, format, copy);
        IGTRAC("IGERR1", "No status codes supplied");
    }
    va_end(copy);
    if (format != nullptr)
        IGTRACV("IGERR2", format, values);
    if (ring != nullptr)
        ring->commit(role);
}

void IGERR1(TextRole role, SystemErrorText systemError, StatusCodes codes, const char* format, ...)
{
    va_list values;
    va_start(values, format);
    IGERR1V(role, systemError, codes, format, values);
    va_end(values);
}

bool IGENXT(std::string_view& text)
{
    ErrorTextRing* ring = currentRing();
    if (ring == nullptr) {
        text = {};
        return false;
    }
    return ring->next(text);
}

} // namespace qn
