// The two small utilities of the general services: a wait in hundredths of a second and an environment lookup.
//
// Threading: any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

namespace qn {

//! The longest wait: 24 hours.
inline constexpr int32_t LongestWait = 8'640'000;

//! How long IGWAIT(hundredths) sleeps: nothing for 0 or less, at most 24 hours.
std::chrono::milliseconds waitDuration(int32_t hundredths);
//! Sleeps for the given hundredths of a second.
void IGWAIT(int32_t hundredths);
//! Copies the value of the environment variable into the buffer (NUL-terminated) when it has fewer characters than
//! the buffer's size and returns its length. A variable that is not set gives -1 and leaves the buffer as it was;
//! a value that is too long gives -1 and an empty buffer.
int32_t IGGENV(std::span<char> buffer, std::string_view name);

} // namespace qn
