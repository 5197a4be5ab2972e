/*
 * Collects a report's data by walking the quarter hours from its start to its end, grouping them
 * into periods and combining their values into a flat table of periods by series.
 * CollectPerformanceData loads one record per included interval and adds it to the current period.
 * CollectVSETData first walks the range to lay out the period times, then reads the access records
 * and lets FindPeriod place them. Both share the walk position, PeriodIndex and PeriodCount, so
 * allocate and startWalk come before NextPeriod, and rememberPrevious after it.
 */
#include "reports/Collection.h"

#include "reports/DataFiles.h"
#include "reports/ZLMFile.h"

#include "platform/Profile.h"

#include <algorithm>
#include <stdexcept>

namespace arkeo {

namespace {

using namespace std::chrono;

// The reports' integer arithmetic is 32-bit and wraps, as the storage manager's own tools compute it.
int32_t add(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}
int32_t sub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}
int32_t mul(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}

// Packs date and quarter into one number that sorts by time: 5 March 2024, quarter 37, gives
// 2024030537. Dividing by 100 leaves the date alone.
int64_t dateKey(int64_t year, int64_t month, int64_t day, int64_t quarter)
{
    return year * 1'000'000 + month * 10'000 + day * 100 + quarter;
}

// Checks month lengths and leap years, so 29 February 2023 fails. NextInterval relies on this to
// find the end of a month.
bool validDate(int32_t year, int32_t month, int32_t day)
{
    return year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)}, std::chrono::day{unsigned(day)}}
        .ok();
}

enum class Series
{
    Fixed,
    PerLibrary,
    PerDrive
};

} // namespace

// c_encoding gives Sunday as 0, so the result runs from 1 (Sunday) to 7, one above the index into
// Weekdays. The date must be valid.
int32_t dayOfWeek(int32_t year, int32_t month, int32_t day)
{
    const sys_days date{std::chrono::year{year} / std::chrono::month{unsigned(month)} /
                        std::chrono::day{unsigned(day)}};
    return int32_t(weekday{date}.c_encoding()) + 1;
}

TReportCollector::TReportCollector(TChartDef& settings, int32_t libraries, TCollectionBoxes boxes)
    : m_def(settings), m_libraries(std::max(libraries, 1)), m_boxes(std::move(boxes))
{
}

TReportCollector::~TReportCollector() = default;

// Fixes the row width for the whole run. A PointCount of 0 asks for period -1 and adds no rows;
// NextPeriod adds them as needed.
void TReportCollector::allocate()
{
    Data = {};
    Data.SeriesCount = std::max<int64_t>(m_def.SeriesCount, 0);
    Data.Times.clear();
    ensurePeriod(int64_t(std::max(m_def.PointCount, 0)) - 1);
}

// The table only grows. Rows lie one after another, so a resize keeps earlier cells in place, and
// new cells and times start at 0.
void TReportCollector::ensurePeriod(int64_t period)
{
    if (period < Data.pointCount())
        return;
    const int64_t points = period + 1;
    // Checked ahead of the resize, so that too long a range throws before memory is taken. Without
    // series, the 1 still limits the list of times.
    if (points * std::max<int64_t>(Data.SeriesCount, 1) > MaxTableCells)
        throw std::length_error("report table too large");
    Data.Times.resize(size_t(points), 0.0);
    Data.Values.resize(size_t(points * Data.SeriesCount), 0.0);
    if (m_def.OverlayMeasure != 0)
        Data.OverlayValues.resize(size_t(points), 0.0);
    m_def.PointCount = int32_t(std::max<int64_t>(m_def.PointCount, points));
}

// PeriodCount is the number of intervals already in the period. An average of 10 over two
// intervals and a value of 16 give (10 * 2 + 16) / 3 = 12. An earlier interval without a record is
// counted too and weighs as 0.
void TReportCollector::combine(double& cell, double value) const
{
    switch (m_def.Summary) {
    case SummaryAverage:
        cell = (cell * PeriodCount + value) / (PeriodCount + 1);
        break;
    case SummaryTotal:
        cell += value;
        break;
    case SummaryMaximum:
        if (value > cell)
            cell = value;
        break;
    default:
        break;
    }
}

void TReportCollector::AddValue(double value, int64_t period, int64_t series)
{
    if (period < 0 || period >= Data.pointCount() || series < 0 || series >= Data.SeriesCount)
        return;
    combine(Data.Values[size_t(period * Data.SeriesCount + series)], value);
}

void TReportCollector::AddOverlayValue(double value, int64_t period)
{
    if (period < 0 || period >= int64_t(Data.OverlayValues.size()))
        return;
    combine(Data.OverlayValues[size_t(period)], value);
}

bool TReportCollector::datesValid() const
{
    return validDate(m_def.StartYear, m_def.StartMonth, m_def.StartDay) &&
           validDate(m_def.EndYear, m_def.EndMonth, m_def.EndDay) && m_def.StartQuarter >= 0 &&
           m_def.StartQuarter < QuartersPerDay;
}

// PeriodCount starts at -1 so that the first NextPeriod brings it to 0. The previous values start
// equal to the current ones, so the start itself is no period change.
void TReportCollector::startWalk()
{
    m_walk.Year = m_def.StartYear;
    m_walk.Month = m_def.StartMonth;
    m_walk.Day = m_def.StartDay;
    m_walk.Quarter = m_def.StartQuarter;
    m_walk.DayOfWeek = dayOfWeek(m_walk.Year, m_walk.Month, m_walk.Day);
    rememberPrevious();
    PeriodIndex = 0;
    PeriodCount = -1;
    m_firstInterval = true;
}

void TReportCollector::rememberPrevious()
{
    m_walk.PreviousQuarter = m_walk.Quarter;
    m_walk.PreviousMonth = m_walk.Month;
    m_walk.PreviousDayOfWeek = m_walk.DayOfWeek;
}

// Both modes open the performance file, because it holds the zone offset used for (Local); mode 2
// then replaces it with the month's VSET file. On failure m_file stays null, and the walk goes on
// without values.
bool TReportCollector::OpenMonth(int32_t mode, int32_t year, int32_t month)
{
    closeFile();
    const std::string name = platform::findFileNoCase(m_def.DataPath, perfFileName(m_def.Prefix, year, month)).string();
    auto file = std::make_unique<TZLMFile>(name);
    if (!file->Open()) {
        if (m_boxes.Error)
            m_boxes.Error("The Arkelon/EO file, " + name + ", cannot be opened.");
        return false;
    }
    m_zoneSeconds = 3600 * (m_def.ZoneName == "(Local)" ? file->ZoneOffset : m_def.ZoneOffset);
    if (mode == 2) {
        file->Close();
        file = std::make_unique<TZLMFile>(
            platform::findFileNoCase(m_def.DataPath, vsetFileName(m_def.Prefix, year, month)).string());
        file->Open(); // a VSET file that cannot be opened yields no records
    }
    m_file = std::move(file);
    return true;
}

void TReportCollector::closeFile()
{
    if (m_file)
        RecordsRead += m_file->RecordReads;
    m_file.reset();
}

// Moves on by one quarter hour. After the last quarter of 30 April the day becomes 31, which is
// not a valid date, so the walk continues on 1 May. False means the end has been passed.
bool TReportCollector::NextInterval(bool reopen)
{
    bool monthChanged = false;
    if (m_walk.Quarter == QuartersPerDay - 1) {
        m_walk.Quarter = 0;
        ++m_walk.Day;
        m_walk.DayOfWeek = m_walk.DayOfWeek % 7 + 1;
        if (!validDate(m_walk.Year, m_walk.Month, m_walk.Day)) {
            if (++m_walk.Month > 12) {
                m_walk.Month = 1;
                ++m_walk.Year;
            }
            m_walk.Day = 1;
            monthChanged = true;
        }
    } else {
        ++m_walk.Quarter;
    }
    if (dateKey(m_walk.Year, m_walk.Month, m_walk.Day, m_walk.Quarter) >
        dateKey(m_def.EndYear, m_def.EndMonth, m_def.EndDay, m_def.EndQuarter)) {
        if (reopen)
            closeFile();
        return false;
    }
    if (reopen && monthChanged)
        OpenMonth(1, m_walk.Year, m_walk.Month);
    return true;
}

bool TReportCollector::IntervalIncluded() const
{
    if (m_walk.DayOfWeek < 1 || m_walk.DayOfWeek > 7 || !m_def.Weekdays[size_t(m_walk.DayOfWeek - 1)])
        return false;
    const int32_t q = m_walk.Quarter;
    if (m_def.Continuous) {
        const bool startDate =
            m_walk.Year == m_def.StartYear && m_walk.Month == m_def.StartMonth && m_walk.Day == m_def.StartDay;
        const bool endDate =
            m_walk.Year == m_def.EndYear && m_walk.Month == m_def.EndMonth && m_walk.Day == m_def.EndDay;
        return !(startDate && q < m_def.StartQuarter) && !(endDate && q > m_def.EndQuarter);
    }
    // Start 32 and end 67 admit 08:00 to 16:59. Start 88 and end 23 cross midnight: quarters 90
    // and 10 pass, 50 does not.
    if (m_def.StartQuarter < m_def.EndQuarter)
        return q >= m_def.StartQuarter && q <= m_def.EndQuarter;
    // Across midnight; an equal start and end quarter admits the whole day.
    return q <= m_def.EndQuarter || q >= m_def.StartQuarter;
}

// Accesses come from whole month files and can lie outside the report's range. Without Continuous
// only the dates are compared here, as the daily window is the task of IntervalIncluded.
bool TReportCollector::withinPeriod() const
{
    const int64_t here = dateKey(m_walk.Year, m_walk.Month, m_walk.Day, m_walk.Quarter);
    if (m_def.Continuous)
        return here >= dateKey(m_def.StartYear, m_def.StartMonth, m_def.StartDay, m_def.StartQuarter) &&
               here <= dateKey(m_def.EndYear, m_def.EndMonth, m_def.EndDay, m_def.EndQuarter);
    const int64_t day = here / 100;
    return day >= dateKey(m_def.StartYear, m_def.StartMonth, m_def.StartDay, 0) / 100 &&
           day <= dateKey(m_def.EndYear, m_def.EndMonth, m_def.EndDay, 0) / 100;
}

// Runs once per included interval. A period opens when a boundary of the summary level was crossed
// since the last included interval: a lower quarter means a new day, a lower weekday a new week. A
// level without a case keeps everything in one period.
void TReportCollector::NextPeriod()
{
    const int32_t old = PeriodCount;
    PeriodCount = old + 1;
    bool opens = false;
    switch (m_def.SummaryLevel) {
    case LevelNone:
        opens = m_walk.Quarter != m_walk.PreviousQuarter;
        break;
    case LevelHourly:
        opens = old != -1 && m_walk.Quarter % 4 == 0;
        break;
    case LevelDaily:
        opens = m_walk.Quarter < m_walk.PreviousQuarter;
        break;
    case LevelWeekly:
        opens = m_walk.DayOfWeek < m_walk.PreviousDayOfWeek;
        break;
    case LevelMonthly:
        opens = m_walk.Month != m_walk.PreviousMonth;
        break;
    default:
        break;
    }
    if (opens) {
        // Intervals left out at the start can make the first included one look like a change; it
        // still belongs to period 0.
        if (!m_firstInterval)
            ++PeriodIndex;
        PeriodCount = 0;
    }
    ensurePeriod(PeriodIndex);
}

// Returns false only after an exception that was reported to the user. Invalid dates return true
// and leave the table without values.
bool TReportCollector::CollectPerformanceData()
{
    allocate();
    if (!datesValid())
        return true;
    startWalk();
    OpenMonth(1, m_walk.Year, m_walk.Month);
    try {
        do {
            // In a do-while loop, continue jumps to the condition, so the walk still advances.
            if (!IntervalIncluded())
                continue;
            NextPeriod();
            m_firstInterval = false;
            if (m_file) {
                // Records are numbered from the start of the month: day 3, quarter 5 is record 2 *
                // RecordsPerDay + 5.
                m_file->LoadRecord((m_walk.Day - 1) * RecordsPerDay + m_walk.Quarter);
                if (!m_file->EndOfFile) {
                    // Only the first interval gives the period its time. If it has no record the
                    // time stays 0, which a trend chart labels Missing.
                    if (PeriodCount == 0)
                        Data.Times[size_t(PeriodIndex)] = UnixToDateTime(add(m_file->Time, m_zoneSeconds));
                    combineRecord();
                }
            }
            // Skipped intervals are not remembered, so NextPeriod notices a boundary that lies
            // among them.
            rememberPrevious();
        } while (NextInterval(true));
    } catch (const std::length_error&) {
        // A table that gets too large is the caller's concern. This handler and the next must
        // precede the general one, as both types derive from std::exception.
        closeFile();
        throw;
    } catch (const std::bad_alloc&) {
        closeFile();
        throw;
    } catch (const std::exception&) {
        closeFile();
        if (m_boxes.Info)
            m_boxes.Info(std::string(InvalidValuesText));
        return false;
    }
    closeFile();
    return true;
}

namespace {

//! A report whose series each take one measure's value as stored.
struct PlainReport
{
    int32_t number;
    Series kind;
    std::array<int32_t, 4> measures; //!< by series (one per library or drive for those kinds); 0 ends
};

// Series 0 of the ratio reports holds their denominator.
constexpr PlainReport PlainReports[] = {
    {3, Series::Fixed, {5, 10}},   {4, Series::Fixed, {1}},        {5, Series::Fixed, {6}},
    {6, Series::Fixed, {1, 7}},    {7, Series::Fixed, {11, 12}},   {8, Series::Fixed, {13, 15, 16}},
    {9, Series::PerLibrary, {20}}, {10, Series::PerLibrary, {19}}, {11, Series::Fixed, {3}},
    {15, Series::Fixed, {11}},     {16, Series::Fixed, {12}},      {17, Series::Fixed, {13, 15}},
    {18, Series::Fixed, {13, 16}}, {19, Series::PerLibrary, {17}}, {20, Series::PerLibrary, {18}},
    {21, Series::PerDrive, {33}},  {22, Series::PerDrive, {34}},   {24, Series::Fixed, {2, 3}},
    {27, Series::PerDrive, {36}},  {28, Series::PerDrive, {37}},
};

} // namespace

void TReportCollector::combineRecord()
{
    TZLMFile& file = *m_file;
    // A reference, because selecting a library or drive changes what the file's values hold, and
    // the lambdas below read them after each selection.
    const auto& V = file.Values;
    const int64_t p = PeriodIndex;
    auto perSeries = [&](Series kind, auto&& value) {
        if (kind == Series::PerLibrary) {
            for (int32_t l = 0; l < Data.SeriesCount; ++l) {
                file.SetLibrary(l);
                AddValue(value(), p, l);
            }
        } else {
            file.SetLibrary(m_def.Library - 1);
            for (int32_t d = 0; d < Data.SeriesCount; ++d) {
                file.SetDevice(d);
                AddValue(value(), p, d);
            }
        }
    };
    auto v = [&](int32_t k) { return V[size_t(k)]; };
    for (const PlainReport& plain : PlainReports) {
        if (plain.number != m_def.ReportNumber)
            continue;
        if (plain.kind == Series::Fixed) {
            for (size_t s = 0; s < plain.measures.size() && plain.measures[s] != 0; ++s)
                AddValue(v(plain.measures[s]), p, int64_t(s));
        } else {
            perSeries(plain.kind, [&] { return double(v(plain.measures[0])); });
        }
        return;
    }
    switch (m_def.ReportNumber) {
    case 1:
        AddValue(v(9), p, 1);
        AddValue(v(8), p, 2);
        // The part of v(7) beyond the other two, but not below 0: 10 with 3 and 4 leaves 3.
        AddValue(add(v(9), v(8)) < v(7) ? sub(v(7), add(v(9), v(8))) : 0, p, 3);
        AddValue(v(1), p, 0);
        break;
    case 2:
        AddValue(mul(sub(900, v(14)), 100) / 900.0, p, 0);
        break;
    case 13:
        if (v(4) > v(1) || v(1) <= 0) {
            AddValue(0, p, 1);
            AddValue(0, p, 0);
        } else {
            // The factor 100 makes the later division by series 0 a percentage: with v(1) = 50 and
            // v(4) = 10 this stores 4000, and 4000 / 50 = 80.
            AddValue(mul(sub(v(1), v(4)), 100), p, 1);
            AddValue(v(1), p, 0);
        }
        break;
    case 14:
        combineUserDefined();
        break;
    case 25:
        perSeries(Series::PerLibrary, [&] { return mul(v(29), 100) / 900.0; });
        break;
    case 26:
        perSeries(Series::PerDrive, [&] { return mul(v(35), 100) / 900.0; });
        break;
    case 29:
        perSeries(Series::PerLibrary, [&] { return v(28) == 0 ? 0.0 : mul(sub(v(28), v(27)), 100) / double(v(28)); });
        break;
    case 30:
        perSeries(Series::PerLibrary, [&] {
            const int32_t t = add(add(v(23), v(24)), v(22));
            return t == 0 ? 0.0 : mul(v(23), 100) / double(t);
        });
        break;
    case 31:
        perSeries(Series::PerLibrary, [&] {
            const int32_t t = add(v(25), v(26));
            return t == 0 ? 0.0 : mul(v(25), 100) / double(t);
        });
        break;
    case 32:
        perSeries(Series::PerLibrary, [&] {
            // Each value is weighted by its own percentage: v(31) = 450 alone gives 450 * 62 / 900
            // = 31.
            return add(add(mul(v(32), 25), mul(v(31), 62)), add(mul(v(30), 86), mul(v(29), 100))) / 900.0;
        });
        break;
    default:
        break; // 12 and 23 count VSET accesses
    }
}

// Series are numbered as they come, a per-library measure taking m_libraries of them. The legends
// in TChartStyles follow the same order, so the two must change together.
void TReportCollector::combineUserDefined()
{
    TZLMFile& file = *m_file;
    int64_t series = 0;
    for (const int32_t k : m_def.Measures) {
        const TUserMeasure* measure = userMeasure(k);
        if (!measure)
            break;
        // combine reads the summary from the definition, so it has to be set before each measure's
        // values are added.
        m_def.Summary = measure->Summary;
        if (measure->Kind == KindLibrary) {
            // A library the file does not hold gives 0 rather than the last one it holds. The values are read
            // without selecting each library in turn; the last one the file holds is selected afterwards, as
            // the per-drive measures that may follow read from it.
            for (int32_t l = 0; l < m_libraries; ++l)
                AddValue(file.MeasureValueAt(k, l), PeriodIndex, series++);
            const int32_t last = std::min(m_libraries, file.Libraries) - 1;
            if (last >= 0)
                file.SetLibrary(last);
        } else {
            AddValue(file.MeasureValue(k), PeriodIndex, series++);
        }
    }
    if (const TUserMeasure* overlay = userMeasure(m_def.OverlayMeasure)) {
        m_def.Summary = overlay->Summary;
        AddOverlayValue(file.MeasureValue(m_def.OverlayMeasure), PeriodIndex);
    }
}

bool TReportCollector::CollectVSETData()
{
    allocate();
    // The walk is already in report time, so the period starts need no shift. OpenMonth sets the
    // offset later, for the accesses.
    m_zoneSeconds = 0;
    if (!datesValid())
        return true;
    startWalk();
    do {
        if (!IntervalIncluded())
            continue;
        NextPeriod();
        m_firstInterval = false;
        if (PeriodCount == 0) {
            const sys_days date{std::chrono::year{m_walk.Year} / std::chrono::month{unsigned(m_walk.Month)} /
                                std::chrono::day{unsigned(m_walk.Day)}};
            // Gives the day count from 1899-12-30, with the quarter as its fraction: quarter 48
            // adds 0.5, which is noon.
            const double start = double(date.time_since_epoch().count() + UnixEpochDays) +
                                 m_walk.Quarter * double(SecondsPerQuarter) / 86400.0;
            Data.Times[size_t(PeriodIndex)] = UnixToDateTime(add(DateTimeToUnix(start), m_zoneSeconds));
            AddValue(0, PeriodIndex, 0);
        }
        rememberPrevious();
    } while (NextInterval(false));

    int32_t year = m_def.StartYear;
    int32_t month = m_def.StartMonth;
    // FindPeriod searches onward from this index, so it has to return to the first period before
    // the accesses are read.
    PeriodIndex = 0;
    bool accepted = false;
    while (int64_t(year) * 100 + month <= int64_t(m_def.EndYear) * 100 + m_def.EndMonth) {
        // A month whose performance file is missing has shown its box; the later months are still read.
        if (OpenMonth(2, year, month)) {
            uint8_t record[VSETRecordSize];
            while (m_file->ReadVSETRecord(record) == VSETRecordSize) {
                if (!countAccess(record, accepted)) {
                    closeFile();
                    return false;
                }
            }
            closeFile();
        }
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return true;
}

// Returns false only when the user declines to go on, or when there is no OkCancel to ask with.
// The answer in accepted holds for all months, so the question comes once and later records with
// an unlisted index are skipped.
bool TReportCollector::countAccess(const uint8_t (&record)[VSETRecordSize], bool& accepted)
{
    const TVSETAccess access = decodeVSETRecord(record);
    if (size_t(access.Index) >= m_def.VSETList.size()) {
        if (!accepted) {
            if (!m_boxes.OkCancel || !m_boxes.OkCancel(std::string(VSETMismatchText)))
                return false;
            accepted = true;
        }
        return true;
    }
    const int32_t position = m_def.VSETList[size_t(access.Index)].Selection;
    if (position <= 0 || !FindPeriod(access.Time))
        return true;
    // The VSET at position 2 counts in series 1 of report 12. In report 23 its reads go to series
    // 2 and its writes to series 3.
    if (m_def.ReportNumber == 12)
        AddValue(1, PeriodIndex, position - 1);
    else if (m_def.ReportNumber == 23)
        AddValue(1, PeriodIndex, access.Read ? 2 * int64_t(position) - 2 : 2 * int64_t(position) - 1);
    return true;
}

// Puts the access time into the walk position, so that IntervalIncluded and withinPeriod can test
// it like an interval. On true, PeriodIndex is the period to count in.
bool TReportCollector::FindPeriod(int32_t recordTime)
{
    const int32_t seconds = add(recordTime, m_zoneSeconds);
    const double t = UnixToDateTime(seconds);
    // Integer division rounds toward zero, but a time before 1970 has to round down: -1 second
    // belongs to day -1, and the rest of the day stays non-negative.
    const int64_t days = seconds >= 0 ? seconds / 86400 : (int64_t(seconds) - 86399) / 86400;
    if (days != m_vsetDay) {
        // Accesses come in time order: most share the day of the one before.
        const year_month_day date{sys_days{std::chrono::days{days}}};
        m_walk.Year = int32_t(date.year());
        m_walk.Month = int32_t(unsigned(date.month()));
        m_walk.Day = int32_t(unsigned(date.day()));
        m_walk.DayOfWeek = int32_t(weekday{sys_days{date}}.c_encoding()) + 1;
        m_vsetDay = days;
    }
    m_walk.Quarter = int32_t((int64_t(seconds) - days * 86400) / SecondsPerQuarter);
    if (!IntervalIncluded() || !withinPeriod())
        return false;
    const int64_t points = Data.pointCount();
    // The access belongs to the period before the first one that starts later. With periods at
    // 08:00, 09:00 and 10:00, an access at 09:20 stops at the third and counts in the second.
    for (int64_t i = std::max<int64_t>(PeriodIndex, 0); i < points; ++i) {
        if (Data.Times[size_t(i)] > t) {
            if (i == 0)
                return false;
            PeriodIndex = int32_t(i - 1);
            return true;
        }
    }
    // No period starts later, so the last one takes the access; an empty table gives false.
    PeriodIndex = int32_t(points - 1);
    return points > 0;
}

} // namespace arkeo
