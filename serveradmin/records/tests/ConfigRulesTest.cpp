// The plain rules of the configuration window: number boxes, name and character checks, the log folder text and
// the state icons with the status box's lines.
#include "serveradmin/records/ConfigRules.h"

#include <gtest/gtest.h>

using namespace hgadmin;

namespace {

TEST(ConfigRules, NumberBoxesHoldInt16Only)
{
    // The limits are tried from both sides: 32767 fits and 32768 does not. 99000 must give nothing
    // and not the -32072 it would wrap to in 16 bits. A leading blank or '+', which strtol would
    // accept, is refused.
    const struct
    {
        const char* text;
        std::optional<int16_t> value;
    } cases[] = {
        {"0", 0}, {"-48", -48}, {"32767", 32767}, {"-32768", -32768}, {"32768", {}}, {"99000", {}},
        {"", {}}, {"-", {}},    {"12a", {}},      {" 12", {}},        {"1-2", {}},   {"+5", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInt16(c.text), c.value) << '"' << c.text << '"';
}

TEST(ConfigRules, NamesAndCharacters)
{
    EXPECT_TRUE(validQNName("QN1"));
    // Exactly six characters, the longest name allowed; "SEVENCH" has seven.
    EXPECT_TRUE(validQNName("a$-._9"));
    EXPECT_FALSE(validQNName(""));
    EXPECT_FALSE(validQNName("SEVENCH"));
    EXPECT_FALSE(validQNName("Q N"));
    // The accented letter is two UTF-8 bytes, and neither is a name character.
    EXPECT_FALSE(validQNName("QN\xC3\xA9"));
    EXPECT_TRUE(equalsNoCase("qn1", "QN1"));
    EXPECT_FALSE(equalsNoCase("QN1", "QN2"));
    EXPECT_TRUE(hasControlCharacter("a\tb"));
    // The explicit length keeps the NUL inside the string; without it the text would end after
    // "a".
    EXPECT_TRUE(hasControlCharacter(std::string("a\0b", 3)));
    // Bytes above 127 are not control characters. Where char is signed they are negative, so a
    // plain comparison with 32 would count them.
    EXPECT_FALSE(hasControlCharacter("caf\xC3\xA9"));
}

TEST(ConfigRules, LogFolderTextAndSlashes)
{
    EXPECT_EQ(logFolderText(""), "");
    EXPECT_EQ(logFolderText("/var/log"), "/var/log/");
    EXPECT_EQ(logFolderText("/var/log\\\\"), "/var/log/");
    EXPECT_EQ(logFolderText("/var/log//"), "/var/log/");
    EXPECT_EQ(logFolderText("/"), "/");
    EXPECT_EQ(RemoveSlashes("c:\\logs\\\\"), "c:\\logs");
    EXPECT_EQ(RemoveSlashes("\\\\"), "");
}

TEST(ConfigRules, IconsAndStatusLines)
{
    // State 4 overrides the ActLog flag and leaves only the storage manager's flag to choose
    // between 4 and 5. State 5 has no such effect. A flag outside the two, such as 0x1000, leaves
    // the icon at 3.
    const struct
    {
        uint32_t flags;
        int16_t alogState;
        int icon;
    } cases[] = {
        {QNF_QN_UP | QNF_ALOG_UP, 0, 0},
        {QNF_QN_UP, 0, 1},
        {QNF_ALOG_UP, 0, 2},
        {0, 0, 3},
        {QNF_QN_UP | QNF_ALOG_UP, 4, 4},
        {QNF_ALOG_UP, 4, 5},
        {QNF_QN_UP | QNF_ALOG_UP, 5, 0},
        {0x1000, 0, 3},
    };
    for (const auto& c : cases) {
        AdminQNEntry entry;
        entry.Flags = c.flags;
        entry.ALogState = c.alogState;
        EXPECT_EQ(qnIcon(entry), c.icon) << std::hex << c.flags << " state " << c.alogState;
    }
    EXPECT_STREQ(qnStatusLines(2)[0], "Arkelon logon failed");
    EXPECT_STREQ(qnStatusLines(2)[1], "ActLog OK");
    EXPECT_STREQ(qnStatusLines(4)[1], "ActLog is not available (V4.2)");
    EXPECT_STREQ(qnStatusLines(6)[1], "been saved at the server.  Status unknown.");

    AdminPortEntry port;
    for (int16_t state : {1, 2})
        EXPECT_EQ(portIcon({.State = state}), 3);
    EXPECT_EQ(portIcon(port), 0);
}

} // namespace
