// What the shell itself reads of the console messages: the 4-byte header that every message begins with, and the
// server's notice, which the shell shows instead of handing it to a plug-in. The plug-ins read all other records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace hgframe {

#pragma pack(push, 1)
//! The header of every console message, little-endian.
struct TMsgHeader
{
    uint8_t MsgType;
    uint8_t Sequence; //!< piece code of multi-piece replies
    uint16_t FormId;  //!< the request tag, echoed in every reply
};
#pragma pack(pop)
static_assert(sizeof(TMsgHeader) == 4);

inline constexpr uint8_t MT_NOTICE = 14;
//! The notice text of TNoticeRec: a 255-byte field at offset 4, NUL-terminated when shorter.
inline constexpr size_t NoticeTextOffset = 4;
inline constexpr size_t NoticeTextField = 255;

inline bool isNotice(std::span<const char> message)
{
    return !message.empty() && uint8_t(message[0]) == MT_NOTICE;
}

//! The notice text: from offset 4 to its first NUL, at most 255 characters, never past the message's end.
std::string noticeText(std::span<const char> message);

} // namespace hgframe
