#include "server/links/odbc/QDRecords.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

namespace hgserver {

std::string_view requestSQLText(std::span<const std::byte> record)
{
    if (record.size() <= sizeof(TQDRequestRec))
        return {};
    const auto* text = reinterpret_cast<const char*>(record.data()) + sizeof(TQDRequestRec);
    const size_t room = record.size() - sizeof(TQDRequestRec);
    const void* nul = std::memchr(text, 0, room);
    return std::string_view(text, nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : room);
}

std::vector<std::byte> buildQDErrorRec(const TMsgHeader& request, int32_t code, std::string_view text)
{
    std::vector<std::byte> record(sizeof(TQDErrorRec) + text.size() + 1);
    TQDErrorRec head{request, code};
    std::memcpy(record.data(), &head, sizeof head);
    if (!text.empty())
        std::memcpy(record.data() + sizeof head, text.data(), text.size());
    return record;
}

int32_t descriptionEntrySize(int32_t columnSize)
{
    constexpr int32_t largest = std::numeric_limits<int32_t>::max();
    return columnSize > largest / 2 ? largest : std::max(columnSize, 0) * 2;
}

void appendQDEntry(std::vector<std::byte>& piece, int32_t columnNumber, int32_t sqlType, int32_t size,
                   std::string_view text)
{
    const TQDEntryHeader head{columnNumber, sqlType, size};
    const size_t at = piece.size();
    piece.resize(at + sizeof head + text.size() + 1);
    std::memcpy(piece.data() + at, &head, sizeof head);
    if (!text.empty())
        std::memcpy(piece.data() + at + sizeof head, text.data(), text.size());
    piece.back() = std::byte{0};
}

void writeQDReplyHead(std::span<std::byte> piece, const TMsgHeader& request, uint8_t sequence, int32_t token,
                      int32_t columnCount)
{
    assert(piece.size() >= sizeof(TQDReplyRec));
    TQDReplyRec head{request, 0, token, columnCount};
    head.Header.Sequence = sequence;
    std::memcpy(piece.data(), &head, sizeof head);
}

} // namespace hgserver
