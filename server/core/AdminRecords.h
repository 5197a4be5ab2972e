// The records of the server administration messages (types 32 to 37): the configuration (a reply of type 32 and
// an update of type 33 with the same layout), the statistics, the client list, the pushed log line and the
// call-home settings.
//
// Every record the server sends carries SERVER_IFACE_LEVEL in Sequence; a request carries the administration
// client's level there (0 for an older client). Packed and little-endian like every console record; texts are
// NUL-terminated within their fields. "16-bit" fields are signed unless they say otherwise.
#pragma once

#include "server/core/ConsoleProtocol.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

//! The level of the current administration client.
inline constexpr uint8_t ADMIN_CLIENT_LEVEL = 33;

//! FormId of an update header that restores a registry backup (the record is read no further).
inline constexpr uint16_t RESTORE_BACKUP1_FORMID = 0xFFFF;
inline constexpr uint16_t RESTORE_BACKUP2_FORMID = 0xFFFE;

// Command of a storage-manager entry in an update.
inline constexpr uint8_t QNCM_NOTHING = 0;
inline constexpr uint8_t QNCM_STARTQN = 1;
inline constexpr uint8_t QNCM_STOPQN = 2;
inline constexpr uint8_t QNCM_UPDATE = 3;

//! The Release shown for a definition without a running storage-manager thread.
inline constexpr int16_t RELEASE_NO_THREAD = 5;

#pragma pack(push, 1)

//! The head of the configuration record; QNCount storage-manager entries follow it.
struct TAdminConfigRec
{
    TMsgHeader Header;
    uint32_t ServerFlags;
    int32_t Reserved1;
    int16_t BCHeight;
    int16_t BCWidth;
    int16_t BCWeight;
    int16_t MaxClients;
    int16_t MaxMsgDisplayLength;
    int16_t ReadTimeoutConstant;
    int16_t ReadTimeoutMultiplier;
    int16_t WriteTimeoutConstant;
    int16_t WriteTimeoutMultiplier;
    int16_t ReadIntervalTimeout;
    int16_t Reserved2;
    int16_t QNCount;
    uint16_t ClientCount;
    char LogoPosition[2];
    char LabelPrinterPort[9];
    char ListenPort[10];
    char BarCodeFont[60];
    char LabelFont[60];
    char Reserved3[80];
    char LogFileDir[260];
    char LogoFile[260];
    char PortLogDir[210];
    char MinClientBuildNumber[20];
    char ServerHostName[64];
    char Backup1Date[40];
    char Backup2Date[40];
    uint8_t Reserved4[80];
};

//! One storage-manager definition; PortCount port entries follow it.
struct TAdminQNRec
{
    uint32_t Flags;
    int16_t PortCount;
    int16_t ReconnectInterval;
    int16_t MonitorInterval;
    int16_t DevStatsInterval;
    int16_t Release;
    char Name[7];
    char DNSName[64];
    char DAZEVPort[10];
    char ALogPort[10];
    char Account[12];
    char Password[32];
    char ALogAccount[12];
    char ALogPassword[32];
    char DBName[33];
    char DBHost[64];
    uint8_t Command; //!< QNCM_* (update only)
    uint16_t MaxQDSessions;
    char AltDNSName[64];
    char AltIPPort[10];
    int16_t PingInterval;
    int32_t Reserved;
};

//! One serial port of the storage-manager entry before it.
struct TAdminPortRec
{
    char PortName[21];
    char Description[21];
    char QNName[7];
    uint16_t AutoStart;
    uint16_t Logged;
    uint16_t PortState; //!< 1 when the port has no running thread
    uint16_t UserCount;
    uint32_t BytesRead;
    uint32_t BytesWritten;
    uint32_t Baud;
};

//! Type 34 reply.
struct TAdminStatsRec
{
    TMsgHeader Header;
    uint16_t PeakClients;
    uint16_t ClientCount;
    uint16_t QNsUp;
    uint16_t QNsDown;
    uint16_t PortsUp;
    uint16_t PortsFailed;
    uint32_t LogFileSize;
    uint32_t ClientMsgsSent;
    uint32_t ClientBytesSent;
    uint32_t ClientMsgsReceived;
    uint32_t ClientBytesReceived;
    uint32_t ClientMsgsFailed;
    uint32_t QNBytesReceived;
    uint32_t QNBytesSent;
    uint32_t QNMsgsSent;
    uint32_t QNMsgsReceived;
    char BuildText[255];
    char NetBanner[255];
    char Reserved[255];
    char ALogVersion[255];
    char UpTime[80];
};

//! One session of the client list.
struct TAdminClientRec
{
    uint16_t NetId;
    uint8_t Reserved[8];
    uint32_t BytesSent;
    uint32_t BytesReceived;
    uint32_t MsgsSent;
    uint32_t MsgsReceived;
    uint32_t SendFailures;
    char Account[13];
    char LoginTimeText[80];
    char QNName[7];
    char PortNames[10][21];
};

inline constexpr size_t ADMIN_CLIENT_LIST_MAX = 100;

//! Type 35 reply: 6 + 340 per entry.
struct TAdminClientListRec
{
    TMsgHeader Header;
    uint16_t Count;
    TAdminClientRec Entries[ADMIN_CLIENT_LIST_MAX];
};

//! Type 36, the head of a pushed log line: TextLength characters and a NUL follow.
struct TAdminDebugHead
{
    TMsgHeader Header;
    uint32_t Colour;
    uint32_t TextLength;
};

inline constexpr size_t CALLHOME_RECIPIENTS_MAX = 8;

//! Type 37, both ways.
struct TAdminCallHomeRec
{
    TMsgHeader Header;
    uint16_t Op; //!< request: not 0 reads, 0 stores; reply: 0
    uint16_t Enabled;
    int16_t RecipientCount;
    char MailHost[128];
    char MailUser[128];
    char Recipients[CALLHOME_RECIPIENTS_MAX][128];
};

#pragma pack(pop)

static_assert(sizeof(TAdminConfigRec) == 1233);
static_assert(offsetof(TAdminConfigRec, ServerFlags) == 4 && offsetof(TAdminConfigRec, BCHeight) == 12);
static_assert(offsetof(TAdminConfigRec, QNCount) == 34 && offsetof(TAdminConfigRec, LogoPosition) == 38);
static_assert(offsetof(TAdminConfigRec, LabelPrinterPort) == 40 && offsetof(TAdminConfigRec, ListenPort) == 49);
static_assert(offsetof(TAdminConfigRec, BarCodeFont) == 59 && offsetof(TAdminConfigRec, LogFileDir) == 259);
static_assert(offsetof(TAdminConfigRec, LogoFile) == 519 && offsetof(TAdminConfigRec, PortLogDir) == 779);
static_assert(offsetof(TAdminConfigRec, MinClientBuildNumber) == 989);
static_assert(offsetof(TAdminConfigRec, ServerHostName) == 1009 && offsetof(TAdminConfigRec, Backup1Date) == 1073);
static_assert(offsetof(TAdminConfigRec, Backup2Date) == 1113 && offsetof(TAdminConfigRec, Reserved4) == 1153);
static_assert(sizeof(TAdminQNRec) == 373);
static_assert(offsetof(TAdminQNRec, Release) == 12 && offsetof(TAdminQNRec, Name) == 14);
static_assert(offsetof(TAdminQNRec, DAZEVPort) == 85 && offsetof(TAdminQNRec, Account) == 105);
static_assert(offsetof(TAdminQNRec, Password) == 117 && offsetof(TAdminQNRec, ALogPassword) == 161);
static_assert(offsetof(TAdminQNRec, DBName) == 193 && offsetof(TAdminQNRec, Command) == 290);
static_assert(offsetof(TAdminQNRec, MaxQDSessions) == 291 && offsetof(TAdminQNRec, AltIPPort) == 357);
static_assert(offsetof(TAdminQNRec, PingInterval) == 367);
static_assert(sizeof(TAdminPortRec) == 69);
static_assert(offsetof(TAdminPortRec, AutoStart) == 49 && offsetof(TAdminPortRec, BytesRead) == 57);
static_assert(offsetof(TAdminPortRec, Baud) == 65);
static_assert(sizeof(TAdminStatsRec) == 1156);
static_assert(offsetof(TAdminStatsRec, ClientMsgsSent) == 20 && offsetof(TAdminStatsRec, QNMsgsReceived) == 52);
static_assert(offsetof(TAdminStatsRec, BuildText) == 56 && offsetof(TAdminStatsRec, NetBanner) == 311);
static_assert(offsetof(TAdminStatsRec, ALogVersion) == 821 && offsetof(TAdminStatsRec, UpTime) == 1076);
static_assert(sizeof(TAdminClientRec) == 340);
static_assert(offsetof(TAdminClientRec, SendFailures) == 26 && offsetof(TAdminClientRec, Account) == 30);
static_assert(offsetof(TAdminClientRec, LoginTimeText) == 43 && offsetof(TAdminClientRec, QNName) == 123);
static_assert(offsetof(TAdminClientRec, PortNames) == 130);
static_assert(offsetof(TAdminClientListRec, Entries) == 6 && sizeof(TAdminClientListRec) == 34006);
static_assert(sizeof(TAdminDebugHead) == 12);
static_assert(sizeof(TAdminCallHomeRec) == 1290);
static_assert(offsetof(TAdminCallHomeRec, MailHost) == 10 && offsetof(TAdminCallHomeRec, Recipients) == 266);

//! The largest configuration record: the reply never grows past it and an update may be this long.
inline constexpr int32_t MAX_ADMIN_CONFIG_LENGTH = MAX_ADMUPDATE_LENGTH;

//! The length of a configuration record with these counts.
constexpr size_t adminConfigLength(size_t qnCount, size_t portCount)
{
    return sizeof(TAdminConfigRec) + qnCount * sizeof(TAdminQNRec) + portCount * sizeof(TAdminPortRec);
}

//! True for the message types that only an authorised session may send.
constexpr bool isAdministrationRequest(uint8_t msgType)
{
    return msgType == MT_ADMCONFIG || msgType == MT_ADMUPDATE || msgType == MT_ADMSTATS || msgType == MT_ADMENTRY ||
           msgType == MT_ADMCALLHOME;
}

//! A session's login time as the client list shows it: "Wed Jan 02 02:03:55 1980 PM" (27 characters), from the
//! local time's fields.
std::string loginTimeText(const std::tm& local);
//! The time since the start: "1 days, 2 hours, 3 minutes, 4 seconds"; "invalid" for a negative span.
std::string upTimeText(int64_t seconds);
//! A span of seconds as "1 days, 2 hours, 3 minutes, 4 seconds" (the words stay plural).
std::string durationText(int64_t seconds);

// What the administration client sends and reads (the test client and the tools use these).

//! One storage-manager entry of a configuration record with its ports.
struct AdminQNEntry
{
    TAdminQNRec qn{};
    std::vector<TAdminPortRec> ports;
};

//! A configuration record taken apart: its head and entries. Empty when the record is shorter than its counts say.
struct AdminConfig
{
    TAdminConfigRec head{};
    std::vector<AdminQNEntry> entries;
};

//! Reads a configuration record (reply or update); std::nullopt when it is shorter than its counts require or a
//! count is negative.
std::optional<AdminConfig> parseAdminConfig(std::span<const std::byte> record);
//! Builds a configuration record from its parts; QNCount and every PortCount are set from the entries.
std::vector<std::byte> buildAdminConfig(const AdminConfig& config);

//! A request that is the 4-byte header alone (types 32, 34, 35; type 33 for a restore).
std::vector<std::byte> buildAdminHeaderRequest(uint8_t msgType, uint16_t formId, uint8_t level = ADMIN_CLIENT_LEVEL);

//! The call-home settings as sent and read.
struct CallHomeValues
{
    bool enabled = false;
    std::string mailHost;
    std::string mailUser;
    std::vector<std::string> recipients;
};
//! A call-home request: op 1 reads, op 0 stores the values (RecipientCount as given, at most 8 addresses placed).
std::vector<std::byte> buildCallHomeRequest(uint16_t formId, uint16_t op, const CallHomeValues& values = {},
                                            std::optional<int16_t> recipientCount = std::nullopt);
//! The values of a call-home record.
CallHomeValues parseCallHome(std::span<const std::byte> record);

//! The text and colour of a pushed log line; std::nullopt when the record is not one.
struct AdminDebugLine
{
    uint32_t colour = 0;
    std::string text;
};
std::optional<AdminDebugLine> parseAdminDebug(std::span<const std::byte> record);

} // namespace hgserver
