// The session orders that the exported requests queue for a session's command-link task, and the responses the
// task writes back: the argument records that follow the order header, and the response records that follow the
// response header. Names are blank-padded to their fields, without terminator.
//
// Threading: none; plain records.
#pragma once

#include "qn/ClientConfig.h"
#include "qn/OrderBlock.h"
#include "qn/Status.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string.h>
#include <string_view>

namespace qn {

inline constexpr uint16_t OrderCommandInterface = 107;
inline constexpr uint16_t OrderDeleteFile = 108;
inline constexpr uint16_t OrderAbort = 104;

// Field widths of the session orders.
inline constexpr size_t AccountWidth = 12;
inline constexpr size_t PasswordWidth = 32;
inline constexpr size_t NameWidth = 8; // groups, file and volume sets, file passwords
inline constexpr size_t FileNameWidth = 56;
//! The longest command text an order carries.
inline constexpr size_t CommandTextLimit = 255;
//! The longest line of a command-interface response.
inline constexpr size_t ResponseLineLimit = 400;

#pragma pack(push, 1)

struct ConnectArguments
{
    char account[AccountWidth];
    char password[PasswordWidth];
    char qnName[QnNameWidth];
};
static_assert(sizeof(ConnectArguments) == 50);

struct ConnectResponse
{
    char defaultGroup[NameWidth];
    char defaultFileSet[NameWidth];
    char defaultVolumeSet[NameWidth];
    int32_t sessionLevel;
    int32_t ver;
};
static_assert(sizeof(ConnectResponse) == 32);

struct CommandArguments
{
    int32_t bufferSize;
    int16_t textLength;
    char text[CommandTextLimit + 1]; //!< with its NUL
};
static_assert(sizeof(CommandArguments) == 262);

//! The head of a command-interface response; the line follows it.
struct CommandResponse
{
    int32_t lineLength;
    int32_t status;
    int32_t severity;
    uint8_t endFlag;
    uint8_t promptFlag;
    uint8_t suppressFlag;
};
static_assert(sizeof(CommandResponse) == 15);

struct DeleteArguments
{
    char fileName[FileNameWidth];
    int32_t fileVersion;
    char fileDeletePassword[NameWidth];
    char group[NameWidth];
    char groupDeletePassword[NameWidth];
    int32_t wait;
};
static_assert(sizeof(DeleteArguments) == 88);

#pragma pack(pop)

//! The order length of an order whose arguments are the record.
template <typename Arguments> constexpr int32_t orderLengthOf()
{
    return int32_t(OrderHeaderSize + sizeof(Arguments));
}

//! Reads a record from bytes that may be shorter than it (the rest reads as zero).
template <typename Record> Record readRecord(std::span<const std::byte> bytes)
{
    Record record{};
    // Copied byte by byte through a view of the record, so that the optimiser's bounds check sees the record's
    // own size and not the (larger) source buffer.
    auto* target = reinterpret_cast<std::byte*>(&record);
    const size_t count = std::min(bytes.size(), sizeof record);
    for (size_t i = 0; i < count; ++i)
        target[i] = bytes[i];
    return record;
}

//! A blank-padded field as text, without its trailing blanks.
inline std::string_view paddedText(const char* field, size_t width)
{
    std::string_view text(field, width);
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

//! Overwrites memory that held a secret so that the compiler cannot drop the writes.
inline void wipeSecret(void* memory, size_t size)
{
    ::explicit_bzero(memory, size);
}

//! Wipes a record that holds secrets when it goes out of scope, whichever way the scope is left.
template <typename Record> class WipedOnExit
{
public:
    explicit WipedOnExit(Record& record) : m_record(record) {}
    ~WipedOnExit() { wipeSecret(&m_record, sizeof m_record); }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

private:
    Record& m_record;
};

} // namespace qn
