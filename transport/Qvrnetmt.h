// QVRNETMT: framed TCP messages between the suite's programs.
//
// A caller opens a network operation with BeginNetworkOps: a client connection to a partner, or a listener whose
// accepted connections become operations of their own. Every operation is named by a 16-bit NetId. The library
// reports status changes and received messages only by posting the caller's message numbers to a window, or to a
// thread with ROLE_THREAD_MSG: wParam is the NetId, lParam the status code (sign-extended) or the address of a
// TNetRecvRecord. A received record belongs to the library until FreeRecv(NetId, record) or EndNetworkOps(NetId).
//
// Threading: every export may be called from any thread and never lets an exception out. Notifications come from
// the library's own threads (and, for NS_LISTENING and a failed block arming, from the calling thread).
#pragma once

#include <cstddef>
#include <cstdint>

#define QVRNETMT_EXPORT __attribute__((visibility("default")))

// nNetType bits 0-7: the mode of a connection.
inline constexpr uint32_t nmMessage = 0; //!< framed messages
inline constexpr uint32_t nmRaw = 1;     //!< unframed bytes, send only
inline constexpr uint32_t nmBlock = 2;   //!< unframed bytes; reception of exactly the armed lengths
//! nNetType bit 8: the frame length travels in network byte order (both ends must agree).
inline constexpr uint32_t NET_ORDER_LENGTH = 0x100;

// nRole
inline constexpr uint32_t ROLE_CLIENT = 1;
inline constexpr uint32_t ROLE_SERVER = 2;
//! Notifications go as thread messages to the thread id in hWnd. BeginNetworkOps clears it in the caller's record.
inline constexpr uint32_t ROLE_THREAD_MSG = 4;

// Status codes: the lParam of a StatusMsg notification.
inline constexpr int16_t NS_CONNECTED = 3;       //!< a client connection is up, or a listener accepted one
inline constexpr int16_t NS_LISTENING = 4;       //!< a listener was created
inline constexpr int16_t NS_CLOSED = 10;         //!< a connection that was up has ended
inline constexpr int16_t NS_NO_WINSOCK = -2;     //!< an accepted connection could not be set up (never listed)
inline constexpr int16_t NS_CONNECT_FAILED = -5; //!< a client never came up, or a listener's accept failed
inline constexpr int16_t NS_LISTEN_FAILED = -6;  //!< a listener's wait failed; it accepts no more connections
inline constexpr int16_t NS_NO_MEMORY = -16;     //!< no memory for a received message or an armed block
inline constexpr int16_t NS_BAD_HEADER = -17;    //!< a frame header did not begin with '*'
inline constexpr int16_t NS_SOCKET_ERROR = -19;  //!< a connection's wait for data failed; it is finished

// Result codes of the exports.
inline constexpr int16_t NR_ENDED = 8;
inline constexpr int16_t NR_QUEUE_FAILED = 10;
inline constexpr int16_t NR_NO_WINSOCK = -2;
inline constexpr int16_t NR_LISTEN_FAILED = -6;
inline constexpr int16_t NR_UNKNOWN_NETID = -9;
inline constexpr int16_t NR_NOT_SENT = -13;
inline constexpr int16_t NR_BAD_PARAMETER = -14;
inline constexpr int16_t NR_NO_MEMORY = -16;
inline constexpr int16_t NR_NOT_BLOCK_MODE = -18;

#pragma pack(push, 1)

//! The parameter record of BeginNetworkOps, filled by the caller. Little-endian, 78 bytes.
struct TNetOpsParams
{
    uint32_t nNetType;     //!< mode in bits 0-7, NET_ORDER_LENGTH; bits 9-31 ignored
    uint32_t nRole;        //!< ROLE_CLIENT or ROLE_SERVER, optionally plus ROLE_THREAD_MSG
    char OurName[21];      //!< listener: the port as decimal text, NUL-terminated
    char Partner[21];      //!< client: "host,port" or "a.b.c.d,port", NUL-terminated
    uint8_t Reserved1[16]; //!< zero; not read
    uint16_t StatusMsg;    //!< message number of status notifications
    uint16_t ReceiveMsg;   //!< message number of received-message notifications
    uint16_t Reserved2;    //!< zero
    uint16_t Reserved3;    //!< zero
    uint32_t hWnd;         //!< window handle, or with ROLE_THREAD_MSG the thread id
};

#pragma pack(pop)

//! One received message, the lParam of a ReceiveMsg notification. It never leaves the process, so it keeps the
//! natural alignment of its pointer (packing would put Data at offset 4, where no pointer may be read safely).
struct TNetRecvRecord
{
    int32_t Length; //!< number of bytes at Data (the frame body, or the armed block length)
    char* Data;     //!< the bytes; no terminating NUL is added
};

static_assert(sizeof(TNetOpsParams) == 78);
static_assert(offsetof(TNetOpsParams, nRole) == 4);
static_assert(offsetof(TNetOpsParams, OurName) == 8);
static_assert(offsetof(TNetOpsParams, Partner) == 29);
static_assert(offsetof(TNetOpsParams, Reserved1) == 50);
static_assert(offsetof(TNetOpsParams, StatusMsg) == 66);
static_assert(offsetof(TNetOpsParams, ReceiveMsg) == 68);
static_assert(offsetof(TNetOpsParams, Reserved2) == 70);
static_assert(offsetof(TNetOpsParams, Reserved3) == 72);
static_assert(offsetof(TNetOpsParams, hWnd) == 74);
static_assert(offsetof(TNetRecvRecord, Length) == 0);
static_assert(offsetof(TNetRecvRecord, Data) == alignof(char*));
static_assert(sizeof(TNetRecvRecord) == 2 * sizeof(char*));

//! The debug callback: one NUL-terminated text, called only on the thread that called an export.
typedef void (*NetDebugProc)(const char* text);

extern "C" {

//! Creates and lists an operation: its NetId (> 0), or NR_BAD_PARAMETER, NR_NO_WINSOCK, NR_LISTEN_FAILED,
//! NR_NO_MEMORY. A client's connect runs afterwards; its outcome comes as NS_CONNECTED or NS_CONNECT_FAILED.
//! When a listener cannot be set up, errno holds the system's reason on return (0 when the failure was none of
//! the system's, such as a bad OurName).
QVRNETMT_EXPORT int16_t BeginNetworkOps(TNetOpsParams* params);
//! Unlists and destroys the operation and frees its records not yet returned: NR_ENDED or NR_UNKNOWN_NETID.
QVRNETMT_EXPORT int16_t EndNetworkOps(int16_t netId);
//! Copies the message (framed in nmMessage mode) into the connection's send queue: 0, NR_NOT_SENT, NR_NO_MEMORY
//! or NR_QUEUE_FAILED. The caller may reuse its buffer at once.
QVRNETMT_EXPORT int16_t SendNetworkMsg(int16_t netId, const void* data, int32_t length);
//! On an nmBlock connection arms the reception of exactly length bytes: 0, NR_NOT_SENT, NR_NOT_BLOCK_MODE or
//! NR_NO_MEMORY.
QVRNETMT_EXPORT int16_t ReceiveNetworkMsg(int16_t netId, int32_t length);
//! Returns a delivered record; an unknown NetId or a record not delivered (or already returned) is ignored.
QVRNETMT_EXPORT void FreeRecv(int16_t netId, TNetRecvRecord* record);
//! Does nothing; kept for callers that still call it.
QVRNETMT_EXPORT void ProcessTCPMessage(uint32_t first, uint32_t second);
//! Sets the process-wide debug callback; null switches it off.
QVRNETMT_EXPORT void SetDebugProc(NetDebugProc proc);

} // extern "C"
