// Settings of the transport that callers do not pass: read once per process from the environment.
#pragma once

#include <cstdint>

namespace transport {

//! The longest frame body a reader allocates: HELMGATE_NET_MAX_FRAME (bytes), else 64 MiB. A longer frame ends
//! its connection instead.
uint32_t maxFrameLength();

inline constexpr uint32_t DefaultMaxFrameLength = 64u * 1024 * 1024;

} // namespace transport
