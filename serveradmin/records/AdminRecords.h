// The console server's administration records as the server administration plug-in reads and writes them: the
// configuration reply and update (a 1233-byte header, then per storage manager one 373-byte entry followed by its
// 69-byte serial-port entries), the call-home settings, the status, sign-on and storage-manager list records.
// The plug-in keeps its own copy of these layouts: it links nothing of the server.
//
// All records are packed and little-endian. Texts are UTF-8 bytes, read up to the first NUL or the end of their
// field, and written NUL-padded; a text as wide as its field fills it without a NUL.
//
// Readers take the bytes a handler was given and never read past them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hgadmin {

using Bytes = std::vector<uint8_t>;

// Message types.
inline constexpr uint8_t MT_STATUS = 0;
inline constexpr uint8_t MT_SIGNON = 1;
inline constexpr uint8_t MT_QNLIST = 12;
inline constexpr uint8_t MT_PUSH = 13;
inline constexpr uint8_t MT_ADMCONFIG = 32;
inline constexpr uint8_t MT_ADMUPDATE = 33;
inline constexpr uint8_t MT_ADMSTATS = 34;
inline constexpr uint8_t MT_ADMENTRY = 35;
inline constexpr uint8_t MT_ADMDEBUG = 36;
inline constexpr uint8_t MT_ADMCALLHOME = 37;

//! Byte 1 of every administration request of this plug-in.
inline constexpr uint8_t ADMIN_CLIENT_LEVEL = 33;

// Status codes of TStatusRec.
inline constexpr int32_t SC_QN_DISCONNECTED = 17000;
inline constexpr int32_t SC_UNKNOWN_TYPE = 17003;
//! The server refuses an administration request of a session it does not admit (not an administration host and
//! not signed on with an administration account).
inline constexpr int32_t SC_NOT_AUTHORISED = 17004;

// Sign-on.
inline constexpr size_t kSignonSize = 59;
inline constexpr uint8_t SO_SIGNON = 1;
inline constexpr uint8_t SIGNON_OK = 0;
inline constexpr uint8_t SIGNON_REJECTED = 2;
inline constexpr uint8_t SIGNON_QNDOWN = 5;
inline constexpr size_t kSignonAccountWidth = 13;  // at most 12 characters
inline constexpr size_t kSignonPasswordWidth = 33; // at most 32 characters
inline constexpr size_t kSignonQNNameWidth = 8;

// Sizes of the configuration record.
inline constexpr size_t kConfigHeaderSize = 1233;
inline constexpr size_t kQNEntrySize = 373;
inline constexpr size_t kPortEntrySize = 69;
inline constexpr size_t kConfigMaxSize = 17233;
inline constexpr size_t kCallHomeSize = 1290;
inline constexpr size_t kCallHomeRecipients = 8;
inline constexpr size_t kQNListMaxEntries = 16;

// The restore requests' FormId.
inline constexpr uint16_t kRestoreBackup1 = 0xFFFF;
inline constexpr uint16_t kRestoreBackup2 = 0xFFFE;

// ServerFlags bits that the plug-in shows and sets; all others go back as they came.
inline constexpr uint32_t SF_SERVICE = 0x40;
inline constexpr uint32_t SF_HIDE = 0x80;
inline constexpr uint32_t SF_PRINTLABELS = 0x100;
inline constexpr uint32_t SF_LOGEVENTS = 0x800;
inline constexpr uint32_t SF_DEBUGWINDOW = 0x1000;
inline constexpr uint32_t SF_DEBUG = 0x2000;
inline constexpr uint32_t SF_DETAILEDDEBUG = 0x4000;
inline constexpr uint32_t SF_CANRESTART = 0x20000;
inline constexpr uint32_t SF_CALLHOME = 0x80000;

// Flags of a storage-manager entry.
inline constexpr uint32_t QNF_ALOG_UP = 0x01;
inline constexpr uint32_t QNF_ALT_PRIMARY = 0x04;
inline constexpr uint32_t QNF_CATCHUP = 0x10;
inline constexpr uint32_t QNF_QN_UP = 0x20;
inline constexpr uint32_t QNF_ALOG_SQL = 0x200;
//! Activity-log state: the storage manager's release has no activity-log server.
inline constexpr int16_t ALOG_STATE_NONE = 4;

// Command codes of a storage-manager entry in an update.
inline constexpr uint8_t QNCM_NOTHING = 0;
inline constexpr uint8_t QNCM_STARTQN = 1;
inline constexpr uint8_t QNCM_STOPQN = 2;
inline constexpr uint8_t QNCM_UPDATE = 3;

//! A text field: its offset in its record and its width in bytes.
struct TextField
{
    size_t offset;
    size_t width;
};

// The header's text fields.
inline constexpr TextField kLogoPosition{38, 2};
inline constexpr TextField kPrinterPort{40, 9};
inline constexpr TextField kListenPort{49, 10};
inline constexpr TextField kBarCodeFont{59, 60};
inline constexpr TextField kLabelFont{119, 60};
inline constexpr TextField kLogEditor{179, 80};
inline constexpr TextField kLogFile{259, 260};
inline constexpr TextField kLogoFile{519, 260};
inline constexpr TextField kPortLogDir{779, 210};
inline constexpr TextField kMinClientBuild{989, 20};
inline constexpr TextField kServerHost{1009, 64};
inline constexpr TextField kBackup1{1073, 40};
inline constexpr TextField kBackup2{1113, 40};

// A storage-manager entry's text fields.
inline constexpr TextField kQNName{14, 7};
inline constexpr TextField kQNDNSName{21, 64};
inline constexpr TextField kQNIPPort{85, 10};
inline constexpr TextField kQNALogPort{95, 10};
inline constexpr TextField kQNAccount{105, 12};
inline constexpr TextField kQNPassword{117, 32};
inline constexpr TextField kQNSQLAccount{149, 12};
inline constexpr TextField kQNSQLPassword{161, 32};
inline constexpr TextField kQNSQLDatabase{193, 33};
inline constexpr TextField kQNSQLHost{226, 64};
inline constexpr TextField kQNAltDNS{293, 64};
inline constexpr TextField kQNAltPort{357, 10};

// A serial-port entry's text fields.
inline constexpr TextField kPortName{0, 21};
inline constexpr TextField kPortDescription{21, 21};
inline constexpr TextField kPortQNName{42, 7};

//! The header of the configuration record.
struct AdminConfigHeader
{
    uint32_t ServerFlags = 0;
    int32_t MaxDebugLines = 0;
    int16_t BarCodeHeight = 0;
    int16_t BarCodeWidth = 0;
    int16_t BarCodeWeight = 0;
    int16_t MaxClients = 0;
    int16_t MaxMessageLength = 0;
    int16_t ReadConstant = 0;
    int16_t ReadMultiplier = 0;
    int16_t WriteConstant = 0;
    int16_t WriteMultiplier = 0;
    int16_t ReadInterval = 0;
    int16_t CloseLogAfter = 0;
    int16_t QNCount = 0;
    int16_t ClientCount = 0;
    std::string LogoPosition;
    std::string PrinterPort;
    std::string ListenPort;
    std::string BarCodeFont;
    std::string LabelFont;
    std::string LogEditor;
    std::string LogFile;
    std::string LogoFile;
    std::string PortLogDir;
    std::string MinClientBuild;
    std::string ServerHost;
    std::string Backup1;
    std::string Backup2;

    bool operator==(const AdminConfigHeader&) const = default;
};

//! One serial-port entry.
struct AdminPortEntry
{
    std::string Port;
    std::string Description;
    std::string QNName;
    int16_t AutoStart = 0;
    int16_t Logging = 0;
    int16_t State = 0;
    int32_t Baud = 0;

    bool operator==(const AdminPortEntry&) const = default;
};

//! One storage-manager entry with the serial-port entries that follow it.
struct AdminQNEntry
{
    uint32_t Flags = 0;
    int16_t Reconnect = 0;
    int16_t Monitor = 0;
    int16_t Statistics = 0;
    int16_t ALogState = 0;
    std::string Name;
    std::string DNSName;
    std::string IPPort;
    std::string ALogPort;
    std::string Account;
    std::string Password;
    std::string SQLAccount;
    std::string SQLPassword;
    std::string SQLDatabase;
    std::string SQLHost;
    uint8_t Command = QNCM_NOTHING;
    int16_t MaxQDRequests = 0;
    std::string AltDNS;
    std::string AltPort;
    int16_t AltPing = 0;
    std::vector<AdminPortEntry> Ports;

    bool operator==(const AdminQNEntry&) const = default;
};

//! A whole configuration record.
struct AdminConfig
{
    uint8_t Level = 0; //!< byte 1: the server's interface level in a reply
    AdminConfigHeader Header;
    std::vector<AdminQNEntry> Entries;

    bool operator==(const AdminConfig&) const = default;
};

//! The length of a configuration record of that many entries and ports.
constexpr size_t configLength(size_t entries, size_t ports)
{
    return kConfigHeaderSize + kQNEntrySize * entries + kPortEntrySize * ports;
}

//! Reads a configuration reply. Nothing when it is shorter than the header, longer than 17233 bytes, or its
//! entry or port counts are negative or run past its bytes.
std::optional<AdminConfig> readConfigReply(std::span<const uint8_t> record);

//! The update record of the configuration (33, 33, FormId 0). The entry count and each port count are counted
//! here; the clients count, the host name and the backup texts go out as 0; ALogState goes out 0. Texts are cut
//! at their field's width (the checks refuse what does not fit before this is called).
Bytes buildConfigUpdate(const AdminConfig& config);

//! The call-home settings.
struct AdminCallHome
{
    bool Enabled = false;
    std::string MailServer;
    std::string MailUser;
    std::vector<std::string> Recipients; //!< at most 8

    bool operator==(const AdminCallHome&) const = default;
};

//! Reads a call-home reply as far as its bytes go; the recipient count is bounded by 8 and by the bytes.
AdminCallHome readCallHome(std::span<const uint8_t> record);

//! A status record, read as far as its bytes go (a missing code reads as 0).
struct StatusRecord
{
    int32_t Code = 0;
    std::string Text; //!< at most 255 bytes
};
StatusRecord readStatus(std::span<const uint8_t> record);

//! The result byte of a sign-on reply; nothing when the reply is too short to hold it.
std::optional<uint8_t> readSignonResult(std::span<const uint8_t> record);

//! The storage-manager names of a list reply, in order, empty names left out; read as far as the bytes go and
//! at most 16 entries.
std::vector<std::string> readQNListNames(std::span<const uint8_t> record);

// Little helpers of the records, also used by the tests.
std::string readText(std::span<const uint8_t> record, TextField field);
void writeText(std::span<uint8_t> record, TextField field, std::string_view text);
int16_t readInt16(std::span<const uint8_t> record, size_t offset);
int32_t readInt32(std::span<const uint8_t> record, size_t offset);
uint32_t readUInt32(std::span<const uint8_t> record, size_t offset);
void writeInt16(std::span<uint8_t> record, size_t offset, int16_t value);
void writeInt32(std::span<uint8_t> record, size_t offset, int32_t value);

} // namespace hgadmin
