// Arbitrary messages through the worker's message path in the SQLite dialect: every statement the worker builds
// must be exactly one statement that an in-memory SQLite database reads without a syntax error.
//
// The input is split into messages at each "\xff\xff"; the sample dictionary goes first, so that records reach
// the statement builders.
#include "actlog/TALogThrd.h"
#include "sim/actlog/ActLogGenerator.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

class InMemorySQLite final : public actlog2::Database
{
public:
    InMemorySQLite() { sqlite3_open(":memory:", &m_db); }
    ~InMemorySQLite() override { sqlite3_close(m_db); }

    void connect(const actlog2::ConnectSettings&) override {}
    std::string dbmsName() override { return "SQLite"; }
    void execute(const std::string& sql) override
    {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        const int result = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail);
        if (result != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(m_db);
            if (message.find("syntax error") != std::string::npos ||
                message.find("unrecognized") != std::string::npos) {
                std::fprintf(stderr, "syntax error in: %s\n%s\n", sql.c_str(), message.c_str());
                std::abort();
            }
            throw actlog2::DriverError(message);
        }
        if (tail != nullptr && *tail != '\0') {
            std::fprintf(stderr, "more than one statement: %s\n", sql.c_str());
            std::abort();
        }
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    }
    void commit() override {}
    void rollback() override {}
    std::vector<std::string> tableNames() override { return {}; }
    void disconnect() noexcept override {}

private:
    sqlite3* m_db = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    actlog2::TALogThrd worker(actlog2::AttachSettings{"u", "p", "dns'name", "db", "server"},
                              std::make_unique<InMemorySQLite>());
    worker.setRecordTypeFlags(std::string(255, '1'));
    worker.Connect();
    const std::string dictionary = actloggen::dictionaryMessage(actloggen::sampleDictionary());
    worker.processMessage(std::vector<char>(dictionary.begin(), dictionary.end()));
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find("\xff\xff", start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view message = input.substr(start, end - start);
        worker.processMessage(std::vector<char>(message.begin(), message.end()));
        start = end + 2;
    }
    return 0;
}
