// What the console server reports of its own activity to the administration plug-in: the statistics (type 34),
// the client list (type 35) with one 340-byte entry per session, and the pushed diagnostics lines (type 36).
//
// Readers take the bytes a handler was given and never read past them: a field beyond the bytes reads as 0 or
// empty, and only entries whose bytes have all arrived are listed.
#pragma once

#include "serveradmin/records/AdminRecords.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hgadmin {

inline constexpr size_t kStatsSize = 1156;
inline constexpr size_t kClientEntrySize = 340;
inline constexpr size_t kClientListHeaderSize = 6;
inline constexpr size_t kClientPortSlots = 10;
//! The longest diagnostics line the window keeps.
inline constexpr size_t kDebugLineMaxLength = 1025;

//! The statistics. The server writes every counter unsigned, so they are read so: a signed reading would show a
//! busy server's traffic as negative once it passes 2^31.
struct AdminStats
{
    uint16_t PeakClients = 0;
    uint16_t ClientCount = 0;
    uint16_t QNsUp = 0;
    uint16_t QNsFailed = 0;
    uint16_t PortsUp = 0;
    uint16_t PortsFailed = 0;
    uint32_t LogFileSize = 0; //!< bytes
    uint32_t ClientMsgsSent = 0;
    uint32_t ClientSentKB = 0;
    uint32_t ClientMsgsReceived = 0;
    uint32_t ClientReceivedKB = 0;
    uint32_t ClientMsgsFailed = 0;
    uint32_t QNReceivedKB = 0;
    uint32_t QNSentKB = 0;
    uint32_t QNMsgsSent = 0;
    uint32_t QNMsgsReceived = 0;
    std::string ServerBuild;
    std::string NetBanner;
    std::string QNInterfaceBuild;
    std::string ALogVersion;
    std::string UpTime;
};
AdminStats readStats(std::span<const uint8_t> record);

//! One session of the client list.
struct AdminClient
{
    uint16_t NetId = 0;
    uint32_t SentKB = 0;
    uint32_t ReceivedKB = 0;
    uint32_t MsgsSent = 0;
    uint32_t MsgsReceived = 0;
    uint32_t SendFailures = 0;
    std::string Account;
    std::string LogonTime; //!< as the server wrote it
    std::string QNName;
    std::array<std::string, kClientPortSlots> Ports;
};
//! The entries of a client list, in reply order: at most the count, and only those whose 340 bytes all arrived.
std::vector<AdminClient> readClientList(std::span<const uint8_t> record);

//! A pushed diagnostics line.
struct AdminDebugLine
{
    uint32_t Colour = 0; //!< 0x00BBGGRR, or a system colour when the top bit is set
    std::string Text;    //!< up to its NUL, its length word, the record's end or 1025 bytes, whichever is first
};
AdminDebugLine readDebugLine(std::span<const uint8_t> record);

} // namespace hgadmin
