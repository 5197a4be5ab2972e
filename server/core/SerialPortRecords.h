// The console records of the serial operator consoles that the port threads build and the session code answers
// with: the port output and keystroke record, the attach record, the operator-message push, and the attach slot
// of a port. The port thread's own bits of its flag word are here too.
#pragma once

#include "server/core/ConsoleProtocol.h"

#include <cstddef>
#include <cstdint>

namespace hgserver {

// The port thread's own bits of its Flags word (the definition's bits are in SerialPortDefinition.h).
inline constexpr uint32_t SPF_BANNER = 0x08;    //!< the port log's banner is still to be written
inline constexpr uint32_t SPF_LINESTART = 0x10; //!< the port log is at the start of a line

// Attach operations (request) and results (reply) of TPortAttachRec.
inline constexpr uint8_t PA_ATTACH = 1;
inline constexpr uint8_t PA_DETACH = 2; //!< every value other than PA_ATTACH detaches
inline constexpr uint8_t PA_ATTACHED = 3;
inline constexpr uint8_t PA_REFUSED = 4;

//! Kinds of pushed documents (byte 4 of a type-13 record).
inline constexpr uint8_t PUSH_OPERMSG = 3;

//! The attach slots of one port.
inline constexpr size_t PORT_SLOT_COUNT = 10;
//! The data room of a port record: what one read of the port may bring.
inline constexpr size_t PORT_DATA_SIZE = 16372;
//! The bytes a port keeps of its recent output for the replay to an attaching window.
inline constexpr size_t HOLD_BUFFER_SIZE = 16371;

#pragma pack(push, 1)

//! One attached terminal window: its session's transport connection and the request tag of the window.
struct TPortSlot
{
    uint16_t NetId;
    uint16_t FormId;
};

//! Type 2 (port output, server to client) and type 5 (keystrokes or chat, both ways): length 12 + Count.
struct TPortDataRec
{
    TMsgHeader Header;
    int32_t PortHandle; //!< the port, or the chat pseudo-port
    int32_t Count;      //!< bytes in Data
    std::byte Data[PORT_DATA_SIZE];
};

//! Type 3, 9 bytes both ways: attach to or detach from a port; the reply is the request with Result over Op.
struct TPortAttachRec
{
    TMsgHeader Header;
    int32_t PortHandle;
    uint8_t Op; //!< request: PA_ATTACH or PA_DETACH; reply: PA_ATTACHED or PA_REFUSED
};

#pragma pack(pop)

static_assert(sizeof(TPortSlot) == 4);
static_assert(offsetof(TPortDataRec, PortHandle) == 4 && offsetof(TPortDataRec, Count) == 8);
static_assert(offsetof(TPortDataRec, Data) == 12 && sizeof(TPortDataRec) == 16384);
static_assert(sizeof(TPortAttachRec) == 9 && offsetof(TPortAttachRec, Op) == 8);

//! The length of a type-13 operator-message push of a text of count characters: header, kind, text, NUL.
inline constexpr size_t operMsgPushLength(size_t count)
{
    return count + 6;
}

} // namespace hgserver
