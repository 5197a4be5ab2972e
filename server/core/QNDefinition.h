// Storage-manager definitions: one subkey QNList\<name> per storage manager that the server watches, with the
// subkeys ActLog and Alternate Server; the in-memory record TQNParms that the storage-manager thread holds; and the
// [QNList] line of QUORVANE.INI ("name=host,port") through which the storage-manager client library finds it.
//
// A missing required value, or a value that is not a text where a text is required, makes only that definition
// invalid (red lines); a number that is not a number logs a yellow warning and takes its default.
//
// Threading: ReadQNEntry runs on the storage-manager thread that owns the record; several threads read different
// definitions at once.
#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

class TDataSourceList;

inline constexpr uint32_t QNF_PRIMARY = 0x04;     //!< OurRole begins with "P"
inline constexpr uint32_t QNF_ALOGPORT = 0x08;    //!< an activity-log server port is configured
inline constexpr uint32_t QNF_CATCHUP = 0x10;     //!< CatchUp is yes
inline constexpr uint32_t QNF_SQLSUPPORT = 0x200; //!< SQLSupport is yes
inline constexpr uint32_t QNF_REFRESH = 0x400;    //!< re-read of a running definition (set by its thread)
inline constexpr uint32_t QNF_DATASOURCE = 0x800; //!< an ODBC data source is named like DNSName

//! The longest DNSName accepted.
inline constexpr size_t MaxDNSNameLength = 64;
//! The longest DAZEVPort accepted.
inline constexpr size_t MaxDAZEVPortLength = 5;

//! One storage-manager definition. Created with Name set, every number 0 and every text empty.
struct TQNParms
{
    uint32_t Flags = 0; //!< the storage-manager thread's flag word; this reader sets the QNF_* bits above
    std::optional<std::vector<std::string>> DBNameList; //!< database names, none until the database list is read
    int16_t MaxQDSessions = 0;
    int16_t MonitorInterval = 0;   //!< minutes; 0 turns the monitor commands off
    int16_t DevStatsInterval = 0;  //!< minutes; 0 turns the device-statistics commands off
    int16_t ReconnectInterval = 0; //!< minutes between reconnect attempts
    std::string DAZEVPort;         //!< TCP port of the storage manager's interface, 1 to 5 characters
    std::string Name;              //!< the definition's name (its subkey)
    std::string DNSName;           //!< host of the storage manager, 1 to 64 characters
    std::string Account;           //!< account of the monitoring sign-on
    std::string Password;          //!< its password, unscrambled
    std::string ALogAccount;
    std::string ALogPassword; //!< unscrambled
    std::string ALogPort;     //!< activity-log server port, "0" when none
    std::string DBName;
    std::string DBHost;
    std::string RecordTypes; //!< one "0"/"1" per activity-log record type
    std::string AltDNSName;
    std::string AltIPPort; //!< "0" when none
    std::string DBNScript; //!< database-list command text
    int16_t PingInterval = 0;
};

//! Reads and validates the definition parms.Name; true when it is valid. Writes the [QNList] line of a valid
//! definition. With QNF_REFRESH set only intervals, script, session limit and activity-log settings are taken over.
bool ReadQNEntry(TQNParms& parms, platform::Registry& registry = platform::Registry::machine());
bool ReadQNEntry(TQNParms& parms, platform::Registry& registry, TDataSourceList& dataSources);

//! Writes the [QNList] line "Name=DNSName,DAZEVPort" of QUORVANE.INI; a failure is logged red.
void WriteQNIniLine(const TQNParms& parms);

//! Reads Account and Password of the definition into parms; false (after red lines) when one is unreadable.
bool ReadQNAccount(TQNParms& parms, platform::Registry& registry = platform::Registry::machine());

//! Sets QNF_DATASOURCE when an ODBC data source is named like dnsName, else clears it.
void CheckDataSource(uint32_t& flags, std::string_view dnsName);
void CheckDataSource(uint32_t& flags, std::string_view dnsName, const TDataSourceList& dataSources);

//! True when the text holds a character that would change the meaning of a QUORVANE.INI line or a registry key
//! name: a control character, '=', ',', ';', '[' or ']'.
bool holdsDefinitionBreakingCharacter(std::string_view text);

} // namespace hgserver
