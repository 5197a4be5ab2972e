// The generation of an activity-log report: the records of the chosen files, read in turn, pass the selection
// rules and the record program, run the column programs, and make the report's rows by the table's driver (one
// row per record with totals, one per key, or one per hour of the day).
//
// Threading: one thread; the window runs it on the GUI thread, processing events between records.
#pragma once

#include "reports/AlogPrograms.h"
#include "reports/AlogReportList.h"
#include "reports/AlogRules.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace actlog {
class TALog;
}

namespace arkeo {

//! What the generation tells whoever shows its progress.
class TGenerationProgress
{
public:
    virtual ~TGenerationProgress() = default;
    virtual void started() {}
    //! A file is opened: its name and size in bytes.
    virtual void fileOpened(const QString& /*name*/, int64_t /*size*/) {}
    //! Every 100th record: the position in the open file; false stops the reading (the rows so far stay).
    virtual bool keepGoing(int64_t /*position*/) { return true; }
    virtual void finished() {}
};

//! The data records of a list of files, each file read with its own dictionary.
class TRecordFeed
{
public:
    TRecordFeed(QStringList files, TGenerationProgress& progress);
    ~TRecordFeed();
    TRecordFeed(const TRecordFeed&) = delete;
    TRecordFeed& operator=(const TRecordFeed&) = delete;

    //! Reads the next data record whose body could be read; false when every file has been read or the reading
    //! was stopped. Raises ConversionError for a record whose type is not a number.
    bool NextRecord(int32_t& type);
    const actlog::TALog* log() const { return m_log.get(); }
    int FileIndex() const { return m_fileIndex; }
    bool Cancelled() const { return m_cancelled; }

private:
    bool openNextFile();

    QStringList m_files;
    TGenerationProgress& m_progress;
    std::unique_ptr<actlog::TALog> m_log;
    int m_fileIndex = 0;
    int64_t m_recordCount = 0;
    bool m_started = false;
    bool m_done = false;
    bool m_cancelled = false;
};

class TAlogGenerator
{
public:
    //! `startKey` and `endKey` bound the records' log times (LogTimeSortKey form).
    TAlogGenerator(const TReportTable& table, std::vector<TFilterItem> rules, int64_t startKey, int64_t endKey);
    ~TAlogGenerator();

    enum class Outcome
    {
        Done,
        NewFailed, //!< line values for a new key could not be allocated; the report has no rows
    };

    //! Sets the list's columns up and fills its rows. Raises ConversionError from a column program or a record;
    //! the rows written so far stay.
    Outcome Run(TRecordFeed& feed, TReportList& list);

    const TReportTable& table() const { return m_table; }

private:
    class Fields;
    bool admitted(TRecordFeed& feed, int32_t type);
    void prepareColumns(TReportList& list);
    void summaryReport(TRecordFeed& feed, TReportList& list);
    Outcome distributionReport(TRecordFeed& feed, TReportList& list);
    void hourlyReport(TRecordFeed& feed, TReportList& list);
    //! The next record that passes the rules and is not skipped, after column 1's program has run on the
    //! scratch line; `key` is the text that program loaded last. False after the last record.
    bool nextKeyed(TRecordFeed& feed, TLineVals& scratch, std::string& key);
    //! Columns 2 to n run on the line values.
    void runOtherColumns(TLineVals& line);
    //! A row's cells 2 to n from the line values, by kind.
    void writeLine(TReportRow& row, const TLineVals& line) const;

    const TReportTable& m_table;
    std::vector<TFilterItem> m_rules;
    int64_t m_startKey;
    int64_t m_endKey;
    std::unique_ptr<Fields> m_fields;
    TInterpreter m_interpreter;
};

} // namespace arkeo
