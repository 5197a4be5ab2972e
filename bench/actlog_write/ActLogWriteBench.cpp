// Rows per second that the activity-log writer puts into SQLite through the ODBC driver (queue, worker, one
// committed statement per row, log level 3 to a counting window so that the end is seen), against the same insert
// texts committed one by one straight through ODBC, in paired rounds (bench/PairedRounds.h). First bar: 0.8.
#include "actlog/SqlDialect.h"
#include "actlog/actlog2.h"
#include "sim/actlog/ActLogGenerator.h"

#include "bench/PairedRounds.h"
#include "platform/ThreadMessages.h"
#include "platform/tests/TempFolder.h"

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rows = 2000;
// Counted from 1, so this type sits at index 11 both in the flags text and in the dictionary's
// types.
constexpr int EnabledType = 12;
// Written to odbcinst.ini under the name "SQL Server", so a connection string that asks for that
// driver loads the SQLite one.
constexpr const char* DriverPath = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// Counts the commit texts the worker sends.
class CommitCounter
{
public:
    CommitCounter()
    {
        // The callback captures `this`, so the counter must outlive its registration; the
        // destructor ends it before the members are destroyed.
        m_handle = platform::registerWindow([this](const platform::Message& message) {
            // Compares just the 21 characters of the prefix, so whatever follows them in the text
            // doesn't matter. Other log texts are ignored.
            if (std::strncmp(reinterpret_cast<const char*>(message.lParam), "Transaction committed", 21) == 0) {
                std::lock_guard guard(m_lock);
                ++m_count;
                m_changed.notify_all();
            }
        });
    }
    ~CommitCounter() { platform::unregisterWindow(m_handle); }
    platform::WindowHandle handle() const { return m_handle; }
    // Returns only once `count` commits have been counted since the last reset. The condition is
    // tested under the lock before sleeping, so commits that arrive before the call count too.
    void waitFor(int count)
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [&] { return m_count >= count; });
    }
    void reset()
    {
        std::lock_guard guard(m_lock);
        m_count = 0;
    }

private:
    platform::WindowHandle m_handle = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

// Thirty characters, all '0' except index 11, which switches on type 12 alone.
std::string flags()
{
    std::string text(30, '0');
    text[EnabledType - 1] = '1';
    return text;
}

double writerRound(const std::vector<std::string>& messages, CommitCounter& counter, int round)
{
    // A relative name: it lands in the temporary folder because main changes the current directory
    // first.
    const std::string file = "writer" + std::to_string(round) + ".db";
    std::filesystem::remove(file);
    // Must come before the attach, or commits left from the round before would satisfy the wait
    // too early.
    counter.reset();
    char version[44];
    // Each round has a key of its own, 1001 for round 1, and the attach, queue and detach calls of
    // a round must all use the same one.
    const auto key = static_cast<uintptr_t>(1000 + round);
    const auto start = Clock::now();
    ALogDLLAttach(counter.handle(), key, platform::WM_USER, file.c_str(), "qnhost", "u", "p", "local", flags().c_str(),
                  version, 3);
    // The first message is the dictionary, queued ahead of the records it describes.
    for (const std::string& message : messages)
        ALogDLLQueueMessage(key, message.data(), static_cast<int32_t>(message.size()));
    counter.waitFor(Rows + 2); // the table, its index and every row
    // Taken before the detach, so shutting the writer down isn't timed, just as odbcRound leaves
    // out freeing its handles.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    ALogDLLDetach(key);
    return elapsed;
}

double odbcRound(const std::vector<std::string>& setup, const std::vector<std::string>& inserts, int round)
{
    const std::string file = "plain" + std::to_string(round) + ".db";
    std::filesystem::remove(file);
    SQLHENV env = SQL_NULL_HANDLE;
    SQLHDBC dbc = SQL_NULL_HANDLE;
    SQLHSTMT statement = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC wants the version set on the environment before a connection handle is allocated from
    // it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // With autocommit off, a statement is committed only by the SQLEndTran in `run`, which gives
    // one transaction per row as on the writer's side.
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    std::string connection = "DRIVER={SQL Server};UID=u;PWD=p;Server=local;DATABASE=" + file;
    // Connecting is timed here because the writer's round times its attach as well.
    const auto start = Clock::now();
    SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connection.data()), SQL_NTS, nullptr, 0, nullptr,
                     SQL_DRIVER_NOPROMPT);
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement);
    const auto run = [&](const std::string& sql) {
        // SQLExecDirect takes a pointer to non-const text, so it gets a copy.
        std::string text = sql;
        if (!SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)))
            std::fprintf(stderr, "refused: %s\n", sql.c_str());
        // Closes any open cursor but keeps the handle, so one statement serves all the texts.
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
    };
    for (const std::string& sql : setup)
        run(sql);
    for (const std::string& sql : inserts)
        run(sql);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // ODBC requires this order: statement, disconnect, connection, environment.
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return elapsed;
}

} // namespace

int main()
{
    TempFolder folder;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // driver manager reads it. Both files and the two variables must be in place before the first
    // ODBC call.
    std::ofstream(folder / "odbcinst.ini") << "[SQL Server]\nDriver=" << DriverPath << "\n";
    std::ofstream(folder / "odbc.ini") << "";
    ::setenv("ODBCSYSINI", folder.path().c_str(), 1);
    ::setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
    std::filesystem::current_path(folder.path());

    const actloggen::Dictionary dictionary = actloggen::sampleDictionary();
    actloggen::Generator generator(5, dictionary);
    std::vector<std::string> messages = {actloggen::dictionaryMessage(dictionary)};
    actlog2::TableShape shape;
    // The shape is copied from the same dictionary that the writer receives as its first message,
    // so both sides work from the same field names, types and lengths.
    shape.name = dictionary.types[EnabledType - 1].name;
    for (const auto& field : dictionary.header.fields)
        shape.header.push_back({field.name, field.type, field.length});
    for (const auto& field : dictionary.types[EnabledType - 1].fields)
        shape.fields.push_back({field.name, field.type, field.length});
    std::vector<std::string> inserts;
    for (int i = 0; i < Rows; ++i) {
        // Each record goes both to the writer as a message and to the baseline as finished insert
        // text, so the two sides store the same data. Building the texts here keeps that work out
        // of the baseline's time.
        const actloggen::Record record = generator.next(EnabledType);
        messages.push_back(actloggen::recordMessage(record));
        inserts.push_back(
            actlog2::insertText(actlog2::Dialect::SQLite, shape, i, "qnhost", record.header, record.body));
    }
    // The table must come first, since the index is made on it.
    const std::vector<std::string> setup = {actlog2::createTableText(actlog2::Dialect::SQLite, shape),
                                            actlog2::createIndexText(actlog2::Dialect::SQLite, shape)};

    CommitCounter counter;
    // Shared by both functions and raised on each call, so no two calls get the same number, and
    // the keys and database names don't repeat.
    int round = 0;
    const bench::PairedRuns runs = bench::runPairs(
        5, [&] { return writerRound(messages, counter, ++round); }, [&] { return odbcRound(setup, inserts, ++round); });
    const bench::Spread writer = bench::spreadOf(runs.library);
    const bench::Spread plain = bench::spreadOf(runs.baseline);
    // For example, a writer round of 0.5 s against 0.4 s for straight ODBC gives 0.8, just enough
    // for exit code 0.
    const bench::Spread ratio = bench::spreadOf(runs.speedRatios());
    std::printf("writer: %.0f rows/s; straight ODBC: %.0f rows/s (medians of %zu rounds, %d rows each)\n",
                Rows / writer.median, Rows / plain.median, runs.library.size(), Rows);
    std::printf("writer / straight ODBC speed: %.3f (low %.3f, high %.3f); first bar 0.8\n", ratio.median, ratio.low,
                ratio.high);
    // Steps out of the temporary folder before `folder` is destroyed at the end of main.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    return ratio.median >= 0.8 ? 0 : 1;
}
