#include "actlog/LogText.h"

#include "platform/ThreadMessages.h"

#include <mutex>
#include <string>

namespace actlog2 {

namespace {

// One set read as a whole: an attach on another thread may change them while a worker sends.
struct LogTarget
{
    uint32_t window = 0;
    uint32_t message = 0;
    int32_t level = 0;
};

std::mutex s_targetLock;
LogTarget s_target; // guarded by s_targetLock

LogTarget currentTarget()
{
    std::lock_guard guard(s_targetLock);
    return s_target;
}

constexpr int32_t EveryTextLevel = 3;

} // namespace

void setLogTarget(uint32_t window, uint32_t message, int32_t level)
{
    std::lock_guard guard(s_targetLock);
    s_target = LogTarget{window, message, level};
}

void LogText(std::string_view text, TextKind kind) noexcept
{
    const LogTarget target = currentTarget(); // the lock is released before the text goes out
    if (kind == TextKind::Information && target.level != EveryTextLevel)
        return;
    if (target.window == 0)
        return;
    try {
        const std::string terminated(text);
        platform::sendMessage(target.window, target.message, 0, reinterpret_cast<intptr_t>(terminated.c_str()));
    } catch (...) {
        // A text that cannot be sent is lost; the work goes on.
    }
}

} // namespace actlog2
