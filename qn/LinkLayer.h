// The network link layer: a link is one connection to a storage manager through which whole blocks are written
// and read. A block on the wire is a 2-byte big-endian length followed by that many data bytes. Only the network
// type TCP ('T') exists; the other letters the configuration accepts fail when a link of that type is created.
//
// Every operation returns 0 or a link status (VNS*) and leaves the status, the system error number and the name
// of the failed call in the link, where FNSTXT describes them. Operations block the calling thread until the
// network call completes; a link belongs to one task (so to one thread at a time).
#pragma once

#include "platform/Socket.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace qn {

// Link statuses.
inline constexpr int32_t VNS2MUCH = 10;    // message too long
inline constexpr int32_t VNSCLOSE = 20;    // net close detected
inline constexpr int32_t VNSDISC = 30;     // net connection lost (the partner closed)
inline constexpr int32_t VNSDOWN = 40;     // net not available
inline constexpr int32_t VNSNOLNK = 50;    // link not found: nobody accepted the connection
inline constexpr int32_t VNSNOSYS = 60;    // the host does not exist
inline constexpr int32_t VNSSLIM = 70;     // session limit exceeded
inline constexpr int32_t VNSTMO = 80;      // request timed out
inline constexpr int32_t VNSOTHER = 10000; // other net error
inline constexpr int32_t VNSERR = 30000;   // non-network error (also: unknown or unimplemented network type)
inline constexpr int32_t LinkNoMemory = 20000;

//! The largest block a TCP link reads or writes, in each direction.
inline constexpr int32_t LinkMaxBlock = 31744;
//! Link flag: pass the texts of every link call to the link's trace routine.
inline constexpr uint32_t LinkTraceCalls = 0x100;

enum class CloseMode
{
    Orderly, //!< linger up to 30 seconds so that unsent data still goes out
    Abort,   //!< discard unsent data
};

//! Told of a failure: where it happened and what the link holds about it.
using LinkErrorRoutine = void (*)(const char* where, const char* detail);
//! Receives the trace texts of the link's calls (the routine name, then a printf format and its values).
using LinkTraceRoutine = void (*)(const char* routine, const char* format, va_list values);

//! The link control block. Created by FNBEGIN, released by FNEND.
struct Link
{
    // TCP state
    platform::Socket socket;
    uint32_t partnerAddress = 0; // IPv4, network order

    LinkErrorRoutine errorRoutine = nullptr;
    LinkTraceRoutine traceRoutine = nullptr;
    int systemError = 0;    // errno of the last failed system call
    uint32_t flags = 0;     // LinkTraceCalls
    int32_t maxRead = 0;    // largest block to read
    int32_t maxWrite = 0;   // largest block to write
    int32_t status = 0;     // last link status
    std::string device;     // at most 16 characters
    std::string linkName;   // at most 8 characters; for TCP the port as decimal text
    char type = 0;          // network type letter, upper case
    std::string failedCall; // name of the system call that failed, at most 12 characters
    std::string hostName;   // at most 64 characters
};

//! Creates a link of a network type: 0, LinkNoMemory, or VNSERR for an unknown or unimplemented type (the
//! error routine is told, and 'C', 'D' and 'N' also write a line to the standard error stream).
int32_t FNBEGIN(char type, std::string_view device, LinkErrorRoutine errorRoutine, LinkTraceRoutine traceRoutine,
                std::unique_ptr<Link>& linkOut);
//! Adds flags to the link's flags.
void FNSET(Link& link, uint32_t flags);
//! Connects to the host (a name or dotted address) at the port given by the decimal link name.
int32_t FNCONN(Link& link, std::string_view hostName, std::string_view linkName);
//! Reads one block into the buffer. length receives the number of data bytes stored; a block longer than the
//! buffer (or than the largest block) fills the buffer, the rest is read and dropped, and the result is VNS2MUCH.
int32_t FNREAD(Link& link, std::span<std::byte> buffer, int32_t& length);
//! Writes one block; a block longer than the largest block gives VNS2MUCH and sends nothing.
int32_t FNWRITE(Link& link, std::span<const std::byte> data);
//! Shuts the connection down and closes it.
int32_t FNCLOSE(Link& link, CloseMode mode);
//! Releases the link (closing a connection that is still open) and empties the pointer.
void FNEND(std::unique_ptr<Link>& link);
//! The text that describes the link's status; systemError receives the link's system error number.
std::string FNSTXT(const Link& link, int& systemError);

//! The text of one link status ("UNKNOWN STATUS." for a code the table lacks).
std::string_view linkStatusText(int32_t status);

} // namespace qn
