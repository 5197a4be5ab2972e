// The storage-manager thread's readings of its automatic commands' replies, and the documents and records it
// builds from them: the device-status document, the reassembled monitor document, the push record, the identity
// values (release, site id, contact information, host name), the database-list lines and the down-time text.
//
// Pure functions over texts; the thread that runs the commands is QNMonitorThread.
//
// Threading: none of its own; every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

// Kinds of the push record (message type 13); the operator-message kind is the serial consoles'.
inline constexpr uint8_t PUSH_DEVSTATUS = 1;
inline constexpr uint8_t PUSH_MONITOR = 2;

//! The text pushed in place of an empty document.
inline constexpr std::string_view UnavailableText = "Requested information is unavailable at this time.";
inline constexpr std::string_view SiteIdNotSpecified = "Not Specified";
inline constexpr std::string_view ContactUnavailable = "Contact information is not available.";

//! One device line of "sh dev *".
struct DeviceStatus
{
    std::string id;
    std::string status;
    std::string mode;
    std::string media;
};

//! The device of a line such as "DEVICE=TAPE1 STATUS=ONLINE MODE=(AUTO) MEDIA=(LTO)"; none for a line that does
//! not begin with 'D' or lacks the keyword of its id or status.
std::optional<DeviceStatus> parseDeviceLine(std::string_view line);

//! "mm/dd/yy hh:nn:ss" of a local time.
std::string documentTime(const std::tm& local);

//! "&", "<" and ">" as entities; other text unchanged.
std::string escapeXml(std::string_view text);

//! Builds the device-status document from the lines of "sh dev *".
class DeviceStatusDocument
{
public:
    //! The header is written before the first line; the stamp is the command's start time.
    explicit DeviceStatusDocument(std::string stamp) : m_stamp(std::move(stamp)) {}
    void addLine(std::string_view line);
    //! The document with its end tag; a reply without lines gives no document.
    std::string finish() &&;
    //! What was built of a reply that broke off: no end tag.
    std::string partial() && { return std::move(m_text); }

private:
    std::string m_stamp;
    std::string m_text;
    bool m_first = true;
};

//! Reassembles the storage manager's monitor document from the lines of "mon /all /int=0 /xml": declaration, start
//! tag, the other lines in reply order, end tag (the last line of each kind wins; a missing one counts as empty).
class MonitorDocument
{
public:
    void addLine(std::string_view line);
    std::string finish() const;

private:
    std::string m_declaration;
    std::string m_startTag;
    std::string m_body;
    std::string m_endTag;
};

//! The release of the last line of "sh sys release": 5 when it holds no double quote; else the number before the
//! first '.' after the first quote; 0 (unknown, asked again) when there is no such dot or no number. An empty line
//! leaves the release unknown too.
int16_t releaseOfReply(std::string_view line);
//! The site id of the last line of "sh sys site_id": "Not Specified" without a quote, the text between the first
//! two quotes, or empty (asked again) when the second quote is missing or the line is empty.
std::string siteIdOfReply(std::string_view line);
//! The contact information: the third line of the reply unless it is missing or begins with '%'.
std::string contactOfReply(std::string_view thirdLine);
//! The host name: the reply's last line unless it is empty or begins with '%', else the definition's DNS name.
std::string hostNameOfReply(std::string_view line, std::string_view dnsName);

//! The longest database name accepted from the database list.
inline constexpr size_t MaxDatabaseNameLength = 32;
enum class DatabaseLine
{
    Name,    //!< a database name
    Heading, //!< a heading line of the listing, skipped
    TooLong, //!< not a valid name: logged and discarded
    Empty,
};
DatabaseLine classifyDatabaseLine(std::string_view line);

//! "D days, H hours, M minutes, S seconds" of a number of seconds.
std::string downTimeText(int64_t seconds);

//! The push record: type 13, sequence 0, FormId 0, the kind, the text and its NUL; an empty text gives the
//! unavailable record (its text, its NUL and one more zero byte).
std::vector<std::byte> buildPushRecord(uint8_t kind, std::string_view text);

} // namespace hgserver
