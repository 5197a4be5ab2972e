#include "platform/Result.h"

#include <cstring>

namespace platform {

namespace {

// strerror_r comes in two shapes (GNU returns the text, XSI fills the buffer); both are handled here.
[[maybe_unused]] const char* errorText(int result, const char* buffer)
{
    return result == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* errorText(const char* text, const char*)
{
    return text;
}

} // namespace

Error Error::fromErrno(int err, std::string context)
{
    char buffer[128] = {};
    const char* text = errorText(strerror_r(err, buffer, sizeof buffer), buffer);
    if (context.empty())
        return Error{err, text};
    return Error{err, std::move(context) + ": " + text};
}

} // namespace platform
