// The status window's rules that need no widget.
#include "admin/frame/StatusRules.h"
#include "admin/frame/CodeTables.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace arkadmin;

namespace {

// The number beside each caption is the cell's image index, and an empty status gives -1 instead
// of an index. DOWN and OFFLINE share one cell, so the window cannot tell them apart.
TEST(StatusRules, DeviceCells)
{
    EXPECT_EQ(deviceStatusCell("UP"), (DeviceStatusCell{"Up", 0}));
    EXPECT_EQ(deviceStatusCell("COMING_UP"), (DeviceStatusCell{"C-Up", 1}));
    EXPECT_EQ(deviceStatusCell("GOING_DOWN"), (DeviceStatusCell{"G-Dn", 2}));
    EXPECT_EQ(deviceStatusCell("DOWN"), (DeviceStatusCell{"Down", 3}));
    EXPECT_EQ(deviceStatusCell("OFFLINE"), (DeviceStatusCell{"Down", 3}));
    EXPECT_EQ(deviceStatusCell(""), (DeviceStatusCell{"", -1}));

    // Upper and lower case make no difference, and "maint" counts as maintenance. An empty mode
    // reads as RW, so a device that reports no mode is shown as writable.
    const struct
    {
        std::string_view mode, cell;
    } modes[] = {
        {"Read only", "RO"},    {"READ ONLY", "RO"}, {"Maintenance", "RW,MNT"}, {"maint", "RW,MNT"}, {"Auto", "RW"},
        {"Read / Write", "RW"}, {"", "RW"},
    };
    for (const auto& m : modes)
        EXPECT_EQ(deviceModeCell(m.mode), m.cell) << m.mode;
}

// A drive id is L, two digits, D, two digits; the refused ids are too short, start with another
// letter or run one digit too long. The caption names the change the click would make, so it is
// the opposite of the current mode.
TEST(StatusRules, ReadOnlyItem)
{
    EXPECT_TRUE(isLibraryDrive("L01D02"));
    EXPECT_FALSE(isLibraryDrive("L01"));
    EXPECT_FALSE(isLibraryDrive("F01D02"));
    EXPECT_FALSE(isLibraryDrive("L01D021"));
    EXPECT_EQ(readOnlyCaption("RW"), "Set Read-Only");
    // A read-write drive in maintenance can be set read-only too.
    EXPECT_EQ(readOnlyCaption("RW,MNT"), "Set Read-Only");
    EXPECT_EQ(readOnlyCaption("RO"), "Set Read-Write");
    EXPECT_EQ(readOnlyCaption("---"), "Set Read-Write");
}

// Blanks, slashes, semicolons and quotes are refused because they could end the id or start a
// qualifier inside command text. An empty id is refused as well.
TEST(StatusRules, CommandSafeIds)
{
    for (std::string_view good : {"L01D02", "F$1", "A-B.C_D"})
        EXPECT_TRUE(isCommandSafeId(good)) << good;
    for (std::string_view bad : {"", "L01 /DELETE", "L01;X", "L01/X", "L\"1"})
        EXPECT_FALSE(isCommandSafeId(bad)) << bad;
}

TEST(StatusRules, PropertiesText)
{
    EXPECT_EQ(devicePropertiesText("", ""), "Mode  = Normal");
    // Later media entries are indented by eight blanks, the width of "Media = ", so they line up
    // under the first. The expected wording comes from GenFuncs, so a changed media text does not
    // break this test.
    EXPECT_EQ(devicePropertiesText("Read only", "TFA:LTO, MIA:PRIMARY1"),
              "Mode  = Read only\nMedia = TFA:LTO - " + std::string(GenFuncs::MediaTypeText("TFA")) +
                  "\n        MIA:PRIMARY1 - " + std::string(GenFuncs::MediaTypeText("MIA")));
    // Without a blank after the comma the next entry keeps its first letter.
    EXPECT_NE(devicePropertiesText("", "TFA:A,TFB:A").find("        TFB:A - "), std::string::npos);
}

TEST(StatusRules, ReplyEditAndPrivileges)
{
    // The message number goes into the command, and a quoted choice such as 'C' is filled in as
    // the answer. Without one the text ends in a blank, ready for typing.
    EXPECT_EQ(replyEditText("0013 (E) Mount failed, 'C'-CONTINUE REPLY"), "CONS /REPLY=0013 C");
    EXPECT_EQ(replyEditText("0014 Answer YES or NO, REPLY"), "CONS /REPLY=0014 ");
    EXPECT_EQ(privilegeText("(SHOW,OPERATOR,CONSOLE)"), "SHOW, OPERATOR, CONSOLE");
    EXPECT_EQ(privilegeText("SHOW,OPERATOR"), "SHOW, OPERATOR");
}

TEST(StatusRules, NumericOrder)
{
    EXPECT_TRUE(isNumericColumn("Count"));
    EXPECT_TRUE(isNumericColumn("User #"));
    EXPECT_FALSE(isNumericColumn("Command"));
    // Compared as text, "9" would sort after "12,345"; blanks and grouping commas must be dropped
    // first.
    EXPECT_LT(compareNumericCells(" 9 ", "12,345"), 0);
    EXPECT_GT(compareNumericCells("12,345", "12,344"), 0);
    EXPECT_EQ(compareNumericCells("12,345", "12345"), 0);
    // A cell that is no integer is equal to every other.
    EXPECT_EQ(compareNumericCells("n/a", "1"), 0);
    EXPECT_EQ(compareNumericCells("1.5", "1"), 0);
}

TEST(StatusRules, FreePoolRuns)
{
    // Only neighbours with the same first three characters are merged, so L1A appears twice, with
    // 2 and then 1. Input order is kept.
    EXPECT_EQ(freePoolRuns({"L1A001", "L1A002", "L2B001", "L1A003"}),
              (std::vector<FreePoolRun>{{"L1A", 2}, {"L2B", 1}, {"L1A", 1}}));
    EXPECT_TRUE(freePoolRuns({}).empty());
}

TEST(StatusRules, ChartPercentage)
{
    // Halves round to the even number: 1 of 40 is 2.5 and gives 2, while 3 of 40 is 7.5 and gives
    // 8. Empty or non-numeric parts and a zero or negative whole give 0.
    const struct
    {
        std::string_view part, whole;
        int64_t percentage;
    } cases[] = {
        {"3,000", "4,000", 75}, {"1", "40", 2}, {"3", "40", 8},      {"5", "200", 2}, {"7", "200", 4},
        {"0", "10", 0},         {"5", "0", 0},  {"", "10", 0},       {"x", "10", 0},  {"10", "-5", 0},
        {"1", "3", 33},         {"2", "3", 67}, {"100", "100", 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chartPercentage(c.part, c.whole), c.percentage) << c.part << " of " << c.whole;
    // This value times 100 does not fit in int64_t, so a plain integer multiplication before the
    // division would overflow.
    const std::string huge = std::to_string(std::numeric_limits<int64_t>::max() / 2);
    EXPECT_EQ(chartPercentage(huge, huge), 100);
}

TEST(StatusRules, ThresholdColours)
{
    // Both limits are exclusive: 70 is still green and 90 still yellow, and the colour changes
    // only above them.
    EXPECT_EQ(thresholdColour(75, 70, 90), ThresholdColour::Yellow);
    EXPECT_EQ(thresholdColour(70, 70, 90), ThresholdColour::Green);
    EXPECT_EQ(thresholdColour(91, 70, 90), ThresholdColour::Red);
    EXPECT_EQ(thresholdColour(90, 70, 90), ThresholdColour::Yellow);
}

} // namespace
