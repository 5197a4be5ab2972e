// GenFuncs conversions: dates, numbers, releases, volume ids.
#include "admin/frame/Conversions.h"

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::GenFuncs;

namespace {

// Runs tables of texts through the conversions and compares the exact results. What happens to
// unusable input differs: the date converters throw ConversionError, readPCDateTime gives no
// value, and FormatNumber and FormatKB answer with an empty text or FmtErr. Shown dates and
// numbers follow workstation formats shared by the whole process, and the expected texts assume
// month first and a comma between thousands. The one test that changes the formats therefore has
// to put them back.
TEST(Conversions, StorageManagerDates)
{
    struct Case
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"12-JAN-2024 09:30:00", "01/12/2024 09:30:00"},
        {"29-FEB-2024 23:59:59", "02/29/2024 23:59:59"},
        {"05-DEC-2026 14:30:00 trailing text", "12/05/2026 14:30:00"}, // fixed positions
        {"", ""},
        {"none", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QNDateToStr(c.text), c.shown) << c.text;

    // Each text breaks a rule: the month in capitals, a known month, a day that exists in it, an
    // hour below 24, two digits for the day so that the positions hold, a time after the date.
    // NEVER, which readPCDateTime accepts, is refused here, although "none" passes through.
    const char* invalid[] = {"12-Jan-2024 09:30:00",
                             "12-XYZ-2024 09:30:00",
                             "30-FEB-2024 09:30:00",
                             "12-JAN-2024 24:00:00",
                             "1-JAN-2024 09:30:00",
                             "12-JAN-2024",
                             "NEVER"};
    for (const char* text : invalid)
        EXPECT_THROW(QNDateToStr(text), ConversionError) << text;
}

TEST(Conversions, ISODates)
{
    EXPECT_EQ(ISODateToStr("2026-12-05 14:30:09"), "12/05/2026 14:30:09");
    EXPECT_EQ(ISODateToStr(""), "");
    EXPECT_THROW(ISODateToStr("2026-13-05 14:30:09"), ConversionError);
    // The two server forms are not interchangeable; each converter refuses the other's.
    EXPECT_THROW(ISODateToStr("05-DEC-2026 14:30:00"), ConversionError);
}

TEST(Conversions, WorkstationFormsAreUsed)
{
    const WorkstationFormats saved = workstationFormats();
    // In the patterns mm is the month and nn the minutes. The third value separates the thousands.
    setWorkstationFormats({"dd.mm.yy", "hh-nn", '.'});
    EXPECT_EQ(QNDateToStr("05-DEC-2026 14:30:00"), "05.12.26 14-30");
    EXPECT_EQ(FormatNumber("1234567"), "1.234.567");
    EXPECT_EQ(readPCDateTime("05.12.26 14-30"), makeDateTime(2026, 12, 5, 14, 30));
    // The other tests expect the former formats. A failed EXPECT does not leave the test, so this
    // line is reached then too.
    setWorkstationFormats(saved);
}

// A two-digit year lies within fifty years before the current year or later; the window moves with the year
// (a fixed 1950-2049 read 49 as 2049 and 50 as 1950 in any year).
TEST(Conversions, TwoDigitYearsFollowTheCurrentYear)
{
    struct Case
    {
        int currentYear;
        const char* text;
        int year;
    } cases[] = {
        {2026, "05.12.76", 1976}, {2026, "05.12.75", 2075}, {2026, "05.12.00", 2000}, {2026, "05.12.50", 2050},
        {2026, "05.12.99", 1999}, {2000, "05.12.50", 1950}, {2000, "05.12.49", 2049}, {2099, "05.12.49", 2049},
        {2099, "05.12.48", 2148}, {2100, "05.12.50", 2050}, {2100, "05.12.49", 2149},
    };
    // The window runs from 50 years before the current year to 49 after it. For 2026 that is 1976
    // to 2075, so 76 reads as 1976 and 75 as 2075; for 2099 it is 2049 to 2148, so 48 falls into
    // the next century.
    for (const Case& c : cases)
        EXPECT_EQ(readDate(c.text, "dd.mm.yy", c.currentYear), makeDateTime(c.year, 12, 5))
            << c.text << " in " << c.currentYear;
    // Four digits are taken as written.
    EXPECT_EQ(readDate("05.12.1901", "dd.mm.yyyy", 2026), makeDateTime(1901, 12, 5));
}

TEST(Conversions, PCDatesReadBack)
{
    // An empty text and NEVER are read as fixed dates far back and far ahead; having no value is
    // kept for texts that cannot be read.
    EXPECT_EQ(readPCDateTime(""), makeDateTime(1970, 1, 1));
    EXPECT_EQ(readPCDateTime("NEVER"), makeDateTime(2525, 12, 31));
    EXPECT_EQ(readPCDateTime("12/05/2026 14:30:09"), makeDateTime(2026, 12, 5, 14, 30, 9));
    // A date shown by QNDateToStr must read back to the same second, since both use the same
    // workstation patterns.
    EXPECT_EQ(readPCDateTime(QNDateToStr("29-FEB-2024 23:59:59")), makeDateTime(2024, 2, 29, 23, 59, 59));
    // The whole pattern is required: a missing time or missing seconds fail just as month 13 does.
    for (const char* text : {"12/05/2026", "none", "13/05/2026 14:30:09", "12/05/2026 14:30", "garbage here"})
        EXPECT_EQ(readPCDateTime(text), std::nullopt) << text;
}

TEST(Conversions, ServerTimeOffset)
{
    const DateTime now = *makeDateTime(2026, 12, 5, 14, 30, 0);
    // The offset is the given time minus the server's: 14:30:00 - 14:29:00 gives 60 seconds, and a
    // server an hour ahead gives -3600. The blank at the end does no harm.
    EXPECT_EQ(ServerTimeOffset("05-DEC-2026 14:29:00 ", now), std::chrono::seconds(60));
    EXPECT_EQ(ServerTimeOffset("05-DEC-2026 15:30:00", now), std::chrono::seconds(-3600));
    EXPECT_THROW(ServerTimeOffset("APICMDEND", now), ConversionError);
}

TEST(Conversions, Numbers)
{
    // The KB column is the value divided by 1024 and rounded: 1234567 / 1024 is about 1205.6 and
    // shows 1,206, and 1536 gives 1.5 and shows 2. A value between 0 and 1 shows 1, but 0 stays 0.
    // Text without digits, points or commas at its start gives an empty result, while a lone point
    // or comma is an error.
    struct Case
    {
        const char* text;
        const char* number;
        const char* kb;
    } cases[] = {
        {"1234567", "1,234,567", "1,206"},
        {"1,234", "1,234", "1"},
        {"0.4", "1", "1"}, // below one shows 1; the point is not dropped (that read 0.4 as 4)
        {".4", "1", "1"},
        {"12.5", "13", "1"},
        {"2,048.0", "2,048", "2"},
        {"1.2.3", "FmtErr", "FmtErr"},
        {".", "FmtErr", "FmtErr"},
        {"512", "512", "1"},    // below one KB still shows 1
        {"1536", "1,536", "2"}, // rounded
        {"0", "0", "0"},
        {"12 blocks", "12", "1"}, // only digits and commas count
        {"none", "", ""},
        {"", "", ""},
        {"no digits", "", ""},
        {",", "FmtErr", "FmtErr"},
        {"99999999999999999999999", "FmtErr", "FmtErr"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumber(c.text), c.number) << c.text;
        EXPECT_EQ(FormatKB(c.text), c.kb) << c.text;
    }
}

TEST(Conversions, ReplyNumbers)
{
    struct Case
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"1234", "1,234"}, {" 1,234,567 ", "1,234,567"}, {"12.5", "13"}, {"-1234", "-1,234"}, {"0", "0"},
        {"999", "999"},
    };
    // Stricter than FormatNumber: apart from blanks around it the whole text must be a number,
    // though a minus sign is allowed and kept.
    for (const Case& c : cases)
        EXPECT_EQ(groupedNumberText(c.text), c.shown) << c.text;
    // FormatNumber takes 12 from "12 blocks", but "12a" is refused here. The texts inf, nan and
    // 1e5 are ones that strtod would accept, so success of such a parser is not enough.
    for (const char* text : {"", "none", "12a", "1.2.3", "--1", "1-", "inf", "nan", "1e5"})
        EXPECT_THROW(groupedNumberText(text), ConversionError) << text;
}

TEST(Conversions, ReleaseAtLeast)
{
    // The parts are compared as numbers from the left, and a missing patch counts as 0: 5.6
    // against 5.6.1 compares 0 with 1 and is false. As texts 4.10 would come before 4.2; as
    // numbers 10 is above 2.
    struct Case
    {
        const char* a;
        const char* b;
        bool atLeast;
    } cases[] = {
        {"5.6", "5.6", true},    {"5.6.1", "5.6", true}, // patch 1 is not below the default patch 0
        {"5.6", "5.6.1", false}, {"5.5", "5.6", false},  {"6.0", "5.6", true},
        {"4.10", "4.2", true},                                              // numbers, not texts
        {"10.0", "4.2", true},   {"4.2", "10.0", false}, {"10", "9", true}, // a minor alone
        {"5.06", "5.6", true},                                              // equal as numbers
        {"5.6a", "5.6", true},                                              // texts where a part is not all digits
        {"5.6", "5.6a", false},  {"", "5.0", false},     {"5.0", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReleaseAtLeast(c.a, c.b), c.atLeast) << c.a << " >= " << c.b;
}

TEST(Conversions, QuoteVolID)
{
    // The first three characters stay outside the quotes and the rest goes inside, so MIA001
    // becomes MIA"001". An id with nothing left to quote, such as AB, still gets an empty pair.
    struct Case
    {
        const char* id;
        const char* quoted;
    } cases[] = {
        {"", ""},
        {"*", "*"},
        {"MIA001", "MIA\"001\""},
        {"MIA001:A", "MIA\"001\":A"},  // the surface suffix stays after the quotes
        {"MIA001:AB", "MIA\"001\":A"}, // one surface character
        {"TFA0*", "TFA\"0*\""},        // a wildcard after the fourth character
        {"TF*", "TF*"},                // a wildcard in the first four: unchanged
        {"TFA*", "TFA*"},
        {"MIA0\"1", "MIA\"0\"\"1\""}, // a quote inside is doubled
        {"AB", "AB\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteVolID(c.id), c.quoted) << c.id;
    // Of the 120 characters after the first three, 99 are kept, and the closing quote still
    // follows them.
    EXPECT_EQ(QuoteVolID("MIA" + std::string(120, 'X')), "MIA\"" + std::string(99, 'X') + "\"");
}

TEST(Conversions, BoolToYesNo)
{
    EXPECT_EQ(BoolToYesNo(true), "Yes");
    EXPECT_EQ(BoolToYesNo(false), "No");
}

} // namespace
