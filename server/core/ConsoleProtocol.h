// The console message protocol between the console clients and the console server: one record per transport
// message, each beginning with the 4-byte TMsgHeader whose type byte selects the layout.
//
// Records are packed and little-endian. A text field of N characters holds at most N-1 characters and a NUL.
// Records are built zero-filled at their full size, filled field by field and sent with their exact length; a
// received record is read into a zero-filled record, so fields beyond its received length read as zero.
//
// The records of the serial-port, file-transfer, push, label, administration and relational-database families
// have their own headers; this one holds the header, the message types, the length limits, the status codes and
// the records of status, cancel, sign-on, command, storage-manager list and notice.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

static_assert(std::endian::native == std::endian::little, "the records are laid out little-endian");

// Message types.
inline constexpr uint8_t MT_STATUS = 0;       //!< status (server) or cancel (client)
inline constexpr uint8_t MT_SIGNON = 1;       //!< sign-on and sign-off
inline constexpr uint8_t MT_COMMAND = 2;      //!< command text, command reply, serial-port output
inline constexpr uint8_t MT_PORTATTACH = 3;   //!< attach to or detach from a serial port
inline constexpr uint8_t MT_COMMLIST = 4;     //!< serial-port list
inline constexpr uint8_t MT_PORTDATA = 5;     //!< keys for a port, chat text, chat echo
inline constexpr uint8_t MT_PRNLABEL = 6;     //!< label printing
inline constexpr uint8_t MT_FXOPEN = 7;       //!< file transfer: open
inline constexpr uint8_t MT_FXREAD = 8;       //!< file transfer: read request and data
inline constexpr uint8_t MT_FXWRITE = 9;      //!< file transfer: write
inline constexpr uint8_t MT_FXCLOSE = 10;     //!< file transfer: close
inline constexpr uint8_t MT_FXABORT = 11;     //!< file transfer: abort
inline constexpr uint8_t MT_QNLIST = 12;      //!< storage-manager list
inline constexpr uint8_t MT_PUSH = 13;        //!< pushed documents (server to client)
inline constexpr uint8_t MT_NOTICE = 14;      //!< notice for the user (server to client)
inline constexpr uint8_t MT_ADMCONFIG = 32;   //!< administration: configuration
inline constexpr uint8_t MT_ADMUPDATE = 33;   //!< administration: configuration update or restore
inline constexpr uint8_t MT_ADMSTATS = 34;    //!< administration: statistics
inline constexpr uint8_t MT_ADMENTRY = 35;    //!< administration: client list
inline constexpr uint8_t MT_ADMDEBUG = 36;    //!< administration: a log line (server to client)
inline constexpr uint8_t MT_ADMCALLHOME = 37; //!< administration: call-home settings
inline constexpr uint8_t MT_QDNAMES = 64;     //!< relational database: database names
inline constexpr uint8_t MT_QDCONNECT = 65;   //!< relational database: connect
inline constexpr uint8_t MT_QDREQUEST = 66;   //!< relational database: request and reply
inline constexpr uint8_t MT_QDCANCEL = 67;    //!< relational database: cancel

// Piece codes of multi-piece replies (field Sequence).
inline constexpr uint8_t SEQ_ONLY = 0;
inline constexpr uint8_t SEQ_FIRST = 1;
inline constexpr uint8_t SEQ_LAST = 2;
inline constexpr uint8_t SEQ_NEXT = 3;

//! The server's interface level (storage-manager list, byte 1 of every administration reply).
inline constexpr uint8_t SERVER_IFACE_LEVEL = 22;

// Status codes of TStatusRec and their texts.
inline constexpr int32_t SC_QN_DISCONNECTED = 17000;
inline constexpr int32_t SC_CMD_ABORTED = 17001;
inline constexpr int32_t SC_MSG_TOO_LONG = 17002;
inline constexpr int32_t SC_UNKNOWN_TYPE = 17003;
inline constexpr int32_t SC_NOT_AUTHORISED = 17004; //!< an administration request on a session that may not
inline constexpr std::string_view SC_CMD_ABORTED_TEXT = "Command aborted";
inline constexpr std::string_view SC_MSG_TOO_LONG_TEXT = "Message too long";
inline constexpr std::string_view SC_UNKNOWN_TYPE_TEXT = "Unknown message type received at Server";
inline constexpr std::string_view SC_NOT_AUTHORISED_TEXT = "Administration is not allowed on this connection";

// Sign-on operations (request) and results (reply).
inline constexpr uint8_t SO_SIGNOFF = 0;
inline constexpr uint8_t SO_SIGNON = 1;
inline constexpr uint8_t SIGNON_OK = 0;
inline constexpr uint8_t SIGNON_REJECTED = 2;
inline constexpr uint8_t SIGNON_QNDOWN = 5;

// Command codes of TCommandRec.
inline constexpr int32_t CMD_TEXT = 0;
inline constexpr int32_t CMD_REFRESH_ALL = -1;
inline constexpr int32_t CMD_REFRESH_DEVICES = -2;
inline constexpr int32_t CMD_REFRESH_MONITOR = -3;

// Length limits of requests: the largest length the server accepts.
inline constexpr int32_t MAX_PORTDATA_LENGTH = 267;    //!< type 5
inline constexpr int32_t MAX_FILEXFER_LENGTH = 31752;  //!< types 7 to 11
inline constexpr int32_t MAX_QDREQUEST_LENGTH = 32767; //!< type 66
inline constexpr int32_t MAX_ADMUPDATE_LENGTH = 17233; //!< type 33: the largest configuration the server sends
inline constexpr int32_t MAX_REQUEST_LENGTH = 16384;   //!< every other type

inline constexpr size_t STATUS_TEXT_MAX = 255;     //!< characters of a status text (no NUL is sent)
inline constexpr size_t COMMAND_TEXT_SIZE = 16372; //!< bytes of a command or reply text, NUL included
inline constexpr size_t QNLIST_MAX_ENTRIES = 16;
inline constexpr size_t QNLIST_ADMIN_REQUEST_LENGTH = 272; //!< what the administration plug-in sends

#pragma pack(push, 1)

struct TMsgHeader
{
    uint8_t MsgType;  //!< MT_*
    uint8_t Sequence; //!< piece code, interface level in administration records, or 0
    uint16_t FormId;  //!< request tag chosen by the client, echoed in the replies
};

//! Client to server, type 0: abort the running command. The header alone.
struct TCancelRec
{
    TMsgHeader Header;
};

//! Server to client, type 0. Sent with length 8 + the text's length (no NUL).
struct TStatusRec
{
    TMsgHeader Header;
    int32_t Code;               //!< SC_*
    char Text[STATUS_TEXT_MAX]; //!< not NUL-terminated on the wire
};

//! Type 1, both ways, 59 bytes. The reply is the request with Sequence 0 and the result in byte 50.
struct TSignonRec
{
    TMsgHeader Header;
    char Account[13];  //!< at most 12 characters; empty: viewer sign-on
    char Password[33]; //!< at most 32 characters
    uint8_t Op;        //!< request: SO_*; reply: SIGNON_*
    char QNName[8];    //!< storage manager to sign on to
};

//! Client to server, type 2: a command text; length 12 + the text with its NUL.
struct TCommandRec
{
    TMsgHeader Header;
    int32_t Code;       //!< CMD_TEXT (or any value of 0 or more), CMD_REFRESH_*, other negative: wake the timer
    int32_t TextLength; //!< length of Text including its NUL (not read by the server)
    char Text[COMMAND_TEXT_SIZE];
};

//! Server to client, type 2: one piece of a command's output; length 12 + the text with its NUL.
struct TCommandReplyRec
{
    TMsgHeader Header;   //!< Sequence: SEQ_*; FormId: the request's
    uint8_t Reserved[8]; //!< zero
    char Text[COMMAND_TEXT_SIZE];
};

//! Client to server, type 12: the storage-manager list request; 4 bytes (no level) or 8 and more.
struct TQNListRequestRec
{
    TMsgHeader Header;
    int32_t ClientLevel; //!< 0 when the request is only 4 bytes long
};

//! One storage manager of the list reply.
struct TQNListEntry
{
    int32_t Up;          //!< 1 when the server is connected to it
    int32_t SerialPorts; //!< serial ports defined for it
    char Name[7];
};

//! Server to client, type 12: the storage-manager list; length 32 + 15 per entry.
struct TQNListRec
{
    TMsgHeader Header;
    int32_t ServerLevel; //!< SERVER_IFACE_LEVEL
    char MinClientBuildNumber[20];
    int32_t Count; //!< at most 16
    TQNListEntry Entries[QNLIST_MAX_ENTRIES];
};

//! Server to client, type 14, 259 bytes: a notice for the user.
struct TNoticeRec
{
    TMsgHeader Header;
    char Text[255];
};

#pragma pack(pop)

static_assert(sizeof(TMsgHeader) == 4);
static_assert(sizeof(TCancelRec) == 4);
static_assert(sizeof(TStatusRec) == 8 + 255);
static_assert(offsetof(TStatusRec, Text) == 8);
static_assert(sizeof(TSignonRec) == 59);
static_assert(offsetof(TSignonRec, Account) == 4 && offsetof(TSignonRec, Password) == 17);
static_assert(offsetof(TSignonRec, Op) == 50 && offsetof(TSignonRec, QNName) == 51);
static_assert(offsetof(TCommandRec, Text) == 12 && sizeof(TCommandRec) == 16384);
static_assert(offsetof(TCommandReplyRec, Text) == 12 && sizeof(TCommandReplyRec) == 16384);
static_assert(sizeof(TQNListRequestRec) == 8);
static_assert(sizeof(TQNListEntry) == 15);
static_assert(offsetof(TQNListRec, MinClientBuildNumber) == 8 && offsetof(TQNListRec, Count) == 28);
static_assert(offsetof(TQNListRec, Entries) == 32 && sizeof(TQNListRec) == 272);
static_assert(sizeof(TNoticeRec) == 259);

//! The largest request length the server accepts for a message type.
int32_t maxRequestLength(uint8_t msgType);
//! True when a request of that type and length is to be refused with SC_MSG_TOO_LONG.
bool exceedsLengthLimit(uint8_t msgType, int32_t length);
//! True for the request types whose FormId a session keeps as its CurrentFormId.
bool setsCurrentFormId(uint8_t msgType);
//! Writes the session's CurrentFormId into an outgoing record whose FormId is 0.
void applyFormIdRule(std::span<std::byte> record, uint16_t currentFormId);

//! A received record, read into a zero-filled record of full size: bytes beyond the received length read as 0.
template <typename Record> Record readRecord(std::span<const std::byte> bytes)
{
    Record record{};
    if (!bytes.empty())
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    return record;
}

//! The header of a received record (zero where fewer than 4 bytes came).
inline TMsgHeader readHeader(std::span<const std::byte> bytes)
{
    return readRecord<TMsgHeader>(bytes);
}

//! The text of a field: up to its NUL, or the whole array when it holds none.
template <size_t N> std::string_view fieldText(const char (&field)[N])
{
    const void* nul = std::memchr(field, 0, N);
    return std::string_view(field, nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : N);
}

//! Fills a text field: at most N-1 characters, then zeros to the end.
template <size_t N> void setFieldText(char (&field)[N], std::string_view text)
{
    const size_t count = std::min(text.size(), N - 1);
    if (count > 0)
        std::memcpy(field, text.data(), count);
    std::memset(field + count, 0, N - count);
}

//! The first length bytes of a record, as handed to the transport.
template <typename Record> std::vector<std::byte> recordBytes(const Record& record, size_t length)
{
    const auto* first = reinterpret_cast<const std::byte*>(&record);
    return std::vector<std::byte>(first, first + std::min(length, sizeof record));
}

// Records the server sends.

//! A status record: the request's header with type 0, the code and at most 255 characters of text (8 + n bytes).
std::vector<std::byte> buildStatusRec(const TMsgHeader& request, int32_t code, std::string_view text);
//! The reply to a sign-on: the request's 59 bytes with Sequence 0 and the result.
std::vector<std::byte> buildSignonReply(const TSignonRec& request, uint8_t result);
//! One command-reply piece with the request's FormId: 12 + the text (cut to 16371 bytes) + its NUL.
std::vector<std::byte> buildCommandReply(uint16_t formId, uint8_t sequence, std::string_view text);
//! A notice of 259 bytes, FormId 0.
std::vector<std::byte> buildNoticeRec(std::string_view text);

struct QNListEntryValue
{
    bool up = false;
    int32_t serialPorts = 0;
    std::string name; //!< empty for the all-zero entry of a stopping storage manager
};
//! The storage-manager list: at most 16 entries, 32 + 15 per entry bytes, FormId 0.
std::vector<std::byte> buildQNListReply(std::string_view minClientBuildNumber,
                                        std::span<const QNListEntryValue> entries);

// Records the clients send.

std::vector<std::byte> buildCancelRec();
std::vector<std::byte> buildSignonRequest(uint16_t formId, std::string_view account, std::string_view password,
                                          uint8_t op, std::string_view qnName);
//! A command request: 12 + the text (cut to 16371 bytes) + its NUL.
std::vector<std::byte> buildCommandRequest(uint16_t formId, int32_t code, std::string_view text);
//! A storage-manager list request: 4 bytes without a level, 8 with one, or padded with zeros to paddedLength.
std::vector<std::byte> buildQNListRequest(uint16_t formId, std::optional<int32_t> clientLevel, size_t paddedLength = 0);

// Reading the server's records.

//! The text of a status record (bytes 8 to its end).
std::string statusText(std::span<const std::byte> record);
//! The text of a command-reply piece (from byte 12 to its NUL or end).
std::string commandReplyText(std::span<const std::byte> record);
//! The output lines of a command-reply text: each line is followed by " \", the last one's backslash being the NUL.
std::vector<std::string> splitReplyLines(std::string_view text);

} // namespace hgserver
