// The error-text ring of a task: the texts that explain a failure, kept until the task hands them to the caller's
// message store. Four slots of 832 characters, each text ending in a newline; "first" is the slot of the first
// text the caller is to be given, "last" the most recent one, "next" the one written next.
//
// Threading: a ring belongs to one task; the IG* routines act on the ring of the task running in this thread.
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qn {

inline constexpr size_t ErrorTextSize = 832;
inline constexpr int ErrorTextSlots = 4;

enum class TextRole
{
    Follow,         //!< the text follows the ones already given to the caller
    FirstForCaller, //!< the caller's texts start with this one
};

enum class SystemErrorText
{
    No,
    Yes, //!< use the run-time library's text of the current error number (errno)
};

//! A link status (0: none) with the second code that its status text shows.
struct StatusCodes
{
    int32_t linkStatus = 0;
    long code = 0;
};

class ErrorTextRing
{
public:
    //! The text of slot first; false when it is the last text (first = last), else first moves on.
    bool next(std::string_view& text);

    std::string_view slot(int index) const { return m_texts[size_t(index)].data(); }
    int first() const { return m_first; }
    int last() const { return m_last; }
    int nextSlot() const { return m_next; }
    //! The slot that record() writes, for building a text in place.
    std::span<char> slotToWrite() { return m_texts[size_t(m_next)]; }
    //! Makes the text built in slotToWrite() the newest and moves next on.
    void commit(TextRole role);

private:
    std::array<std::array<char, ErrorTextSize>, ErrorTextSlots> m_texts{};
    int m_first = 0;
    int m_last = 0;
    int m_next = 0;
};

//! Creates the running task's ring in the thread's ring slot; null (the slot stays empty) when there is no memory.
ErrorTextRing* IGEINI();
//! Records one text in the running task's ring: with a link status or the system-error flag, the text for that
//! status or error (the formatted message goes only to the trace); otherwise the formatted message.
void IGERR1(TextRole role, SystemErrorText systemError, StatusCodes codes, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
//! IGERR1 with the values as a va_list (format may be null).
void IGERR1V(TextRole role, SystemErrorText systemError, StatusCodes codes, const char* format, va_list values);
//! The next-text reader of the running task's ring (false also when the thread has no ring).
bool IGENXT(std::string_view& text);
//! Builds one text into the destination: the status or system-error text, then a blank and the formatted message;
//! a text that does not fit ends in "+\n". Every stored text ends in a newline. The result is the number of
//! characters stored (at most size - 1).
size_t IGGTXT(std::span<char> destination, SystemErrorText systemError, StatusCodes codes, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
//! IGGTXT with the values as a va_list; a null format builds the status or system-error text alone.
size_t IGGTXTV(std::span<char> destination, SystemErrorText systemError, StatusCodes codes, const char* format,
               va_list values);

//! The fixed text that a link status gives in the ring (XIG121I to XIG128I), before formatting.
const char* statusTextFormat(int32_t linkStatus);

} // namespace qn
