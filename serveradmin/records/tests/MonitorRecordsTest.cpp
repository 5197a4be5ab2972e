// The server's statistics, client list and diagnostics lines read from built records, the texts the pages make of
// them, and the rules of the call-home and serial-port dialogs.
#include "serveradmin/records/AdminMonitorRecords.h"
#include "serveradmin/records/CallHomeRules.h"
#include "serveradmin/records/MonitorText.h"
#include "serveradmin/records/PortRules.h"

#include <gtest/gtest.h>

using namespace hgadmin;

namespace {

// Gives the numbers values that tell their place: the six words from offset 4 hold 10 to 15, and
// the ten 32-bit counters from offset 16 hold 100 to 109. The texts start right behind them at 56.
Bytes statsRecord()
{
    Bytes record(kStatsSize, 0);
    record[0] = MT_ADMSTATS;
    record[1] = 22;
    for (size_t i = 0; i < 6; ++i)
        writeInt16(record, 4 + 2 * i, int16_t(10 + i));
    for (size_t i = 0; i < 10; ++i)
        writeInt32(record, 16 + 4 * i, int32_t(100 + i));
    writeText(record, {56, 255}, "build 7");
    writeText(record, {311, 255}, "transport 3");
    writeText(record, {566, 255}, "qn 2");
    writeText(record, {821, 255}, "actlog 1");
    writeText(record, {1076, 80}, "0 days 01:02:03");
    return record;
}

//! An entry of a client list at its place in the record.
void writeClient(Bytes& record, size_t k, const std::string& account, const std::string& logon,
                 std::vector<std::string> ports = {})
{
    // The offsets below count from the start of entry k. The record must already be long enough
    // for the whole entry, since nothing here makes it grow.
    const auto entry = std::span(record).subspan(kClientListHeaderSize + kClientEntrySize * k, kClientEntrySize);
    writeInt16(entry, 0, int16_t(40 + k));
    // Entry and counter can be read off the value: entry 1 holds 2000 to 2004.
    for (size_t i = 0; i < 5; ++i)
        writeInt32(entry, 10 + 4 * i, int32_t(1000 * (k + 1) + i));
    writeText(entry, {30, 13}, account);
    writeText(entry, {43, 80}, logon);
    writeText(entry, {123, 7}, "QN1");
    // Slots are 21 bytes apart, so the second starts at 151. Slots beyond the given ports are not
    // touched, so writing an entry again does not clear its old ports.
    for (size_t slot = 0; slot < ports.size(); ++slot)
        writeText(entry, {130 + 21 * slot, 21}, ports[slot]);
}

// The count in the header and the number of entries that follow are separate arguments, so a test
// can let them disagree.
Bytes clientList(size_t count, size_t entries)
{
    Bytes record(kClientListHeaderSize + kClientEntrySize * entries, 0);
    record[0] = MT_ADMENTRY;
    writeInt16(record, 4, int16_t(count));
    for (size_t k = 0; k < entries; ++k)
        writeClient(record, k, "USER" + std::to_string(k), "Wed Jan 02 02:03:55 1980 PM");
    return record;
}

// The length word need not match the text, which follows at 12 whatever the word says.
Bytes debugRecord(uint32_t colour, uint32_t length, const std::string& text)
{
    Bytes record(12, 0);
    record[0] = MT_ADMDEBUG;
    writeInt32(record, 4, int32_t(colour));
    writeInt32(record, 8, int32_t(length));
    record.insert(record.end(), text.begin(), text.end());
    return record;
}

TEST(MonitorRecords, StatisticsEveryFieldAtItsOffset)
{
    const AdminStats stats = readStats(statsRecord());
    EXPECT_EQ(stats.PeakClients, 10);
    EXPECT_EQ(stats.ClientCount, 11);
    EXPECT_EQ(stats.QNsUp, 12);
    EXPECT_EQ(stats.QNsFailed, 13);
    EXPECT_EQ(stats.PortsUp, 14);
    EXPECT_EQ(stats.PortsFailed, 15);
    // Listed in the order of the record, so counter i stands at offset 16 + 4 * i and must read
    // 100 + i.
    const uint32_t counters[] = {stats.LogFileSize,        stats.ClientMsgsSent,   stats.ClientSentKB,
                                 stats.ClientMsgsReceived, stats.ClientReceivedKB, stats.ClientMsgsFailed,
                                 stats.QNReceivedKB,       stats.QNSentKB,         stats.QNMsgsSent,
                                 stats.QNMsgsReceived};
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(counters[i], 100 + i) << "counter " << i;
    EXPECT_EQ(stats.ServerBuild, "build 7");
    EXPECT_EQ(stats.NetBanner, "transport 3");
    EXPECT_EQ(stats.QNInterfaceBuild, "qn 2");
    EXPECT_EQ(stats.ALogVersion, "actlog 1");
    EXPECT_EQ(stats.UpTime, "0 days 01:02:03");
}

TEST(MonitorRecords, StatisticsCountersAreUnsignedAndShortRecordsReadAsFarAsTheyGo)
{
    Bytes record = statsRecord();
    // 0xB2D05E00 is 3,000,000,000, more than an int32_t holds; a signed reading would come out
    // negative. Offset 20 is the second counter, ClientMsgsSent.
    writeInt32(record, 20, int32_t(0xB2D05E00u));
    writeInt16(record, 6, int16_t(0xFFFF));
    EXPECT_EQ(readStats(record).ClientMsgsSent, 3'000'000'000u);
    EXPECT_EQ(readStats(record).ClientCount, 65535);

    record.resize(22); // the first counter cut in half
    const AdminStats cut = readStats(record);
    EXPECT_EQ(cut.ClientCount, 65535);
    // Of the four bytes 00 5E D0 B2 only the first two are left. They read as the low half,
    // 0x5E00, and the missing bytes count as zero.
    EXPECT_EQ(cut.ClientMsgsSent, 0x5E00u);
    EXPECT_EQ(cut.ClientSentKB, 0u);
    EXPECT_EQ(cut.ServerBuild, "");
    // An empty record is accepted too and gives empty texts.
    EXPECT_EQ(readStats({}).UpTime, "");
}

TEST(MonitorRecords, ClientEntriesCountOnlyWhenWhole)
{
    Bytes record = clientList(2, 2);
    // Overwrites the second entry of the list, so the checks below also prove the step from one
    // entry to the next.
    writeClient(record, 1, "ADMIN", "Thu Feb 03 11:00:00 2000 AM", {"COM3", "COM4"});
    const std::vector<AdminClient> clients = readClientList(record);
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[1].NetId, 41);
    EXPECT_EQ(clients[1].SentKB, 2000u);
    EXPECT_EQ(clients[1].ReceivedKB, 2001u);
    EXPECT_EQ(clients[1].MsgsSent, 2002u);
    EXPECT_EQ(clients[1].MsgsReceived, 2003u);
    EXPECT_EQ(clients[1].SendFailures, 2004u);
    EXPECT_EQ(clients[1].Account, "ADMIN");
    EXPECT_EQ(clients[1].LogonTime, "Thu Feb 03 11:00:00 2000 AM");
    EXPECT_EQ(clients[1].QNName, "QN1");
    EXPECT_EQ(clients[1].Ports[0], "COM3");
    EXPECT_EQ(clients[1].Ports[1], "COM4");
    EXPECT_EQ(clients[1].Ports[2], "");

    // The list is as long as the smaller of two numbers: the count in the header and the entries
    // whose bytes are all there. One byte missing from the second entry drops that entry and keeps
    // the first. A header cut by three bytes gives an empty list, although a count of 3 was
    // written.
    const struct
    {
        const char* name;
        size_t count;
        size_t entries;
        long cut; // bytes taken off the end
        size_t listed;
    } cases[] = {
        {"count above the entries", 5, 2, 0, 2},
        {"last entry one byte short", 2, 2, 1, 1},
        {"count below the entries", 1, 3, 0, 1},
        {"no entries", 0, 0, 0, 0},
        {"header cut", 3, 0, 3, 0},
    };
    for (const auto& c : cases) {
        Bytes list = clientList(c.count, c.entries);
        list.resize(size_t(long(list.size()) - c.cut));
        EXPECT_EQ(readClientList(list).size(), c.listed) << c.name;
    }
    Bytes negative = clientList(0, 1);
    writeInt16(negative, 4, -1); // read unsigned: bounded by the one whole entry
    EXPECT_EQ(readClientList(negative).size(), 1u);
}

TEST(MonitorRecords, DebugLineEndsAtTheFirstOfItsBounds)
{
    const std::string long1100(1100, 'x');
    // The text ends at whichever comes first: the length word, a NUL, the end of the record or
    // 1025 characters. In the NUL case the length word says 11 and the record holds 8 characters,
    // yet the text stops after two. With 1100 characters and a length of 1100 only the cap is left
    // to end it.
    const struct
    {
        const char* name;
        Bytes record;
        std::string text;
    } cases[] = {
        {"length word", debugRecord(0xFF, 5, "hello world"), "hello"},
        {"NUL", debugRecord(0xFF, 11, std::string("hi\0there", 8)), "hi"},
        {"record end", debugRecord(0xFF, 4000, "short"), "short"},
        {"1025 characters", debugRecord(0xFF, 1100, long1100), std::string(1025, 'x')},
        {"no text", debugRecord(0xFF, 0, "ignored"), ""},
        {"header only", Bytes{MT_ADMDEBUG, 0, 0, 0, 1, 2}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readDebugLine(c.record).Text, c.text) << c.name;
    // The top bit of the colour must survive; the builder passes it through int32_t and the reader
    // gives it back unsigned.
    EXPECT_EQ(readDebugLine(debugRecord(0x80000008u, 1, "a")).Colour, 0x80000008u);
}

TEST(MonitorText, ActivityLinesWithAndWithoutFailures)
{
    // The failure counts are not set at first, and the first group of checks relies on their being
    // 0: then the part after the comma is left out.
    AdminStats stats;
    stats.ClientCount = 3;
    stats.PeakClients = 7;
    stats.QNsUp = 2;
    stats.PortsUp = 1;
    stats.UpTime = "2 days 03:04:05";
    EXPECT_EQ(serverActivityLine(stats), "Running for 2 days 03:04:05");
    EXPECT_EQ(clientsActivityLine(stats), "3 connected, maximum was 7");
    EXPECT_EQ(qnActivityLine(stats), "2 active");
    EXPECT_EQ(portsActivityLine(stats), "1 active");
    stats.QNsFailed = 1;
    stats.PortsFailed = 4;
    EXPECT_EQ(qnActivityLine(stats), "2 active, 1 failed to Logon.");
    EXPECT_EQ(portsActivityLine(stats), "1 active, 4 failed to init");
}

TEST(MonitorText, LogonCellAndPortsCell)
{
    // The month loses its leading zero while the day keeps it, because the month is written from a
    // number and the day is copied. The last text is 24 characters long, lacks the suffix and so
    // comes back unchanged.
    const struct
    {
        const char* text;
        const char* cell;
    } logons[] = {
        {"Wed Jan 02 02:03:55 1980 PM", "Wed  1/02/1980  02:03:55 PM"},
        {"Sun Dec 31 11:59:59 2023 AM", "Sun  12/31/2023  11:59:59 AM"},
        {"Mon Xyz 05 01:00:00 2001 AM", "Mon  13/05/2001  01:00:00 AM"},
        {"", ""},
        {"Wed Jan 02 02:03:55 1980", "Wed Jan 02 02:03:55 1980"},
    };
    for (const auto& logon : logons)
        EXPECT_EQ(logonTimeCell(logon.text), logon.cell) << logon.text;

    AdminClient client;
    // A new client has all its port slots empty.
    EXPECT_EQ(clientPortsCell(client), "(none)");
    client.Ports[0] = "COM3";
    client.Ports[1] = "COM4";
    EXPECT_EQ(clientPortsCell(client), "COM3 COM4");
    client.Ports[0].clear(); // the first slot decides, as the server fills slots in order
    EXPECT_EQ(clientPortsCell(client), "(none)");
}

TEST(CallHomeRules, HostsRecipientsAndFieldWidths)
{
    const struct
    {
        const char* text;
        bool host;
        bool recipient;
    } cases[] = {
        {"mail.example.net", true, true},
        {"10.0.0.25", true, true},
        {"ops@example.net", false, true},
        {"a b@c", false, false},
        {"<ops@example.net>", false, false},
        {"ops@example.net\r\nRCPT", false, false},
        {"", false, false},
        {"10.0.0.256", false, true},
        {"10.0.0", false, true},
        {"-bad.example", false, true},
        {"mail..example", false, true},
        {"mail_host", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validMailHost(c.text), c.host) << c.text;
        EXPECT_EQ(validRecipient(c.text), c.recipient) << c.text;
    }
    // A call-home text field is 128 bytes wide, so 127 characters are the most that leave room for
    // the NUL.
    const std::string fits(127, 'a');
    // Cut to 63 characters, the longest a single DNS label may be.
    EXPECT_TRUE(validMailHost(fits.substr(0, 63)));
    EXPECT_TRUE(fitsCallHomeField(fits));
    EXPECT_FALSE(fitsCallHomeField(fits + "a"));
    EXPECT_FALSE(validRecipient(fits + "a"));
    // An empty text fits its field although it is neither a valid host nor a valid recipient; the
    // width check does not ask whether a value is required.
    EXPECT_TRUE(fitsCallHomeField(""));
    EXPECT_FALSE(fitsCallHomeField("user\tname"));
}

TEST(PortRules, DescriptionCharacters)
{
    EXPECT_TRUE(validPortDescription("A-Port*"));
    // checkPortDefinition tests for an empty description before it calls this, so passing here
    // hides nothing from the user.
    EXPECT_TRUE(validPortDescription(""));
    EXPECT_FALSE(validPortDescription("A,Port"));
    EXPECT_FALSE(validPortDescription("A Port"));
    EXPECT_FALSE(validPortDescription("A\x01"));
}

} // namespace

namespace {

TEST(PortRules, DefinitionChecksInTheirOrder)
{
    const auto none = [] { return std::optional<std::string>(); };
    const auto named = [] { return std::optional<std::string>("A-Port"); };
    // Most rows also break a later rule, which proves the order: the first has all boxes empty and
    // the name taken, yet only the storage manager is reported. The 21 letters up to U are one too
    // many, and the 20 up to T pass. The last row passes with a rate of 300, which the dialogs do
    // not offer.
    const struct
    {
        const char* qn;
        const char* description;
        const char* baud;
        bool taken;
        std::optional<PortField> field;
        const char* message;
    } cases[] = {
        {"", "", "", true, PortField::QNName,
         "You must provide the name of the Arkelon system to\rwhich this port is attached."},
        {"QN1", "", "", true, PortField::Description,
         "You must provide a descriptive name such as A-Port, B-Port, etc."},
        {"QN1", "ABCDEFGHIJKLMNOPQRSTU", "", true, PortField::Description,
         "Descriptive names cannot exceed 20 characters."},
        {"QN1", "A,19200", "19200", false, PortField::Description,
         "Descriptive names may hold only letters, digits and the characters $ * - . _"},
        {"QN1", "A-Port", "", true, PortField::Description,
         "The port named \"A-Port\" is already in use for the Arkelon named QN1."},
        {"QN1", "A-Port", "", false, PortField::Baud, "You must select a baud rate."},
        {"QN1", "ABCDEFGHIJKLMNOPQRST", "300", false, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // The two lambdas have different types, so each is wrapped in std::function to give the
        // conditional one common type.
        const auto refusal = checkPortDefinition(c.qn, c.description, c.baud,
                                                 c.taken ? std::function(named) : std::function(none));
        // Must be fatal: the field of the case is dereferenced below on the strength of the
        // refusal alone.
        ASSERT_EQ(refusal.has_value(), c.field.has_value()) << c.description;
        if (refusal) {
            EXPECT_EQ(refusal->field, *c.field) << c.description;
            EXPECT_EQ(refusal->message, c.message);
        }
    }
}

} // namespace
