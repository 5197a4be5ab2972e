// The sort codes of column captions and the comparison of rows by them.
#include "admin/browser/ListSort.h"

#include "admin/frame/Conversions.h"

#include <gtest/gtest.h>

#include <memory>

namespace arkadmin {
namespace {

//! A row with the caption and one sub-item.
std::unique_ptr<ui::TListItem> row(const QString& caption, const QString& sub = {})
{
    auto item = std::make_unique<ui::TListItem>();
    item->setCaption(caption);
    item->setSubItem(0, sub);
    return item;
}

// Both rows get the caption "x", so a result other than 0 can come from the sub-item alone. The
// code has to end in column 1 for that, as in 101, 201 or 301.
int compareSub(const QString& a, const QString& b, int code)
{
    return CompareListItems(*row("x", a), *row("x", b), code);
}

QString pcDate(const char* qnDate)
{
    return QString::fromStdString(GenFuncs::QNDateToStr(qnDate));
}

TEST(ListSort, SortCodesByCaption)
{
    // A code is the column index plus a hundreds part for the way of comparing: "Last Access" in
    // column 3 gives 100 + 3 = 103, "Length" in column 4 gives 300 + 4 = 304. A plain text column
    // keeps its bare index.
    EXPECT_EQ(sortCode(0, "Account ID"), 0);
    EXPECT_EQ(sortCode(3, "Last Access"), 103);
    EXPECT_EQ(sortCode(2, "Size KB"), 202);
    EXPECT_EQ(sortCode(4, "Length"), 304);
    EXPECT_EQ(sortCode(1, "Free %"), 201);
    EXPECT_EQ(sortCode(1, "created"), 1); // captions compare exactly
    EXPECT_EQ(sortCode(0, "Size KB: 1*"), 0);
}

TEST(ListSort, NumbersAndDecimals)
{
    struct Case
    {
        const char* a;
        const char* b;
        int code;
        int sign;
    };
    // As text "1,200" would come before "900"; as numbers 900 is the smaller. Under 301 the comma
    // cannot be a group separator, since "10" comes after "9,4". A text that is no number ties
    // with its partner, and so does any pair under 401 and 499.
    const Case cases[] = {
        {"900", "1,200", 201, -1}, {" 1,200 ", "900", 201, 1}, {"12", "12", 201, 0},     {"-5", "3", 201, -1},
        {"abc", "3", 201, 0},      {"", "3", 201, 0},          {"9,4", "10,2", 301, -1}, {"10,2", "9,4", 301, 1},
        {"10", "9,4", 301, 1},     {"x", "9,4", 301, 0},       {"b", "a", 401, 0},       {"b", "a", 499, 0},
    };
    for (const Case& c : cases) {
        const int result = compareSub(c.a, c.b, c.code);
        // The result is cut down to its sign, as the size of a comparison result carries no
        // meaning.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " " << c.b << " " << c.code;
    }
}

TEST(ListSort, TextsCompareCaptionsOrSubItems)
{
    EXPECT_LT(CompareListItems(*row("ADMIN", "z"), *row("CLERK", "a"), 0), 0);
    EXPECT_GT(CompareListItems(*row("ADMIN", "z"), *row("CLERK", "a"), 1), 0);
    EXPECT_EQ(CompareListItems(*row("A", "same"), *row("B", "same"), 1), 0);
}

TEST(ListSort, DatesWithNeverFirstAndUnreadableAsTheDefault)
{
    const QString early = pcDate("01-JAN-2020 10:00:00");
    const QString late = pcDate("05-DEC-2026 14:30:00");
    EXPECT_LT(compareSub(early, late, 101), 0);
    EXPECT_GT(compareSub(late, early, 101), 0);
    EXPECT_LT(compareSub("never", early, 101), 0);
    EXPECT_GT(compareSub(late, "never", 101), 0);
    EXPECT_EQ(compareSub("never", "never", 101), 0);
    // A text that cannot be read counts as 1 January 1970: before any later date, equal to another such text.
    EXPECT_LT(compareSub("garbage", early, 101), 0);
    EXPECT_EQ(compareSub("garbage", "rubbish", 101), 0);
    // "never" ranks below even the default date.
    EXPECT_LT(compareSub("never", "garbage", 101), 0);
}

} // namespace
} // namespace arkadmin
