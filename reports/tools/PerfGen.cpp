/*
 * Generates sample data files in a folder: generate() writes the name file first, then walks the
 * months and has writeMonth() build each file in memory and write it in one go. A single
 * RecordWriter serves all months, so its random sequence runs on from file to file and the order
 * of the calls decides the values. Numbers of two and four bytes are stored with the low byte
 * first. The first file that fails ends the run, and those already written stay.
 */
#include "reports/tools/PerfGen.h"

#include "reports/DataFiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

namespace arkeo::perfgen {

namespace {

using namespace std::chrono;

void put16(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    bytes[at] = uint8_t(value & 0xFF);
    bytes[at + 1] = uint8_t((value >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    const auto bits = uint32_t(value);
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(bits >> (8 * i));
}

// Version 1 has a header of one byte and no room for the counts, so its readers must assume 6
// libraries and 6 drives. Other versions use four bytes, with each count cut to one byte.
std::vector<uint8_t> header(const Options& options)
{
    if (options.Version == 1)
        return {1};
    return {uint8_t(options.Version), uint8_t(options.Libraries), uint8_t(options.Devices), 0};
}

//! The level of a busy day at quarter q, 0.05 at night to 1 in the early afternoon.
double dailyCurve(int32_t q)
{
    // A bell curve around 13:30. Quarter 54 is hour 13.5 and gives exactly 1; at quarter 0 the
    // bell is almost zero and the floor of 0.05 remains.
    const double hour = q / 4.0;
    const double day = std::exp(-std::pow((hour - 13.5) / 4.0, 2.0));
    return 0.05 + 0.95 * day;
}

// Builds performance records one at a time in a single buffer. It keeps a reference to the
// options, which must outlive it.
class RecordWriter
{
public:
    RecordWriter(const Options& options) : m_options(options), m_random(options.Seed)
    {
        m_libraries = options.Version == 1 ? 6 : options.Libraries;
        m_devices = options.Version == 1 ? 6 : options.Devices;
        m_m1 = libMeasureCount(options.Version);
        m_m2 = devMeasureCount(options.Version);
        m_record.assign(size_t(perfRecordSize(options.Version, m_libraries, m_devices)), 0);
    }

    // Fills the buffer and returns a reference to it, valid until the next call. The common
    // measures go to their table offsets; then come the library measures, grouped by measure, and
    // the drive measures by measure, library and drive. With 6 libraries, the second measure of
    // library 2 lies 2 * (6 + 2) = 16 bytes into the library part.
    const std::vector<uint8_t>& record(int32_t n, int32_t time)
    {
        put32(m_record, 0, time);
        for (int32_t m = 1; m <= CommonCount; ++m) {
            const TUserMeasure& measure = UserMeasures[size_t(m - 1)];
            if (measure.Size == Size16)
                put16(m_record, size_t(measure.Offset), value16(n, m, 0, 0));
            else
                put32(m_record, size_t(measure.Offset), value32(n, m));
        }
        size_t at = CommonRecordSize;
        for (int32_t k = 0; k < m_m1; ++k)
            for (int32_t l = 0; l < m_libraries; ++l, at += 2)
                put16(m_record, at, value16(n, FirstLibMeasure + k, l, 0));
        for (int32_t k = 0; k < m_m2; ++k)
            for (int32_t l = 0; l < m_libraries; ++l)
                for (int32_t d = 0; d < m_devices; ++d, at += 2)
                    put16(m_record, at, value16(n, FirstDevMeasure + k, l, d));
        return m_record;
    }

private:
    // Noise is drawn for each plausible value, even where the case ignores it, so a case that
    // stops using it does not shift the random values that follow.
    int32_t value16(int32_t n, int32_t m, int32_t l, int32_t d)
    {
        if (!m_options.Plausible)
            return FormulaValue16(n, m, l, d);
        const double level = dailyCurve(n % RecordsPerDay);
        std::uniform_real_distribution<double> noise(0.85, 1.15);
        const double busy = level * noise(m_random);
        switch (m) {
        // Only at night is busy below 0.1. As 97 is one more than the quarters of a day, the hit
        // moves on by one quarter each day.
        case 14:
            return busy < 0.1 && n % 97 == 0 ? 120 : 0; // unavailable seconds
        // Cases 3 and 4 draw their noise separately, yet first mounts stay lower: at level 1 they
        // reach at most 13, and all mounts at least 34.
        case 4:
            return int32_t(busy * 12); // first mounts, below all mounts
        case 3:
            return int32_t(busy * 40);
        case 29:
        case 30:
        case 31:
        case 32:
            return int32_t(busy * 225); // drive-use bands, within 900 s
        case 35:
            return int32_t(busy * 800); // drive busy seconds
        // At most 23 slots are taken off, so the count stays positive.
        case 27:
            return 200 + l * 10 - int32_t(busy * 20); // empty slots
        case 28:
            return 1000 + l * 100; // total slots
        default:
            return int32_t(busy * (50 + m * 7));
        }
    }

    // Without noise: a quarter has the same value every day, and no random number is used up.
    int32_t value32(int32_t n, int32_t m)
    {
        if (!m_options.Plausible)
            return FormulaValue32(n, m);
        const double level = dailyCurve(n % RecordsPerDay);
        switch (m) {
        case 7:
            return int32_t(level * 3000);
        case 8:
            return int32_t(level * 1200);
        case 9:
            return int32_t(level * 800);
        case 10:
            return int32_t(level * 600);
        default:
            return int32_t(level * 20000 + m);
        }
    }

    const Options& m_options;
    std::mt19937 m_random;
    int32_t m_libraries = 0, m_devices = 0, m_m1 = 0, m_m2 = 0;
    std::vector<uint8_t> m_record;
};

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // A file that could not be opened leaves the stream failed, so the check after the write
    // covers both cases.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "arkeo-perfgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

bool writeNames(const Options& options)
{
    std::vector<uint8_t> bytes{uint8_t(options.NameVersion)};
    // Name files other than version 1 pad the version byte to four bytes. The 16-bit count
    // follows, then the names.
    if (options.NameVersion != 1)
        bytes.insert(bytes.end(), {0, 0, 0});
    bytes.push_back(uint8_t(options.VSETs & 0xFF));
    bytes.push_back(uint8_t((options.VSETs >> 8) & 0xFF));
    for (int32_t i = 0; i < options.VSETs; ++i) {
        std::string name = vsetName(i);
        // Each name takes a fixed width, filled up with zero bytes.
        name.resize(VSETNameSize, '\0');
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    return writeFile(options.Folder / vsetNameFileName(options.Prefix), bytes);
}

bool writeMonth(const Options& options, RecordWriter& writer, int32_t year, int32_t month, bool last)
{
    const int32_t start = monthStart(year, month, options.Zone);
    int32_t records = daysInMonth(year, month) * RecordsPerDay;
    // Only the last month can be cut short. Zero leaves a file with just the header, and a number
    // beyond the month's end has no effect.
    if (last && options.LastQuarters >= 0)
        records = std::min(records, options.LastQuarters);
    std::vector<uint8_t> bytes = header(options);
    for (int32_t n = 0; n < records; ++n) {
        const auto& record = writer.record(n, start + n * SecondsPerQuarter);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    // Three bytes are fewer than a record, so just the last one is incomplete; without records the
    // header must stay whole.
    if (options.CutLastRecord && records > 0)
        bytes.erase(bytes.end() - 3, bytes.end());
    if (!writeFile(options.Folder / perfFileName(options.Prefix, year, month), bytes))
        return false;
    if (options.VSETs <= 0)
        return true;
    std::vector<uint8_t> accesses = header(options);
    // A day begun counts as a whole one: 100 records are one day and 4 quarters, so two days of
    // accesses.
    const int64_t total = int64_t(options.AccessesPerDay) * (records / RecordsPerDay + (records % RecordsPerDay != 0));
    const int64_t span = int64_t(records) * SecondsPerQuarter;
    std::vector<uint8_t> one(VSETRecordSize, 0);
    for (int64_t k = 0; k < total; ++k) {
        // Spreads the accesses evenly over the recorded time. Four in one day fall at 0, 6, 12 and
        // 18 hours; the product needs 64 bits.
        const int32_t time = int32_t(start + (total > 0 ? span * k / total : 0));
        int32_t index = FormulaVSET(k, options.VSETs);
        // Accesses 9, 19 and 29 get the indexes VSETs + 0, + 1 and + 2.
        if (options.IndexesBeyondNames && k % 10 == 9)
            index = options.VSETs + int32_t(k % 3);
        put32(one, 0, time);
        // The top bit marks a read and the low 15 bits hold the index: a read of VSET 5 is stored
        // as 0x8005.
        put16(one, 4, (index & 0x7FFF) | (FormulaRead(k) ? 0x8000 : 0));
        accesses.insert(accesses.end(), one.begin(), one.end());
    }
    return writeFile(options.Folder / vsetFileName(options.Prefix, year, month), accesses);
}

} // namespace

int32_t monthStart(int32_t year, int32_t month, int32_t zone)
{
    const sys_days day{std::chrono::year{year} / std::chrono::month{unsigned(month)} / 1};
    // East of UTC midnight comes earlier, so the zone is subtracted: January 1970 in zone 1 starts
    // at -3600. The offset is fixed, with no daylight saving time.
    return int32_t(day.time_since_epoch().count() * 86400 - int64_t(zone) * 3600);
}

int32_t daysInMonth(int32_t year, int32_t month)
{
    const year_month_day_last last{std::chrono::year{year} / std::chrono::month{unsigned(month)} / std::chrono::last};
    return int32_t(unsigned(last.day()));
}

std::string vsetName(int32_t i)
{
    char name[16];
    // The remainder keeps the number at four digits; from index 10000 on the names repeat.
    std::snprintf(name, sizeof name, "VSET%04d", i % 10000);
    return name;
}

bool generate(const Options& options)
{
    std::error_code error;
    std::filesystem::create_directories(options.Folder, error);
    if (options.VSETs > 0 && !writeNames(options))
        return false;
    RecordWriter writer(options);
    int32_t year = options.StartYear;
    int32_t month = options.StartMonth;
    for (int32_t i = 0; i < options.Months; ++i) {
        // A skipped month still moves the calendar on and counts towards Months, so a gap appears
        // between the files.
        const bool skipped =
            std::find(options.SkipMonths.begin(), options.SkipMonths.end(), i) != options.SkipMonths.end();
        if (!skipped && !writeMonth(options, writer, year, month, i == options.Months - 1))
            return false;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return true;
}

} // namespace arkeo::perfgen
