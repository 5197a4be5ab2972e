/*
 * Provides a capped sleep and a bounded copy of an environment variable.
 */
#include "qn/GeneralServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace qn {

std::chrono::milliseconds waitDuration(int32_t hundredths)
{
    if (hundredths <= 0)
        return std::chrono::milliseconds(0);
    // Capping comes before the conversion to milliseconds: 250 gives 2500, and anything above
    // LongestWait gives 86,400,000.
    return std::chrono::milliseconds(int64_t(std::min(hundredths, LongestWait)) * 10);
}

void IGWAIT(int32_t hundredths)
{
    const auto duration = waitDuration(hundredths);
    if (duration.count() > 0)
        std::this_thread::sleep_for(duration);
}

int32_t IGGENV(std::span<char> buffer, std::string_view name)
{
    // The copy supplies the terminating NUL that a string_view need not have.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr)
        return -1;
    const size_t length = std::strlen(value);
    // Equality fails too, because the NUL needs a place: 8 characters of buffer hold a value of at
    // most 7.
    if (length >= buffer.size()) {
        if (!buffer.empty())
            buffer[0] = '\0';
        return -1;
    }
    std::memcpy(buffer.data(), value, length + 1);
    return int32_t(length);
}

} // namespace qn
