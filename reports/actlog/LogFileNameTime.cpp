/*
 * Cuts the stamp out of the file name, turns its five fixed-width slices into numbers, checks
 * their ranges and writes them as a month/day/year date with a 12-hour clock. Each failed check
 * returns the same invalid-name text.
 */
#include "reports/actlog/LogFileNameTime.h"

#include <QDate>
#include <QFileInfo>

#include <optional>

namespace actlog {

namespace {

constexpr qsizetype StampLength = 13;

// Takes digits only, so no sign or blank passes. The slices have at most four digits, so the value
// cannot overflow.
std::optional<int> number(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString LogFileNameTime(const QString& path)
{
    const QString invalid = QString::fromLatin1(InvalidLogFileNameText);
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // A name without a dot gives -1 and is refused here too.
    if (dot < StampLength)
        return invalid;
    const QString stamp = name.mid(dot - StampLength, StampLength);
    const std::optional<int> year = number(stamp.mid(0, 4));
    const std::optional<int> dayOfYear = number(stamp.mid(4, 3));
    const std::optional<int> hour = number(stamp.mid(7, 2));
    const std::optional<int> minute = number(stamp.mid(9, 2));
    const std::optional<int> second = number(stamp.mid(11, 2));
    if (!year || !dayOfYear || !hour || !minute || !second || *year < 1)
        return invalid;
    // The calendar's own leap years: the same as "divisible by 4" from 1901 to 2099.
    const int daysInYear = QDate::isLeapYear(*year) ? 366 : 365;
    if (*dayOfYear < 1 || *dayOfYear > daysInYear || *hour > 23 || *minute > 59 || *second > 59)
        return invalid;
    // Day 1 is January 1, hence the minus one: day 60 is February 29 in 2024 and March 1 in 2023.
    const QDate date = QDate(*year, 1, 1).addDays(*dayOfYear - 1);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int clockHour = *hour % 12 == 0 ? 12 : *hour % 12;
    return twoDigits(date.month()) + QLatin1Char('/') + twoDigits(date.day()) + QLatin1Char('/') +
           QStringLiteral("%1").arg(*year, 4, 10, QLatin1Char('0')) + QLatin1Char(' ') + QString::number(clockHour) +
           QLatin1Char(':') + twoDigits(*minute) + QLatin1Char(':') + twoDigits(*second) +
           (*hour < 12 ? QLatin1String(" AM") : QLatin1String(" PM"));
}

} // namespace actlog
