// The call-home mail as the mail server receives it: every header line and every body line, each ending in CR LF,
// built from the storage manager's texts, the server's host name and the local time of the call. The SMTP client
// sends it as it stands (it doubles a leading dot itself).
//
// Every text that goes into a header or an SMTP command, and the outside texts of the body, lose their control
// characters, so that no text of a storage manager or of the settings can add a header or a command.
//
// Threading: plain functions.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

struct CallHomeFields
{
    std::string siteId;
    std::string contactInfo;
    std::string host; //!< the storage manager's host name
    bool down = true; //!< false: it has reconnected
    std::string downTime;
    std::string serverHostName;
    std::vector<std::string> recipients;
};

//! The local time of the call: the broken-down time and, when known, the zone's name and its offset east of UTC.
struct CallHomeTime
{
    std::tm local{};
    std::optional<std::string> zoneName;
    long offsetSeconds = 0;
};

//! The local time now, with the zone in force.
CallHomeTime callHomeTimeNow();

//! The text without its control characters (0 to 31 and 127).
std::string withoutControls(std::string_view text);

//! "+hhmm" or "-hhmm" of an offset east of UTC.
std::string zoneOffsetText(long offsetSeconds);

//! The whole message: From, To, Subject, Date and X-Mailer headers, a blank line and the seven body lines.
std::string buildCallHomeMessage(const CallHomeFields& fields, const CallHomeTime& time);

} // namespace hgserver
