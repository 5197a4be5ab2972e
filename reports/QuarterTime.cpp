/*
 * Converts between clock texts and quarter numbers; the minute within the quarter is lost on the
 * way in.
 */
#include "reports/QuarterTime.h"

#include <cstdio>

namespace arkeo {

namespace {

std::optional<int32_t> twoDigits(char high, char low)
{
    if (high < '0' || high > '9' || low < '0' || low > '9')
        return std::nullopt;
    return (high - '0') * 10 + (low - '0');
}

} // namespace

std::optional<int32_t> TimeToQuarter(std::string_view text)
{
    if (text.size() != 5 || text[2] != ':')
        return std::nullopt;
    const std::optional<int32_t> hours = twoDigits(text[0], text[1]);
    const std::optional<int32_t> minutes = twoDigits(text[3], text[4]);
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    // Integer division drops the rest of the quarter: "13:50" gives 13 * 4 + 50 / 15 = 52 + 3 =
    // 55.
    return *hours * 4 + *minutes / 15;
}

std::string QuarterToTime(int32_t quarter, bool isEnd)
{
    char text[16];
    // Quarter 55 as an end gives 55 / 4 = 13 and 3 * 15 + 14 = 59, so "13:59".
    std::snprintf(text, sizeof text, "%2.2d:%2.2d", int(quarter / 4), int((quarter % 4) * 15 + (isEnd ? 14 : 0)));
    return text;
}

} // namespace arkeo
