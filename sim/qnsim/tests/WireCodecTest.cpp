// The simulator's own message codec: the fixed forms it writes and the strict reading of what a client sends.
#include "sim/qnsim/WireCodec.h"
#include "sim/qnsim/tests/RawClient.h"

#include <gtest/gtest.h>

using qnsim::test::wire;

namespace {

// In the wire() text a bar stands for a NUL. The message number is ended by one as well, so a
// message without fields is still the number plus a NUL.
TEST(WireCodecTest, EncodesFieldsEachEndedByOneNul)
{
    EXPECT_EQ(qnsim::encodeMessage(2013), wire("2013|"));
    // One empty field gives two NULs in a row, the number's and its own, which keeps it distinct
    // from the field-less form above.
    EXPECT_EQ(qnsim::encodeMessage(2020, {""}), wire("2020||"));
    EXPECT_EQ(qnsim::encodeMessage(2037, {qnsim::statusField(0), "Deleted."}), wire("2037|0000013825|Deleted.|"));
}

TEST(WireCodecTest, FixedWidthFields)
{
    // Status 0 is written as 13825, so the first two checks expect the same ten characters. The
    // other two values go out as they are, padded with zeros: 0x4005 is 16384 + 5 = 16389.
    EXPECT_EQ(qnsim::statusField(0), "0000013825");
    EXPECT_EQ(qnsim::statusField(13825), "0000013825");
    EXPECT_EQ(qnsim::statusField(0x4005), "0000016389");
    EXPECT_EQ(qnsim::statusField(65535), "0000065535");
    EXPECT_EQ(qnsim::numberField(0), "0");
    EXPECT_EQ(qnsim::numberField(-12), "-12");
    EXPECT_EQ(qnsim::flagField(true), "1");
}

TEST(WireCodecTest, DecodesEveryServedClientMessage)
{
    struct Case
    {
        std::string block;
        uint16_t number;
        std::vector<std::string> fields;
    };
    // The 2037 row has empty fields between filled ones; they must come back as empty strings in
    // their places, or the fields after them would shift.
    const Case cases[] = {
        {wire("2013|"), 2013, {}},
        {wire("2016|0000013825|YES|"), 2016, {"0000013825", "YES"}},
        {wire("2030|"), 2030, {}},
        {wire("2032|1|"), 2032, {"1"}},
        {wire("2033|222|250|OPER|PW|0|1|0|4|DEFAULT|"),
         2033,
         {"222", "250", "OPER", "PW", "0", "1", "0", "4", "DEFAULT"}},
        {wire("2034|SHOW VSET * /XML|"), 2034, {"SHOW VSET * /XML"}},
        {wire("2037|A FILE||G||-3|0|"), 2037, {"A FILE", "", "G", "", "-3", "0"}},
        {wire("2040|"), 2040, {}},
    };
    for (const Case& test : cases) {
        auto message = qnsim::decodeClientMessage(test.block);
        // A failed decode leaves the test here, before the message is read from a result that
        // holds an error.
        ASSERT_TRUE(message) << message.error().text;
        EXPECT_EQ(message->number, test.number);
        EXPECT_EQ(message->fields, test.fields);
    }
}

TEST(WireCodecTest, RefusesWhatAClientDoesNotWrite)
{
    struct Case
    {
        const char* name;
        std::string block;
        int field; // the failing field, the message number counting as 1; -1: bytes after the last field
    };
    // The limit is pinned from both sides: one more T makes the refused row, and the check after
    // the loop decodes these 400 as they are.
    const std::string text400(400, 'T');
    // In 2033|222|250| the number is 1, 222 is 2 and 250 is 3, so the first missing field is 4. In
    // 2032|0|0| one field is due, so the surplus one is 3.
    const Case cases[] = {
        {"empty block", "", 1},
        {"no final NUL", wire("2040"), -1},
        {"second NUL after a field-less message", wire("2040||"), 2},
        {"unknown number", wire("2050|"), 1},
        {"server-only number", wire("2020|line|"), 1},
        {"number with a leading zero", wire("02040|"), 1},
        {"number not decimal", wire("20x0|"), 1},
        {"Number with leading zeros", wire("2033|0222|250|A|P|0|1|0|4|H|"), 2},
        {"empty Number", wire("2037|F||G|||0|"), 6},
        {"lone minus", wire("2037|F||G||-|0|"), 6},
        {"flag Y", wire("2032|Y|"), 2},
        {"empty flag", wire("2032||"), 2},
        {"flag of two characters", wire("2032|11|"), 2},
        {"status of nine digits", wire("2016|000013825|A|"), 2},
        {"account of 13 characters", wire("2033|222|250|ABCDEFGHIJKLM|P|0|1|0|4|H|"), 4},
        {"password with a trailing blank", wire("2033|222|250|A|P |0|1|0|4|H|"), 5},
        {"text of 401 characters", "2034" + std::string(1, '\0') + text400 + "T" + std::string(1, '\0'), 2},
        {"too few fields", wire("2033|222|250|"), 4},
        {"too many fields", wire("2032|0|0|"), 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto message = qnsim::decodeClientMessage(test.block);
        ASSERT_FALSE(message);
        EXPECT_EQ(message.error().code, test.field) << message.error().text;
    }
    // The longest text a field holds still decodes.
    EXPECT_TRUE(qnsim::decodeClientMessage("2034" + std::string(1, '\0') + text400 + std::string(1, '\0')));
}

} // namespace

namespace {

TEST(WireCodecTest, DecodesTheTransferMessagesOfAClient)
{
    // Ten fields, counting the empty ones. One status before them makes 11 for 2010, eight fields
    // make 18 for 2023, and twelve make 22 for 2017.
    const std::string hsis = "F||||G||||FS|VS|";
    const std::string base = "2035|10|F|RP|WP|G|GR|GW|0|5|UPDATE|KEYED|-1|0|";
    // The open message grows with the level: base has 13 fields, these 17 more make 30, and level
    // 222 takes one further, 31.
    const std::string level220 = base + "1|MODEL|0000000010|FS|VS|31744|020|001|008|005|033|066|0|0|0|0|3|";
    struct Case
    {
        const char* name;
        std::string block;
        int level;
        size_t fields;
    };
    const Case cases[] = {
        {"GET ASSIGN reply", wire("2010|0000013825|" + hsis), 222, 11},
        {"PUT ASSIGN reply",
         wire("2017|0000013825|0000000100|0000000001|0000000080|31744|020|001|008|005|000|033|065|" + hsis), 222, 22},
        {"refused PUT ASSIGN reply", wire("2017|0000018440|-000000001|||||||||||" + hsis), 222, 22},
        {"VRAM assign reply", wire("2023|0000013825|31744|020|001|008|005|033|066|" + hsis), 222, 18},
        {"VRAM open at level 219", wire(base), 219, 13},
        {"VRAM open at level 221", wire(level220), 221, 30},
        {"VRAM open at level 222", wire(level220 + "-000000002|"), 222, 31},
        {"ABORT/TERM", wire("2036|10|"), 222, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto message = qnsim::decodeClientMessage(test.block, test.level);
        ASSERT_TRUE(message) << message.error().text;
        EXPECT_EQ(message->fields.size(), test.fields);
    }

    struct Bad
    {
        const char* name;
        std::string block;
        int level;
        int field;
    };
    // Positions count the message number as 1 here too. The 30-field open read at level 222 lacks
    // its 31st field, position 32; read at 219, its 14th field is surplus, position 15. The file
    // size -1 fails on width alone, as -000000001 is accepted above.
    const Bad bad[] = {
        {"VRAM open of another level", wire(level220), 222, 32},
        {"VRAM open with level-220 fields at 219", wire(level220), 219, 15},
        {"a blank-padded password", wire("2035|10|F|RP |WP|G|GR|GW|0|5|UPDATE|KEYED|-1|0|"), 219, 4},
        {"a status of nine digits", wire("2010|000013825|" + hsis), 222, 2},
        {"a frame size of four digits", wire("2023|0000013825|4096|020|001|008|005|033|066|" + hsis), 222, 3},
        {"a file size of the wrong width", wire("2017|0000013825|-1|||||||||||" + hsis), 222, 3},
    };
    for (const Bad& test : bad) {
        SCOPED_TRACE(test.name);
        auto message = qnsim::decodeClientMessage(test.block, test.level);
        ASSERT_FALSE(message);
        EXPECT_EQ(message.error().code, test.field) << message.error().text;
    }
}

TEST(WireCodecTest, DigitsFieldsAreFixedWidth)
{
    // The second argument is one more than the characters written: 6 gives five digits, 4 gives
    // three.
    EXPECT_EQ(qnsim::digitsField(31744, 6), "31744");
    EXPECT_EQ(qnsim::digitsField(20, 4), "020");
    EXPECT_EQ(qnsim::digitsField(5000, 11), "0000005000");
    // The minus takes one of the ten places, leaving nine for digits.
    EXPECT_EQ(qnsim::digitsField(-2, 11), "-000000002");
    // A value too long for its width keeps its last digits.
    EXPECT_EQ(qnsim::digitsField(123456, 4), "456");
}

} // namespace
