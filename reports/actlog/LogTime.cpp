/*
 * Turns log times into display texts, date-times and sort keys, and display texts back into
 * date-times and filter texts. A log time is cut at fixed positions by one template, so the
 * QString and the byte-string callers accept the same texts; a display text is matched by patterns
 * after its locale separator is made a slash. Empty and "none" are handled before parsing, since
 * the parser refuses them. Text that cannot be read raises ConversionError, except in the
 * conversion to a filter text, which catches it and falls back to a fixed date or text.
 */
#include "reports/actlog/LogTime.h"

#include "reports/actlog/ConversionError.h"

#include <QLocale>
#include <QRegularExpression>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace actlog {

namespace {

// Compared with letter case: "None" is not taken as no time and goes on to the parser, which
// raises.
bool isNoTime(const QString& logTime)
{
    return logTime.isEmpty() || logTime == QLatin1String("none");
}

int unicodeAt(const QString& text, qsizetype at)
{
    return text[at].unicode();
}

int unicodeAt(std::string_view text, size_t at)
{
    // Without the cast a byte above 127 would turn negative where char is signed.
    return static_cast<unsigned char>(text[at]);
}

template <typename Text> std::optional<int> digits(const Text& text, size_t from, size_t count)
{
    if (from + count > size_t(text.size()))
        return std::nullopt;
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        const int c = unicodeAt(text, i);
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

template <typename Text> std::optional<int> monthNumber(const Text& text, size_t from)
{
    if (from + 3 > size_t(text.size()))
        return std::nullopt;
    for (size_t i = 0; i < MonthNames.size(); ++i) {
        bool same = true;
        for (size_t letter = 0; letter < 3 && same; ++letter)
            same = unicodeAt(text, from + letter) == MonthNames[i][letter];
        if (same)
            return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

struct LogTimeFields
{
    int year, month, day, hour, minute, second;

    QDate date() const { return QDate(year, month, day); }
    QTime time() const { return QTime(hour, minute, second); }
    //! yyyyMMddhhmmss: orders as the times do.
    int64_t sortKey() const
    {
        // The cast comes first because the result needs more than 32 bits: March 5, 2024, 08:07:09
        // gives 20240305080709.
        return ((((int64_t(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
    }
};

//! The date and time of a log time, none when the text is no valid one.
template <typename Text> std::optional<LogTimeFields> logTimeFields(const Text& logTime)
{
    // The fields of 05-MAR-2024 08:07:09 start at 0, 3, 7, 12, 15 and 18. The characters between
    // them and after the seconds are not looked at, so the form with a colon after the year is
    // read as well.
    const std::optional<int> day = digits(logTime, 0, 2);
    const std::optional<int> month = monthNumber(logTime, 3);
    const std::optional<int> year = digits(logTime, 7, 4);
    const std::optional<int> hour = digits(logTime, 12, 2);
    const std::optional<int> minute = digits(logTime, 15, 2);
    const std::optional<int> second = digits(logTime, 18, 2);
    if (!day || !month || !year || !hour || !minute || !second || !QDate::isValid(*year, *month, *day) ||
        !QTime::isValid(*hour, *minute, *second))
        return std::nullopt;
    return LogTimeFields{*year, *month, *day, *hour, *minute, *second};
}

QDateTime parseLogTime(const QString& logTime)
{
    const std::optional<LogTimeFields> fields = logTimeFields(logTime);
    if (!fields)
        throw ConversionError("'" + logTime.toStdString() + "' is not a valid log time");
    return QDateTime(fields->date(), fields->time());
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

[[noreturn]] void unreadable(const QString& display)
{
    throw ConversionError("'" + display.toStdString() + "' is not a valid date and time");
}

// h:mm[:ss] with an optional marker of morning or afternoon, in full or its first letter, any case.
QTime parseLenientTime(const QString& text, const QString& display)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(\\S*)$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        unreadable(display);
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const QString marker = match.captured(4).toUpper();
    if (!marker.isEmpty()) {
        const QLocale locale;
        const auto matches = [&marker](const QString& full, const QString& english) {
            const QString upper = full.toUpper();
            return marker == upper || (!upper.isEmpty() && marker == upper.left(1)) || marker == english ||
                   marker == english.left(1);
        };
        // Afternoon is tried first, so a single letter that fits both markers reads as PM.
        const bool afternoon = matches(locale.pmText(), QStringLiteral("PM"));
        if (!afternoon && !matches(locale.amText(), QStringLiteral("AM")))
            unreadable(display);
        // With a marker the hour must be on the 12-hour clock; without one, 0 to 23 pass the
        // validity check below.
        if (hour < 1 || hour > 12)
            unreadable(display);
        // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
        hour = hour % 12 + (afternoon ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    if (!time.isValid())
        unreadable(display);
    return time;
}

} // namespace

// Takes the first character outside quotes that is no letter: M/d/yy gives a slash, dd.MM.yy a
// full stop.
QChar localeDateSeparator()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && !c.isLetter())
            return c;
    }
    return QLatin1Char('/');
}

// A t inside quotes is literal text and stays. For example, h:mm:ss AP t becomes h:mm:ss AP once
// simplified() drops the trailing blank.
QString localeLongTimeFormat()
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // The zone is no part of a log time; drop its field and the blanks around it.
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.simplified();
}

QString DateTimeToDisplay(const QDateTime& value)
{
    const QString separator(localeDateSeparator());
    const QDate date = value.date();
    return twoDigits(date.month()) + separator + twoDigits(date.day()) + separator +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ') +
           QLocale().toString(value.time(), localeLongTimeFormat());
}

QString LogTimeToDisplay(const QString& logTime)
{
    if (isNoTime(logTime))
        return logTime;
    return DateTimeToDisplay(parseLogTime(logTime));
}

QDateTime LogTimeToDateTime(const QString& logTime)
{
    if (isNoTime(logTime))
        return QDateTime::currentDateTime();
    return parseLogTime(logTime);
}

// An empty text or "none" gets the key of the moment of the call, so two such keys may differ.
int64_t LogTimeSortKey(std::string_view logTime)
{
    if (logTime.empty() || logTime == "none")
        return DateTimeSortKey(QDateTime::currentDateTime());
    const std::optional<LogTimeFields> fields = logTimeFields(logTime);
    if (!fields)
        throw ConversionError("'" + std::string(logTime) + "' is not a valid log time");
    return fields->sortKey();
}

int64_t DateTimeSortKey(const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    return LogTimeFields{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()}.sortKey();
}

QDateTime DisplayToDateTime(const QString& display)
{
    QString text = display.trimmed();
    // One pattern can then read the date; a text already written with slashes is read too.
    text.replace(localeDateSeparator(), QLatin1Char('/'));
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? text : text.left(blank);
    const QString timePart = blank < 0 ? QString() : text.mid(blank + 1).trimmed();

    static const QRegularExpression dateForm(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{1,4})$"));
    const QRegularExpressionMatch match = dateForm.match(datePart);
    if (!match.hasMatch())
        unreadable(display);
    int year = match.captured(3).toInt();
    // The count of digits decides, not the value: 24 is 1924, but 0024 is the year 24.
    if (match.captured(3).size() <= 2)
        year += 1900;
    const QDate date(year, match.captured(1).toInt(), match.captured(2).toInt());
    if (!date.isValid())
        unreadable(display);
    const QTime time = timePart.isEmpty() ? QTime(0, 0) : parseLenientTime(timePart, display);
    return QDateTime(date, time);
}

QString DisplayToLogTime(const QString& display)
{
    if (display.isEmpty())
        return QString();
    QDateTime value;
    try {
        value = DisplayToDateTime(display);
        // A two-digit year 00 to 09 was read as 1900 to 1909.
        if (display.size() > 6 && display[6] == QLatin1Char('0'))
            value = value.addYears(100);
    } catch (const ConversionError&) {
        // The text 02/29/00 lands here in a locale with slashes: it is read as 1900, which had no
        // February 29, and so raises before the century can be added. It becomes midnight of
        // February 29, 2000.
        const QString separator(localeDateSeparator());
        if (display.contains(QLatin1Char('2') + separator) && display.contains(QLatin1String("29")) &&
            display.contains(QLatin1String("00")))
            value = QDateTime(QDate(2000, 2, 29), QTime(0, 0));
    }
    // A failure that the leap-day case did not take up leaves the value as constructed, which is
    // invalid.
    if (!value.isValid())
        return QStringLiteral("00/00/00");
    const QDate date = value.date();
    const QTime time = value.time();
    // The month comes from MonthNames, not from the locale, so the text has the log's own
    // abbreviations: 05-MAR-2024:08:07:09.
    return QString::asprintf("%02d-%s-%d:%02d:%02d:%02d", date.day(), MonthNames[date.month() - 1], date.year(),
                             time.hour(), time.minute(), time.second());
}

} // namespace actlog
