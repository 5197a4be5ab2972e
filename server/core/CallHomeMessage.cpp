/*
 * Composes the call-home mail as one string from the event's fields and a broken-down local time.
 * The time is passed in rather than read while composing, so the same inputs give the same
 * message. Outside texts are stripped of control characters before they are joined to the fixed
 * wording, and a single helper adds every line end, so the line structure comes from this code
 * alone. The header lines come first, then an empty line, then the body.
 */
#include "server/core/CallHomeMessage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace hgserver {

namespace {

constexpr std::array<const char*, 7> Days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* LineEnd = "\r\n";

//! A display name as a quoted string: its quotes and backslashes escaped.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // The backslash goes in front of the character it protects, so a"b comes out as "a\"b"
        // with the outer quotes added.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string two(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

const char* monthOf(const std::tm& local)
{
    // The clamp keeps the index inside the table: a month below 0 reads as Jan and one above 11 as
    // Dec.
    return Months[size_t(std::clamp(local.tm_mon, 0, 11))];
}

//! "ddd, dd mmm yyyy hh:mm:ss", day and month names in English.
std::string headerDate(const std::tm& local)
{
    return std::string(Days[size_t(std::clamp(local.tm_wday, 0, 6))]) + ", " + two(local.tm_mday) + " " +
           monthOf(local) + " " + std::to_string(local.tm_year + 1900) + " " + two(local.tm_hour) + ":" +
           two(local.tm_min) + ":" + two(local.tm_sec);
}

//! "DD-MMM-YYYY:HH:NN:SS".
std::string occurredAt(const std::tm& local)
{
    std::string month = monthOf(local);
    // The cast matters because toupper is undefined for negative values other than EOF, which a
    // signed char can hold.
    for (char& c : month)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return two(local.tm_mday) + "-" + month + "-" + std::to_string(local.tm_year + 1900) + ":" + two(local.tm_hour) +
           ":" + two(local.tm_min) + ":" + two(local.tm_sec);
}

} // namespace

CallHomeTime callHomeTimeNow()
{
    CallHomeTime time;
    const std::time_t now = std::time(nullptr);
    ::localtime_r(&now, &time.local);
    // An absent or empty zone name leaves zoneName unset, and the builder then leaves out the
    // numeric offset too, although offsetSeconds is still filled in.
    if (time.local.tm_zone != nullptr && time.local.tm_zone[0] != '\0')
        time.zoneName = time.local.tm_zone;
    time.offsetSeconds = time.local.tm_gmtoff;
    return time;
}

std::string withoutControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Compared as unsigned, bytes from 128 up, such as those of UTF-8 text, are kept; as a
        // signed char they would be negative and fall below 32.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127)
            out += c;
    }
    return out;
}

// The size and the sign are worked out separately, so a negative offset divides like a positive
// one: -12600 seconds is 210 minutes and gives "-0330". Seconds beyond a whole minute are dropped.
std::string zoneOffsetText(long offsetSeconds)
{
    // Zones lie within a day of UTC; the hours are kept to two digits all the same.
    const long minutes = std::min(std::labs(offsetSeconds) / 60, 99L * 60 + 59);
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d%02d", offsetSeconds < 0 ? '-' : '+', int(minutes / 60), int(minutes % 60));
    return text;
}

std::string buildCallHomeMessage(const CallHomeFields& fields, const CallHomeTime& time)
{
    // Cleaned once here for all later uses. A CR LF left inside one of these texts would end its
    // header line early and start another.
    const std::string site = withoutControls(fields.siteId);
    const std::string host = withoutControls(fields.host);
    const std::string sender = withoutControls(fields.serverHostName);
    std::string recipients;
    for (const std::string& recipient : fields.recipients)
        recipients += (recipients.empty() ? "" : ", ") + withoutControls(recipient);
    // With no zone known, the date and the time of the event end with a blank.
    const std::string offset = time.zoneName ? zoneOffsetText(time.offsetSeconds) : std::string();
    const std::string zone = time.zoneName ? withoutControls(*time.zoneName) : std::string();

    std::string message;
    const auto line = [&](std::string text) { message += text + LineEnd; };
    line("From: " + quoted("CALL HOME from HGServer at " + site) + " <" + sender + ">");
    line("To: " + recipients);
    line("Subject: FROM " + host + " CALL_HOME X." + host + ".CALL");
    line("Date: " + headerDate(time.local) + " " + offset);
    line("X-Mailer: Helmgate Server");
    // This empty line ends the headers; a header added after it would become body text.
    line("");
    line("Site ID:        " + site);
    line("Contact info:   " + withoutControls(fields.contactInfo));
    line("Occurred at:    " + occurredAt(time.local) + " " + zone);
    // The same flag picks the event type and the error text, so the two agree; the down time
    // appears only for a reconnect.
    line(fields.down ? "Event type:     HG detected that Arkelon disconnected (18)"
                     : "Event type:     HG detected that Arkelon reconnected (160)");
    line(fields.down ? "Error text:     HG detected that Arkelon disconnected"
                     : "Error text:     HG detected that Arkelon reconnected - down time was " +
                           withoutControls(fields.downTime));
    line(" ");
    line("Process:        Helmgate Server on " + sender);
    return message;
}

} // namespace hgserver
