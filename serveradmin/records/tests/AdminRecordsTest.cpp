// The administration records byte for byte: each request, every field of the update at its offset, the reading
// of a reply with its entries, and the replies that must not load.
#include "serveradmin/records/AdminRecords.h"
#include "serveradmin/records/AdminRequests.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace hgadmin;

namespace {

// Keeps the NULs of the field, so a comparison also covers the padding behind a text. The record
// must hold offset + width bytes.
std::string field(const Bytes& record, size_t offset, size_t width)
{
    return std::string(record.begin() + long(offset), record.begin() + long(offset + width));
}

// The expected bytes of a fixed-width text field: filled up with NULs, or cut when the text is
// longer than the width.
std::string padded(std::string text, size_t width)
{
    text.resize(width, '\0');
    return text;
}

// Reads a little-endian number. Width 2 goes through int16_t to keep the sign: the bytes D0 FF
// make 0xFFD0, which gives -48 and not 65488.
int32_t number(const Bytes& record, size_t offset, size_t width)
{
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint32_t(record[offset + i]) << (8 * i);
    return width == 2 ? int16_t(value) : int32_t(value);
}

TEST(AdminRequests, EveryRequestByteForByte)
{
    // The head lists the leading bytes and the length gives the whole size. The two restore
    // requests carry a negative word at offset 2: FF FF is -1 and FE FF is -2, low byte first.
    const struct
    {
        const char* name;
        Bytes record;
        Bytes head;
        size_t length;
    } cases[] = {
        {"configuration", configRequest(), {32, 33, 0, 0}, 4},
        {"restart", restartRequest(), {32, 33, 2, 0}, 4},
        {"restore 1", restoreRequest(1), {33, 33, 0xFF, 0xFF}, 4},
        {"restore 2", restoreRequest(2), {33, 33, 0xFE, 0xFF}, 4},
        {"statistics", statsRequest(), {34, 33, 0, 0}, 4},
        {"log reset", logResetRequest(), {34, 33, 1, 0}, 4},
        {"client list", clientListRequest(), {35, 33, 0, 0}, 4},
        {"call-home read", callHomeReadRequest(), {37, 33, 0, 0, 1, 0}, 1290},
        {"storage-manager list", qnListRequest(), {12, 0, 0, 0}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fatal check, because the iterators below would run past the end of a record shorter
        // than its head.
        ASSERT_EQ(c.record.size(), c.length);
        EXPECT_EQ(Bytes(c.record.begin(), c.record.begin() + long(c.head.size())), c.head);
        // Bytes behind the head must be zero; for the call-home read these are the 1284 bytes
        // after its first six.
        for (size_t i = c.head.size(); i < c.record.size(); ++i)
            ASSERT_EQ(c.record[i], 0) << "byte " << i;
    }
}

TEST(AdminRequests, CallHomeUpdateAndSignOn)
{
    AdminCallHome settings{true, "mail.example", "ops", {"a@example", "b@example"}};
    const Bytes update = callHomeUpdateRequest(settings);
    ASSERT_EQ(update.size(), 1290u);
    // The word at 2 is 1 here and 0 in the read request. The word at 8 is 2, matching the two
    // recipients.
    EXPECT_EQ(Bytes(update.begin(), update.begin() + 10), (Bytes{37, 33, 1, 0, 0, 0, 1, 0, 2, 0}));
    EXPECT_EQ(field(update, 10, 128), padded("mail.example", 128));
    EXPECT_EQ(field(update, 138, 128), padded("ops", 128));
    EXPECT_EQ(field(update, 266, 128), padded("a@example", 128));
    EXPECT_EQ(field(update, 394, 128), padded("b@example", 128));
    // The reply reader takes the request as it is, so builder and reader must agree on every
    // offset of the settings.
    EXPECT_EQ(readCallHome(update), settings);

    const Bytes signon = signonRequest("ADMINISTRATOR", std::string(40, 'p'), "QN1");
    // 4 bytes of header, 13 for the account, 33 for the password, one byte at 50 and 8 for the
    // storage-manager name make 59.
    ASSERT_EQ(signon.size(), 59u);
    EXPECT_EQ(Bytes(signon.begin(), signon.begin() + 4), (Bytes{1, 0, 0, 0}));
    // Each text keeps its NUL: 12 characters of the account, 32 of the password.
    EXPECT_EQ(field(signon, 4, 13), padded("ADMINISTRATO", 13));
    EXPECT_EQ(field(signon, 17, 33), padded(std::string(32, 'p'), 33));
    EXPECT_EQ(signon[50], 1);
    EXPECT_EQ(field(signon, 51, 8), padded("QN1", 8));
}

//! A configuration whose every field has a value of its own.
AdminConfig sampleConfig()
{
    AdminConfig config;
    AdminConfigHeader& h = config.Header;
    h.ServerFlags = 0x000A1234;
    h.MaxDebugLines = 250000;
    // The one negative number of the sample; it shows whether the sign survives writing and
    // reading.
    h.BarCodeHeight = -48;
    h.BarCodeWidth = 34;
    h.BarCodeWeight = 400;
    h.MaxClients = 32000;
    h.MaxMessageLength = 500;
    h.ReadConstant = 11;
    h.ReadMultiplier = 12;
    h.WriteConstant = 13;
    h.WriteMultiplier = 14;
    h.ReadInterval = 15;
    h.CloseLogAfter = 16;
    h.LogoPosition = "B";
    h.PrinterPort = "COM12";
    h.ListenPort = "8020";
    h.BarCodeFont = "3 of 9 barcode";
    h.LabelFont = "Arial";
    h.LogEditor = "/usr/bin/editor";
    h.LogFile = "/var/log/helmgate/";
    h.LogoFile = "/srv/logo.bmp";
    h.PortLogDir = "/var/log/ports";
    h.MinClientBuild = "2.1.0.7";
    AdminQNEntry qn;
    qn.Flags = QNF_CATCHUP | QNF_ALOG_SQL | QNF_ALT_PRIMARY;
    qn.Reconnect = 5;
    qn.Monitor = 6;
    qn.Statistics = 7;
    qn.Name = "QN1";
    qn.DNSName = "qn1.example";
    qn.IPPort = "1200";
    qn.ALogPort = "1201";
    qn.Account = "ADMINISTRATO"; // fills its field
    qn.Password = "secret";
    qn.SQLAccount = "sa";
    qn.SQLPassword = "sqlpw";
    qn.SQLDatabase = "actlog";
    qn.SQLHost = "db.example";
    qn.Command = QNCM_UPDATE;
    qn.MaxQDRequests = 9;
    qn.AltDNS = "alt.example";
    qn.AltPort = "1300";
    qn.AltPing = 2000;
    // The three numbers after the storage-manager name go to 49, 51 and 53 of a port record. The
    // first two are 1, 0 in one port and 0, 1 in the other, so exchanged fields would fail the
    // test.
    qn.Ports = {{"COM3", "A-Port", "QN1", 1, 0, 0, 19200}, {"COM4", "B-Port", "QN1", 0, 1, 0, 115200}};
    // Has no ports and keeps its other fields at their defaults, so the tests also cover an entry
    // that ends the record without a port list.
    AdminQNEntry second;
    second.Name = "QN2";
    second.DNSName = "localhost";
    config.Entries = {qn, second};
    return config;
}

TEST(AdminConfigUpdate, EveryFieldAtItsOffset)
{
    const Bytes update = buildConfigUpdate(sampleConfig());
    // The header takes 1233 bytes, each storage manager 373 and each port 69: 1233 + 746 + 138 =
    // 2117.
    ASSERT_EQ(update.size(), 1233u + 2 * 373 + 2 * 69);
    EXPECT_EQ(Bytes(update.begin(), update.begin() + 4), (Bytes{33, 33, 0, 0}));
    // Ports directly follow the storage manager they belong to, before the next one starts: 1233 +
    // 373 = 1606, then 1675 and 1744 in steps of 69. The word at 34 is the number of entries. The
    // word at 36 is the client count, which an update leaves at 0 and replyOf fills in.
    const struct
    {
        size_t offset;
        size_t width;
        int32_t value;
    } numbers[] = {
        {4, 4, 0x000A1234},
        {8, 4, 250000},
        {12, 2, -48},
        {14, 2, 34},
        {16, 2, 400},
        {18, 2, 32000},
        {20, 2, 500},
        {22, 2, 11},
        {24, 2, 12},
        {26, 2, 13},
        {28, 2, 14},
        {30, 2, 15},
        {32, 2, 16},
        {34, 2, 2},
        {36, 2, 0},
        // The first storage manager at 1233.
        {1233 + 0, 4, 0x214},
        {1233 + 4, 2, 2},
        {1233 + 6, 2, 5},
        {1233 + 8, 2, 6},
        {1233 + 10, 2, 7},
        {1233 + 12, 2, 0},
        {1233 + 290, 1, 3},
        {1233 + 291, 2, 9},
        {1233 + 367, 2, 2000},
        // Its ports at 1606 and 1675; the second storage manager at 1744 with no ports.
        {1606 + 49, 2, 1},
        {1606 + 51, 2, 0},
        {1606 + 53, 2, 0},
        {1606 + 65, 4, 19200},
        {1675 + 49, 2, 0},
        {1675 + 51, 2, 1},
        {1675 + 65, 4, 115200},
        {1744 + 4, 2, 0},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(n.width == 1 ? update[n.offset] : number(update, n.offset, n.width), n.value)
            << "offset " << n.offset;
    // The header texts follow each other without a gap from 38 to 1233. A row with an empty text
    // demands that its whole width be NUL, such as the 224 bytes at 1009 that end the header.
    const struct
    {
        size_t offset;
        size_t width;
        const char* text;
    } texts[] = {
        {38, 2, "B"},
        {40, 9, "COM12"},
        {49, 10, "8020"},
        {59, 60, "3 of 9 barcode"},
        {119, 60, "Arial"},
        {179, 80, "/usr/bin/editor"},
        {259, 260, "/var/log/helmgate/"},
        {519, 260, "/srv/logo.bmp"},
        {779, 210, "/var/log/ports"},
        {989, 20, "2.1.0.7"},
        {1009, 224, ""},
        {1233 + 14, 7, "QN1"},
        {1233 + 21, 64, "qn1.example"},
        {1233 + 85, 10, "1200"},
        {1233 + 95, 10, "1201"},
        {1233 + 105, 12, "ADMINISTRATO"},
        {1233 + 117, 32, "secret"},
        {1233 + 149, 12, "sa"},
        {1233 + 161, 32, "sqlpw"},
        {1233 + 193, 33, "actlog"},
        {1233 + 226, 64, "db.example"},
        {1233 + 293, 64, "alt.example"},
        {1233 + 357, 10, "1300"},
        {1233 + 369, 4, ""},
        {1606, 21, "COM3"},
        {1606 + 21, 21, "A-Port"},
        {1606 + 42, 7, "QN1"},
        {1606 + 55, 10, ""},
        {1675, 21, "COM4"},
        {1744 + 14, 7, "QN2"},
        {1744 + 21, 64, "localhost"},
    };
    // Compares the full width, so leftover bytes behind a text fail too. The twelve-character
    // account fills its 12 bytes here with no NUL, unlike the 13-byte field of the sign-on.
    for (const auto& t : texts)
        EXPECT_EQ(field(update, t.offset, t.width), padded(t.text, t.width)) << "offset " << t.offset;
}

//! The update as the server would report it back: type 32, level 22, the fields the server fills.
Bytes replyOf(const AdminConfig& config)
{
    // Update and reply share one layout, so the reply is an update with a few fields overwritten.
    // All of them have a fixed width, which keeps the length and the entry offsets as they were.
    Bytes reply = buildConfigUpdate(config);
    reply[0] = 32;
    reply[1] = 22;
    writeInt16(reply, 36, 3);
    writeText(reply, kServerHost, "arkhost");
    writeText(reply, kBackup1, "FILE NOT FOUND");
    writeText(reply, kBackup2, "2026-12-27 09:00");
    // Offset 12 of the first storage manager is its ALogState; offset 53 of the second port, on
    // the next line, is that port's State.
    writeInt16(std::span(reply).subspan(1233), 12, 5);
    writeInt16(std::span(reply).subspan(1675), 53, 2);
    return reply;
}

TEST(AdminConfigReply, ReadsWhatTheUpdateCarriesAndTheServersFields)
{
    AdminConfig expected = sampleConfig();
    const auto read = readConfigReply(replyOf(expected));
    ASSERT_TRUE(read);
    // The sample leaves Level and QNCount unset; the reader takes them from byte 1 and from the
    // word at 34.
    expected.Level = 22;
    expected.Header.QNCount = 2;
    expected.Header.ClientCount = 3;
    expected.Header.ServerHost = "arkhost";
    expected.Header.Backup1 = "FILE NOT FOUND";
    expected.Header.Backup2 = "2026-12-27 09:00";
    expected.Entries[0].ALogState = 5;
    expected.Entries[0].Ports[1].State = 2;
    // Compares the whole structure, so a field the reader fills wrongly fails even if no line
    // above names it.
    EXPECT_EQ(*read, expected);
}

TEST(AdminConfigReply, DamagedRepliesDoNotLoad)
{
    const Bytes good = replyOf(sampleConfig());
    // Works on a fresh copy each time, so each case built with it has one damaged word and is
    // otherwise the good reply.
    const auto withInt16 = [&](size_t offset, int16_t value) {
        Bytes reply = good;
        writeInt16(reply, offset, value);
        return reply;
    };
    // The good reply is 2117 bytes long. A third entry would start right at its end. Four ports in
    // the first storage manager would end at 1606 + 276 = 1882, which leaves 235 bytes where the
    // second storage manager needs 373.
    const struct
    {
        const char* name;
        Bytes reply;
    } cases[] = {
        {"shorter than the header", Bytes(good.begin(), good.begin() + 1232)},
        {"longer than 17233",
         [] {
             // Type 32 and an entry count of 0, just as in the bare header that loads below, so
             // the length is what must refuse it.
             Bytes reply(17234, 0);
             reply[0] = 32;
             return reply;
         }()},
        {"negative entry count", withInt16(34, -1)},
        {"entries past the bytes", withInt16(34, 3)},
        {"an entry cut", Bytes(good.begin(), good.end() - 1)},
        {"negative port count", withInt16(1233 + 4, -2)},
        {"ports past the bytes", withInt16(1233 + 4, 4)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(readConfigReply(c.reply)) << c.name;
    // The header alone, with no entries, loads.
    Bytes bare(1233, 0);
    bare[0] = 32;
    EXPECT_TRUE(readConfigReply(bare));
}

TEST(AdminReplies, ShortRecordsReadAsFarAsTheirBytesGo)
{
    // The code is read low byte first from offset 4: 74 42 gives 0x4274.
    EXPECT_EQ(readStatus(Bytes{0, 0, 0, 0, 0x74, 0x42}).Code, 0x4274);
    // 6C 42 is 0x426C, or 17004. The text starts at 8 and ends with the record, as no NUL follows
    // it.
    const StatusRecord status = readStatus(Bytes{0, 0, 0, 0, 0x6C, 0x42, 0, 0, 'N', 'o'});
    EXPECT_EQ(status.Code, 17004);
    EXPECT_EQ(status.Text, "No");
    // A record that ends before the code gives 0 and not an error.
    EXPECT_EQ(readStatus(Bytes{0}).Code, 0);

    Bytes signon = signonRequest("ADMIN", "", "QN1");
    // Offset 50 is the byte the result is read from. A record of exactly 50 bytes ends just before
    // it and therefore gives no result, which the caller can tell apart from a result of 0.
    signon[50] = 5;
    EXPECT_EQ(readSignonResult(signon), std::optional<uint8_t>(5));
    EXPECT_EQ(readSignonResult(Bytes(signon.begin(), signon.begin() + 50)), std::nullopt);

    Bytes list(32, 0);
    list[0] = 12;
    writeInt32(list, 28, 40); // more than the bytes and than 16
    // An entry takes 15 bytes with its name at offset 8, which leaves 7 bytes for the name. The
    // empty name in the middle must be skipped without ending the list.
    for (const char* name : {"QN1", "", "QN3"}) {
        Bytes entry(15, 0);
        std::memcpy(entry.data() + 8, name, std::strlen(name));
        list.insert(list.end(), entry.begin(), entry.end());
    }
    list.resize(list.size() - 4); // the last name cut after 3 of its 7 bytes
    EXPECT_EQ(readQNListNames(list), (std::vector<std::string>{"QN1", "QN3"}));
    // Twenty whole entries named A to T, with a count of 20 to match. Neither the count nor the
    // bytes set the limit here, so the cap of 16 does, and the last name kept is 'A' + 15, "P".
    Bytes full(32, 0);
    writeInt32(full, 28, 20);
    for (int i = 0; i < 20; ++i) {
        Bytes entry(15, 0);
        entry[8] = uint8_t('A' + i);
        full.insert(full.end(), entry.begin(), entry.end());
    }
    const std::vector<std::string> names = readQNListNames(full);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names.back(), "P");
}

} // namespace
