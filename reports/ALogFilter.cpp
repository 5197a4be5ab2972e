/*
 * Decides whether a log record passes the field filters, and converts filter entries between typed
 * text and stored values. RecordPasses needs each item in the lists for the record's type and for
 * the header to pass, while one matching value is enough within an item. Text items hold patterns,
 * numeric items hold pairs of bounds, and date items hold a from and a to. The parse functions
 * produce these forms and FilterText writes them out for display.
 */
#include "reports/ALogFilter.h"

#include "reports/actlog/ConversionError.h"
#include "reports/actlog/LogTime.h"
#include "reports/actlog/TALog.h"

#include <QLocale>

namespace arkeo {
namespace {

constexpr int NumericWidth = 20;
const QString Through = QStringLiteral(" through ");

// Leading zeros make text order agree with number order: "7" sorts after "12" as plain text but
// before it once both have twenty digits. Longer values stay as they are.
QString padded(const QString& number)
{
    return number.size() >= NumericWidth ? number : QString(NumericWidth - number.size(), QLatin1Char('0')) + number;
}

// Reading and writing share this format, so text from FilterDateTimeText can be parsed again under
// the same locale.
QString dateTimeFormat()
{
    return FilterDateFormat() + QLatin1Char(' ') + actlog::localeLongTimeFormat();
}

QDateTime readDateTime(const QString& text)
{
    const QDateTime value = QLocale().toDateTime(text.trimmed(), dateTimeFormat());
    if (!value.isValid())
        throw actlog::ConversionError("'" + text.toStdString() + "' is not a valid date and time");
    return value;
}

// One matching pattern is enough; an item without patterns lets nothing through.
bool textPasses(const TFieldFilterItem& item, const QString& value)
{
    for (const QString& pattern : item.Values)
        if (TextPatternMatches(pattern, value))
            return true;
    return false;
}

bool numericPasses(const TFieldFilterItem& item, const QString& value)
{
    const QString number = padded(value);
    // Values are lower and upper bounds in turn, both inclusive. With 5, 5, 10, 20 the value 15
    // fails the first pair and passes the second. The test on i + 1 ignores a last bound without a
    // partner.
    for (qsizetype i = 0; i + 1 < item.Values.size(); i += 2)
        if (padded(item.Values[i]) <= number && number <= padded(item.Values[i + 1]))
            return true;
    return false;
}

// A type without a list is unfiltered and passes, as does one whose list is empty.
bool listPasses(const FilterLists& filters, int32_t type, const actlog::TALog& log)
{
    const auto list = filters.find(type);
    if (list == filters.end())
        return true;
    for (const TFieldFilterItem& item : list->second)
        if (!FilterItemPasses(item, log))
            return false;
    return true;
}

} // namespace

QString FilterDateFormat()
{
    // A two-digit year would read back in the 1900s.
    QString date = QLocale().dateFormat(QLocale::ShortFormat);
    // The test is needed because replacing "yy" inside "yyyy" would double it to eight letters.
    // "M/d/yy" becomes "M/d/yyyy".
    if (!date.contains(QStringLiteral("yyyy")))
        date.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return date;
}

// A star counts only at either end: "*ab*" finds "ab" anywhere, "*ab" at the end, "ab*" at the
// start. Elsewhere it is an ordinary character, and case matters. A pattern of nothing but one or
// two stars matches no value.
bool TextPatternMatches(const QString& pattern, const QString& value)
{
    const bool leading = pattern.startsWith(QLatin1Char('*'));
    const bool trailing = pattern.size() > 1 && pattern.endsWith(QLatin1Char('*'));
    if (leading && (pattern.size() == 1 || (trailing && pattern.size() == 2)))
        return false;
    if (leading && trailing)
        return value.contains(pattern.mid(1, pattern.size() - 2));
    if (leading)
        return value.endsWith(pattern.mid(1));
    if (trailing)
        return value.startsWith(pattern.chopped(1));
    return value == pattern;
}

bool FilterItemPasses(const TFieldFilterItem& item, const QString& value)
{
    switch (FilterKind(item.Kind)) {
    case FilterKind::Text:
        return textPasses(item, value);
    case FilterKind::Numeric:
        return numericPasses(item, value);
    case FilterKind::DateTime: {
        // Both limits are inclusive, so an item with equal from and to passes exactly that moment.
        const QDateTime time = actlog::LogTimeToDateTime(value);
        return item.DateFrom <= time && time <= item.DateTo;
    }
    }
    // Reached when Kind holds a number outside the enumeration; such an item lets no record pass.
    return false;
}

bool FilterItemPasses(const TFieldFilterItem& item, const actlog::TALog& log)
{
    // Uses the values the log holds now, so the record to be tested must be the one read last.
    return FilterItemPasses(item, QString::fromStdString(log.FieldValue(item.RecType, item.FieldIndex)));
}

bool RecordPasses(const FilterLists& filters, int32_t type, const actlog::TALog& log)
{
    // List 0 holds the filters on header fields, which apply to records of each type.
    return listPasses(filters, type, log) && listPasses(filters, 0, log);
}

// Without a quote the whole text, spaces included, is one pattern. With quotes only the quoted
// parts count, so "ab*" "cd" gives ab* and cd, and whatever stands between them is dropped.
QStringList ParseTextValues(const QString& text)
{
    if (!text.contains(QLatin1Char('"')))
        return {text};
    QStringList patterns;
    qsizetype position = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1Char('"'), position);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
        // A quote that is not closed takes the rest of the text as its pattern.
        if (close < 0) {
            patterns << text.mid(open + 1);
            break;
        }
        patterns << text.mid(open + 1, close - open - 1);
        position = close + 1;
    }
    return patterns;
}

// Turns numbers and ranges into pairs of bounds, a single number becoming a pair of equals. "5
// 10-20" splits into 5, 10 and 20 with a space and a hyphen between, and gives 5, 5, 10, 20.
QStringList ParseNumericValues(const QString& text)
{
    QStringList pieces;
    QString separators; // the separator after each piece but the last
    QString piece;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('-')) {
            pieces << piece;
            separators += c;
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces << piece;
    QStringList bounds;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // There is one more piece than separators, so a hyphen after piece i guarantees that piece
        // i + 1 exists.
        const bool opensRange = i < separators.size() && separators[i] == QLatin1Char('-');
        bounds << pieces[i] << (opensRange ? pieces[i + 1] : pieces[i]);
        // Skips the upper bound just used, so "1-2-3" gives the range 1 to 2 and then 3 alone.
        if (opensRange)
            ++i;
    }
    return bounds;
}

// A text without the separator word is a single moment and sets both ends to it. Throws
// ConversionError if a part is not a valid date and time.
void ParseDateRange(const QString& text, QDateTime& from, QDateTime& to)
{
    const qsizetype through = text.indexOf(Through);
    if (through < 0) {
        from = to = readDateTime(text);
        return;
    }
    from = readDateTime(text.left(through));
    to = readDateTime(text.mid(through + Through.size()));
}

QString FilterDateTimeText(const QDateTime& value)
{
    return QLocale().toString(value, dateTimeFormat());
}

QString FilterText(const TFieldFilterItem& item)
{
    QString text;
    switch (FilterKind(item.Kind)) {
    case FilterKind::Text:
        // A single pattern is written without quotes, since ParseTextValues takes unquoted text as
        // one pattern; several need quotes to stay apart.
        if (item.Values.size() == 1)
            return item.Values.front();
        for (const QString& pattern : item.Values)
            text += QLatin1Char('"') + pattern + QStringLiteral("\" ");
        return text;
    case FilterKind::Numeric:
        for (qsizetype i = 0; i + 1 < item.Values.size(); i += 2)
            text += (item.Values[i] == item.Values[i + 1] ? item.Values[i]
                                                          : item.Values[i] + QLatin1Char('-') + item.Values[i + 1]) +
                    QLatin1Char(' ');
        return text;
    case FilterKind::DateTime:
        text = FilterDateTimeText(item.DateFrom);
        if (item.DateTo != item.DateFrom)
            text += Through + FilterDateTimeText(item.DateTo);
        return text;
    }
    return text;
}

} // namespace arkeo
