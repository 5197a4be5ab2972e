/*
 * Checks the report collector against files made for the purpose: a month or more is generated in
 * a temporary folder, a report definition is run over it, and the resulting table is compared with
 * the generator's own formulas. The files must be generated before a record is patched or a
 * collection starts. The collector works on the test's definition itself and may change it, so
 * some tests read the definition again afterwards. Messages go to a recorder, which also decides
 * how warnings are answered.
 */
#include "reports/Collection.h"
#include "reports/DataFiles.h"
#include "reports/tools/PerfGen.h"

#include "GeneratedMonth.h"

#include "platform/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace arkeo {
namespace {

using perfgen::FormulaValue16;

// Records the collector's messages in place of real boxes. The hooks point back to this object, so
// it has to outlive each collector that uses them.
struct Boxes
{
    std::vector<std::string> errors;
    std::vector<std::string> infos;
    std::vector<std::string> warnings;
    bool answerOk = true;

    TCollectionBoxes hooks()
    {
        return {[this](const std::string& text) { errors.push_back(text); },
                [this](const std::string& text) { infos.push_back(text); },
                [this](const std::string& text) {
                    // The answer is read when the warning comes. False makes the collection stop
                    // and report failure.
                    warnings.push_back(text);
                    return answerOk;
                }};
    }
};

class Collection : public ::testing::Test
{
protected:
    // Every file goes into the test's own temporary folder, so tests do not see one another's
    // data.
    perfgen::Options generatorOptions(int32_t version, int32_t libraries, int32_t devices)
    {
        return testing::generatedMonth(folder.path(), version, libraries, devices);
    }

    // Covers the whole of 1 March 2001, quarters 0 to 95, with room for one period. A test that
    // expects more periods sets PointCount itself.
    TChartDef report(int32_t number, int32_t level, int32_t summary, int32_t series)
    {
        TChartDef def;
        def.DataPath = folder.path().string() + "/";
        def.Prefix = "qn";
        def.StartYear = def.EndYear = 2001;
        def.StartMonth = def.EndMonth = 3;
        def.StartDay = def.EndDay = 1;
        def.StartQuarter = 0;
        def.EndQuarter = 95;
        def.ReportNumber = number;
        def.SummaryLevel = level;
        def.Summary = summary;
        def.SeriesCount = series;
        def.PointCount = 1;
        return def;
    }

    //! Writes a 16- or 32-bit value at a byte offset of record n of the month's performance file.
    void patch(int32_t n, int32_t recordSize, int32_t headerSize, int32_t offset, int32_t value, int32_t width)
    {
        // Opening for both reading and writing keeps the file's contents and fails if the file is
        // absent, so the month must have been generated.
        std::fstream file(folder / perfFileName("qn", 2001, 3), std::ios::in | std::ios::out | std::ios::binary);
        // The wider type keeps the product of record number and size from overflowing 32 bits.
        file.seekp(headerSize + std::streamoff(n) * recordSize + offset);
        // Bytes are written lowest first: 900 is 0x0384 and goes out as 84, 03. The cast to
        // unsigned gives negative numbers their two's complement bytes, so -32768 in two bytes is
        // 00, 80.
        for (int32_t i = 0; i < width; ++i)
            file.put(char((uint32_t(value) >> (8 * i)) & 0xFF));
    }
    void patchCommon(int32_t n, int32_t measure, int32_t value)
    {
        // The offset and width come from the measure's row. Record size and header are fixed for
        // the version 1 file that the calling test generates.
        const TUserMeasure& row = *userMeasure(measure);
        patch(n, 244, 1, row.Offset, value, row.Size == Size16 ? 2 : 4);
    }

    TempFolder folder;
    Boxes boxes;
};

// Patches stay in the file from case to case, so each case sets every measure its result depends
// on. In report 1 the last series is what remains of measure 7: 100 - 30 - 50 = 20. In report 2 a
// stored 90 gives (900 - 90) x 100 / 900 = 90.
TEST_F(Collection, ReportFormulasOverOneQuarter)
{
    ASSERT_TRUE(perfgen::generate(generatorOptions(1, 6, 6)));
    struct Case
    {
        int32_t report;
        std::map<int32_t, int32_t> values; //!< measure: value in record 0
        std::vector<double> expected;      //!< by series
    };
    const std::vector<Case> cases{
        {2, {{14, 90}}, {90.0}},
        {1, {{1, 7}, {7, 100}, {9, 30}, {8, 50}}, {7, 30, 50, 20}},
        {1, {{1, 7}, {7, 100}, {9, 50}, {8, 50}}, {7, 50, 50, 0}},
        {13, {{1, 10}, {4, 3}}, {10, 700}},
        {13, {{1, 0}, {4, 0}}, {0, 0}},
        {13, {{1, 3}, {4, 10}}, {0, 0}},
        // 32-bit arithmetic wraps: (900 - (-2^31)) x 100 computed modulo 2^32.
        {2, {{14, -32768}}, {(900.0 + 32768.0) * 100 / 900.0}},
    };
    for (const Case& c : cases) {
        for (const auto& [measure, value] : c.values)
            patchCommon(0, measure, value);
        TChartDef def = report(c.report, LevelNone, SummaryTotal, int32_t(c.expected.size()));
        // Ends the report after the first quarter hour, so record 0, the patched one, is all that
        // is read.
        def.EndQuarter = 0;
        TReportCollector collector(def, 1, boxes.hooks());
        ASSERT_TRUE(collector.CollectPerformanceData());
        ASSERT_EQ(collector.Data.pointCount(), 1);
        for (size_t s = 0; s < c.expected.size(); ++s)
            EXPECT_DOUBLE_EQ(collector.Data.value(0, int64_t(s)), c.expected[s]) << c.report << " series " << s;
    }
    EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(Collection, ReportsOfStoredMeasuresBySeries)
{
    ASSERT_TRUE(perfgen::generate(generatorOptions(3, 2, 4)));
    // Gives the generator's value for record 0. Library and drive count from 0 and are set to 0
    // for measures that do not depend on them.
    const auto stored = [](int32_t m, int32_t l, int32_t d) {
        const TUserMeasure& row = *userMeasure(m);
        if (row.Kind == KindCommon && row.Size == Size32)
            return perfgen::FormulaValue32(0, m);
        return FormulaValue16(0, m, row.Kind == KindCommon ? 0 : l, row.Kind == KindDevice ? d : 0);
    };
    struct Case
    {
        int32_t report;
        std::vector<int32_t> measures; //!< by series; one measure for every library or drive
        char kind;                     //!< 'f' fixed series, 'l' per library, 'd' per drive of library 2
    };
    const std::vector<Case> cases{
        {3, {5, 10}, 'f'},      {4, {1}, 'f'},     {5, {6}, 'f'},   {6, {1, 7}, 'f'}, {7, {11, 12}, 'f'},
        {8, {13, 15, 16}, 'f'}, {11, {3}, 'f'},    {15, {11}, 'f'}, {16, {12}, 'f'},  {17, {13, 15}, 'f'},
        {18, {13, 16}, 'f'},    {24, {2, 3}, 'f'}, {9, {20}, 'l'},  {10, {19}, 'l'},  {19, {17}, 'l'},
        {20, {18}, 'l'},        {21, {33}, 'd'},   {22, {34}, 'd'}, {27, {36}, 'd'},  {28, {37}, 'd'},
    };
    for (const Case& c : cases) {
        // The generated file has two libraries of four drives, which gives the series counts for
        // the kinds 'l' and 'd'.
        const int32_t series = c.kind == 'f' ? int32_t(c.measures.size()) : c.kind == 'l' ? 2 : 4;
        TChartDef def = report(c.report, LevelNone, SummaryTotal, series);
        def.EndQuarter = 0;
        // The definition counts libraries from 1, so its library 2 is index 1 in the expected
        // values.
        def.Library = 2;
        TReportCollector collector(def, 2, boxes.hooks());
        ASSERT_TRUE(collector.CollectPerformanceData());
        for (int32_t s = 0; s < series; ++s) {
            const double expected = c.kind == 'f'   ? stored(c.measures[size_t(s)], 0, 0)
                                    : c.kind == 'l' ? stored(c.measures[0], s, 0)
                                                    : stored(c.measures[0], 1, s);
            EXPECT_EQ(collector.Data.value(0, s), expected) << "report " << c.report << " series " << s;
        }
    }
}

TEST_F(Collection, WeightedDriveUtilisationOfAllDrivesBusy)
{
    // Array 13 starts at 52 + 12 x 4 = 100, so library 0 is patched at byte 100 and library 1 at
    // 102. The other three arrays are set to 0, which leaves the first as the only contribution.
    ASSERT_TRUE(perfgen::generate(generatorOptions(3, 2, 4)));
    // Per-library measures 29 to 32 are arrays 13 to 16; library l at + 2l.
    for (int32_t l = 0; l < 2; ++l)
        for (int32_t k = 13; k <= 16; ++k)
            patch(0, 196, 4, 52 + (k - 1) * 4 + 2 * l, k == 13 ? 900 : 0, 2);
    TChartDef def = report(32, LevelNone, SummaryTotal, 2);
    def.EndQuarter = 0;
    TReportCollector collector(def, 2, boxes.hooks());
    ASSERT_TRUE(collector.CollectPerformanceData());
    EXPECT_DOUBLE_EQ(collector.Data.value(0, 0), 100.0);
    EXPECT_DOUBLE_EQ(collector.Data.value(0, 1), 100.0);
}

TEST_F(Collection, HourlyAverageOverTwoHours)
{
    ASSERT_TRUE(perfgen::generate(generatorOptions(1, 6, 6)));
    TChartDef def = report(4, LevelHourly, SummaryAverage, 1);
    def.EndQuarter = 7;
    def.PointCount = 2;
    TReportCollector collector(def, 1, boxes.hooks());
    ASSERT_TRUE(collector.CollectPerformanceData());
    ASSERT_EQ(collector.Data.pointCount(), 2);
    // Each hour averages its own four records, 0 to 3 and then 4 to 7, and its time is the start
    // of the hour.
    for (int32_t hour = 0; hour < 2; ++hour) {
        double sum = 0;
        for (int32_t n = hour * 4; n < hour * 4 + 4; ++n)
            sum += FormulaValue16(n, 1, 0, 0);
        EXPECT_NEAR(collector.Data.value(hour, 0), sum / 4, 1e-9);
        EXPECT_DOUBLE_EQ(collector.Data.Times[size_t(hour)],
                         UnixToDateTime(perfgen::monthStart(2001, 3, 0) + hour * 3600));
    }
    // PeriodCount ends one below the number of records in the last period: four quarter hours
    // leave 3.
    EXPECT_EQ(collector.PeriodCount, 3);
}

TEST_F(Collection, HourlyWindowsAndTheTableBound)
{
    ASSERT_TRUE(perfgen::generate(generatorOptions(1, 6, 6)));
    struct Case
    {
        // Quarters 6 and 7 never touch a full hour, so all three days fall into the period opened
        // at the start. With quarters 6 to 9, quarter 8 is 02:00 and opens a period on each day: 1
        // + 3 = 4.
        int32_t start, end, points;
    };
    // 01:30-01:59 never meets a full hour after the first quarter: one period. 01:30-02:29 over three days opens
    // one more period than the count gives; the table grows and PointCount with it.
    for (const Case c : {Case{6, 7, 1}, Case{6, 9, 4}}) {
        TChartDef def = report(4, LevelHourly, SummaryTotal, 1);
        def.EndDay = 3;
        def.Continuous = false;
        def.StartQuarter = c.start;
        def.EndQuarter = c.end;
        def.PointCount = 3;
        TReportCollector collector(def, 1, boxes.hooks());
        ASSERT_TRUE(collector.CollectPerformanceData());
        EXPECT_EQ(collector.PeriodIndex + 1, c.points);
        // The definition is updated when the table grows, and it keeps its 3 when fewer periods
        // are used.
        EXPECT_EQ(def.PointCount, std::max(3, c.points));
        // However the records are divided into periods, none may be lost or counted twice, so the
        // totals have to agree.
        double sum = 0;
        for (int32_t day = 0; day < 3; ++day)
            for (int32_t q = c.start; q <= c.end; ++q)
                sum += FormulaValue16(day * 96 + q, 1, 0, 0);
        double collected = 0;
        for (int64_t p = 0; p < collector.Data.pointCount(); ++p)
            collected += collector.Data.value(p, 0);
        EXPECT_DOUBLE_EQ(collected, sum);
    }
}

TEST_F(Collection, WeeksWeekdaysAndWindowsAcrossMidnight)
{
    ASSERT_TRUE(perfgen::generate(generatorOptions(1, 6, 6)));
    // 7 March 2001 is a Wednesday: the first week runs to the Saturday, the next opens on Sunday 11 March.
    TChartDef weekly = report(4, LevelWeekly, SummaryTotal, 1);
    weekly.StartDay = 7;
    weekly.EndDay = 14;
    weekly.PointCount = 2;
    TReportCollector byWeek(weekly, 1, boxes.hooks());
    ASSERT_TRUE(byWeek.CollectPerformanceData());
    EXPECT_EQ(byWeek.PeriodIndex, 1);
    // Ten days after 1 March is 11 March. A week's time is its first day, although the first week
    // here begins on a Wednesday.
    EXPECT_DOUBLE_EQ(byWeek.Data.Times[1], UnixToDateTime(perfgen::monthStart(2001, 3, 0) + 10 * 86400));

    // Monday to Friday, daily: the weekend adds nothing and opens no period.
    TChartDef workdays = report(4, LevelDaily, SummaryTotal, 1);
    workdays.EndDay = 11; // Thursday 1 to Sunday 11: 7 working days
    // The list starts with Sunday, so the first and last entries switch off the weekend.
    workdays.Weekdays = {false, true, true, true, true, true, false};
    workdays.PointCount = 7;
    TReportCollector byDay(workdays, 1, boxes.hooks());
    ASSERT_TRUE(byDay.CollectPerformanceData());
    // The index counts from 0: seven working days end at 6.
    EXPECT_EQ(byDay.PeriodIndex, 6);
    EXPECT_DOUBLE_EQ(byDay.Data.Times[2], UnixToDateTime(perfgen::monthStart(2001, 3, 0) + 4 * 86400)); // Mon 5

    // 16:00 to 07:59 takes quarters 64 to 95 and 0 to 31 of each day; the walk starts at 16:00 on the first day
    // and ends at 07:59 on the last.
    TChartDef night = report(4, LevelCombined, SummaryTotal, 1);
    night.EndDay = 3;
    night.Continuous = false;
    night.StartQuarter = 64;
    night.EndQuarter = 31;
    TReportCollector acrossMidnight(night, 1, boxes.hooks());
    ASSERT_TRUE(acrossMidnight.CollectPerformanceData());
    double sum = 0;
    // The walk covers records 64 to 223, and the test on n % 96 leaves out 08:00 to 15:59 of the
    // middle day.
    for (int32_t n = 64; n < 2 * 96 + 32; ++n)
        if (n % 96 <= 31 || n % 96 >= 64)
            sum += FormulaValue16(n, 1, 0, 0);
    EXPECT_DOUBLE_EQ(acrossMidnight.Data.value(0, 0), sum);
    // The night is 32 records on the first day, 64 on the second and 32 on the third, 128 in all,
    // and the counter ends one lower.
    EXPECT_EQ(acrossMidnight.PeriodCount, 32 + 64 + 32 - 1);
}

TEST_F(Collection, MissingMonthAndCutRecordAddNothing)
{
    auto o = generatorOptions(1, 6, 6);
    // March to May are generated with April left out. The definition then needs 31 + 30 + 31 = 92
    // daily points.
    o.Months = 3;
    o.SkipMonths = {1};
    o.CutLastRecord = true;
    ASSERT_TRUE(perfgen::generate(o));
    TChartDef def = report(4, LevelDaily, SummaryTotal, 1);
    def.EndMonth = 5;
    def.EndDay = 31;
    def.PointCount = 92;
    TReportCollector collector(def, 1, boxes.hooks());
    ASSERT_TRUE(collector.CollectPerformanceData());
    // A missing month is reported once and does not end the collection. Its days keep their places
    // in the table with time and value 0.
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(boxes.errors[0], "The Arkelon/EO file, " + (folder / "qn0104.PDF").string() + ", cannot be opened.");
    EXPECT_EQ(collector.Data.pointCount(), 92);
    EXPECT_NE(collector.Data.Times[30], 0.0); // 31 March
    EXPECT_EQ(collector.Data.Times[31], 0.0); // 1 April: no file
    EXPECT_EQ(collector.Data.value(31, 0), 0.0);
    EXPECT_NE(collector.Data.Times[61], 0.0); // 1 May is read
    // The cut last record of March (n = 2975) adds nothing to 31 March.
    double march31 = 0;
    // March has 31 x 96 = 2976 records, so the loop over 31 March stops one short and adds 95.
    for (int32_t n = 30 * 96; n < 2975; ++n)
        march31 += FormulaValue16(n, 1, 0, 0);
    EXPECT_DOUBLE_EQ(collector.Data.value(30, 0), march31);
}

TEST_F(Collection, UserDefinedPerLibraryBeyondTheFile)
{
    ASSERT_TRUE(perfgen::generate(generatorOptions(2, 2, 4)));
    // Four series are needed: measure 17 for each of three libraries, then measure 3 once. An
    // average is asked for here, but the overlay measure replaces it during the collection.
    TChartDef def = report(14, LevelNone, SummaryAverage, 4);
    def.EndQuarter = 0;
    def.Measures[0] = 17;
    def.Measures[1] = 3;
    def.OverlayMeasure = 6;
    // The collector is told of three libraries although the file holds two, which leaves the third
    // series at zero and does not shift the one after it.
    TReportCollector collector(def, 3, boxes.hooks());
    ASSERT_TRUE(collector.CollectPerformanceData());
    EXPECT_EQ(collector.Data.value(0, 0), FormulaValue16(0, 17, 0, 0));
    EXPECT_EQ(collector.Data.value(0, 1), FormulaValue16(0, 17, 1, 0));
    EXPECT_EQ(collector.Data.value(0, 2), 0.0); // library 3 of an L = 2 file
    EXPECT_EQ(collector.Data.value(0, 3), FormulaValue16(0, 3, 0, 0));
    ASSERT_EQ(collector.Data.OverlayValues.size(), 1u);
    EXPECT_EQ(collector.Data.OverlayValues[0], FormulaValue16(0, 6, 0, 0));
    EXPECT_EQ(def.Summary, SummaryMaximum); // measure 6's
}

TEST_F(Collection, TableAboveTheBoundIsRefused)
{
    ASSERT_TRUE(perfgen::generate(generatorOptions(1, 6, 6)));
    TChartDef def = report(4, LevelNone, SummaryTotal, 1 << 20);
    // 2^20 series of 100 points would be about 105 million values. The collector throws and shows
    // no box.
    def.PointCount = 100;
    TReportCollector collector(def, 1, boxes.hooks());
    EXPECT_THROW(collector.CollectPerformanceData(), std::length_error);
}

class VSETCollection : public Collection
{
protected:
    TChartDef vsetReport(int32_t number, int32_t names, int32_t level)
    {
        // Report 23 takes two series for each name, reads and then writes, and the other reports
        // take one.
        TChartDef def = report(number, level, SummaryTotal, number == 23 ? 2 * names : names);
        // Selection is the name's position in the report, counted from 1 in list order. A test can
        // reorder the names or set 0 to leave one out.
        for (int32_t i = 0; i < names; ++i)
            def.VSETList.push_back({perfgen::vsetName(i), i + 1});
        return def;
    }
};

TEST_F(VSETCollection, ReadsAndWritesByPosition)
{
    auto o = generatorOptions(1, 6, 6);
    o.VSETs = 4;
    o.AccessesPerDay = 96; // one a quarter hour: access k is VSET k mod 4, a read when k is even
    ASSERT_TRUE(perfgen::generate(o));
    TChartDef def = vsetReport(23, 4, LevelCombined);
    // Position p has its reads in series 2(p - 1) and its writes in the next one. The new order
    // puts VSET 2 first, VSET 1 second and VSET 0 third.
    def.VSETList[3].Selection = 0; // not chosen
    def.VSETList[0].Selection = 3;
    def.VSETList[2].Selection = 1;
    def.EndDay = 2;
    TReportCollector collector(def, 1, boxes.hooks());
    ASSERT_TRUE(collector.CollectVSETData());
    // Two days: 48 accesses of each VSET; VSET 0 and 2 only read, VSET 1 only written.
    EXPECT_EQ(collector.Data.value(0, 4), 48.0); // VSET 0 at position 3: reads in series 4
    EXPECT_EQ(collector.Data.value(0, 5), 0.0);
    EXPECT_EQ(collector.Data.value(0, 0), 48.0); // VSET 2 at position 1
    EXPECT_EQ(collector.Data.value(0, 3), 48.0); // VSET 1 at position 2: writes in series 3
    EXPECT_TRUE(boxes.warnings.empty());
}

TEST_F(VSETCollection, OutsideThePeriodIsSkippedAndTheLastPeriodCounts)
{
    auto o = generatorOptions(1, 6, 6);
    o.VSETs = 1;
    o.AccessesPerDay = 96;
    ASSERT_TRUE(perfgen::generate(o));
    TChartDef def = vsetReport(12, 1, LevelDaily);
    def.StartDay = 2;
    def.StartQuarter = 0;
    def.EndDay = 3;
    // Quarter 47 is the last one before noon. With one access in each quarter hour, half a day
    // gives 48.
    def.EndQuarter = 47;
    def.PointCount = 2;
    TReportCollector collector(def, 1, boxes.hooks());
    ASSERT_TRUE(collector.CollectVSETData());
    EXPECT_EQ(collector.Data.value(0, 0), 96.0); // 2 March; 1 March lies before the first period
    EXPECT_EQ(collector.Data.value(1, 0), 48.0); // 3 March to 11:59; the rest of the month is past the end
}

TEST_F(VSETCollection, MismatchWarningAndMissingMonths)
{
    auto o = generatorOptions(1, 6, 6);
    // The span crosses the turn of the year: December 2000, then January and February 2001.
    o.StartYear = 2000;
    o.StartMonth = 12;
    o.Months = 3;
    o.SkipMonths = {1}; // no January performance file
    o.VSETs = 2;
    o.AccessesPerDay = 10;
    o.IndexesBeyondNames = true;
    ASSERT_TRUE(perfgen::generate(o));
    TChartDef def = vsetReport(12, 2, LevelMonthly);
    def.StartYear = 2000;
    def.StartMonth = 12;
    def.EndYear = 2001;
    def.EndMonth = 2;
    def.EndDay = 28;
    def.PointCount = 3;
    {
        // The first collector ends with this block, before the recorder is reset for the second
        // run.
        TReportCollector collector(def, 1, boxes.hooks());
        ASSERT_TRUE(collector.CollectVSETData());
        // One warning covers the whole collection, although both December and February contain
        // accesses without a name.
        EXPECT_EQ(boxes.warnings.size(), 1u);
        EXPECT_EQ(boxes.errors.size(), 1u); // January, and February is still read
        // Nine of every ten accesses name a VSET: December 31 x 9 = 279; February 28 x 9 = 252.
        EXPECT_EQ(collector.Data.value(0, 0) + collector.Data.value(0, 1), 279.0);
        // January keeps its period with no accesses, so February stays at index 2.
        EXPECT_EQ(collector.Data.value(1, 0) + collector.Data.value(1, 1), 0.0);
        EXPECT_EQ(collector.Data.value(2, 0) + collector.Data.value(2, 1), 252.0);
    }
    boxes = {};
    // The reset put the answer back to true, so the refusal has to be set after it.
    boxes.answerOk = false;
    TReportCollector cancelled(def, 1, boxes.hooks());
    EXPECT_FALSE(cancelled.CollectVSETData());
    EXPECT_EQ(boxes.warnings.size(), 1u);
}

} // namespace
} // namespace arkeo
