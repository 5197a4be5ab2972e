// The texts and statements of the table storage sizes: megabytes of 1,024,000 bytes, "less than 1", totals above
// 32 bits, the foot's date, ids only as whole numbers, file names and groups only where they may stand.
#include "admin/database/TableSizeTexts.h"

#include <gtest/gtest.h>

using namespace arkadmin::database;

namespace {

// The division is by 1,024,000: 1,536,000 bytes give 1.50, and 6,000,000,000 give 5859.375,
// rounded to 5,859.38. Below one whole unit no number is shown, so 1,000,000 reads "less than 1"
// while 1,024,000 is already "1.00".
TEST(TableSizeTexts, TotalsInMegabytes)
{
    EXPECT_EQ(tablesize::totalText(1536000), "1.50");
    EXPECT_EQ(tablesize::totalText(1000000), "less than 1");
    EXPECT_EQ(tablesize::totalText(0), "less than 1");
    EXPECT_EQ(tablesize::totalText(1024000), "1.00");
    EXPECT_EQ(tablesize::totalText(int64_t(6000000000)), "5,859.38"); // past 32 bits
    // The cast comes before the multiplication because the product, 1,264,196,608,000, does not
    // fit in 32 bits.
    EXPECT_EQ(tablesize::totalText(int64_t(1024000) * 1234567), "1,234,567.00");
    // Only a count of exactly 1 takes the singular; 0 takes the plural.
    EXPECT_EQ(tablesize::statusText(1, 1536000), " 1 table, using 1.50MB of storage");
    EXPECT_EQ(tablesize::statusText(0, 0), " 0 tables, using less than 1MB of storage");
    EXPECT_EQ(tablesize::statusText(1234, 1536000), " 1,234 tables, using 1.50MB of storage");
    // A bar's hint gives small values as numbers, 0.06MB, never as "less than 1". With the second
    // argument true it is rounded to a whole number and ends in a blank instead of the unit.
    EXPECT_EQ(tablesize::barHint(tablesize::megabytes(2560001)), "2.50MB");
    EXPECT_EQ(tablesize::barHint(0.056), "0.06MB");
    EXPECT_EQ(tablesize::barHint(1234.5, true), "1,235 ");
}

// The time is passed in, so the text does not depend on the clock. The edges are the hours around
// midnight and noon: 0:05 is 12:05 am and 12:00 is 12:00 pm.
TEST(TableSizeTexts, FootTellsTheTimeOnTheTwelveHourClock)
{
    const QDateTime afternoon(QDate(2026, 12, 6), QTime(15, 45));
    EXPECT_EQ(tablesize::footLine(0, afternoon), "Less than 1MB total as of Dec 06, 2026 3:45 pm");
    EXPECT_EQ(tablesize::footLine(1536000, QDateTime(QDate(2026, 1, 16), QTime(0, 5))),
              "1.50MB total as of Jan 16, 2026 12:05 am");
    EXPECT_EQ(tablesize::footLine(1536000, QDateTime(QDate(2026, 7, 1), QTime(12, 0))),
              "1.50MB total as of Jul 01, 2026 12:00 pm");
}

TEST(TableSizeTexts, FileSizesCountAtLeastOneByte)
{
    // Zero and negative numbers count as one byte, and thousands separators are ignored. Text that
    // is no number, such as 12K, gives 0 and adds nothing to a total.
    const std::vector<std::pair<std::string, int64_t>> cases{
        {"500", 500}, {"0", 1}, {"-3", 1}, {"1,536,000", 1536000}, {"3000000000", 3000000000}, {"12K", 0}, {"", 0},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(tablesize::fileBytes(text), bytes) << text;
}

TEST(TableSizeTexts, StatementsTakeIdsOnlyAsNumbers)
{
    EXPECT_EQ(tablesize::tableFilesQuery("101"),
              "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE OBJECT_TYPE IN ('T','L') AND ID = 101");
    EXPECT_EQ(
        tablesize::indexFilesQuery("301"),
        "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE ID = 301 AND (OBJECT_TYPE='H' OR OBJECT_TYPE='V')");
    // The id goes into the statement without quotes, so anything but digits yields no statement at
    // all, a minus sign or a decimal point included.
    for (const char* id : {"", "1 OR 1=1", "-1", "1.5"}) {
        EXPECT_FALSE(tablesize::tableFilesQuery(id)) << id;
        EXPECT_FALSE(tablesize::indexFilesQuery(id)) << id;
    }
    EXPECT_EQ(tablesize::indexIdsQuery("O'X", "T"),
              "SELECT DISTINCT ID FROM SYSADM.SYSINDEXES WHERE TBLOWNER='O''X' AND TBL='T' AND IDXMETHOD<>'R'");
}

TEST(TableSizeTexts, FileLinesKeepTheirOperands)
{
    EXPECT_EQ(tablesize::fileSizeLine("ARKDB1.T.0101.0001", "SQLDATA"),
              "SHOW FILE \"ARKDB1.T.0101.0001\" /BRIEF /GROUP=SQLDATA /VERS=0 /ORDER=ANY /XML");
    EXPECT_TRUE(tablesize::fileSizeLine("A B", "G")); // a blank is safe inside the quotes
    // The group stands in the line without quotes and is held to stricter rules than the file
    // name: a blank, a slash or an exclamation mark is refused there. In the file name it is the
    // quote and the tilde. Neither may be empty.
    for (const auto& [file, group] : std::vector<std::pair<const char*, const char*>>{
             {"A\" /DELETE", "G"}, {"A~B", "G"}, {"", "G"}, {"A", "G /ALL"}, {"A", "G/X"}, {"A", "!G"}, {"A", ""}})
        EXPECT_FALSE(tablesize::fileSizeLine(file, group)) << file << " " << group;
}

// The maximum is rounded up to a leading 1, 2 or 5: 2.5 gives 5, 11 gives 20 and 0.03 gives 0.05.
// A value already on such a step, like 10, is kept, and 0 gives 10 so that the axis has a length.
TEST(TableSizeTexts, AxisMaximumCoversTheLargestBar)
{
    EXPECT_EQ(tablesize::axisMaximum(0), 10);
    EXPECT_EQ(tablesize::axisMaximum(2.5), 5);
    EXPECT_EQ(tablesize::axisMaximum(10), 10);
    EXPECT_EQ(tablesize::axisMaximum(11), 20);
    EXPECT_EQ(tablesize::axisMaximum(0.03), 0.05);
    EXPECT_EQ(tablesize::axisMaximum(5859.4), 10000);
}

} // namespace
