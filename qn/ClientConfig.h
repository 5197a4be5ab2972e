// The client configuration of one session: global settings and the table of storage-manager entries, built when
// the session's task system starts from the built-in defaults, a few built-in configuration lines and the section
// [QNList] of QUORVANE.INI (each key a storage-manager name, each value "host,port"). Every line passes through
// the keyword parser of ConfigParser.h, whose diagnostics go to the standard error stream.
//
// Texts are held without the blank padding of their fields; a field that is empty (or all blanks) is "blank".
//
// Threading: a configuration belongs to one session.
#pragma once

#include "qn/Status.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qn {

inline constexpr int MaxQnEntries = 32;

// Field widths.
inline constexpr size_t QnNameWidth = 6;
inline constexpr size_t OperAccountWidth = 12;
inline constexpr size_t OperPasswordWidth = 32;
inline constexpr size_t HostIdWidth = 64;
inline constexpr size_t LinkNameWidth = 8;
inline constexpr size_t NetParmWidth = 16;
inline constexpr size_t ConfigPathWidth = 255;

//! One storage manager the library can connect to.
struct QnEntry
{
    std::string name;         //!< QN_NAME, as passed to LQNCON (at most 6 characters)
    char operStart = 0;       //!< QN_OPER_START: 'A' AUTOMATIC, 'I' IF_USED, 'M' MANUAL; 0 unset (stored only)
    std::string operAccount;  //!< QN_OPER_ACCT (stored only)
    std::string operPassword; //!< QN_OPER_PASSWORD (stored only)
    char networkType = 0;     //!< NETWORK_TYPE/QN_NETTYPE: 'N', 'C', 'T', 'D'; 0 unset (only 'T' can connect)
    std::string hostId;       //!< QN_HOSTID: host name or dotted IPv4 address
    std::string linkName;     //!< QN_LINKNAME: for TCP the port as decimal text
    std::string netParm;      //!< QN_NETPARM: passed to the network open
};

//! The session's configuration area, with the built-in defaults.
struct ClientConfig
{
    int32_t netMaxBlockSize = 32767;         //!< NET_MAX_BLOCKSIZE
    int32_t connRetryCount = 12;             //!< NET_CONN_RETRY_COUNT
    int32_t fileSizeFactor = 25;             //!< FILESIZE_FACTOR, in tenths
    int32_t extraFrameBuffers = 0;           //!< EXTRA_FRAME_BUFFERS
    int32_t maxRecordLength = 32767;         //!< MAX_RECORD_LENGTH
    std::string thisHostId = "DEFAULT";      //!< THIS_HOST_ID
    int32_t traceTableLength = 0;            //!< TRACE_TABLE_LENGTH
    uint8_t testMode = 0;                    //!< MODE TEST or DEBUG
    uint8_t debugMode = 0;                   //!< MODE DEBUG
    std::string traceFileName;               //!< TRACE_FILE_NAME
    char fileSystemType = 'C';               //!< FILE_SYSTEM_TYPE: 'A', 'B', 1 (TAR) or 'C'
    uint8_t signonRetryCount = 3;            //!< SIGNON_RETRY_COUNT
    std::string configFileName = "QNCONFIG"; //!< CONFIG_FILENAME (stored only)
    int32_t maxSessions = 64;                //!< MAX_SESSIONS

    int32_t entryCount = 0; //!< entries defined; entry 0 is the default entry until the first QN_NAME
    std::array<QnEntry, MaxQnEntries> entries;

    ClientConfig();
};

//! The default entry DEFQN: TCP to host "QN_SP", link name "1200".
QnEntry defaultQnEntry();

//! Builds the configuration: the defaults, the given line, the built-in lines, then [QNList] of QUORVANE.INI in
//! the installation folder. 0, or ConfigFailed when a line had an error or the section has no entries.
Status buildClientConfig(ClientConfig& config, std::string_view line);
//! The same with the INI file given.
Status buildClientConfig(ClientConfig& config, std::string_view line, const std::filesystem::path& iniFile);

//! Completes an entry whose definition has ended: a missing network type becomes 'T', a missing operator start
//! 'M'. False (after writing XIC080I) when its host id or link name is blank.
bool finishQnEntry(QnEntry& entry);

//! The entry of a storage manager by its name (trailing blanks ignored); entry 0 for a blank or unknown name.
int32_t qnEntryIndex(const ClientConfig& config, std::string_view name);

bool isBlankText(std::string_view text);

} // namespace qn
