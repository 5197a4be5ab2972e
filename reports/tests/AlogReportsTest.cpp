/*
 * Runs the numbered activity-log reports over generated log files and checks their lines, totals,
 * sorting, export, filter rules and definition texts. The main comparison takes two paths from the
 * same records: one goes from files on disk through a feed, the rules and the generator into a
 * report list, the other is computed in memory by the model functions. The smaller tests write a
 * few hand-made records and state the expected cells directly. The models walk the records in
 * order because statement counts and last-seen texts carry over from record to record. The fixture
 * supplies the temporary folder, the dictionary and a fixed number format.
 */
#include "AlogReportFiles.h"

#include "reports/AlogGenerator.h"
#include "reports/AlogReportList.h"
#include "reports/AlogRules.h"
#include "reports/actlog/ConversionError.h"
#include "reports/actlog/LogTime.h"
#include "reports/actlog/TALog.h"

#include "platform/tests/TempFolder.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace arkeo::testing {
namespace {

using actloggen::Record;

// Together these two bounds leave the time range open, so in tests that pass them only the rules
// decide which records count.
constexpr int64_t Earliest = std::numeric_limits<int64_t>::min();
constexpr int64_t Latest = std::numeric_limits<int64_t>::max();

// Folds byte by byte. The cast to unsigned char matters because std::tolower has undefined
// behaviour for a negative char other than EOF.
std::string folded(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Throws std::invalid_argument when the text has no leading number, so the fields the models read
// through it must be numeric. That is why record() fills its non-text fields with "0".
double number(const std::string& text)
{
    return std::stod(text);
}

QStringList paths(const std::vector<std::filesystem::path>& files)
{
    QStringList list;
    for (const auto& file : files)
        list << QString::fromStdString(file.string());
    return list;
}

//! Counts the progress calls and stops the reading when asked.
class Progress final : public TGenerationProgress
{
public:
    // With 2, the calls see the counter at 0, 1 and 2, so the first two answer yes and the third
    // answers no.
    int stopAfter = -1; //!< keepGoing calls answered yes before the first no; -1: never stop
    int keepGoingCalls = 0;
    QStringList files;
    bool started_ = false;
    bool finished_ = false;
    void started() override { started_ = true; }
    void fileOpened(const QString& name, int64_t) override { files << name; }
    // The counter moves only when a limit is set, because the test for a negative stopAfter ends
    // the expression first.
    bool keepGoing(int64_t) override { return stopAfter < 0 || keepGoingCalls++ < stopAfter; }
    void finished() override { finished_ = true; }
};

//! A report's expected line: its key, and a value per column from 2 (numbers and spans) or a text.
struct ModelLine
{
    std::string key;
    // Columns are numbered from 1 here, with the key as column 1. The comparison subtracts one to
    // reach the report's zero-based Cells and Values.
    std::map<int, double> values;
    std::map<int, std::string> texts;
};
using Model = std::vector<ModelLine>;

//! The expected distribution lines in key order, by the key without regard to case.
Model inKeyOrder(std::map<std::string, ModelLine>& lines)
{
    // The map is keyed by the folded text, so walking it gives the order, while line.key still
    // holds the spelling to be shown.
    Model model;
    for (auto& [key, line] : lines)
        model.push_back(line);
    return model;
}

// Takes the hour out of the log time, where "10-FEB-2001 " fills the first 12 characters.
// "10-FEB-2001 07:59:59" gives 7.
int hourOf(const Record& record)
{
    return std::stoi(record.header[4].substr(12, 2));
}

// Measures the span between the header times at positions 5 and 6 in whole seconds and returns it
// as a fraction of a day, so 43200 seconds give 0.5.
double days(const Record& record)
{
    const QDateTime from = actlog::LogTimeToDateTime(QString::fromStdString(record.header[5]));
    const QDateTime to = actlog::LogTimeToDateTime(QString::fromStdString(record.header[6]));
    return from.secsTo(to) / 86400.0;
}

//! A prepared statement counts a command for its key, unless it has parameters ("?"), which take it back.
void countStatement(std::map<std::string, int>& counters, const Record& r)
{
    // Only the exact text "1" counts. Other values leave the counters untouched, without even
    // creating an entry.
    if (r.body[4] != "1")
        return;
    // The key is folded, so the later lookup by the type-29 record matches whatever the case. A
    // statement with "?" leaves a net change of zero and earlier counts for the same key stay as
    // they were.
    int& counter = counters[folded(r.body[2])];
    ++counter;
    if (r.body[7].find('?') != std::string::npos)
        --counter;
}

//! Report 1: a line per committed type-29 record; the statement counters of type 28.
Model sqlSummaryModel(const std::vector<Record>& records)
{
    // Counts gathered from type-28 records wait here until a committed type-29 record with the
    // same key collects them, so the records must be walked in log order.
    std::map<std::string, int> counters;
    Model model;
    for (const Record& r : records) {
        if (r.type == 28) {
            countStatement(counters, r);
        } else if (r.type == 29 && r.body[6] == "COMMIT") {
            ModelLine line{r.header[4], {}, {}};
            line.texts = {{2, r.header[2]}, {3, r.header[3]}, {4, r.body[0]}, {5, r.body[6]}};
            double commands = 0;
            // Collecting the count also erases it, so a second commit with the same key starts
            // again from zero. A type-29 record with another outcome never gets here and leaves
            // the count for the next commit.
            if (auto found = counters.find(folded(r.body[1])); found != counters.end()) {
                commands = found->second;
                counters.erase(found);
            }
            const double rows = number(r.body[3]);
            // Both times are divided by 1000 before they are shown as seconds. Fields of 1000 and
            // 1000 give a total of 2, and with 4 rows the last column becomes 0.5.
            const double total = (number(r.body[4]) + number(r.body[5])) / 1000;
            // A zero divisor leaves the total itself in the ratio columns instead of dividing.
            // With no commands, a total of 2 seconds appears as 2 seconds per command.
            line.values = {{6, commands},
                           {7, rows},
                           {8, number(r.body[4]) / 1000},
                           {9, number(r.body[5]) / 1000},
                           {10, total},
                           {11, commands ? total / commands : total},
                           {12, rows ? total / rows : total}};
            model.push_back(line);
        }
    }
    return model;
}

//! Reports 2 and 3: type-11 records of facility 5633 by file name or by VSET.
Model fileModel(const std::vector<Record>& records, bool byVset)
{
    std::map<std::string, ModelLine> lines;
    // The report by file name shows the VSET as text in column 2, which pushes its figures one
    // column to the right. The offsets from this number then serve both reports.
    const int first = byVset ? 2 : 3; // the column of "# Opens"
    for (const Record& r : records) {
        if (r.type != 11 || r.body[2] != "5633")
            continue;
        const std::string& key = byVset ? r.body[15] : r.body[9];
        ModelLine& line = lines[folded(key)];
        // Keeps the spelling of the first record that opened the line. Later records with the same
        // folded key only add to its figures.
        if (line.key.empty())
            line.key = key;
        // Overwritten by each record, so a file seen under several VSETs shows the one from its
        // last record.
        if (!byVset)
            line.texts[2] = r.body[15];
        const int mode = std::stoi(r.body[5]);
        line.values[first] += 1;
        line.values[first + 1] += days(r);
        // Worked out again from the running sums at each record. Spans of 1 and 3 days give 4 / 2
        // = 2 after the second one.
        line.values[first + 2] = line.values[first + 1] / line.values[first];
        // The mode decides which size field counts and where. Modes 1 and 5 add field 18 to the
        // first size column, modes 3 and 4 add the same field to the second, and mode 2 adds field
        // 19 to the second. Both sizes are divided by 1024.
        if (mode == 1 || mode == 5)
            line.values[first + 3] += number(r.body[18]) / 1024;
        if (mode == 3 || mode == 4)
            line.values[first + 4] += number(r.body[18]) / 1024;
        if (mode == 2)
            line.values[first + 4] += number(r.body[19]) / 1024;
        // Adding zero creates the map entry when no mode has touched it, so the test also compares
        // columns that should read 0.
        line.values[first + 3] += 0;
        line.values[first + 4] += 0;
    }
    return inKeyOrder(lines);
}

// Builds one line for each hour of the day, with or without records, and zeroes columns 2 to 8 so
// quiet hours are compared too. The flag chooses between the SQL figures of report 8 and the file
// and volume figures of report 4.
Model hourlyModel(const std::vector<Record>& records, bool sql)
{
    Model model(24);
    std::map<std::string, int> counters;
    for (int hour = 0; hour < 24; ++hour) {
        char label[32];
        std::snprintf(label, sizeof label, "%02d:00-%02d:59", hour, hour);
        model[size_t(hour)].key = label;
        for (int c = 2; c <= 8; ++c)
            model[size_t(hour)].values[c] = 0;
    }
    for (const Record& r : records) {
        // The reference points at the line of the record's own hour. Records of different days but
        // the same hour therefore add up in one line.
        auto& v = model[size_t(hourOf(r))].values;
        if (sql) {
            if (r.type == 28)
                countStatement(counters, r);
            if (r.type != 29 || r.body[6] != "COMMIT")
                continue;
            double commands = 0;
            // The count goes to the hour of the commit, not to the hour in which the statements
            // were prepared. The counters live outside the loop, so they carry across hours.
            if (auto found = counters.find(folded(r.body[1])); found != counters.end()) {
                commands = found->second;
                counters.erase(found);
            }
            v[2] += commands;
            v[3] += number(r.body[3]);
            v[4] += number(r.body[4]) / 1000;
            v[5] += number(r.body[5]) / 1000;
            v[6] += (number(r.body[4]) + number(r.body[5])) / 1000;
            // These ratios come from the sums of the hour, not from an average of single ratios.
            // Commits of 2 seconds for 1 command and 4 seconds for 4 commands give 6 / 5 = 1.2,
            // whereas averaging 2 and 1 would give 1.5.
            v[7] = v[2] ? v[6] / v[2] : v[6];
            v[8] = v[3] ? v[6] / v[3] : v[6];
            continue;
        }
        if (r.type == 11 && r.body[2] == "5633") {
            // Only modes 1 and 2 count here. The other modes, which fileModel adds to its size
            // columns, leave the hourly line unchanged.
            const int mode = std::stoi(r.body[5]);
            v[2] += mode == 1;
            v[3] += mode == 2;
            v[5] += mode == 1 ? number(r.body[18]) / 1024 : 0;
            v[6] += mode == 2 ? number(r.body[19]) / 1024 : 0;
        } else if (r.type == 20) {
            v[4] += 1;
        } else if (r.type == 22 && r.body[1] == "5633") {
            // Shares column 6 with the opens of mode 2 above, so that column is the sum of two
            // record types.
            v[6] += number(r.body[5]) / 1024;
            v[7] += 1;
        } else if (r.type == 13) {
            v[8] += 1;
        }
    }
    return model;
}

//! Reports 5 and 6: device records by device or by its library (the first three characters).
Model deviceModel(const std::vector<Record>& records, bool byLibrary)
{
    std::map<std::string, ModelLine> lines;
    for (const Record& r : records) {
        if (r.type != 17)
            continue;
        // A name shorter than three characters is kept whole by substr. "L01D1" and "L01D2" both
        // become "L01" and share a line.
        const std::string key = byLibrary ? r.body[0].substr(0, 3) : r.body[0];
        ModelLine& line = lines[folded(key)];
        if (line.key.empty())
            line.key = key;
        // The report's column order differs from the field order in the record: field 7 comes
        // first, then 5, 6, 3, 4 and 8. Only fields 5 and 6 are divided by 1024.
        line.values[2] += number(r.body[7]);
        line.values[3] += number(r.body[5]) / 1024;
        line.values[4] += number(r.body[6]) / 1024;
        line.values[5] += number(r.body[3]);
        line.values[6] += number(r.body[4]);
        line.values[7] += number(r.body[8]);
    }
    return inKeyOrder(lines);
}

// Merges type-12 and type-20 records of the same volume into one line. Both types hold the volume
// in field 1 and the VSET in field 2, so either can open the line, and the last record sets the
// VSET shown.
Model volumeModel(const std::vector<Record>& records)
{
    std::map<std::string, ModelLine> lines;
    for (const Record& r : records) {
        if (r.type != 12 && r.type != 20)
            continue;
        ModelLine& line = lines[folded(r.body[1])];
        if (line.key.empty())
            line.key = r.body[1];
        line.texts[2] = r.body[2];
        // Each record type fills only some of these columns, so the zeros make sure a volume with
        // just one of the types still has all five to compare.
        for (int c = 3; c <= 7; ++c)
            line.values[c] += 0;
        if (r.type == 12) {
            // The fields cross over: field 5 goes to column 3 and field 4 to column 4. Column 6
            // counts the type-12 records and column 7 those among them whose field 12 is "1".
            line.values[3] += number(r.body[5]) / 1024;
            line.values[4] += number(r.body[4]) / 1024;
            line.values[6] += 1;
            line.values[7] += r.body[12] == "1";
        } else {
            line.values[5] += 1;
        }
    }
    return inKeyOrder(lines);
}

// Maps a report number to its model. Three pairs of reports share a function and differ by a flag,
// and report 7 is what reaches the default branch.
Model modelOf(int report, const std::vector<Record>& records)
{
    switch (report) {
    case 1:
        return sqlSummaryModel(records);
    case 2:
    case 3:
        return fileModel(records, report == 3);
    case 4:
    case 8:
        return hourlyModel(records, report == 8);
    case 5:
    case 6:
        return deviceModel(records, report == 6);
    default:
        return volumeModel(records);
    }
}

// Fixture that fixes the default locale to US English for the length of each test, since the
// expected cells are literal texts such as "       6.000". It also offers the way from hand-made
// records to a finished report: record(), then writeRecords(), then generate().
class AlogReports : public ::testing::Test
{
protected:
    AlogReports() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~AlogReports() override { QLocale::setDefault(QLocale::system()); }

    // Runs one report with its own rules over the whole time range. A reading stopped through the
    // progress object is also expected to end as Done, so the stopping test can use this helper
    // too. A generation that throws needs its own setup, because the partly filled list would be
    // lost with the exception.
    TReportList generate(int report, const std::vector<std::filesystem::path>& files, RuleChoices choices = {},
                         TGenerationProgress* progress = nullptr)
    {
        // Declared before the feed so that it is destroyed after it. It stands in when the caller
        // passes no progress object.
        Progress quiet;
        TRecordFeed feed(paths(files), progress ? *progress : quiet);
        TAlogGenerator generator(*reportTable(report), BuildRules(report, choices), Earliest, Latest);
        TReportList list;
        EXPECT_EQ(generator.Run(feed, list), TAlogGenerator::Outcome::Done);
        return list;
    }

    std::filesystem::path writeRecords(const std::string& name, const std::vector<Record>& records)
    {
        const std::filesystem::path path = m_folder / name;
        actloggen::writeFile(path, m_dictionary, records);
        return path;
    }

    //! A record of the sample dictionary at the given log time, with zeros and blanks in its other fields.
    Record record(int32_t type, const std::string& logTime, std::map<int, std::string> body = {})
    {
        Record r;
        r.type = type;
        // The last three header entries all get the same time, so a span computed from them is
        // zero.
        r.header = {std::to_string(type), "SYS1", "ACCT1", "user1", logTime, logTime, logTime};
        // Types are numbered from 1 while the dictionary's vector starts at 0. The body gets one
        // value per field of the type, which is what later allows access by position.
        for (const actloggen::FieldDef& field : m_dictionary.types[size_t(type - 1)].fields)
            r.body.push_back(field.type == int32_t(actloggen::FieldKind::Text) ? "x" : "0");
        // Positions count from 0 and must lie within the type's fields, because the vector access
        // is unchecked.
        for (auto& [position, value] : body)
            r.body[size_t(position)] = value;
        return r;
    }

    TempFolder m_folder;
    // Used both to size the bodies in record() and to write the files, so the two agree on the
    // fields of each type.
    actloggen::Dictionary m_dictionary = actloggen::sampleDictionary();
};

// Compares generated lists with the models for all report numbers. The numbers are checked in
// Values, before any rounding for display, and texts are checked in Cells.
TEST_F(AlogReports, EachReportOverThreeFilesEqualsTheModel)
{
    const ReportLogs logs = writeReportLogs(m_folder.path(), 3, 1500);
    for (int report = 1; report <= AlogReportCount; ++report) {
        SCOPED_TRACE(::testing::Message() << "report " << report);
        const TReportList list = generate(report, logs.files);
        const Model model = modelOf(report, logs.records);
        const size_t extraRows = report == 1 ? 2 : 0; // the empty row and the totals
        // A fatal check, because the loops below index the list by the model's rows and would run
        // past its end if it were shorter.
        ASSERT_EQ(list.Rows.size(), model.size() + extraRows);
        ASSERT_GE(model.size(), 3u) << "the pools make several lines";
        for (size_t r = 0; r < model.size(); ++r) {
            const TReportRow& row = list.Rows[r];
            EXPECT_EQ(row.Cells[0].toStdString(), model[r].key) << "row " << r;
            // The tolerance is relative for large values and never below 1e-9, so a sum of 5000
            // may differ by 0.000005. It allows for floating-point sums made in another order or
            // form.
            for (const auto& [column, value] : model[r].values)
                EXPECT_NEAR(row.Values[size_t(column - 1)], value, 1e-9 * std::max(1.0, std::fabs(value)))
                    << "row " << r << " column " << column;
            for (const auto& [column, text] : model[r].texts)
                EXPECT_EQ(row.Cells[column - 1].toStdString(), text) << "row " << r << " column " << column;
        }
    }
}

// Two committed records make two lines, and the empty row and the totals bring the list to four.
// The rolled-back record must not show anywhere: its 9 rows would turn the sum of 4 into 13.
TEST_F(AlogReports, SummaryTotalsSumAveragesAndBlanks)
{
    const std::string t = "10-FEB-2001 10:00:00";
    const auto path =
        writeRecords("ACT2001045000000.LOG", {record(29, t, {{3, "4"}, {4, "1000"}, {5, "1000"}, {6, "COMMIT"}}),
                                              record(29, t, {{3, "0"}, {4, "3000"}, {5, "1000"}, {6, "COMMIT"}}),
                                              record(29, t, {{3, "9"}, {4, "9000"}, {5, "0"}, {6, "ROLLBACK"}})});
    const TReportList list = generate(1, {path});
    ASSERT_EQ(list.Rows.size(), 4u);
    const TReportRow& totals = list.Rows[3];
    EXPECT_TRUE(list.Rows[2].Cells.join(QString()).isEmpty()) << "the empty row";
    EXPECT_EQ(totals.Cells[0], QStringLiteral("Report Totals ..."));
    EXPECT_EQ(totals.Cells[1], QStringLiteral(" ")) << "text columns are blank";
    EXPECT_EQ(totals.Cells[6], QStringLiteral("         4")) << "# Rows summed";
    EXPECT_EQ(totals.Cells[9], QStringLiteral("       6.000")) << "Total Secs summed";
    // Secs/Cmd keeps each line's Total Secs (no commands): (2 + 4) / 2 lines.
    EXPECT_EQ(totals.Cells[10], QStringLiteral("       3.000")) << "Secs/Cmd averaged";
    EXPECT_EQ(totals.Cells[11], QStringLiteral("       2.250")) << "Secs/Row averaged: (0.5 + 4) / 2";
    EXPECT_EQ(list.Rows[0].Cells[7], QStringLiteral("       1.000"));
}

TEST_F(AlogReports, SummaryWithoutTypeTwentyNineHasOnlyTheEmptyAndTotalsRows)
{
    const auto path = writeRecords(
        "ACT2001045000000.LOG", {record(28, "10-FEB-2001 10:00:00", {{4, "1"}}), record(17, "10-FEB-2001 10:00:01")});
    const TReportList list = generate(1, {path});
    ASSERT_EQ(list.Rows.size(), 2u);
    const QStringList& totals = list.Rows[1].Cells;
    for (int c : {1, 2, 3, 4})
        EXPECT_EQ(totals[c], QStringLiteral(" ")) << c;
    // Cells 5 and 6 are counts and print without decimals, while cells 7 to 9 are seconds and
    // print with three.
    for (int c : {5, 6, 7, 8, 9})
        EXPECT_EQ(totals[c].trimmed(), c <= 6 ? QStringLiteral("0") : QStringLiteral("0.000")) << c;
    EXPECT_EQ(totals[10], QStringLiteral(" ")) << "an average of no lines";
    EXPECT_EQ(totals[11], QStringLiteral(" "));
}

// The third record names the same file but has another facility, so the rules drop it. That leaves
// 2 opens and (2048 + 1024) / 1024 = 3 in the size column.
TEST_F(AlogReports, KeysDifferingInCaseMakeOneRowWithTheFirstSpelling)
{
    const std::string t = "10-FEB-2001 10:00:00";
    const auto path = writeRecords(
        "ACT2001045000000.LOG", {record(11, t, {{2, "5633"}, {5, "1"}, {9, "Data/File"}, {15, "VS1"}, {18, "2048"}}),
                                 record(11, t, {{2, "5633"}, {5, "1"}, {9, "DATA/FILE"}, {15, "VS2"}, {18, "1024"}}),
                                 record(11, t, {{2, "1202"}, {5, "1"}, {9, "data/file"}, {15, "VS3"}, {18, "1024"}})});
    const TReportList list = generate(2, {path});
    ASSERT_EQ(list.Rows.size(), 1u);
    EXPECT_EQ(list.Rows[0].Cells[0], QStringLiteral("Data/File"));
    EXPECT_EQ(list.Rows[0].Cells[1], QStringLiteral("VS2")) << "the VSET of the last record";
    EXPECT_EQ(list.Rows[0].Cells[2].trimmed(), QStringLiteral("2"));
    EXPECT_EQ(list.Rows[0].Cells[5].trimmed(), QStringLiteral("3"));
}

TEST_F(AlogReports, HourlyReportsListEveryHourAndDevicesMergeIntoLibraries)
{
    const auto path =
        writeRecords("ACT2001045000000.LOG", {record(13, "10-FEB-2001 07:59:59"), record(13, "10-FEB-2001 07:00:00"),
                                              record(17, "10-FEB-2001 23:10:00", {{0, "L01D1"}, {7, "2"}}),
                                              record(17, "10-FEB-2001 23:20:00", {{0, "L01D2"}, {7, "3"}}),
                                              record(17, "10-FEB-2001 23:30:00", {{0, "L02D1"}, {7, "5"}})});
    const TReportList hours = generate(4, {path});
    ASSERT_EQ(hours.Rows.size(), 24u);
    EXPECT_EQ(hours.Rows.front().Cells[0], QStringLiteral("00:00-00:59"));
    EXPECT_EQ(hours.Rows.back().Cells[0], QStringLiteral("23:00-23:59"));
    EXPECT_EQ(hours.Rows[7].Cells[7].trimmed(), QStringLiteral("2")) << "# Shelf Req of 07:00";
    EXPECT_EQ(hours.Rows[8].Cells[7].trimmed(), QStringLiteral("0"));

    const TReportList libraries = generate(6, {path});
    ASSERT_EQ(libraries.Rows.size(), 2u);
    EXPECT_EQ(libraries.Rows[0].Cells[0], QStringLiteral("L01"));
    EXPECT_EQ(libraries.Rows[0].Cells[1].trimmed(), QStringLiteral("5"));
    EXPECT_EQ(libraries.Rows[1].Cells[0], QStringLiteral("L02"));
}

TEST_F(AlogReports, SortingByValueOrTextKeepsTheEmptyAndTotalsRowsLast)
{
    const ReportLogs logs = writeReportLogs(m_folder.path(), 1, 800);
    TReportList list = generate(1, logs.files);
    // The last two rows are the empty row and the totals, so the index data names the empty row
    // and data + 1 the totals row.
    const size_t data = list.Rows.size() - 2;
    // Captures the list by reference, so each call reads the order left by the latest click. It
    // stops before the two closing rows.
    const auto column = [&](int c) {
        std::vector<double> values;
        for (size_t r = 0; r < data; ++r)
            values.push_back(list.Rows[r].Values[size_t(c)]);
        return values;
    };
    const auto keepsTail = [&] {
        EXPECT_TRUE(list.Rows[data].Cells[0].isEmpty());
        EXPECT_TRUE(list.Rows[data + 1].Totals);
    };
    // # Rows: numbers of different widths, which as texts would sort 10 before 9.
    list.columnClick(6);
    const std::vector<double> ascending = column(6);
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end())) << "the first click sorts ascending";
    keepsTail();
    list.columnClick(6);
    const std::vector<double> descending = column(6);
    // Reading backwards turns the descending order into an ascending one, which also accepts equal
    // neighbours.
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend())) << "a second click reverses";
    keepsTail();
    // The first column starts in ascending order: its first click sorts descending.
    list.columnClick(0);
    for (size_t r = 1; r < data; ++r)
        EXPECT_GE(QString::compare(list.Rows[r - 1].Cells[0], list.Rows[r].Cells[0], Qt::CaseInsensitive), 0);
    keepsTail();
    // Texts compare without regard to case.
    list.columnClick(2);
    for (size_t r = 1; r < data; ++r)
        EXPECT_LE(QString::localeAwareCompare(list.Rows[r - 1].Cells[2].toLower(), list.Rows[r].Cells[2].toLower()), 0);
}

TEST_F(AlogReports, ExportWritesTheShownOrderWithTabsAndCrLf)
{
    const std::string t = "10-FEB-2001 10:00:00";
    const auto path = writeRecords("ACT2001045000000.LOG",
                                   {record(17, t, {{0, "B"}, {7, "10"}}), record(17, t, {{0, "A"}, {7, "9"}})});
    TReportList list = generate(5, {path});
    list.columnClick(1); // # Mounts ascending: A (9) before B (10)
    const std::string text = list.exportText(QStringLiteral("Device Activity"), {"line one", "line two"});
    // Title, extra lines and a blank line come before the headings. The figures keep the padding
    // of the shown cells, ten characters wide, so a 9 is written after nine blanks.
    EXPECT_EQ(text, "Device Activity\r\nline one\r\nline two\r\n\r\n"
                    "Device\t# Mounts\tKB Read\tKB Written\t# Soft Errors\t# Hard Errors\t# Mount Retries\r\n"
                    "A\t         9\t         0\t         0\t         0\t         0\t         0\r\n"
                    "B\t        10\t         0\t         0\t         0\t         0\t         0\r\n");
}

TEST_F(AlogReports, StoppingKeepsTheRowsReadAndAConversionErrorKeepsTheRowsWritten)
{
    std::vector<Record> records;
    for (int i = 0; i < 450; ++i)
        records.push_back(record(29, "10-FEB-2001 10:00:00", {{6, "COMMIT"}}));
    const auto path = writeRecords("ACT2001045000000.LOG", records);
    Progress progress;
    progress.stopAfter = 2; // the third progress call, at record 300, stops
    const TReportList list = generate(1, {path}, {}, &progress);
    // Record 300 itself is not taken, because the stop comes before it is added. The 299 lines
    // before it still get the empty row and the totals.
    EXPECT_EQ(list.Rows.size(), 299u + 2u);
    EXPECT_TRUE(progress.finished_);

    // A report-4 record whose open mode is not a number ends the generation after the rows of report 1's kind.
    const auto bad = writeRecords("ACT2001046000000.LOG", {record(29, "10-FEB-2001 10:00:00", {{6, "COMMIT"}}),
                                                           record(28, "10-FEB-2001 10:00:01", {{4, "x1"}}),
                                                           record(29, "10-FEB-2001 10:00:02", {{6, "COMMIT"}})});
    // The value "x1" differs from "0", so the rule on field 4 lets the type-28 record through to
    // the conversion that fails. Feed and generator are set up by hand so that the partial list
    // outlives the exception.
    Progress quiet;
    TRecordFeed feed({QString::fromStdString(bad.string())}, quiet);
    TAlogGenerator generator(*reportTable(1), BuildRules(1, {}), Earliest, Latest);
    TReportList partial;
    EXPECT_THROW(generator.Run(feed, partial), actlog::ConversionError);
    // Only the line of the first record is there. The empty row and the totals are not added when
    // the run ends with an exception.
    EXPECT_EQ(partial.Rows.size(), 1u) << "the first line stays";
}

// Both bounds are inclusive: the records exactly at 10:00:00 and 11:00:00 stay, and those one
// second outside are dropped.
TEST_F(AlogReports, TheTimeRangeBoundsTheRecords)
{
    const auto path = writeRecords("ACT2001045000000.LOG", {record(17, "10-FEB-2001 09:59:59", {{0, "EARLY"}}),
                                                            record(17, "10-FEB-2001 10:00:00", {{0, "FIRST"}}),
                                                            record(17, "10-FEB-2001 11:00:00", {{0, "LAST"}}),
                                                            record(17, "10-FEB-2001 11:00:01", {{0, "LATE"}})});
    Progress quiet;
    TRecordFeed feed({QString::fromStdString(path.string())}, quiet);
    TAlogGenerator generator(*reportTable(5), BuildRules(5, {}), actlog::LogTimeSortKey("10-FEB-2001 10:00:00"),
                             actlog::LogTimeSortKey("10-FEB-2001 11:00:00"));
    TReportList list;
    generator.Run(feed, list);
    ASSERT_EQ(list.Rows.size(), 2u);
    EXPECT_EQ(list.Rows[0].Cells[0], QStringLiteral("FIRST"));
    EXPECT_EQ(list.Rows[1].Cells[0], QStringLiteral("LAST"));
}

// --- the rules -------------------------------------------------------------------------------------------------

TEST_F(AlogReports, RulesOfEveryReportWithAndWithoutVset)
{
    using R = TFilterItem;
    const RuleChoices plain;
    RuleChoices vset;
    vset.VSet = QStringLiteral("V1");
    RuleChoices both;
    both.TransType = QStringLiteral("BOTH");
    RuleChoices database;
    database.DBName = QStringLiteral("PAYROLL");
    database.TransType = QStringLiteral("ROLLBACK");
    // An item holds the record type, the field position, the operator, the text, the number and
    // the connector. The connector links the item to the one after it, so this rule is joined to
    // the next by "or".
    const R r28{28, 4, OpIsNot, "0", 0, ConnectOr};
    EXPECT_EQ(BuildRules(1, plain),
              (std::vector<R>{r28, {29, 6, OpIs, "COMMIT", 0, ConnectAnd}, {29, 0, OpIsNot, "", 0, ConnectNone}}));
    EXPECT_EQ(BuildRules(8, both),
              (std::vector<R>{r28, {29, 6, OpIs, "", 0, ConnectAnd}, {29, 0, OpIsNot, "", 0, ConnectNone}}));
    EXPECT_EQ(
        BuildRules(1, database),
        (std::vector<R>{r28, {29, 6, OpIs, "ROLLBACK", 0, ConnectAnd}, {29, 0, OpIs, "PAYROLL", 0, ConnectNone}}));
    const R facility{11, 2, OpIs, "5633", 0, ConnectNone};
    EXPECT_EQ(BuildRules(2, plain), std::vector<R>{facility});
    // The VSET rule goes in front and is tied to the facility rule by "and", so a record must
    // satisfy both. Reports 4 and 5 below get the same choice and keep their rules without it.
    EXPECT_EQ(BuildRules(3, vset), (std::vector<R>{{11, 15, OpIs, "V1", 0, ConnectAnd}, facility}));
    EXPECT_EQ(BuildRules(4, vset), (std::vector<R>{{20, 0, OpIsNot, "", 0, ConnectOr},
                                                   {13, 0, OpIsNot, "", 0, ConnectOr},
                                                   {22, 1, OpIs, "5633", 0, ConnectOr},
                                                   facility}));
    EXPECT_EQ(BuildRules(5, vset), (std::vector<R>{R{17, 0, OpIsNot, "", 0, ConnectNone}}));
    EXPECT_EQ(BuildRules(6, plain), BuildRules(5, plain));
    EXPECT_EQ(BuildRules(7, plain),
              (std::vector<R>{{12, 1, OpIsNot, "", 0, ConnectOr}, {20, 1, OpIsNot, "", 0, ConnectNone}}));
    // The VSET condition is repeated for each of the two record types, since each type is tested
    // against rules that name it.
    EXPECT_EQ(BuildRules(7, vset), (std::vector<R>{{12, 2, OpIs, "V1", 0, ConnectAnd},
                                                   {12, 1, OpIsNot, "", 0, ConnectOr},
                                                   {20, 2, OpIs, "V1", 0, ConnectAnd},
                                                   {20, 1, OpIsNot, "", 0, ConnectNone}}));
    EXPECT_TRUE(BuildRules(9, plain).empty());
}

TEST_F(AlogReports, OperatorsAndConnectors)
{
    struct Case
    {
        int32_t op;
        const char* text;
        int32_t number;
        const char* value;
        bool passes;
    };
    // Numeric operators put the record's value on the left, so 6 is greater than 5. A leading
    // blank is accepted and "abc" counts as 0. The text operators are sensitive to case, as "ab"
    // in "xABy" shows.
    for (const Case& c : std::vector<Case>{{OpEqual, "", 5, " 5", true},
                                           {OpEqual, "", 0, "abc", true},
                                           {OpNotEqual, "", 5, "6", true},
                                           {OpGreater, "", 5, "6", true},
                                           {OpGreater, "", 5, "5", false},
                                           {OpLess, "", 5, "-1", true},
                                           {OpContains, "AB", 0, "xABy", true},
                                           {OpContains, "ab", 0, "xABy", false},
                                           {OpContains, "", 0, "anything", true},
                                           {OpNotContains, "AB", 0, "xABy", false},
                                           {OpNotContains, "", 0, "xABy", true},
                                           {OpIs, "V1", 0, "V1", true},
                                           {OpIs, "V1", 0, "v1", false},
                                           {OpIsNot, "V1", 0, "V2", true},
                                           {OpIsNot, "", 0, "", true},
                                           {17, "", 0, "", false}}) {
        EXPECT_EQ(RulePasses(TFilterItem{1, 0, c.op, c.text, c.number, 0}, c.value), c.passes)
            << c.op << " '" << c.text << "' " << c.value;
    }

    const std::string t = "10-FEB-2001 10:00:00";
    const auto path = writeRecords("ACT2001045000000.LOG",
                                   {record(12, t, {{1, "VOL1"}, {2, "V1"}}), record(12, t, {{1, "VOL2"}, {2, "V2"}}),
                                    record(20, t, {{1, "VOL3"}, {2, "V1"}}), record(17, t, {{0, "DEV"}})});
    RuleChoices vset;
    vset.VSet = QStringLiteral("V1");
    const TReportList all = generate(7, {path});
    EXPECT_EQ(all.Rows.size(), 3u) << "without a VSET every type-12 and type-20 record";
    // VOL2 falls out for its VSET and the type-17 record because no rule names its type. One
    // volume of each accepted type remains.
    const TReportList v1 = generate(7, {path}, vset);
    ASSERT_EQ(v1.Rows.size(), 2u);
    EXPECT_EQ(v1.Rows[0].Cells[0], QStringLiteral("VOL1"));
    EXPECT_EQ(v1.Rows[1].Cells[0], QStringLiteral("VOL3"));
    // Connector 0 lets the later rule decide alone.
    actlog::TALog log(path);
    // Moves to the first data record, VOL1 with VSET V1, whose fields the rules are then tested
    // against.
    log.ReadDataRecord();
    // The first rule fails, as "V1" is not "NOT", and the second one holds. Joined by "and" the
    // record would be refused, so passing shows that the second result replaced the first.
    const std::vector<TFilterItem> replace = {{12, 2, OpIs, "NOT", 0, ConnectNone}, {12, 1, OpIs, "VOL1", 0, 0}};
    EXPECT_TRUE(RecordPassesRules(replace, 12, log, Earliest, Latest));
    EXPECT_FALSE(RecordPassesRules(replace, 13, log, Earliest, Latest)) << "no rule names the type";
}

// Type and field names come from the dictionary in the log, so the file needs no matching records.
// The word at the start of a rule line comes from the connector of the rule before it, and the
// first line has "where" instead.
TEST_F(AlogReports, DefinitionLinesNameTheFirstFilesTypesAndFields)
{
    const auto path = writeRecords("ACT2001045000000.LOG", {record(29, "10-FEB-2001 10:00:00")});
    const actlog::TALog log(path);
    RuleChoices vset;
    vset.VSet = QStringLiteral("V1");
    EXPECT_EQ(ShowDefinition(1, BuildRules(1, {}), &log, "A", "B"),
              (QStringList{"Generate predefined report: SQL Response Time Summary",
                           "    where SQL_STATEMENT PREPARED is not \"0\"",
                           "           or SQL_END OUTCOME is \"COMMIT\"", "          and SQL_END DATABASE is not \"\"",
                           "    using log records generated from", "          A to B"}));
    // Skips the title line and takes the four rule lines, leaving out the closing lines about the
    // source files.
    EXPECT_EQ(ShowDefinition(7, BuildRules(7, vset), &log, "A", "B").mid(1, 4),
              (QStringList{"    where VOLUME VSET is \"V1\"", "          and VOLUME VOLUME is not \"\"",
                           "           or MOUNT VSET is \"V1\"", "          and MOUNT VOLUME is not \"\""}));
    // A numeric operator prints the item's number without quotes, while a text operator quotes its
    // text. Without a log the type and field names are empty, and only the two blanks that follow
    // them remain.
    EXPECT_EQ(RuleText(&log, TFilterItem{17, 3, OpEqual, "12", 12, 0}), QStringLiteral("DEVICE MOUNTS is equal to 12"));
    EXPECT_EQ(RuleText(nullptr, TFilterItem{17, 3, OpContains, "x", 0, 0}), QStringLiteral("  contains \"x\""));
}

} // namespace
} // namespace arkeo::testing
