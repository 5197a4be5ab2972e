/*
 * Describes the layout of the performance records through a measure table and a size formula,
 * builds the data file names and converts between Unix seconds and day-count times. The table
 * gives offsets for the common measures, while library and device values follow the 52-byte common
 * part in numbers that depend on the file version. The functions keep no state and the table is
 * constant, so call order does not matter.
 */
#include "reports/DataFiles.h"

#include <cmath>
#include <cstdio>

namespace arkeo {

// Row order is the measure number: index 0 is measure 1, so inserting or moving a row renumbers
// those after it. The 16 common rows end at byte 52 (offset 48 plus 4 bytes); the 16 library rows
// must start at measure 17 and the 5 device rows at 33.
const std::array<TUserMeasure, MeasureCount> UserMeasures{{
    {"User Files Opened for Read/Write", 4, KindCommon, Size16, 2, "# Opens"},
    {"Files Opened for Read", 6, KindCommon, Size16, 2, "# Opens"},
    {"Mounts (Any)", 8, KindCommon, Size16, 2, "# Mounts"},
    {"Mounts (First Time Only)", 10, KindCommon, Size16, 2, "# Mounts"},
    {"Files Opened (Any)", 12, KindCommon, Size16, 2, "# Opens"},
    {"VRAM Concurrent Opens", 14, KindCommon, Size16, 3, "# Concurrent Files Open"},
    {"Total Time Waiting For File Open", 16, KindCommon, Size32, 2, "Seconds"},
    {"Total Time Waiting for Mount", 20, KindCommon, Size32, 2, "Seconds"},
    {"Total Time Waiting for Shelf", 24, KindCommon, Size32, 2, "Seconds"},
    {"Total Time Executing Open Command", 28, KindCommon, Size32, 2, "Seconds"},
    {"MB Read", 32, KindCommon, Size32, 2, "MBytes"},
    {"MB Written", 36, KindCommon, Size32, 2, "MBytes"},
    {"VRAM Files Opened", 40, KindCommon, Size16, 2, "# Opens"},
    {"Time QN Was Unavailable", 42, KindCommon, Size16, 2, "Seconds"},
    {"VRAM Records Read", 44, KindCommon, Size32, 2, "# Records"},
    {"VRAM Records Written", 48, KindCommon, Size32, 2, "# Records"},
    {"Library Soft Errors", 52, KindLibrary, Size16, 2, "# Errors"},
    {"Library Hard Errors", 52, KindLibrary, Size16, 2, "# Errors"},
    {"Library Shelf Requests", 52, KindLibrary, Size16, 2, "# Requests"},
    {"Library Accessor Requests", 52, KindLibrary, Size16, 2, "# Requests"},
    {"Library Exchange Requests", 52, KindLibrary, Size16, 2, "# Exchanges"},
    {"Library Free Volumes", 52, KindLibrary, Size16, 1, "# Vols"},
    {"Library Used Volumes", 52, KindLibrary, Size16, 1, "# Vols"},
    {"Library Cleaning Volumes", 52, KindLibrary, Size16, 1, "# Vols"},
    {"Library Online Volumes", 52, KindLibrary, Size16, 1, "# Vols"},
    {"Library Shelf Volumes", 52, KindLibrary, Size16, 1, "# Vols"},
    {"Empty Library Slots", 52, KindLibrary, Size16, 1, "# Slots"},
    {"Total Library Slots", 52, KindLibrary, Size16, 1, "# Slots"},
    {"All Drives Used", 52, KindLibrary, Size16, 2, "Seconds"},
    {"75-99% Drives Used", 52, KindLibrary, Size16, 2, "Seconds"},
    {"50-75% Drives Used", 52, KindLibrary, Size16, 2, "Seconds"},
    {"0-49% Drives Used", 52, KindLibrary, Size16, 2, "Seconds"},
    {"Drive Soft Errors", 52, KindDevice, Size16, 2, "# Errors"},
    {"Drive Hard Errors", 52, KindDevice, Size16, 2, "# Errors"},
    {"Drive Busy Time", 52, KindDevice, Size16, 2, "Seconds"},
    {"Drive MB Read", 52, KindDevice, Size16, 2, "MBytes"},
    {"Drive MB Written", 52, KindDevice, Size16, 2, "MBytes"},
}};

const TUserMeasure* userMeasure(int32_t m)
{
    // The range is tested before the cast; measure 0 would otherwise become a huge index.
    return m >= 1 && m <= MeasureCount ? &UserMeasures[size_t(m - 1)] : nullptr;
}

int32_t libMeasureCount(int32_t version)
{
    return version == 3 ? 16 : 4;
}

int32_t devMeasureCount(int32_t version)
{
    return version == 3 ? 5 : 2;
}

int32_t perfRecordSize(int32_t version, int32_t libraries, int32_t devices)
{
    // Each library and device value takes two bytes. Version 3 with 1 library and 2 drives gives
    // 52 + 32 + 20 = 104 bytes.
    return CommonRecordSize + 2 * libraries * libMeasureCount(version) +
           2 * libraries * devices * devMeasureCount(version);
}

std::string monthDigits(int32_t year, int32_t month)
{
    char digits[16];
    // Adding 100 before the second remainder keeps the year part within 0 to 99 for negative years
    // too.
    std::snprintf(digits, sizeof digits, "%04d", ((year % 100 + 100) % 100) * 100 + month);
    return digits;
}

std::string perfFileName(std::string_view prefix, int32_t year, int32_t month)
{
    return std::string(prefix) + monthDigits(year, month) + ".PDF";
}

std::string vsetFileName(std::string_view prefix, int32_t year, int32_t month)
{
    return std::string(prefix) + monthDigits(year, month) + ".VDF";
}

std::string vsetNameFileName(std::string_view prefix)
{
    return std::string(prefix) + "VNMS.VNF";
}

double UnixToDateTime(int32_t seconds)
{
    // Quotient and remainder both take the sign of the seconds, so times before 1970 add up
    // correctly: -1 gives 25569 - 1/86400.
    return double(seconds / 86400 + UnixEpochDays) + double(seconds % 86400) / 86400.0;
}

int32_t DateTimeToUnix(double time)
{
    if (!std::isfinite(time))
        return 0;
    // Far beyond any 32-bit time; keeps the conversions below defined.
    constexpr double Bound = 1e9;
    // Rounding to the nearest day can make the fraction negative: 25570.75 becomes day 25571 and
    // -21600 seconds, giving 2 * 86400 - 21600 = 151200.
    const double days = std::nearbyint(std::fmax(-Bound, std::fmin(Bound, time)));
    const double fraction = std::nearbyint((std::fmax(-Bound, std::fmin(Bound, time)) - days) * 86400.0);
    const int64_t seconds = (int64_t(days) - UnixEpochDays) * 86400 + int64_t(fraction);
    return int32_t(uint32_t(uint64_t(seconds)));
}

} // namespace arkeo
