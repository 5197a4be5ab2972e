/*
 * Reads the frame limit from the environment on the first call and keeps it for the life of the
 * process.
 */
#include "transport/TransportSettings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace transport {

namespace {

uint32_t readMaxFrameLength()
{
    const char* text = std::getenv("HELMGATE_NET_MAX_FRAME");
    if (text == nullptr)
        return DefaultMaxFrameLength;
    uint32_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    // Only a whole decimal number from 1 to INT32_MAX counts; "64k" stops at the k and gives the
    // default.
    if (error != std::errc() || stop != end || value == 0 || value > uint32_t(INT32_MAX))
        return DefaultMaxFrameLength;
    return value;
}

} // namespace

uint32_t maxFrameLength()
{
    static const uint32_t value = readMaxFrameLength();
    return value;
}

} // namespace transport
