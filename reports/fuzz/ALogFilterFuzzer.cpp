// Arbitrary texts as the filter dialog's texts: text patterns, numeric bounds and date ranges, and the texts the
// dialog shows for what they give.
#include "reports/ALogFilter.h"
#include "reports/actlog/ConversionError.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    arkeo::TFieldFilterItem patterns;
    patterns.Values = arkeo::ParseTextValues(text);
    if (patterns.Values.isEmpty())
        std::abort(); // a filter text gives at least one pattern
    arkeo::FilterText(patterns);
    arkeo::FilterItemPasses(patterns, text);

    arkeo::TFieldFilterItem bounds;
    bounds.Kind = int32_t(arkeo::FilterKind::Numeric);
    bounds.Values = arkeo::ParseNumericValues(text);
    if (bounds.Values.size() % 2 != 0)
        std::abort(); // pairs of lower and upper bounds
    arkeo::FilterText(bounds);
    arkeo::FilterItemPasses(bounds, text);

    arkeo::TFieldFilterItem range;
    range.Kind = int32_t(arkeo::FilterKind::DateTime);
    try {
        arkeo::ParseDateRange(text, range.DateFrom, range.DateTo);
        arkeo::FilterText(range);
    } catch (const actlog::ConversionError&) {
    }
    return 0;
}
