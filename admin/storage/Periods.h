// The period edits of the settings dialogs (cycle, deactivate and expire, in days): the range each accepts and the
// text that refuses a value outside it.
//
// No Qt; no state.
#pragma once

#include <string>
#include <string_view>

namespace arkadmin::storage {

inline constexpr int kMaxExpireDays = 20000;
inline constexpr int kMaxPeriodDays = 10000; //!< cycle and deactivate

//! A whole number of days (grouping commas allowed) of at most `maximum`.
bool periodAccepted(std::string_view text, int maximum);
//! "Maximum \"<name>\" value is <maximum, grouped>. Please re-enter."
std::string periodRefusal(std::string_view name, int maximum);

} // namespace arkadmin::storage
