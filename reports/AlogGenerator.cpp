/*
 * Reads log records one after another and turns them into report rows. TRecordFeed hides the file
 * boundaries and reports progress; TAlogGenerator pulls records from it, drops those that the
 * rules or the record program refuse, and runs the column programs on the rest. The summary driver
 * writes a row as each record arrives, while the distribution and hourly drivers gather values per
 * key or hour and write their rows at the end. The drivers share one interpreter, whose Line
 * pointer must be set to the right values before a column program runs.
 */
#include "reports/AlogGenerator.h"

#include "reports/actlog/TALog.h"

#include <QFileInfo>

#include <map>
#include <new>

namespace arkeo {

// --- the files' records ----------------------------------------------------------------------------------------

namespace {
constexpr int64_t ProgressEvery = 100;
}

TRecordFeed::TRecordFeed(QStringList files, TGenerationProgress& progress)
    : m_files(std::move(files)), m_progress(progress)
{
}

// Balances started() when a feed is dropped midway, for instance after an exception. A feed never
// read sent no started(), and one read to its end has already sent finished(), so neither reports
// here.
TRecordFeed::~TRecordFeed()
{
    if (m_started && !m_done)
        m_progress.finished();
}

// Opens files until one has record types and data left, and returns false when the list is used
// up. Files passed over are still announced to the progress. The index moves on before the open,
// so FileIndex() is 1 while the first file is being read.
bool TRecordFeed::openNextFile()
{
    m_log.reset();
    while (m_fileIndex < m_files.size()) {
        const QString path = m_files[m_fileIndex++];
        auto log = std::make_unique<actlog::TALog>(path.toStdString());
        m_progress.fileOpened(QFileInfo(path).fileName(), log->FileSize());
        if (log->TypeCount() > 0 && !log->AtEnd()) {
            m_log = std::move(log);
            return true;
        }
    }
    return false;
}

bool TRecordFeed::NextRecord(int32_t& type)
{
    if (m_done)
        return false;
    if (!m_started) {
        m_started = true;
        m_recordCount = 0;
        m_progress.started();
    }
    for (;;) {
        if ((!m_log || m_log->AtEnd()) && !openNextFile()) {
            // Set before finished() is called, so the destructor will not send it a second time.
            m_done = true;
            m_progress.finished();
            return false;
        }
        // The count runs on across files and includes records whose body cannot be read. The
        // progress is asked before the 100th, 200th and so on is read, so a stop at the first
        // question leaves 99 records read.
        if (++m_recordCount % ProgressEvery == 0 && !m_progress.keepGoing(m_log->CurrentPos())) {
            // After a stop log() returns null, while the rows already made stay in the list.
            m_log.reset();
            m_cancelled = m_done = true;
            m_progress.finished();
            return false;
        }
        const actlog::TALog::DataRecord record = m_log->ReadDataRecord();
        // A record without a readable body is passed over; the loop then tests for the end of the
        // file again before the next read.
        if (record.bodyRead) {
            type = record.type;
            return true;
        }
    }
}

// --- the drivers -----------------------------------------------------------------------------------------------

//! The fields of the feed's record just read.
class TAlogGenerator::Fields final : public TRecordFields
{
public:
    // Null until the first record is admitted, and set anew for each record, because the feed
    // replaces its log object when it moves to another file.
    const actlog::TALog* log = nullptr;
    std::string_view field(int32_t definition, int32_t position) const override
    {
        return log ? log->FieldValueView(definition, position) : std::string_view();
    }
};

// The table is kept by reference and must outlive the generator. The interpreter is built on
// *m_fields, so m_fields has to stay declared before m_interpreter.
TAlogGenerator::TAlogGenerator(const TReportTable& table, std::vector<TFilterItem> rules, int64_t startKey,
                               int64_t endKey)
    : m_table(table), m_rules(std::move(rules)), m_startKey(startKey), m_endKey(endKey),
      m_fields(std::make_unique<Fields>()), m_interpreter(*m_fields)
{
}

// Defined here, where Fields is a complete type, as the unique_ptr needs that to delete it.
TAlogGenerator::~TAlogGenerator() = default;

TAlogGenerator::Outcome TAlogGenerator::Run(TRecordFeed& feed, TReportList& list)
{
    // The drivers point the interpreter at their own line values; nothing points there once they have gone.
    struct Detach
    {
        TInterpreter& interpreter;
        // Runs on every way out of Run, including an exception from a column program, which would
        // otherwise leave pointers to destroyed locals.
        ~Detach()
        {
            interpreter.Line = nullptr;
            interpreter.Totals = nullptr;
        }
    } detach{m_interpreter};
    prepareColumns(list);
    switch (m_table.Driver) {
    case ReportDriver::Summary:
        summaryReport(feed, list);
        return Outcome::Done;
    case ReportDriver::Distribution:
        return distributionReport(feed, list);
    case ReportDriver::Hourly:
        hourlyReport(feed, list);
        return Outcome::Done;
    }
    return Outcome::Done;
}

// Table column 0 holds the record program and is not shown, so table column c becomes list column
// c - 1. That shift recurs wherever cells are written.
void TAlogGenerator::prepareColumns(TReportList& list)
{
    list.Columns.clear();
    list.Rows.clear();
    for (int c = 1; c <= m_table.visibleColumns(); ++c) {
        const TRepColumn& column = m_table.Columns[size_t(c)];
        list.Columns.push_back({QString::fromStdString(column.Caption), column.Kind, 0, c != 1});
    }
}

// The rules come first, so a record they refuse never reaches the record program and cannot change
// the accumulators or keys it keeps. A record that sets the skip flag is refused as well.
bool TAlogGenerator::admitted(TRecordFeed& feed, int32_t type)
{
    m_fields->log = feed.log();
    if (!m_fields->log || !RecordPassesRules(m_rules, type, *m_fields->log, m_startKey, m_endKey))
        return false;
    return !m_interpreter.RunRecordProgram(m_table.Columns.front().Program);
}

void TAlogGenerator::summaryReport(TRecordFeed& feed, TReportList& list)
{
    TLineVals line;
    TLineVals totals;
    m_interpreter.Line = &line;
    m_interpreter.Totals = &totals;
    // Works through the Totals pointer, so it has to follow the assignment above.
    m_interpreter.ResetTotals();
    m_interpreter.ResetLine(m_table, line);
    const int n = m_table.visibleColumns();
    int32_t type = 0;
    while (feed.NextRecord(type)) {
        if (!admitted(feed, type))
            continue;
        const size_t rowIndex = list.Rows.size();
        list.addRow();
        // Each row starts from fresh values, also clearing whatever the record program wrote to
        // the line. Columns then run from left to right, so a program can use the results of those
        // before it.
        m_interpreter.ResetLine(m_table, line);
        for (int c = 1; c <= n; ++c) {
            const TRepColumn& column = m_table.Columns[size_t(c)];
            m_interpreter.RunProgram(column.Program, c);
            TReportRow& row = list.Rows[rowIndex];
            if (column.Kind == KindNumber) {
                row.Cells[c - 1] = formatValue(column.Format, valueNumber(line[size_t(c)]));
                row.Values[size_t(c - 1)] = valueNumber(line[size_t(c)]);
            } else {
                // For the other kinds the cell shows the operand the program loaded last, not the
                // line value, and the row's numeric value is left alone.
                const TValue& loaded = m_interpreter.OperandRegister;
                const std::string* text = std::get_if<std::string>(&loaded);
                row.Cells[c - 1] = text ? QString::fromUtf8(text->data(), qsizetype(text->size()))
                                        : QString::fromStdString(valueText(loaded));
            }
        }
    }
    // Taken before the blank row and the totals row are added, so that averages divide by records
    // only.
    const int dataRows = int(list.Rows.size());
    list.addRow(); // the empty row
    TReportRow& totalsRow = list.addRow();
    totalsRow.Totals = true;
    totalsRow.Cells[0] = QString::fromLatin1(ReportTotalsText);
    for (int c = 2; c <= n; ++c) {
        const TRepColumn& column = m_table.Columns[size_t(c)];
        const TotalStep total = totalStepOf(column.Program);
        QString text = QStringLiteral(" ");
        // A sum of 30 over 4 rows gives an average of 7.5. With no rows an average stays blank
        // instead of dividing by zero, while a plain total is still formatted.
        if (total.present && !(total.average && dataRows == 0)) {
            const double sum = valueNumber(totals[size_t(c)]);
            text = formatValue(column.Format, total.average ? sum / dataRows : sum);
        }
        totalsRow.Cells[c - 1] = text;
    }
    m_interpreter.Line = nullptr;
    m_interpreter.Totals = nullptr;
}

// Starts at column 2 because the caller puts the key or the hour in the first cell. Numbers and
// spans also store their raw value, a span in days, beside the formatted text.
void TAlogGenerator::writeLine(TReportRow& row, const TLineVals& line) const
{
    for (int c = 2; c <= m_table.visibleColumns(); ++c) {
        const TRepColumn& column = m_table.Columns[size_t(c)];
        const TValue& value = line[size_t(c)];
        switch (column.Kind) {
        case KindNumber:
            row.Cells[c - 1] = formatValue(column.Format, valueNumber(value));
            row.Values[size_t(c - 1)] = valueNumber(value);
            break;
        case KindSpan:
            row.Cells[c - 1] = formatSpan(valueNumber(value));
            row.Values[size_t(c - 1)] = valueNumber(value);
            break;
        default:
            row.Cells[c - 1] = formatValue(column.Format, valueText(value));
            break;
        }
    }
}

bool TAlogGenerator::nextKeyed(TRecordFeed& feed, TLineVals& scratch, std::string& key)
{
    int32_t type = 0;
    while (feed.NextRecord(type)) {
        if (!admitted(feed, type))
            continue;
        // Set again for each record, since runOtherColumns leaves Line at the values of the
        // previous key or hour. The scratch line keeps column 1's results out of those.
        m_interpreter.Line = &scratch;
        m_interpreter.RunProgram(m_table.Columns[1].Program, 1);
        key = valueText(m_interpreter.OperandRegister);
        return true;
    }
    return false;
}

// The line is not reset here, so adding programs build up over all records that share it.
void TAlogGenerator::runOtherColumns(TLineVals& line)
{
    m_interpreter.Line = &line;
    for (int c = 2; c <= m_table.visibleColumns(); ++c)
        m_interpreter.RunProgram(m_table.Columns[size_t(c)].Program, c);
}

TAlogGenerator::Outcome TAlogGenerator::distributionReport(TRecordFeed& feed, TReportList& list)
{
    struct KeyLine
    {
        std::string key; //!< the first spelling met
        TLineVals line;
    };
    // By the key without regard to case: rows come out in that order.
    std::map<std::string, std::unique_ptr<KeyLine>> keys;
    TLineVals scratch;
    m_interpreter.ResetLine(m_table, scratch);
    std::string key;
    while (nextKeyed(feed, scratch, key)) {
        // "Disk1" and "DISK1" fold to the same entry and share one line. A new key yields a null
        // pointer, which is the sign to create its line below.
        auto& entry = keys[foldedKey(key)];
        if (!entry) {
            try {
                entry = std::make_unique<KeyLine>();
            } catch (const std::bad_alloc&) {
                m_interpreter.Line = nullptr;
                // No row has been written yet, as rows are made only after the last record, so the
                // list holds just its columns.
                return Outcome::NewFailed;
            }
            entry->key = key;
            m_interpreter.ResetLine(m_table, entry->line);
        }
        runOtherColumns(entry->line);
    }
    m_interpreter.Line = nullptr;
    for (const auto& [folded, entry] : keys) {
        TReportRow& row = list.addRow();
        row.Cells[0] = QString::fromStdString(entry->key);
        writeLine(row, entry->line);
    }
    return Outcome::Done;
}

void TAlogGenerator::hourlyReport(TRecordFeed& feed, TReportList& list)
{
    // All 24 lines exist from the start, so an hour without records still gets its row, with its
    // initial values.
    std::array<TLineVals, 24> hours;
    for (TLineVals& line : hours)
        m_interpreter.ResetLine(m_table, line);
    TLineVals scratch;
    m_interpreter.ResetLine(m_table, scratch);
    std::string time;
    while (nextKeyed(feed, scratch, time)) {
        // The hour of a log time "dd-MON-yyyy hh:mm:ss".
        const std::optional<double> hour = time.size() >= 14 ? readNumber(time.substr(12, 2)) : std::nullopt;
        // A time ending in "13:45:10" gives 13 and goes to hours[13]. Text that is no number, a
        // fraction or a value outside 0 to 23 would not be a valid index, so such a record is left
        // out.
        if (!hour || *hour < 0 || *hour > 23 || *hour != int(*hour))
            continue;
        runOtherColumns(hours[size_t(*hour)]);
    }
    m_interpreter.Line = nullptr;
    for (int hour = 0; hour < 24; ++hour) {
        TReportRow& row = list.addRow();
        // Hour 7 gives "07:00-07:59"; the one argument fills both places.
        row.Cells[0] = QStringLiteral("%1:00-%1:59").arg(hour, 2, 10, QLatin1Char('0'));
        writeLine(row, hours[size_t(hour)]);
    }
}

} // namespace arkeo
