// The call-home message as the mail server receives it: the whole down message line by line, the up message's
// event lines, the date and zone of each kind of time zone, and texts with line breaks that must not add a header.
#include "server/core/CallHomeMessage.h"

#include <gtest/gtest.h>

using namespace hgserver;

namespace {

//! Sunday 8 March 2026, 14:05:09 local time.
CallHomeTime fixedTime(std::optional<std::string> zone, long offsetSeconds)
{
    CallHomeTime time;
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 mean March 2026. Weekday 0 is
    // Sunday.
    time.local.tm_year = 126;
    time.local.tm_mon = 2;
    time.local.tm_mday = 8;
    time.local.tm_wday = 0;
    time.local.tm_hour = 14;
    time.local.tm_min = 5;
    time.local.tm_sec = 9;
    time.zoneName = std::move(zone);
    time.offsetSeconds = offsetSeconds;
    return time;
}

// The base case for the tests, which change single fields of it. The values are positional, so
// they depend on the member order of CallHomeFields: true selects the down event, and the empty
// text after it is the down time, which only the up message test fills in.
CallHomeFields downFields()
{
    return CallHomeFields{
        "SITE7", "Call the desk", "arkhost", true, "", "hgbox", {"ops@example.com", "desk@example.com"}};
}

// Splits at CR LF and keeps empty lines, so the blank line between headers and body has an index
// of its own and the body starts at index 6.
std::vector<std::string> linesOf(const std::string& message)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = message.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(message.substr(start, end - start));
    // After the last CR LF, start equals the message size. A smaller value means that text follows
    // without a line end, which the loop would have dropped unnoticed.
    EXPECT_EQ(start, message.size()) << "the message does not end in CR LF";
    return lines;
}

TEST(CallHomeMessage, DownMessageHasEveryHeaderAndBodyLine)
{
    const auto lines = linesOf(buildCallHomeMessage(downFields(), fixedTime("EST", -5 * 3600)));
    // The whole vector is compared, so a missing, added or moved line fails. The empty entry ends
    // the headers, while the later " " is a body line holding one space. The offset of -5 * 3600
    // seconds becomes -0500.
    const std::vector<std::string> expected = {
        "From: \"CALL HOME from HGServer at SITE7\" <hgbox>",
        "To: ops@example.com, desk@example.com",
        "Subject: FROM arkhost CALL_HOME X.arkhost.CALL",
        "Date: Sun, 08 Mar 2026 14:05:09 -0500",
        "X-Mailer: Helmgate Server",
        "",
        "Site ID:        SITE7",
        "Contact info:   Call the desk",
        "Occurred at:    08-MAR-2026:14:05:09 EST",
        "Event type:     HG detected that Arkelon disconnected (18)",
        "Error text:     HG detected that Arkelon disconnected",
        " ",
        "Process:        Helmgate Server on hgbox",
    };
    EXPECT_EQ(lines, expected);
}

TEST(CallHomeMessage, UpMessageGivesTheDownTime)
{
    CallHomeFields fields = downFields();
    fields.down = false;
    fields.downTime = "0 days, 1 hours, 2 minutes, 3 seconds";
    const auto lines = linesOf(buildCallHomeMessage(fields, fixedTime("EST", -5 * 3600)));
    // The up message has as many lines as the down message; the event type and error text at 9 and
    // 10 are checked here. ASSERT stops the test before a short vector is indexed past its end.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[9], "Event type:     HG detected that Arkelon reconnected (160)");
    EXPECT_EQ(lines[10], "Error text:     HG detected that Arkelon reconnected - down time was 0 days, 1 hours, 2 "
                         "minutes, 3 seconds");
}

// One row of the zone test: the zone name and offset go in, the expected Date and Occurred lines
// come out. The name becomes the last part of the test's name, so it may hold only letters, digits
// and underscores.
struct ZoneCase
{
    const char* name;
    std::optional<std::string> zone;
    // Seconds east of UTC, so zones to the west are negative.
    long offsetSeconds;
    const char* date;
    const char* occurred;
};

class CallHomeZones : public ::testing::TestWithParam<ZoneCase>
{
};

TEST_P(CallHomeZones, DateAndOccurredLinesCarryTheZoneInForce)
{
    const ZoneCase& zone = GetParam();
    const auto lines = linesOf(buildCallHomeMessage(downFields(), fixedTime(zone.zone, zone.offsetSeconds)));
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[3], zone.date);
    EXPECT_EQ(lines[8], zone.occurred);
}

// The half-hour row shows that minutes are kept: 330 * 60 seconds is 5 hours 30 minutes, written
// +0530. Without a zone name the Date line carries no offset either, and both lines end in the
// space that follows the time.
INSTANTIATE_TEST_SUITE_P(
    Zones, CallHomeZones,
    ::testing::Values(ZoneCase{"standard", "EST", -300 * 60, "Date: Sun, 08 Mar 2026 14:05:09 -0500",
                               "Occurred at:    08-MAR-2026:14:05:09 EST"},
                      ZoneCase{"daylight", "EDT", -240 * 60, "Date: Sun, 08 Mar 2026 14:05:09 -0400",
                               "Occurred at:    08-MAR-2026:14:05:09 EDT"},
                      ZoneCase{"half_hour", "IST", 330 * 60, "Date: Sun, 08 Mar 2026 14:05:09 +0530",
                               "Occurred at:    08-MAR-2026:14:05:09 IST"},
                      ZoneCase{"no_zone", std::nullopt, 0, "Date: Sun, 08 Mar 2026 14:05:09 ",
                               "Occurred at:    08-MAR-2026:14:05:09 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallHomeMessage, LineBreaksInOutsideTextsAddNoHeader)
{
    CallHomeFields fields = downFields();
    // CR and LF are removed without a replacement, so "SITE7\r\nBcc:" becomes "SITE7Bcc:" and
    // stays inside the From line.
    fields.siteId = "SITE7\r\nBcc: thief@example.com";
    // A lone LF is removed too, which gives the same Subject as the plain host name.
    fields.host = "ark\nhost";
    // Left as it is, this text would put a single dot on a line, which ends the message in SMTP.
    // Joined, it reads "Desk.QUIT".
    fields.contactInfo = "Desk\r\n.\r\nQUIT";
    fields.recipients = {"ops@example.com\r\nBcc: other@example.com"};
    const auto lines = linesOf(buildCallHomeMessage(fields, fixedTime("EST", -5 * 3600)));
    // The count of 13 is the main check: an added header or body line would raise it.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "From: \"CALL HOME from HGServer at SITE7Bcc: thief@example.com\" <hgbox>");
    EXPECT_EQ(lines[1], "To: ops@example.comBcc: other@example.com");
    EXPECT_EQ(lines[2], "Subject: FROM arkhost CALL_HOME X.arkhost.CALL");
    EXPECT_EQ(lines[7], "Contact info:   Desk.QUIT");
    // A quote in the site id stays inside the display name.
    fields.siteId = "A\"B";
    // The quote is written with a backslash before it, so it does not close the quoted display
    // name early.
    EXPECT_EQ(linesOf(buildCallHomeMessage(fields, fixedTime("EST", 0)))[0],
              "From: \"CALL HOME from HGServer at A\\\"B\" <hgbox>");
}

} // namespace
