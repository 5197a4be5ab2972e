// The console messages as the administration plug-in builds and reads them: the 4-byte header of every message,
// the requests it sends (sign-on and sign-off, command text, status request, SQL request) and bounded readers for
// what it receives. The plug-in keeps its own copy of these layouts: it links nothing of the console server.
//
// Every integer is little-endian. Requests are built zero-filled at their exact length. Every reader takes the
// bytes as delivered and never reads past their end: a field the message is too short to hold reads as absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

// Message types.
inline constexpr uint8_t MT_STATUS = 0;
inline constexpr uint8_t MT_SIGNON = 1;
inline constexpr uint8_t MT_COMMAND = 2; //!< also a serial port's output
inline constexpr uint8_t MT_PORTATTACH = 3;
inline constexpr uint8_t MT_COMMLIST = 4;
inline constexpr uint8_t MT_PORTDATA = 5; //!< keys for a serial port, and its output
inline constexpr uint8_t MT_PRNLABEL = 6; //!< a label job for the server's label printer, and its completion
inline constexpr uint8_t MT_QNLIST = 12;
inline constexpr uint8_t MT_PUSH = 13;
inline constexpr uint8_t MT_QDNAMES = 64;
inline constexpr uint8_t MT_QDCONNECT = 65;
inline constexpr uint8_t MT_QDREQUEST = 66;

// Piece codes (header field Sequence) of multi-piece replies.
inline constexpr uint8_t SEQ_ONLY = 0;
inline constexpr uint8_t SEQ_FIRST = 1;
inline constexpr uint8_t SEQ_LAST = 2;
inline constexpr uint8_t SEQ_NEXT = 3;

// Codes of the server's status record.
inline constexpr int32_t SC_QN_DISCONNECTED = 17000;
inline constexpr int32_t SC_CMD_ABORTED = 17001;
inline constexpr int32_t SC_MSG_TOO_LONG = 17002;
inline constexpr int32_t SC_UNKNOWN_TYPE = 17003;

// Codes of a command request.
inline constexpr int32_t CMD_TEXT = 0;
inline constexpr int32_t CMD_REFRESH_ALL = -1;
inline constexpr int32_t CMD_REFRESH_DEVICES = -2;

// Sign-on record: the operation of a request.
inline constexpr uint8_t SO_SIGNOFF = 0;
inline constexpr uint8_t SO_SIGNON = 1;

// SQL request kinds.
inline constexpr int32_t SQL_STATEMENT = 1; //!< run without a result set
inline constexpr int32_t SQL_QUERY = 2;     //!< result rows are returned

//! The most text characters a command reply may claim (the plug-in's reply buffer).
inline constexpr int32_t kMaxCommandText = 32754;

// Port attach operations (request) and results (echo) of TPortAttachRec.
inline constexpr uint8_t PA_ATTACH = 1;
inline constexpr uint8_t PA_DETACH = 2;
inline constexpr uint8_t PA_ATTACHED = 3;
inline constexpr uint8_t PA_REFUSED = 4;
//! The most key bytes the server takes in one keys record.
inline constexpr size_t kMaxPortKeys = 255;

#pragma pack(push, 1)
struct TMsgHeader
{
    uint8_t MsgType;
    uint8_t Sequence; //!< piece code of multi-piece replies, else 0
    uint16_t FormId;  //!< the request tag, echoed in every reply
};

//! Sign-on and sign-off, both ways; the echo carries the result in Op.
struct TSignonRec
{
    TMsgHeader Header;
    char Account[13];
    char Password[33];
    uint8_t Op;
    char QNName[8];
};

//! Attach to or detach from a serial port, both ways; the echo carries the result in Op.
struct TPortAttachRec
{
    TMsgHeader Header;
    int32_t PortHandle; //!< the server's identifier of the port
    uint8_t Op;
};

//! The head of a port's output (type 2 or 5) and of a keys record (type 5): Count bytes follow at 12.
struct TPortDataRec
{
    TMsgHeader Header;
    int32_t PortHandle;
    int32_t Count;
};
#pragma pack(pop)

static_assert(sizeof(TMsgHeader) == 4);
static_assert(sizeof(TPortAttachRec) == 9 && offsetof(TPortAttachRec, Op) == 8);
static_assert(sizeof(TPortDataRec) == 12 && offsetof(TPortDataRec, Count) == 8);
static_assert(sizeof(TSignonRec) == 59);
static_assert(offsetof(TSignonRec, Account) == 4 && offsetof(TSignonRec, Password) == 17);
static_assert(offsetof(TSignonRec, Op) == 50 && offsetof(TSignonRec, QNName) == 51);

inline constexpr size_t kStatusCodeOffset = 4;
inline constexpr size_t kCommandTextLengthOffset = 8;
inline constexpr size_t kCommandTextOffset = 12;
inline constexpr size_t kStatusRequestLength = 13;
inline constexpr size_t kSQLTextOffset = 16;

using Bytes = std::vector<uint8_t>;

//! A command request: type 2, the code at 4, the text's length with its NUL at 8, the text from 12 and a NUL.
Bytes buildCommandRequest(uint16_t formId, int32_t code, std::string_view text);
//! A status request (CMD_REFRESH_ALL or CMD_REFRESH_DEVICES): 13 bytes, text length 0 and one zero byte.
Bytes buildStatusRequest(uint16_t formId, int32_t code);
//! An SQL request: type 66, kind at 4, connection id at 8, row limit at 12, the statement from 16 and a NUL.
Bytes buildSQLRequest(uint16_t formId, int32_t kind, int32_t connectionId, int32_t rowLimit, std::string_view sql);
//! A sign-on (SO_SIGNON) or sign-off (SO_SIGNOFF) record of 59 bytes; texts cut to their fields.
Bytes buildSignonRecord(uint16_t formId, std::string_view account, std::string_view password, uint8_t op,
                        std::string_view qnName);

//! The 9-byte attach (PA_ATTACH) or detach (PA_DETACH) record of a port.
Bytes buildPortAttachRecord(uint16_t formId, int32_t portHandle, uint8_t op);
//! A keys record (type 5) with at most kMaxPortKeys of the bytes.
Bytes buildPortKeysRecord(uint16_t formId, int32_t portHandle, std::string_view keys);
//! Whether an attach echo says the port is attached; an echo under 9 bytes does not.
bool portAttached(std::span<const uint8_t> message);
//! The output bytes of a port record: at most what was delivered after byte 12; none for a negative count.
std::span<const uint8_t> portData(std::span<const uint8_t> message);

//! Overwrites the bytes with zeros in a way the compiler keeps (buffers that held a password).
void wipe(std::span<uint8_t> bytes) noexcept;

// Label jobs (TPrnLabelRec, 77 bytes: a zero status area from byte 4, the volume id from byte 36 with its NUL)
// and their completion (TPrnLabelStatusRec: the tape status at byte 12, the printer status at byte 21).
inline constexpr size_t kPrnLabelLength = 77;
inline constexpr size_t kPrnLabelTextOffset = 36;
inline constexpr size_t kPrnLabelMaxText = 40;
inline constexpr size_t kPrnLabelTapeStatusOffset = 12;
inline constexpr size_t kPrnLabelPrinterStatusOffset = 21;
//! A label job for the volume id (at most kPrnLabelMaxText characters are kept).
Bytes buildPrnLabelRecord(uint16_t formId, std::string_view volumeId);
//! The tape and printer status of a label completion; a byte the message is too short to hold reads as 0.
struct PrnLabelStatus
{
    uint8_t tape = 0;
    uint8_t printer = 0;
};
PrnLabelStatus readPrnLabelStatus(std::span<const uint8_t> message);

//! The header of a received message; std::nullopt when it is shorter than 4 bytes.
std::optional<TMsgHeader> readHeader(std::span<const uint8_t> message);
//! The 32-bit little-endian integer at the offset; std::nullopt when the message ends before it.
std::optional<int32_t> readInt32(std::span<const uint8_t> message, size_t offset);
//! The text from the offset to its NUL or to the message's end; empty when the message ends before the offset.
std::string readText(std::span<const uint8_t> message, size_t offset);
//! The text of a command reply (from byte 12).
inline std::string replyText(std::span<const uint8_t> message)
{
    return readText(message, kCommandTextOffset);
}

} // namespace arkadmin
