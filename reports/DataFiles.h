// The storage manager's performance data files as the plug-in reads them: the month files of quarter-hour
// performance records (.PDF) and of VSET accesses (.VDF), the VSET name file, the names of all three, the measure
// table that says where each measure lies in a performance record, and the day-count times every window shows.
//
// All integers in the files are little-endian; times are signed 32-bit seconds since 1970 (UTC).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace arkeo {

inline constexpr int32_t MeasureCount = 37;
inline constexpr int32_t CommonCount = 16;
inline constexpr int32_t MaxLibMeasures = 16;
inline constexpr int32_t MaxDevMeasures = 5;
inline constexpr int32_t FirstLibMeasure = 17; //!< per-library measure k is measure 16 + k
inline constexpr int32_t FirstDevMeasure = 33; //!< per-device measure k is measure 32 + k
inline constexpr int32_t CommonRecordSize = 52;
inline constexpr int32_t VSETRecordSize = 8;
inline constexpr int32_t VSETNameSize = 9;
inline constexpr int32_t RecordsPerDay = 96;
inline constexpr int32_t SecondsPerQuarter = 900;
//! Day-count time of 1970-01-01 00:00 (days since 1899-12-30).
inline constexpr int32_t UnixEpochDays = 25569;

enum TMeasureKind : int32_t
{
    KindCommon = 1,
    KindLibrary = 2,
    KindDevice = 3
};
enum TMeasureSize : int32_t
{
    Size16 = 1,
    Size32 = 2
};

struct TUserMeasure
{
    std::string_view Name;
    int32_t Offset;  //!< byte offset in the record for common measures, 52 for the others
    int32_t Kind;    //!< TMeasureKind
    int32_t Size;    //!< TMeasureSize
    int32_t Summary; //!< 1 average, 2 total, 3 maximum
    std::string_view Units;
};

//! The 37 measures; entry 0 is measure 1.
extern const std::array<TUserMeasure, MeasureCount> UserMeasures;
//! The row of measure m (1 to 37), nullptr outside.
const TUserMeasure* userMeasure(int32_t m);

//! Per-library and per-device measure counts (M1, M2) of a file version.
int32_t libMeasureCount(int32_t version);
int32_t devMeasureCount(int32_t version);
//! Bytes of a performance record with L libraries, D drives of that version.
int32_t perfRecordSize(int32_t version, int32_t libraries, int32_t devices);

//! The four digits of a month's files: (year mod 100) x 100 + month, leading zeros kept ("0103").
std::string monthDigits(int32_t year, int32_t month);
//! prefix + yymm + ".PDF" / ".VDF", and prefix + "VNMS.VNF" (names as the file copy writes them).
std::string perfFileName(std::string_view prefix, int32_t year, int32_t month);
std::string vsetFileName(std::string_view prefix, int32_t year, int32_t month);
std::string vsetNameFileName(std::string_view prefix);

//! Day-count time (days since 1899-12-30, the time of day as the fraction) of seconds since 1970.
double UnixToDateTime(int32_t seconds);
//! Seconds since 1970 of a day-count time, rounded to the second (ties to even); wraps to 32 bits. A value that
//! is not finite gives 0.
int32_t DateTimeToUnix(double time);

} // namespace arkeo
