// The field filters of the activity-log browser: one filter item compares one field of a record type (or of the
// common header, type 0) with text patterns, numeric bounds or a date range; a record passes when every item of
// its type and every item of the header passes. Also the texts the filter dialog reads and shows.
//
// Date conversions raise actlog::ConversionError for a value that is no log time. Threading: one thread at a time.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

namespace actlog {
class TALog;
}

namespace arkeo {

enum class FilterKind : int32_t
{
    Text = 0,
    Numeric = 1,
    DateTime = 2,
};

struct TFieldFilterItem
{
    int32_t RecType = 0;    //!< 0: the header; t: record type t
    int32_t FieldIndex = 0; //!< the field's position in that definition
    int32_t Kind = 0;       //!< a FilterKind; any other value fails every record
    QStringList Values;     //!< the text patterns, or the numeric bounds as pairs lower, upper
    QDateTime DateFrom;
    QDateTime DateTo;
};

//! The filter lists by record type number (0: the header). A type without a list has no filter.
using FilterLists = std::map<int32_t, std::vector<TFieldFilterItem>>;

//! Whether the value matches the pattern: "*x*" contains x, "*x" ends with x, "x*" begins with x, else equal;
//! case-sensitive; "*" and "**" match nothing.
bool TextPatternMatches(const QString& pattern, const QString& value);
//! The value against one item, its field's current value in the log.
bool FilterItemPasses(const TFieldFilterItem& item, const QString& value);
bool FilterItemPasses(const TFieldFilterItem& item, const actlog::TALog& log);
//! Every item of the type's list and of the header's list passes.
bool RecordPasses(const FilterLists& filters, int32_t type, const actlog::TALog& log);

//! The patterns of a text filter: every quoted string (an unclosed quote takes the rest), or the whole text.
QStringList ParseTextValues(const QString& text);
//! The bounds of a numeric filter as pairs: "10-30 75" gives 10, 30, 75, 75.
QStringList ParseNumericValues(const QString& text);
//! "<from> through <to>" or one date and time, in the locale's short date and long time form. Raises
//! actlog::ConversionError for a text that is not.
void ParseDateRange(const QString& text, QDateTime& from, QDateTime& to);

//! The locale's short date form with its year in four digits.
QString FilterDateFormat();
//! The locale's short date and long time form ("ddddd tt").
QString FilterDateTimeText(const QDateTime& value);
//! The filter text the dialog shows for an item.
QString FilterText(const TFieldFilterItem& item);

} // namespace arkeo
