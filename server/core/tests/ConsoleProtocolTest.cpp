/*
 * Checks the console protocol's records by building them and reading them back, then the rules for
 * length limits, form ids and reply lines. Raw bytes are looked at through byteAt and zeroFrom,
 * typed fields through readRecord and fieldText. The raw checks matter because a builder and a
 * reader that shared the same mistake in byte order would still agree with each other. The tests
 * share no state and may run in any order.
 */
#include "server/core/ConsoleProtocol.h"

#include <gtest/gtest.h>

using namespace hgserver;

namespace {

// at() throws when the record is too short, so the test fails instead of reading past the end.
uint8_t byteAt(const std::vector<std::byte>& record, size_t offset)
{
    return std::to_integer<uint8_t>(record.at(offset));
}

// Checks offsets from first up to but not including end; an empty range counts as zero.
bool zeroFrom(const std::vector<std::byte>& record, size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i) {
        if (record.at(i) != std::byte{0})
            return false;
    }
    return true;
}

TMsgHeader header(uint8_t type, uint8_t sequence, uint16_t formId)
{
    return TMsgHeader{type, sequence, formId};
}

} // namespace

// The sizeof rows fix the full structures, the builder rows the bytes really sent. Status and
// command replies shrink to their text: "APICMDEND" takes 12 bytes before the text, 9 characters
// and a NUL, 22 in all, while a status is 8 bytes plus its text with no NUL. Sign-on and notice
// records keep their full size. A list takes 32 bytes plus 15 for each entry, so 3 entries give
// 77, and 17 are cut to 16, which gives 272.
TEST(ConsoleProtocol, RecordsHaveTheirWireSizes)
{
    struct Case
    {
        std::string_view record;
        size_t size;
        size_t expected;
    };
    const Case cases[] = {
        {"TMsgHeader", sizeof(TMsgHeader), 4},
        {"TCancelRec", sizeof(TCancelRec), 4},
        {"TStatusRec (largest)", sizeof(TStatusRec), 263},
        {"TSignonRec", sizeof(TSignonRec), 59},
        {"TCommandRec (largest)", sizeof(TCommandRec), 16384},
        {"TCommandReplyRec (largest)", sizeof(TCommandReplyRec), 16384},
        {"TQNListRequestRec", sizeof(TQNListRequestRec), 8},
        {"TQNListEntry", sizeof(TQNListEntry), 15},
        {"TQNListRec (largest)", sizeof(TQNListRec), 272},
        {"TNoticeRec", sizeof(TNoticeRec), 259},
        {"status Message too long", buildStatusRec({}, SC_MSG_TOO_LONG, SC_MSG_TOO_LONG_TEXT).size(), 24},
        {"status with a long text", buildStatusRec({}, 1, std::string(300, 'x')).size(), 263},
        {"sign-on reply", buildSignonReply(TSignonRec{}, SIGNON_OK).size(), 59},
        {"reply APICMDEND", buildCommandReply(1, SEQ_ONLY, "APICMDEND").size(), 22},
        {"reply Invalid command", buildCommandReply(1, SEQ_ONLY, "Invalid command").size(), 28},
        {"reply of the line XYZ", buildCommandReply(1, SEQ_ONLY, "XYZ ").size(), 17},
        {"reply of the largest text", buildCommandReply(1, SEQ_FIRST, std::string(20000, 'x')).size(), 16384},
        {"notice", buildNoticeRec("The Helmgate Server is shutting down NOW.  Please exit Helmgate.").size(), 259},
        {"list without entries", buildQNListReply("2.0.0.36", {}).size(), 32},
        {"list of 3", buildQNListReply("2.0.0.36", std::vector<QNListEntryValue>(3, {true, 1, "QN1"})).size(), 77},
        {"list of 17", buildQNListReply("2.0.0.36", std::vector<QNListEntryValue>(17, {true, 1, "QN1"})).size(), 272},
        {"cancel", buildCancelRec().size(), 4},
        {"sign-on request", buildSignonRequest(1, "ADMIN", "secret", SO_SIGNON, "QN1").size(), 59},
        {"command request", buildCommandRequest(1, CMD_TEXT, "SHOW VSET * /XML").size(), 29},
        {"list request of the shell", buildQNListRequest(1, std::nullopt).size(), 4},
        {"list request with a level", buildQNListRequest(1, 22).size(), 8},
        {"list request of the administration plug-in", buildQNListRequest(1, 22, QNLIST_ADMIN_REQUEST_LENGTH).size(),
         272},
    };
    // EXPECT lets the loop go on after a mismatch, and the label tells which row failed.
    for (const Case& test : cases)
        EXPECT_EQ(test.size, test.expected) << test.record;
}

TEST(ConsoleProtocol, RecordsAreLittleEndianZeroFilledAndCutAtTheirFields)
{
    const auto status = buildStatusRec(header(2, 7, 0x1234), SC_MSG_TOO_LONG, SC_MSG_TOO_LONG_TEXT);
    EXPECT_EQ(byteAt(status, 0), MT_STATUS);
    EXPECT_EQ(byteAt(status, 1), 7) << "Sequence is copied from the request";
    // The form id 0x1234 goes out low byte first, as 34 12.
    EXPECT_EQ(byteAt(status, 2), 0x34);
    EXPECT_EQ(byteAt(status, 3), 0x12);
    // The status code follows in the same order: 6A 42 is 0x426A, or 17002.
    EXPECT_EQ(byteAt(status, 4), 0x6A);
    EXPECT_EQ(byteAt(status, 5), 0x42);
    EXPECT_TRUE(zeroFrom(status, 6, 8));
    EXPECT_EQ(statusText(status), "Message too long");

    const auto reply = buildCommandReply(9, SEQ_LAST, "APICMDEND");
    EXPECT_EQ(byteAt(reply, 1), SEQ_LAST);
    EXPECT_TRUE(zeroFrom(reply, 4, 12)) << "the reserved bytes are zero";
    // The text starts at offset 12 and has 9 characters, so its NUL is at 21.
    EXPECT_EQ(byteAt(reply, 21), 0) << "the text ends with its NUL";
    EXPECT_EQ(commandReplyText(reply), "APICMDEND");

    const auto notice = buildNoticeRec("Bye");
    // "Bye" fills offsets 4 to 6 after the header; the rest of the fixed-size record must be zero.
    EXPECT_TRUE(zeroFrom(notice, 7, notice.size()));

    TSignonRec request = readRecord<TSignonRec>(buildSignonRequest(5, std::string(20, 'A'), "pw", SO_SIGNON, "QN1"));
    // The field has 13 bytes, and the cut to 12 leaves room for the NUL.
    EXPECT_EQ(fieldText(request.Account), std::string(12, 'A')) << "cut to 12 characters";
    // A sequence other than zero is put in to show that the sign-on reply resets it, while the
    // form id and the storage manager's name are carried over.
    request.Header.Sequence = 9;
    const auto signon = readRecord<TSignonRec>(buildSignonReply(request, SIGNON_QNDOWN));
    EXPECT_EQ(signon.Header.Sequence, 0);
    EXPECT_EQ(signon.Header.FormId, 5);
    EXPECT_EQ(signon.Op, SIGNON_QNDOWN);
    EXPECT_EQ(fieldText(signon.QNName), "QN1");

    const auto command = readRecord<TCommandRec>(buildCommandRequest(3, CMD_REFRESH_ALL, "SHOW~Y"));
    EXPECT_EQ(command.Code, CMD_REFRESH_ALL);
    // The length counts the NUL: 6 characters plus 1.
    EXPECT_EQ(command.TextLength, 7);
    EXPECT_EQ(fieldText(command.Text), "SHOW~Y");
}

TEST(ConsoleProtocol, ListReplyKeepsTheOrderAndZeroEntriesOfStoppingManagers)
{
    // With the 15 added below there are 18 entries, two more than a list holds. The second stands
    // for a stopping storage manager, and the third has a name longer than its field.
    std::vector<QNListEntryValue> entries{{true, 2, "QN1"}, {false, 0, ""}, {false, 1, "LONGNAME"}};
    for (int i = 0; i < 15; ++i)
        entries.push_back({true, 0, "X" + std::to_string(i)});
    const auto bytes = buildQNListReply("2.0.0.36", entries);
    const auto list = readRecord<TQNListRec>(bytes);
    EXPECT_EQ(list.Header.MsgType, MT_QNLIST);
    EXPECT_EQ(list.ServerLevel, SERVER_IFACE_LEVEL);
    EXPECT_EQ(fieldText(list.MinClientBuildNumber), "2.0.0.36");
    // Entries beyond the sixteenth are dropped. The last one kept is at index 15, and since three
    // entries come before X0, it is X12.
    EXPECT_EQ(list.Count, 16);
    EXPECT_EQ(list.Entries[0].Up, 1);
    EXPECT_EQ(list.Entries[0].SerialPorts, 2);
    EXPECT_EQ(fieldText(list.Entries[0].Name), "QN1");
    // Entries start at offset 32 and take 15 bytes each, so the second covers 47 to 61. It keeps
    // its place, so the entries after it do not move up.
    EXPECT_TRUE(zeroFrom(bytes, 32 + 15, 32 + 30)) << "a stopping storage manager's entry is all zero";
    // Names are cut to 6 characters.
    EXPECT_EQ(fieldText(list.Entries[2].Name), "LONGNA");
    EXPECT_EQ(fieldText(list.Entries[15].Name), "X12");
}

TEST(ConsoleProtocol, ReceivedRecordsReadZeroBeyondTheirLengthAndTextsStopAtTheirArray)
{
    const auto shortList = buildQNListRequest(4, std::nullopt);
    // This request is only the 4-byte header, so the level beyond its end reads as 0 and no
    // separate length check is needed to read it.
    EXPECT_EQ(readRecord<TQNListRequestRec>(shortList).ClientLevel, 0);
    EXPECT_EQ(readRecord<TQNListRequestRec>(buildQNListRequest(4, 22)).ClientLevel, 22);
    // Even an empty record can be read; its type is then 0.
    EXPECT_EQ(readHeader({}).MsgType, 0);

    // A sign-on record filled with letters has no NUL anywhere. Each text must end at its own
    // array, 13 bytes for the account and 8 for the storage manager's name, and not run on into
    // the next field.
    std::vector<std::byte> noNul(59, std::byte{'A'});
    const auto signon = readRecord<TSignonRec>(noNul);
    EXPECT_EQ(fieldText(signon.Account), std::string(13, 'A'));
    EXPECT_EQ(fieldText(signon.QNName), std::string(8, 'A'));
}

// Every message type at its limit is accepted and one byte over is refused.
TEST(ConsoleProtocol, LengthLimitOfEveryType)
{
    struct Case
    {
        uint8_t type;
        int32_t limit;
    };
    // The plain numbers 15, 99 and 255 show that types without a limit of their own get 16384.
    // Port data has a far smaller limit, and the file transfer, update and database request types
    // have larger ones.
    const Case cases[] = {
        {MT_STATUS, 16384},      {MT_SIGNON, 16384},   {MT_COMMAND, 16384},   {MT_PORTATTACH, 16384},
        {MT_COMMLIST, 16384},    {MT_PORTDATA, 267},   {MT_PRNLABEL, 16384},  {MT_FXOPEN, 31752},
        {MT_FXREAD, 31752},      {MT_FXWRITE, 31752},  {MT_FXCLOSE, 31752},   {MT_FXABORT, 31752},
        {MT_QNLIST, 16384},      {MT_PUSH, 16384},     {MT_NOTICE, 16384},    {MT_ADMCONFIG, 16384},
        {MT_ADMUPDATE, 17233},   {MT_ADMSTATS, 16384}, {MT_ADMENTRY, 16384},  {MT_ADMDEBUG, 16384},
        {MT_ADMCALLHOME, 16384}, {MT_QDNAMES, 16384},  {MT_QDCONNECT, 16384}, {MT_QDREQUEST, 32767},
        {MT_QDCANCEL, 16384},    {15, 16384},          {99, 16384},           {255, 16384},
    };
    for (const Case& test : cases) {
        // The type is cast to int because a uint8_t would be printed as a character.
        EXPECT_EQ(maxRequestLength(test.type), test.limit) << "type " << int(test.type);
        EXPECT_FALSE(exceedsLengthLimit(test.type, test.limit)) << "type " << int(test.type);
        EXPECT_TRUE(exceedsLengthLimit(test.type, test.limit + 1)) << "type " << int(test.type);
    }
}

TEST(ConsoleProtocol, FormIdRule)
{
    // The counter is an int, since a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int type = 0; type < 256; ++type) {
        // Types 1 to 12, 64 and 67 change the current form id; the other values must leave it
        // alone.
        const bool stores = (type >= 1 && type <= 12) || type == 64 || type == 67;
        EXPECT_EQ(setsCurrentFormId(static_cast<uint8_t>(type)), stores) << "type " << type;
    }
    auto fresh = buildNoticeRec("x");
    // The notice is built without a request, so it takes the current form id.
    applyFormIdRule(fresh, 0x0102);
    EXPECT_EQ(readHeader(fresh).FormId, 0x0102);
    auto tagged = buildCommandReply(7, SEQ_ONLY, "x");
    applyFormIdRule(tagged, 0x0102);
    EXPECT_EQ(readHeader(tagged).FormId, 7) << "a record built from the request keeps its FormId";
}

TEST(ConsoleProtocol, ReplyTextSplitsIntoItsLines)
{
    EXPECT_EQ(splitReplyLines("XYZ "), std::vector<std::string>{"XYZ"});
    // Each "\\" in the source is one backslash in the text, which separates the lines. The space
    // before it, and the one at the end, are dropped.
    EXPECT_EQ(splitReplyLines("VSET A \\VSET B \\END "), (std::vector<std::string>{"VSET A", "VSET B", "END"}));
    EXPECT_EQ(splitReplyLines("APICMDEND"), std::vector<std::string>{"APICMDEND"});
    // An empty text gives no lines, not one empty line.
    EXPECT_TRUE(splitReplyLines("").empty());
    // Without a text the status is just its 8 leading bytes, while the command reply keeps its
    // NUL: 12 + 1 = 13.
    EXPECT_EQ(buildStatusRec({}, SC_CMD_ABORTED, {}).size(), 8u);
    EXPECT_EQ(buildCommandReply(1, SEQ_ONLY, {}).size(), 13u);
}
