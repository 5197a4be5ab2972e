// A command reply cut into the console server's pieces (at most 16,372 bytes of text each, with their sequence
// codes), for the benchmarks that feed the browser's reply readers.
#pragma once

#include "admin/frame/ConsoleRecords.h"

#include <string>
#include <vector>

namespace bench {

inline constexpr size_t PieceText = 16372;

inline std::vector<arkadmin::Bytes> replyPieces(const std::string& text, uint16_t tag)
{
    std::vector<arkadmin::Bytes> records;
    for (size_t at = 0; at < text.size(); at += PieceText) {
        const std::string part = text.substr(at, PieceText);
        const bool first = at == 0;
        const bool last = at + PieceText >= text.size();
        const uint8_t sequence = first && last ? arkadmin::SEQ_ONLY
                                 : first       ? arkadmin::SEQ_FIRST
                                 : last        ? arkadmin::SEQ_LAST
                                               : arkadmin::SEQ_NEXT;
        arkadmin::Bytes record{arkadmin::MT_COMMAND, sequence, uint8_t(tag), uint8_t(tag >> 8)};
        record.resize(12, 0);
        record.insert(record.end(), part.begin(), part.end());
        record.push_back(0);
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace bench
