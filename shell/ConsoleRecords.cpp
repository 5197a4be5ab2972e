/*
 * Builds the wizard's list request and decodes the notice and the storage-manager list, bounding
 * the reads by the message's real length.
 */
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

std::array<char, sizeof(TMsgHeader)> qnListRequest()
{
    return {char(MT_QNLIST), 0, 0, 0};
}

std::vector<std::string> qnListNames(std::span<const char> message)
{
    if (message.size() < QNListEntriesOffset)
        return {};
    int32_t count = 0;
    // Assembling the count byte by byte keeps it independent of the host's byte order and of
    // alignment.
    for (size_t i = 0; i < 4; ++i)
        count |= int32_t(uint32_t(uint8_t(message[QNListCountOffset + i])) << (8 * i));
    // The division drops a cut-off last entry: a 70-byte message has 38 bytes from offset 32, so
    // at most 2 entries are read even when the count says 5.
    const size_t whole = (message.size() - QNListEntriesOffset) / QNListEntrySize;
    const size_t entries = count > 0 ? std::min(size_t(count), whole) : 0;
    std::vector<std::string> names;
    names.reserve(entries);
    for (size_t entry = 0; entry < entries; ++entry) {
        const auto name =
            message.subspan(QNListEntriesOffset + entry * QNListEntrySize + QNListNameOffset, QNListNameField);
        names.emplace_back(name.begin(), std::find(name.begin(), name.end(), '\0'));
    }
    return names;
}

} // namespace hgframe
