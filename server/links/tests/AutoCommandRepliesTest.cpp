// The storage-manager thread's readings of the automatic commands' replies, with their defaults when the expected
// quotes or dots are missing, and the bytes of the documents and push records it builds.
#include "server/links/AutoCommandReplies.h"
#include "server/core/ConsoleProtocol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace hgserver {
namespace {

// Reads up to the first zero byte, so the record must have one at or after from. Further zero
// bytes do not show in the result and need checks of their own.
std::string textOf(const std::vector<std::byte>& record, size_t from)
{
    return std::string(reinterpret_cast<const char*>(record.data()) + from);
}

TEST(DeviceLine, TokensModeAndMedia)
{
    struct Case
    {
        std::string line;
        bool device;
        DeviceStatus expected;
    };
    // A device needs "DEVICE=" in capitals and a blank after the id: "DEVICE=X1" is refused, while
    // "DEVICE=X1 STATUS" gives X1 with an empty status. A value in parentheses that is missing or
    // not closed is read as empty without losing the device, and two blanks between id and status
    // do no harm.
    const Case cases[] = {
        {"DEVICE=TAPE1 STATUS=ONLINE MODE=(AUTO) MEDIA=(LTO)", true, {"TAPE1", "ONLINE", "AUTO", "LTO"}},
        {"DEVICE=L00 STATUS=UP MODE=(AUTO) MEDIA=(TFA:24)", true, {"L00", "UP", "AUTO", "TFA:24"}},
        {"DEVICE=F00 STATUS=DOWN", true, {"F00", "DOWN", "", ""}},
        {"DEVICE=F01 STATUS=UP MODE=(AUTO MEDIA=(X", true, {"F01", "UP", "", ""}},
        {"DEVICE=F02  STATUS=UP MEDIA=(TFA)", true, {"F02", "UP", "", "TFA"}},
        {"DEVICE=F03 STATUS=UP MODE=(A)?MEDIA=(B)", true, {"F03", "UP", "A", ""}},
        {"DEVICE=", false, {}},
        {"DEVICE=X1", false, {}},
        {"DEVICE=X1 STATUS", true, {"X1", "", "", ""}},
        {"device=X1 STATUS=UP", false, {}},
        {"%QN-W-NODEV, no such device", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto device = parseDeviceLine(c.line);
        ASSERT_EQ(device.has_value(), c.device);
        if (!device)
            continue;
        EXPECT_EQ(device->id, c.expected.id);
        EXPECT_EQ(device->status, c.expected.status);
        EXPECT_EQ(device->mode, c.expected.mode);
        EXPECT_EQ(device->media, c.expected.media);
    }
}

TEST(DeviceStatusDocument, HeaderElementsInReplyOrderAndEndTag)
{
    DeviceStatusDocument document("12/21/26 09:05:07");
    document.addLine("DEVICE=TAPE1 STATUS=ONLINE MODE=(AUTO) MEDIA=(LTO)");
    // Not a device line, so it adds nothing to the document.
    document.addLine("Devices listed: 2");
    document.addLine("DEVICE=D<1> STATUS=A&B");
    // Missing mode and media still give empty elements, and markup characters in the values are
    // escaped. The two blanks after MONITOR belong to the expected bytes.
    EXPECT_EQ(std::move(document).finish(),
              "<?xml version=\"1.0\" ?><MONITOR  doctype=\"dev\" datetime=\"12/21/26 09:05:07\" "
              "xmlns=\"x-schema:HGSschema.xml\">"
              "<HGSDEV><DEVID>TAPE1</DEVID><DEVSTAT>ONLINE</DEVSTAT><DEVMODE>AUTO</DEVMODE><DEVMEDIA>LTO</DEVMEDIA>"
              "</HGSDEV>"
              "<HGSDEV><DEVID>D&lt;1&gt;</DEVID><DEVSTAT>A&amp;B</DEVSTAT><DEVMODE></DEVMODE><DEVMEDIA></DEVMEDIA>"
              "</HGSDEV></MONITOR>");
}

TEST(DeviceStatusDocument, NoLinesGiveNoDocumentAndThusTheUnavailableText)
{
    // Without a device there is not even a header. The empty text is what makes buildPushRecord
    // put in the unavailable text.
    const std::string document = DeviceStatusDocument("01/01/26 00:00:00").finish();
    EXPECT_EQ(document, "");
    EXPECT_EQ(textOf(buildPushRecord(PUSH_DEVSTATUS, document), 5), UnavailableText);
}

TEST(DocumentTime, TwoDigitFields)
{
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 must come out as "26" and "01".
    local.tm_year = 2026 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 23;
    local.tm_min = 4;
    local.tm_sec = 9;
    EXPECT_EQ(documentTime(local), "01/02/26 23:04:09");
}

TEST(MonitorDocument, PiecesReassembledInTheirPlaces)
{
    MonitorDocument document;
    // The usage element arrives before the header and the opening tag, yet must end up right after
    // the opening tag, with the other elements behind it.
    document.addLine("<HGSUSE><USECPU>12</USECPU></HGSUSE>");
    document.addLine("<?xml version=\"1.0\" ?>");
    document.addLine("<MONITOR doctype=\"mon\">");
    document.addLine("<HGSLIB/>");
    document.addLine("</MONITOR>");
    EXPECT_EQ(document.finish(),
              "<?xml version=\"1.0\" ?><MONITOR doctype=\"mon\"><HGSUSE><USECPU>12</USECPU></HGSUSE><HGSLIB/>"
              "</MONITOR>");
    EXPECT_EQ(MonitorDocument().finish(), "");
}

TEST(IdentityReplies, ReleaseSiteContactHost)
{
    struct ReleaseCase
    {
        std::string line;
        int16_t release;
    };
    // The release is the number between the opening quote and the first dot, so "12.0.3" gives 12.
    // A reply without quotes counts as 5; quotes without a dot, a part that is not a number, and
    // an empty reply give 0.
    const ReleaseCase releases[] = {
        {"Release = \"4.2.1\"", 4},
        {"Release = \"5.1\"", 5},
        {"Release = \"12.0.3\"", 12},
        {"Release 6.1 without quotes", 5},
        {"Release = \"4\"", 0},
        {"Release = \"V4.2\"", 0},
        {"", 0},
    };
    for (const ReleaseCase& c : releases)
        EXPECT_EQ(releaseOfReply(c.line), c.release) << c.line;

    // Only a reply with text but no quote gives "Not Specified". An empty reply, empty quotes and
    // a missing closing quote all give an empty id.
    EXPECT_EQ(siteIdOfReply("Site id = \"QVS01\""), "QVS01");
    EXPECT_EQ(siteIdOfReply("Site id = \"\""), "");
    EXPECT_EQ(siteIdOfReply("Site id not set"), "Not Specified");
    EXPECT_EQ(siteIdOfReply("Site id = \"QVS01"), "");
    EXPECT_EQ(siteIdOfReply(""), "");

    EXPECT_EQ(contactOfReply("Storage operations desk, extension 4711"), "Storage operations desk, extension 4711");
    // An empty reply and one that starts with '%', the form of an error message, are both replaced
    // by the default text. The host name below follows the same rule, with its second argument as
    // the replacement.
    EXPECT_EQ(contactOfReply(""), "Contact information is not available.");
    EXPECT_EQ(contactOfReply("%SH-E-NOFILE, no such file"), "Contact information is not available.");

    EXPECT_EQ(hostNameOfReply("arkhost01", "127.0.0.1"), "arkhost01");
    EXPECT_EQ(hostNameOfReply("", "127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(hostNameOfReply("%SH-E-FAIL", "qn.example"), "qn.example");
}

TEST(DatabaseLines, NamesHeadingsAndOverlongLines)
{
    EXPECT_EQ(classifyDatabaseLine("ARKDB1"), DatabaseLine::Name);
    // 32 characters is the longest name accepted. The headings below are shorter than that, so
    // they are told apart by their content and not by their length.
    EXPECT_EQ(classifyDatabaseLine(std::string(32, 'N')), DatabaseLine::Name);
    EXPECT_EQ(classifyDatabaseLine(std::string(33, 'N')), DatabaseLine::TooLong);
    EXPECT_EQ(classifyDatabaseLine("Directory of *.dbs:"), DatabaseLine::Heading);
    EXPECT_EQ(classifyDatabaseLine("LIST *.DBS: 2"), DatabaseLine::Heading);
    EXPECT_EQ(classifyDatabaseLine(""), DatabaseLine::Empty);
}

TEST(DownTime, DaysHoursMinutesSeconds)
{
    // 3723 is 3600 + 120 + 3. Units that are zero are still written, and the plural is used even
    // for 1.
    EXPECT_EQ(downTimeText(3723), "0 days, 1 hours, 2 minutes, 3 seconds");
    EXPECT_EQ(downTimeText(2 * 86400 + 59), "2 days, 0 hours, 0 minutes, 59 seconds");
    EXPECT_EQ(downTimeText(0), "0 days, 0 hours, 0 minutes, 0 seconds");
}

TEST(PushRecord, DocumentAndUnavailableRecords)
{
    const auto record = buildPushRecord(PUSH_DEVSTATUS, "</MONITOR>");
    // Five bytes of header, the 10 characters of the text and one closing zero. The header is the
    // type 13, three zero bytes and the kind of push, 1 for the device status.
    ASSERT_EQ(record.size(), 6u + 10u);
    EXPECT_EQ(record[0], std::byte{13});
    EXPECT_EQ(record[1], std::byte{0});
    EXPECT_EQ(record[2], std::byte{0});
    EXPECT_EQ(record[3], std::byte{0});
    EXPECT_EQ(record[4], std::byte{1});
    EXPECT_EQ(textOf(record, 5), "</MONITOR>");
    EXPECT_EQ(record.back(), std::byte{0});

    const auto empty = buildPushRecord(PUSH_MONITOR, "");
    // The unavailable text has 50 characters and is followed by two zero bytes, one more than a
    // document gets: 5 + 50 + 2 = 57.
    ASSERT_EQ(empty.size(), 57u);
    EXPECT_EQ(empty[4], std::byte{2});
    EXPECT_EQ(textOf(empty, 5), "Requested information is unavailable at this time.");
    EXPECT_EQ(empty[55], std::byte{0});
    EXPECT_EQ(empty[56], std::byte{0});
}

} // namespace
} // namespace hgserver
