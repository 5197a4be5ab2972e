/*
 * Sorts list rows by the meaning of a column, not just its text. sortCode packs the column and its
 * type into one number, which sortKey unpacks to read a cell as text, date, whole number or
 * decimal, and compareKeys orders two such keys. sortList and CompareListItems share these steps,
 * so they agree on the order; the difference is that sortList prepares the keys beforehand.
 */
#include "admin/browser/ListSort.h"

#include "admin/frame/Conversions.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <unordered_map>

namespace arkadmin {

namespace {

constexpr std::array kDateCaptions = {"Created", "Load Confirmed", "Last Access", "Modified", "Expires"};
constexpr std::array kIntegerCaptions = {"Allocated",  "Free",    "Free %",      "Free KB",     "Row Count",
                                         "Segment ID", "Sides",   "Size",        "Size KB",     "Vers",
                                         "ID",         "PB Used", "PB Reserved", "Allocated KB"};

// The match is exact and depends on case, so renaming a column heading elsewhere turns its sorting
// back into plain text unless these tables follow.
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
    // The whole text must be used up: "12x" stops early and is refused, as is a number too large
    // for long long. "1,024" has lost its comma by now and reads as 1024.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(QString text)
{
    // Here a comma is a decimal sign, not a thousands separator as in wholeNumber: "2,5" reads as
    // 2.5.
    text.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool isNever(const QString& text)
{
    return text.compare(QLatin1String("never"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The hundreds hold the type and the rest the column: "Size KB" in column 2 gives 202, which
// sortText turns back with 202 % 100 = 2 into SubItem(1). Columns must therefore stay below 100.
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

SortKey sortKey(const ui::TListItem& item, int code)
{
    SortKey key;
    // The key keeps its kind None, which compares equal to everything, so such a code does not
    // reorder rows by value.
    if (code >= 400)
        return key;
    const QString text = sortText(item, code);
    if (code < 100) {
        key.kind = SortKey::Kind::Text;
        key.text = text;
    } else if (code < 200) {
        key.kind = SortKey::Kind::Date;
        key.never = isNever(text);
        // A date that cannot be read takes the default date, so the row still has a definite place
        // among the others.
        if (!key.never)
            key.date = GenFuncs::readPCDateTime(text.toStdString()).value_or(GenFuncs::defaultPCDateTime());
    } else if (code < 300) {
        if (const auto value = wholeNumber(text)) {
            key.kind = SortKey::Kind::Whole;
            key.whole = *value;
        }
    } else if (const auto value = decimalNumber(text)) {
        key.kind = SortKey::Kind::Decimal;
        key.decimal = *value;
    }
    return key;
}

int compareKeys(const SortKey& a, const SortKey& b)
{
    if (a.kind != b.kind || a.kind == SortKey::Kind::None)
        return 0; // a number that cannot be read makes the pair equal
    switch (a.kind) {
    case SortKey::Kind::Text:
        return QString::localeAwareCompare(a.text, b.text);
    case SortKey::Kind::Date:
        // The flags are negated so that "never" comes before any date in ascending order:
        // order(false, true) is -1. Two "never" cells are equal.
        if (a.never || b.never)
            return order(!a.never, !b.never);
        return order(a.date, b.date);
    case SortKey::Kind::Whole:
        return order(a.whole, b.whole);
    case SortKey::Kind::Decimal:
        return order(a.decimal, b.decimal);
    case SortKey::Kind::None:
        break;
    }
    return 0;
}

int CompareListItems(const ui::TListItem& first, const ui::TListItem& second, int code)
{
    return compareKeys(sortKey(first, code), sortKey(second, code));
}

void sortList(ui::TListView& list, int code, bool ascending)
{
    // Each row's key is read once: reading dates and numbers at every comparison made a large list slow to sort.
    std::unordered_map<const ui::TListItem*, SortKey> keys;
    keys.reserve(size_t(list.count()));
    for (int index = 0; index < list.count(); ++index)
        keys.emplace(list.item(index), sortKey(*list.item(index), code));
    const int sign = ascending ? 1 : -1;
    list.customSort([&keys, sign](const ui::TListItem& a, const ui::TListItem& b) {
        // Flipping the sign reverses the order for descending and leaves equal pairs at 0.
        return sign * compareKeys(keys.at(&a), keys.at(&b));
    });
}

} // namespace arkadmin
