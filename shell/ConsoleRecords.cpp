#include "shell/ConsoleRecords.h"

#include <algorithm>

namespace hgframe {

std::string noticeText(std::span<const char> message)
{
    if (message.size() <= NoticeTextOffset)
        return {};
    const std::span<const char> field = message.subspan(NoticeTextOffset);
    const auto limit = field.begin() + std::ptrdiff_t(std::min(field.size(), NoticeTextField));
    return std::string(field.begin(), std::find(field.begin(), limit, '\0'));
}

} // namespace hgframe
