// What the shell itself reads and writes of the console messages: the 4-byte header that every message begins
// with, the server's notice, which the shell shows instead of handing it to a plug-in, and the storage-manager list
// that the configuration wizard asks for. The plug-ins read all other records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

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

inline constexpr uint8_t MT_QNLIST = 12;
//! The storage-manager list reply: signed 32-bit count at 28, entries of 15 bytes from 32, in each the name in 7
//! bytes at entry offset 8.
inline constexpr size_t QNListCountOffset = 28;
inline constexpr size_t QNListEntriesOffset = 32;
inline constexpr size_t QNListEntrySize = 15;
inline constexpr size_t QNListNameOffset = 8;
inline constexpr size_t QNListNameField = 7;

//! The wizard's list request: the header alone, type 12, sequence 0, FormId 0.
std::array<char, sizeof(TMsgHeader)> qnListRequest();
//! The storage-manager names of a list reply, in the server's order: each ends at its first NUL or after 7
//! characters. Only entries that lie whole inside the message are read, whatever the count claims; a negative
//! count or a message too short to hold one gives none.
std::vector<std::string> qnListNames(std::span<const char> message);

} // namespace hgframe
