#include "admin/browser/ListSort.h"

#include "admin/frame/Conversions.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>

namespace arkadmin {

namespace {

constexpr std::array kDateCaptions = {"Created", "Load Confirmed", "Last Access", "Modified", "Expires"};
constexpr std::array kIntegerCaptions = {"Allocated",  "Free",    "Free %",      "Free KB",     "Row Count",
                                         "Segment ID", "Sides",   "Size",        "Size KB",     "Vers",
                                         "ID",         "PB Used", "PB Reserved", "Allocated KB"};

template <size_t N> bool oneOf(const QString& caption, const std::array<const char*, N>& captions)
{
    for (const char* each : captions)
        if (caption == QLatin1String(each))
            return true;
    return false;
}

template <typename T> int order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

std::optional<long long> wholeNumber(QString text)
{
    const std::string digits = text.trimmed().remove(QLatin1Char(',')).toStdString();
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(QString text)
{
    text.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

int compareDates(const QString& a, const QString& b)
{
    const bool aNever = a.compare(QLatin1String("never"), Qt::CaseInsensitive) == 0;
    const bool bNever = b.compare(QLatin1String("never"), Qt::CaseInsensitive) == 0;
    if (aNever || bNever)
        return order(!aNever, !bNever);
    auto read = [](const QString& text) {
        return GenFuncs::readPCDateTime(text.toStdString()).value_or(GenFuncs::defaultPCDateTime());
    };
    return order(read(a), read(b));
}

} // namespace

int sortCode(int column, const QString& caption)
{
    if (oneOf(caption, kDateCaptions))
        return column + 100;
    if (oneOf(caption, kIntegerCaptions))
        return column + 200;
    if (caption == QLatin1String("Length"))
        return column + 300;
    return column;
}

QString sortText(const ui::TListItem& item, int code)
{
    const int column = code % 100;
    return column == 0 ? item.Caption() : item.SubItem(column - 1);
}

int CompareListItems(const ui::TListItem& first, const ui::TListItem& second, int code)
{
    if (code >= 400)
        return 0;
    const QString a = sortText(first, code);
    const QString b = sortText(second, code);
    if (code < 100)
        return QString::localeAwareCompare(a, b);
    if (code < 200)
        return compareDates(a, b);
    if (code < 300) {
        const auto x = wholeNumber(a), y = wholeNumber(b);
        return x && y ? order(*x, *y) : 0;
    }
    const auto x = decimalNumber(a), y = decimalNumber(b);
    return x && y ? order(*x, *y) : 0;
}

} // namespace arkadmin
