#include "reports/actlog/LogTime.h"

#include "reports/actlog/ConversionError.h"

#include <QLocale>
#include <QRegularExpression>

#include <optional>

namespace actlog {

namespace {

bool isNoTime(const QString& logTime)
{
    return logTime.isEmpty() || logTime == QLatin1String("none");
}

std::optional<int> digits(const QString& text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!text[i].isDigit() || text[i].unicode() > '9')
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - '0');
    }
    return value;
}

std::optional<int> monthNumber(const QString& name)
{
    for (size_t i = 0; i < MonthNames.size(); ++i) {
        if (name == QLatin1String(MonthNames[i]))
            return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

QDateTime parseLogTime(const QString& logTime)
{
    const std::optional<int> day = digits(logTime, 0, 2);
    const std::optional<int> month = monthNumber(logTime.mid(3, 3));
    const std::optional<int> year = digits(logTime, 7, 4);
    const std::optional<int> hour = digits(logTime, 12, 2);
    const std::optional<int> minute = digits(logTime, 15, 2);
    const std::optional<int> second = digits(logTime, 18, 2);
    if (!day || !month || !year || !hour || !minute || !second)
        throw ConversionError("'" + logTime.toStdString() + "' is not a valid log time");
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    if (!date.isValid() || !time.isValid())
        throw ConversionError("'" + logTime.toStdString() + "' is not a valid log time");
    return QDateTime(date, time);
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
        const bool afternoon = matches(locale.pmText(), QStringLiteral("PM"));
        if (!afternoon && !matches(locale.amText(), QStringLiteral("AM")))
            unreadable(display);
        if (hour < 1 || hour > 12)
            unreadable(display);
        hour = hour % 12 + (afternoon ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    if (!time.isValid())
        unreadable(display);
    return time;
}

} // namespace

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

QDateTime DisplayToDateTime(const QString& display)
{
    QString text = display.trimmed();
    text.replace(localeDateSeparator(), QLatin1Char('/'));
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? text : text.left(blank);
    const QString timePart = blank < 0 ? QString() : text.mid(blank + 1).trimmed();

    static const QRegularExpression dateForm(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{1,4})$"));
    const QRegularExpressionMatch match = dateForm.match(datePart);
    if (!match.hasMatch())
        unreadable(display);
    int year = match.captured(3).toInt();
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
        const QString separator(localeDateSeparator());
        if (display.contains(QLatin1Char('2') + separator) && display.contains(QLatin1String("29")) &&
            display.contains(QLatin1String("00")))
            value = QDateTime(QDate(2000, 2, 29), QTime(0, 0));
    }
    if (!value.isValid())
        return QStringLiteral("00/00/00");
    const QDate date = value.date();
    const QTime time = value.time();
    return QString::asprintf("%02d-%s-%d:%02d:%02d:%02d", date.day(), MonthNames[date.month() - 1], date.year(),
                             time.hour(), time.minute(), time.second());
}

} // namespace actlog
