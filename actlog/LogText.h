// The library's log texts: one log window, message number and level for the whole library, set by every attach.
// A text is sent synchronously from the thread that produces it; callers never hold a lock while sending.
#pragma once

#include <cstdint>
#include <string_view>

namespace actlog2 {

enum class TextKind
{
    Error,
    Information,
};

//! The log settings of the latest attach.
void setLogTarget(uint32_t window, uint32_t message, int32_t level);

//! Sends the text when its kind is an error or the level is 3. Never raises.
void LogText(std::string_view text, TextKind kind) noexcept;

inline void logError(std::string_view text) noexcept
{
    LogText(text, TextKind::Error);
}
inline void logInformation(std::string_view text) noexcept
{
    LogText(text, TextKind::Information);
}

} // namespace actlog2
