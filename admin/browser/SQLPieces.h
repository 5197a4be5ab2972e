// The piece codes of a multi-piece reply as the browser's readers test them.
#pragma once

#include "admin/frame/ConsoleRecords.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace arkadmin {

//! Where the values of a later piece start (the first piece has the column descriptions before them).
inline constexpr size_t kLaterPieceValues = 16;

inline uint8_t pieceCode(std::span<const uint8_t> message)
{
    return message.size() > 1 ? message[1] : SEQ_ONLY;
}

//! The first or only piece: it carries the column count and descriptions.
inline bool firstPiece(std::span<const uint8_t> message)
{
    const uint8_t sequence = pieceCode(message);
    return sequence == SEQ_ONLY || sequence == SEQ_FIRST;
}

inline bool lastPiece(std::span<const uint8_t> message)
{
    const uint8_t sequence = pieceCode(message);
    return sequence == SEQ_ONLY || sequence == SEQ_LAST;
}

} // namespace arkadmin
