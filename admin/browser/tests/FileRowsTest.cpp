// The file rows' computed cells: sizes in KB with the storage total, retention ends against a given moment, FSET
// retention texts, and the volume of a files-on-volume title.
#include "admin/browser/FileRows.h"

#include "admin/frame/Conversions.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

DateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return *makeDateTime(year, month, day, hour, minute);
}

TEST(FileRows, SizesAreWholeKBAndNeverBelowOne)
{
    struct Case
    {
        const char* bytes;
        const char* shown;
        int64_t kb;
    };
    for (const Case& c : {Case{"100", "1", 1}, Case{"0", "1", 1}, Case{"204800", "200", 200},
                          Case{"1,048,576", "1,024", 1024}, Case{"1536", "2", 2}, Case{"big", "big", 0}}) {
        const SizeCell cell = fileSizeCell(c.bytes);
        EXPECT_EQ(cell.text, c.shown) << c.bytes;
        EXPECT_EQ(cell.kb, c.kb) << c.bytes;
    }
    EXPECT_EQ(extentSizeCell(100).text, "1");
    EXPECT_EQ(extentSizeCell(0).kb, 1);
    EXPECT_EQ(extentSizeCell(102400).kb, 100);
    EXPECT_EQ(extentSizeCell(std::nullopt).text, "0");
    EXPECT_EQ(extentSizeCell(std::nullopt).kb, 0);
}

TEST(FileRows, RetentionEndsAgainstThePresentMoment)
{
    const std::string modified = dateTimeText(at(2026, 12, 4, 23, 59));
    const DateTime now = at(2026, 12, 5, 14, 30);
    // Thirty days from 04-DEC-2026 end on 03-JAN-2027, after the present moment.
    const RetentionCell thirty = retentionEnd(modified, "30", now);
    EXPECT_EQ(thirty.text, dateTimeText(at(2027, 1, 3, 23, 59)));
    EXPECT_TRUE(thirty.retained);
    EXPECT_FALSE(retentionEnd(modified, "30", at(2027, 1, 4)).retained);
    EXPECT_TRUE(retentionEnd(modified, "1", now).retained); // until 05-DEC-2026 23:59
    const RetentionCell never = retentionEnd(modified, "FOREVER", now);
    EXPECT_EQ(never.text, "NEVER");
    EXPECT_TRUE(never.retained);
    const RetentionCell ended = retentionEnd(modified, "0", now);
    EXPECT_EQ(ended.text, modified);
    EXPECT_FALSE(ended.retained);
    // A Modified cell shown as text (it was no date) shows itself, without a box and unretained.
    const RetentionCell unreadable = retentionEnd("sometime", "30", now);
    EXPECT_EQ(unreadable.text, "sometime");
    EXPECT_FALSE(unreadable.retained);
}

TEST(FileRows, FSETRetentionTexts)
{
    EXPECT_EQ(fsetRetentionText("1"), "1 day");
    EXPECT_EQ(fsetRetentionText("30"), "30 days");
    EXPECT_EQ(fsetRetentionText("FOREVER"), "FOREVER");
    EXPECT_EQ(fsetRetentionText("DEFAULT"), "DEFAULT");
}

TEST(FileRows, TheVolumeOfAFilesOnVolumeTitleWithOrWithoutQuotes)
{
    EXPECT_EQ(volumeOfFilesTitle("  Files on Volume \"MIA001:A\""), "MIA001:A");
    EXPECT_EQ(volumeOfFilesTitle("  Files on Volume MIA001:A"), "MIA001:A");
    EXPECT_EQ(volumeOfFilesTitle("  Files"), "");
}

} // namespace
