// The records of the serial-port and chat requests that the console sessions answer: the port list reply, and the
// builders of the requests as the terminal windows send them (for the tests and simulators). The attach and port
// data records themselves are those of the port threads (SerialPortRecords.h).
#pragma once

#include "server/core/ConsoleProtocol.h"
#include "server/core/SerialPortRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace hgserver {

//! The most entries of a port list.
inline constexpr size_t COMMLIST_MAX_ENTRIES = 10;

#pragma pack(push, 1)

//! One entry of the port list.
struct TCommListEntry
{
    int32_t Users;      //!< windows attached
    int32_t PortHandle; //!< the handle to attach with; 0 for the label printer
    char Description[21];
};

//! Type 4 reply: 8 + 29 × Count bytes.
struct TCommListRec
{
    TMsgHeader Header;
    uint32_t Count;
    TCommListEntry Entries[COMMLIST_MAX_ENTRIES];
};

#pragma pack(pop)

static_assert(sizeof(TCommListEntry) == 29 && offsetof(TCommListEntry, Description) == 8);
static_assert(offsetof(TCommListRec, Entries) == 8 && sizeof(TCommListRec) == 298);

inline constexpr size_t commListLength(size_t count)
{
    return 8 + sizeof(TCommListEntry) * count;
}

inline std::vector<std::byte> buildPortListRequest(uint16_t formId)
{
    const TMsgHeader header{MT_COMMLIST, 0, formId};
    return recordBytes(header, sizeof header);
}

inline std::vector<std::byte> buildPortAttachRequest(uint16_t formId, int32_t portHandle, uint8_t op)
{
    TPortAttachRec record{};
    record.Header = TMsgHeader{MT_PORTATTACH, 0, formId};
    record.PortHandle = portHandle;
    record.Op = op;
    return recordBytes(record, sizeof record);
}

//! Keystrokes or chat text: 12 + the bytes (at most 255).
inline std::vector<std::byte> buildPortDataRequest(uint16_t formId, int32_t portHandle, std::string_view data)
{
    const size_t count = std::min<size_t>(data.size(), 255);
    TPortDataRec record{};
    record.Header = TMsgHeader{MT_PORTDATA, 0, formId};
    record.PortHandle = portHandle;
    record.Count = static_cast<int32_t>(count);
    if (count > 0)
        std::memcpy(record.Data, data.data(), count);
    return recordBytes(record, 12 + count);
}

} // namespace hgserver
