// Log-time conversions in the two locales the windows are tested in, and the file-name stamp.
#include "reports/actlog/LogTime.h"
#include "reports/actlog/ConversionError.h"
#include "reports/actlog/LogFileNameTime.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace actlog {
namespace {

// Sets the process-wide default QLocale while it lives. The destructor sets the system locale, not
// the default found before, so a nested scope would end the outer one's effect too.
class ScopedLocale
{
public:
    explicit ScopedLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~ScopedLocale() { QLocale::setDefault(QLocale::system()); }
};

// Names no time zone, so the value is in local time. The expected values in these tests are all
// built here.
QDateTime at(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

struct LocaleCase
{
    // Also the suffix of the test's name, so it may hold letters, digits and underscores only.
    const char* locale;
    QString display;   //!< LogTimeToDisplay of 05-JAN-2001 13:04:05
    QString separator; //!< the date separator
};

class LogTimeInLocale : public ::testing::TestWithParam<LocaleCase>
{
protected:
    // A member, so the locale is in force before the test body starts and is reset even when an
    // assertion leaves the body early. The parameter can already be read while the fixture is
    // built.
    ScopedLocale m_locale{GetParam().locale};
};

TEST_P(LogTimeInLocale, LogTimeShowsMonthDayYearAndTheLongTime)
{
    // The input keeps its English month in both locales, and the display puts the month first in
    // both: 01.05.2001 under de_DE is 5 January.
    EXPECT_EQ(LogTimeToDisplay(QStringLiteral("05-JAN-2001 13:04:05")), GetParam().display);
    // "none" and the empty text stand for no time and come back unchanged instead of raising.
    EXPECT_EQ(LogTimeToDisplay(QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(LogTimeToDisplay(QString()), QString());
    // Nearly every text breaks one rule: the month's case, its name, the day's range, the leap
    // year, the hour, the minute, or a stray letter in the seconds. Both conversions must refuse
    // the same texts.
    for (const char* bad :
         {"05-Jan-2001 13:04:05", "05-XYZ-2001 13:04:05", "32-JAN-2001 13:04:05", "29-FEB-2001 13:04:05",
          "05-JAN-2001 24:04:05", "05-JAN-2001 13:60:05", "5-JAN-2001", "garbage", "05-JAN-2001 13:04:0x"}) {
        EXPECT_THROW(LogTimeToDisplay(QString::fromLatin1(bad)), ConversionError) << bad;
        EXPECT_THROW(LogTimeToDateTime(QString::fromLatin1(bad)), ConversionError) << bad;
    }
}

TEST_P(LogTimeInLocale, LogTimeToDateTime)
{
    EXPECT_EQ(LogTimeToDateTime(QStringLiteral("05-JAN-2001 13:04:05")), at(2001, 1, 5, 13, 4, 5));
    EXPECT_EQ(LogTimeToDateTime(QStringLiteral("29-FEB-2000 00:00:00")), at(2000, 2, 29, 0, 0, 0));
    // No time gives the present moment, which cannot be known exactly, so the result must lie
    // between clock readings taken before and after the call.
    for (const QString& none : {QStringLiteral("none"), QString()}) {
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime value = LogTimeToDateTime(none);
        EXPECT_GE(value, before);
        EXPECT_LE(value, QDateTime::currentDateTime());
    }
}

TEST_P(LogTimeInLocale, DisplayTextsReadBack)
{
    const QString s = GetParam().separator;
    struct Case
    {
        QString display;
        QDateTime expected;
    };
    // The typed forms are looser than the displayed one: leading zeros, seconds and the time
    // itself may be left out, and the half-day mark may be one letter in either case with no space
    // before it. Hour 12 is the special one: 12:30 a is 00:30, while 12:30 PM stays 12:30. Here
    // the two-digit year 99 gives 1999.
    const Case cases[] = {
        {GetParam().display, at(2001, 1, 5, 13, 4, 5)},
        {"1" + s + "5" + s + "2001 13:04", at(2001, 1, 5, 13, 4, 0)},
        {"01" + s + "05" + s + "2001 1:04:05 PM", at(2001, 1, 5, 13, 4, 5)},
        {"01" + s + "05" + s + "2001 1:04:05 pm", at(2001, 1, 5, 13, 4, 5)},
        {"01" + s + "05" + s + "2001 1:04:05p", at(2001, 1, 5, 13, 4, 5)},
        {"01" + s + "05" + s + "2001 12:30 a", at(2001, 1, 5, 0, 30, 0)},
        {"01" + s + "05" + s + "2001 12:30 PM", at(2001, 1, 5, 12, 30, 0)},
        {"12" + s + "31" + s + "2001", at(2001, 12, 31, 0, 0, 0)},
        {"12" + s + "31" + s + "99 23:59:59", at(1999, 12, 31, 23, 59, 59)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayToDateTime(c.display), c.expected) << c.display.toStdString();
    // Hour 13 is good alone but not with PM. The empty text is refused here, though
    // LogTimeToDateTime takes it as the present.
    for (const QString& bad :
         {"13" + s + "05" + s + "2001", "01" + s + "05" + s + "2001 25:00", "01" + s + "05" + s + "2001 13:04 PM",
          "01" + s + "05" + s + "2001 1:04 XM", QStringLiteral("garbage"), QString(), "02" + s + "30" + s + "2001"})
        EXPECT_THROW(DisplayToDateTime(bad), ConversionError) << bad.toStdString();
}

TEST_P(LogTimeInLocale, DisplayToLogTimeKeepsItsFallbacks)
{
    const QString s = GetParam().separator;
    struct Case
    {
        QString display;
        QString expected;
    };
    // This conversion gives a text even for garbage, where DisplayToDateTime raises. Its result
    // joins date and time with a colon, not the space the log-time conversions read. In the
    // leap-day case the typed 10:00:00 is lost, as the whole result is fixed.
    const Case cases[] = {
        {GetParam().display, "05-JAN-2001:13:04:05"},
        {QString(), QString()},
        // A two-digit year 00 to 09 is moved into this century; 10 and above stay in the 1900s.
        {"01" + s + "05" + s + "05 10:00:00", "05-JAN-2005:10:00:00"},
        {"01" + s + "05" + s + "10 10:00:00", "05-JAN-1910:10:00:00"},
        // 29 February of a year read as 1900 does not exist: the one date kept for it.
        {"02" + s + "29" + s + "00 10:00:00", "29-FEB-2000:00:00:00"},
        {QStringLiteral("garbage"), "00/00/00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayToLogTime(c.display), c.expected) << c.display.toStdString();
}

// Each parameterised test above runs once per locale.
INSTANTIATE_TEST_SUITE_P(Locales, LogTimeInLocale,
                         ::testing::Values(LocaleCase{"en_US", QStringLiteral("01/05/2001 1:04:05 PM"), "/"},
                                           LocaleCase{"de_DE", QStringLiteral("01.05.2001 13:04:05"), "."}),
                         [](const auto& info) { return std::string(info.param.locale); });

TEST(LogFileNameTime, StampOfTheNameBeforeItsFirstDot)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    // The stamp is thirteen digits: year, three-digit day of the year, then hour, minute and
    // second. Day 060 is 1 March in 2001 (31 + 28 = 59 days before it) but 29 February in 2000,
    // and 2100 is no leap year. The dot in the folder name does not count. Twelve digits, day 000,
    // day 366 of 2001 and a name with no dot are refused.
    const Case cases[] = {
        {"log2001060235959.LOG", "03/01/2001 11:59:59 PM"},
        {"log2000060235959.LOG", "02/29/2000 11:59:59 PM"},
        {"/data/logs.d/2001001000000.LOG", "01/01/2001 12:00:00 AM"},
        {"2000366120000.LOG", "12/31/2000 12:00:00 PM"},
        {"qn2001060115959.LOG.bak", "03/01/2001 11:59:59 AM"},
        {"2100060000000.LOG", "03/01/2100 12:00:00 AM"},
        {"activity.log", InvalidLogFileNameText},
        {"qn.LOG", InvalidLogFileNameText},
        {"200106023595.LOG", InvalidLogFileNameText},
        {"log2001366000000.LOG", InvalidLogFileNameText},
        {"log2001000000000.LOG", InvalidLogFileNameText},
        {"log2001060240000.LOG", InvalidLogFileNameText},
        {"log2001060236000.LOG", InvalidLogFileNameText},
        {"log2001060235960.LOG", InvalidLogFileNameText},
        {"log20010602x5959.LOG", InvalidLogFileNameText},
        {"log2001060235959", InvalidLogFileNameText},
        {"", InvalidLogFileNameText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogFileNameTime(QString::fromLatin1(c.path)), QString::fromLatin1(c.expected)) << c.path;
}

TEST(LogTimeSortKey, OrdersAsTheDateTimesAndRefusesWhatTheyRefuse)
{
    // Compared as plain text these would sort wrongly, since "31-DEC-1999" is greater than
    // "29-FEB-2000".
    const char* ordered[] = {"31-DEC-1999 23:59:59", "29-FEB-2000 00:00:00", "01-MAR-2000 00:00:00",
                             "05-JAN-2001 09:04:05", "05-JAN-2001 13:04:05", "05-JAN-2001 13:04:06"};
    for (size_t i = 0; i < std::size(ordered); ++i) {
        const QDateTime value = LogTimeToDateTime(QString::fromLatin1(ordered[i]));
        // A key made from the text and one made through QDateTime must be equal, so that the two
        // kinds can be compared with each other.
        EXPECT_EQ(LogTimeSortKey(ordered[i]), DateTimeSortKey(value)) << ordered[i];
        if (i > 0) {
            EXPECT_LT(LogTimeSortKey(ordered[i - 1]), LogTimeSortKey(ordered[i])) << ordered[i];
        }
    }
    // The key is the decimal digits of year, month, day, hour, minute and second in that order, so
    // numeric order is time order.
    EXPECT_EQ(LogTimeSortKey("05-JAN-2001 13:04:05"), 20010105130405);
    // The last text begins with a character of two bytes, so positions counted in bytes and in
    // characters differ; it must be refused either way.
    for (const char* bad : {"05-Jan-2001 13:04:05", "32-JAN-2001 13:04:05", "29-FEB-2001 13:04:05",
                            "05-JAN-2001 24:04:05", "5-JAN-2001", "05-JA", "05-JAN-2001 13:04:0x", "\xc3\xa9-JAN"}) {
        EXPECT_THROW(LogTimeSortKey(bad), ConversionError) << bad;
        EXPECT_THROW(LogTimeToDateTime(QString::fromUtf8(bad)), ConversionError) << bad;
    }
    // The bound is inclusive because keys count whole seconds: two calls within one second give
    // equal keys.
    const int64_t before = DateTimeSortKey(QDateTime::currentDateTime());
    EXPECT_GE(LogTimeSortKey("none"), before);
    EXPECT_GE(LogTimeSortKey(""), before);
}

} // namespace
} // namespace actlog
