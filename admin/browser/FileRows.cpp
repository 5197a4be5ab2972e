/*
 * Turns the texts of a file reply into cells. The two size functions share a floor of 1 KB and
 * return the shown text together with the number to total, while retentionEnd handles its special
 * words before it tries numbers and dates. Texts that cannot be read are passed on as they came,
 * so a bad cell never stops a list.
 */
#include "admin/browser/FileRows.h"

#include "admin/frame/Conversions.h"

#include <algorithm>
#include <cmath>

namespace arkadmin {

namespace {

constexpr std::string_view kFilesOnVolume = "  Files on Volume ";

int64_t atLeastOne(int64_t kb)
{
    return std::max<int64_t>(kb, 1);
}

} // namespace

std::optional<int64_t> wholeNumber(std::string_view text)
{
    std::string digits;
    for (const char c : text) {
        if (c == ',')
            continue;
        if (c < '0' || c > '9')
            return std::nullopt;
        digits += c;
    }
    // Eighteen digits always fit in int64_t, so stoll cannot overflow here; a sign or a decimal
    // point was already refused in the loop.
    if (digits.empty() || digits.size() > 18)
        return std::nullopt;
    return std::stoll(digits);
}

SizeCell fileSizeCell(std::string_view bytes)
{
    const std::string shown = GenFuncs::FormatKB(bytes);
    const std::optional<int64_t> kb = wholeNumber(shown);
    if (!kb)
        return {std::string(bytes), 0};
    const int64_t value = atLeastOne(*kb);
    return {groupedNumber(value), value};
}

SizeCell extentSizeCell(std::optional<int64_t> bytes)
{
    if (!bytes)
        return {"0", 0};
    // 1536 bytes is 1.5 KB and rounds to 2; 0 bytes rounds to 0 and is raised to 1, unlike the
    // unreadable case above, which stays 0.
    const int64_t value = atLeastOne(std::llround(double(*bytes) / 1024.0));
    return {groupedNumber(value), value};
}

RetentionCell retentionEnd(std::string_view modified, std::string_view retention, DateTime now)
{
    if (retention == "FOREVER")
        return {"NEVER", true};
    if (retention == "0")
        return {std::string(modified), false};
    const std::optional<int64_t> days = wholeNumber(retention);
    if (!days)
        return {std::string(retention), false};
    const std::optional<DateTime> from = GenFuncs::readPCDateTime(modified);
    if (!from || modified.empty())
        return {std::string(modified), false};
    const DateTime end = *from + std::chrono::days(*days);
    // The comparison is strict: a retention that ends exactly at now counts as over.
    return {dateTimeText(end), end > now};
}

std::string fsetRetentionText(std::string_view retention)
{
    if (retention == "1")
        return "1 day";
    if (retention == "FOREVER" || retention == "DEFAULT" || retention.empty())
        return std::string(retention);
    return std::string(retention) + " days";
}

std::string withoutQuotes(std::string_view text)
{
    std::string plain(text);
    std::erase(plain, '"');
    return plain;
}

std::string volumeOfFilesTitle(std::string_view title)
{
    if (!title.starts_with(kFilesOnVolume))
        return {};
    return withoutQuotes(title.substr(kFilesOnVolume.size()));
}

} // namespace arkadmin
