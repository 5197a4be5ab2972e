// The relational-database requests end to end: console clients signed on through the whole server to the
// simulated storage manager ask for its database names, open database sessions, run SQL through the SQLite ODBC
// driver and cancel and close their sessions; the storage manager's session count follows every event.
//
// The driver manager reads the test's own data sources ($ODBCSYSINI); the data source is named like QN1's DNS
// name, and the SQLite driver takes the database name as a file in the working folder. QN2 reaches the same
// simulated storage manager under a DNS name that no data source has. Where a driver that checks passwords is
// needed, the simulated storage manager is reached at 127.0.0.2, the data source of that name leads to a
// PostgreSQL cluster of the test's own, and the storage manager's accounts are the database's.
#include "ServerHarness.h"

#include "server/links/odbc/QDDBThread.h"
#include "server/links/odbc/QDRecords.h"
#include "server/links/odbc/QVRODBC.h"
#include "server/links/odbc/TQDThreadList.h"
#include "server/links/odbc/tests/OdbcTestSupport.h"
#include "server/links/odbc/tests/PostgreSQLCluster.h"
#include "server/qnbinding/QnLibraryApi.h"
#include "sim/qnsim/Server.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <random>

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

// Upper bound of a single wait. Polls and receives return as soon as they succeed, so the length
// costs time just when something is missing, and it leaves room for slow machines.
constexpr auto ReplyWait = 20s;

//! The driver manager's files in a folder of the test program's own, which is also the working folder.
class ServerOdbcFiles final : public ::testing::Environment
{
public:
    // Runs before the first test, so the data sources are in place before a connection makes the
    // driver manager read them. ODBCINI names a file that is not written here, which keeps the
    // developer's own user data sources out of the tests. The SQLite source's Timeout is in
    // milliseconds: a statement waits up to 100 s for a locked file, well beyond ReplyWait, so a
    // query blocked by HeldLock stays blocked instead of failing with a busy error.
    void SetUp() override
    {
        const std::filesystem::path& folder = m_folder.path();
        std::ofstream(folder / "odbcinst.ini") << "[SQLite3 e2e]\nDriver=" << SQLiteDriverPath << "\nDontDLClose=1\n"
                                               << "[PostgreSQL e2e]\nDriver=" << PostgreSQLDriverPath << "\n";
        // Without StepAPI a failing row fails the whole execution instead of its row.
        std::ofstream(folder / "odbc.ini")
            << "[127.0.0.1]\nDriver=SQLite3 e2e\nStepAPI=1\nTimeout=100000\n"
            << "[127.0.0.2]\nDriver=PostgreSQL e2e\nServername=127.0.0.1\nPort=" << postgreSQLPort() << "\n";
        ::setenv("ODBCSYSINI", folder.c_str(), 1);
        ::setenv("ODBCINI", (folder / "user-odbc.ini").c_str(), 1);
        // A relative database name such as arkdb1 must mean the same file to the test, which
        // creates it, and to the driver inside the server, which opens it. Both run in this
        // process and share its working folder.
        std::filesystem::current_path(folder);
    }
    // Steps out of the folder first, so that the process does not still stand in it when m_folder
    // is destroyed.
    void TearDown() override { std::filesystem::current_path(std::filesystem::temp_directory_path()); }

    //! The port of the PostgreSQL data source; the driver manager reads its files once, so it is fixed here.
    static uint16_t postgreSQLPort()
    {
        // The static is initialised on the first call, so the port written to odbc.ini and the
        // port given to the cluster later are the same one. A second call to freeLoopbackPort
        // could return another.
        static const uint16_t port = freeLoopbackPort();
        return port;
    }

private:
    TempFolder m_folder;
};

// Registration happens during static initialisation, before main runs the tests. GoogleTest takes
// ownership of the environment, so nothing here deletes it; the variable exists just for its
// initialiser.
[[maybe_unused]] const auto* const s_odbc = ::testing::AddGlobalTestEnvironment(new ServerOdbcFiles);

// Copies the record exactly as it lies in memory, in the host's byte order. This holds only for
// plain records without pointers, whose layout is also their layout on the wire.
template <typename Record> std::vector<std::byte> asBytes(const Record& record)
{
    const auto* first = reinterpret_cast<const std::byte*>(&record);
    return std::vector<std::byte>(first, first + sizeof record);
}

std::vector<std::byte> namesRequest(uint16_t formId)
{
    return asBytes(TMsgHeader{MT_QDNAMES, 0, formId});
}

std::vector<std::byte> connectRequest(uint16_t formId, int32_t operation, int32_t token, std::string_view database)
{
    // The braces zero the whole record first, so the bytes of the database field behind a short
    // name are not left to chance. A connect passes token 0, a disconnect the token of the session
    // to close.
    TQDConnectRec request{};
    request.Header = TMsgHeader{MT_QDCONNECT, 0, formId};
    request.Operation = operation;
    request.Token = token;
    setFieldText(request.Database, database);
    return asBytes(request);
}

// The SQL text follows the fixed record directly and ends with a zero byte. For "SELECT 1" the
// record grows by 8 + 1 = 9 bytes.
std::vector<std::byte> sqlRequest(uint16_t formId, int32_t token, std::string_view sql, int32_t kind = 0,
                                  int32_t rowLimit = 0)
{
    std::vector<std::byte> bytes = asBytes(TQDRequestRec{TMsgHeader{MT_QDREQUEST, 0, formId}, kind, token, rowLimit});
    const size_t head = bytes.size();
    // The bytes added by resize are zero, so the one that the copy below does not overwrite is the
    // terminator.
    bytes.resize(head + sql.size() + 1);
    std::memcpy(bytes.data() + head, sql.data(), sql.size());
    return bytes;
}

std::vector<std::byte> cancelRequest(uint16_t formId, int32_t token)
{
    return asBytes(TQDCancelRec{TMsgHeader{MT_QDCANCEL, 0, formId}, 0, token});
}

bool isDatabaseRecord(const hgconsole::Record& record)
{
    if (record.empty())
        return false;
    const auto type = std::to_integer<uint8_t>(record[0]);
    // The type is the first byte of a record. The range test relies on the relational-database
    // types being numbered without foreign types between MT_QDNAMES and MT_QDCANCEL; a new type
    // placed between them would be taken for one of these replies.
    return type >= MT_QDNAMES && type <= MT_QDCANCEL;
}

// The number in bytes 4 to 7, directly behind the header, is where these replies carry their
// status or error code; 0 means success. A record shorter than 8 bytes also yields 0, so a test
// that expects success should check the size or sequence as well.
int32_t codeOf(const hgconsole::Record& record)
{
    int32_t code = 0;
    if (record.size() >= 8)
        std::memcpy(&code, record.data() + 4, sizeof code);
    return code;
}

// The message starts at byte 8, behind the code, and is read up to its zero byte. An error record
// is therefore 8 + text length + 1 bytes long, which the test of refused connects checks as 9 +
// strlen. A record of 8 bytes or fewer has no text.
std::string errorText(const hgconsole::Record& record)
{
    return record.size() > 8 ? std::string(reinterpret_cast<const char*>(record.data()) + 8) : std::string();
}

struct Names
{
    int32_t status = -1;
    std::vector<std::string> names;
    // Size of the whole reply, kept so that a test can check the layout and not just the decoded
    // names.
    size_t length = 0;
};

// The count in the head is not taken on trust: decoding stops at the first entry that would reach
// past the end of the record, so a count that is too high shows up as missing names instead of a
// read beyond the buffer.
Names decodeNames(const hgconsole::Record& record)
{
    Names names;
    names.length = record.size();
    const auto head = readRecord<TQDNamesRec>(record);
    names.status = head.Status;
    for (int32_t i = 0; i < head.Count; ++i) {
        // With the 12-byte head and 37-byte entries that the tests expect, entry 3 starts at 12 +
        // 3 * 37 = 123 and ends at 160, the full length of a reply with four names.
        const size_t at = sizeof head + static_cast<size_t>(i) * sizeof(TQDNameEntry);
        if (at + sizeof(TQDNameEntry) > record.size())
            break;
        TQDNameEntry entry{};
        // Copied out because the entries are packed behind each other and need not be aligned for
        // TQDNameEntry.
        std::memcpy(&entry, record.data() + at, sizeof entry);
        names.names.emplace_back(fieldText(entry.Name));
    }
    return names;
}

//! The entries of a reply piece of an SQL request: column number, SQL type, size and text.
struct Entry
{
    int32_t column;
    int32_t size;
    std::string text;
};

// Entries have no fixed size: each is a header followed by a zero-terminated text, so one can be
// found only by walking over those before it. The walk is led by the length of the piece, not by
// the head's ColumnCount, which is 0 in a piece that holds only descriptions.
std::vector<Entry> entriesOf(const hgconsole::Record& piece)
{
    std::vector<Entry> entries;
    size_t at = sizeof(TQDReplyRec);
    while (at + sizeof(TQDEntryHeader) <= piece.size()) {
        TQDEntryHeader head{};
        std::memcpy(&head, piece.data() + at, sizeof head);
        at += sizeof head;
        const auto* text = reinterpret_cast<const char*>(piece.data() + at);
        // The search for the terminator is bounded by the bytes left in the piece, so a text
        // without one does not lead the walk out of the record.
        const size_t length = ::strnlen(text, piece.size() - at);
        entries.push_back(Entry{head.ColumnNumber, head.Size, std::string(text, length)});
        at += length + 1;
    }
    // Fails in both directions: a text without its terminator leaves the position one past the
    // end, and stray bytes too few for another header leave it short of the end.
    EXPECT_EQ(at, piece.size()) << "the entries end with the piece";
    return entries;
}

uint8_t sequenceOf(const hgconsole::Record& record)
{
    return readHeader(record).Sequence;
}

// The sequence numbers show the shape of a result. No rows give SEQ_ONLY; one row gives SEQ_FIRST
// with the column descriptions and SEQ_LAST with the row; further rows put SEQ_NEXT in between.
std::vector<uint8_t> sequencesOf(const std::vector<hgconsole::Record>& pieces)
{
    std::vector<uint8_t> sequences;
    for (const auto& piece : pieces)
        sequences.push_back(sequenceOf(piece));
    return sequences;
}

//! What a test changes in the site, the definitions and the server's waits.
struct Options
{
    // Lines the list command prints. The first is a heading that must not turn up as a database;
    // the last is listed like the others but lies in a folder that does not exist, so connecting
    // to it gets past the name check and fails in the driver.
    std::vector<std::string> listed{"Directory ARKDB:*.DBS:", "arkdb1", "arkdb2", "arkdb3", "missing/arkdb4"};
    std::chrono::milliseconds listDelay{0}; //!< a pause in the list command before its last name
    // Text, because it is written to the registry as a string.
    std::string maxSessions = "10";
    Timing::Duration dbListWait{10000};
    // Ten minutes, so that no session times out in the tests that do not set a shorter time.
    Timing::Duration idleTimeout{600000};
    std::string host = "127.0.0.1";    //!< where the simulated storage manager listens: QN1's DNS name
    std::string qn2Host = "localhost"; //!< QN2's DNS name
};

// A test calls start once, then client for each console, then the static helpers, which send one
// request and read its replies from that console. Replies are matched by form id, while the
// session count, the log and the session lists are read straight from the server in the same
// process.
class DatabaseEndToEnd : public ServerHarness
{
protected:
    // The order follows the connections: the consoles go first, then the server, and last the
    // simulator that the server's monitoring sessions are connected to. GoogleTest calls this
    // after a skipped or failed SetUp too, when start may not have run and there is no simulator.
    void TearDown() override
    {
        clients.clear();
        ServerHarness::TearDown();
        if (m_simulator)
            m_simulator->stop();
    }

    // The simulator must be started first, since its port is known only then and goes into the
    // registry; the registry must be complete before the server starts, as the monitoring sessions
    // sign on with those values.
    void start(const Options& options = Options())
    {
        qnsim::Site site;
        site.accounts.push_back({"MONITOR", "monpw", "SYSTEM", "SYSFS", "PRIMARY1", "Monitoring session."});
        site.accounts.push_back({"ADMIN", "secret", "SYSTEM", "SYSFS", "PRIMARY1", "Welcome."});
        site.accounts.push_back({"OTHER", "other", "SYSTEM", "SYSFS", "PRIMARY1", "Welcome."});
        qnsim::ScriptedCommand list;
        list.line = "run DBNLIST";
        for (size_t i = 0; i < options.listed.size(); ++i) {
            // The pause goes before the last line, so the command has already produced output but
            // is not finished. With five lines the steps are four lines, the delay and the fifth
            // line.
            if (i + 1 == options.listed.size() && options.listDelay.count() > 0)
                list.steps.push_back({qnsim::StepKind::Delay, {}, false, options.listDelay});
            list.steps.push_back({qnsim::StepKind::Line, options.listed[i], false, 0ms});
        }
        site.commands.push_back(list);
        m_simulator = std::make_unique<qnsim::Server>(site, qnsim::ServerOptions{0, options.host, nullptr});
        ASSERT_TRUE(m_simulator->start().ok());

        // Both names lead to the same simulator and port and differ only in their DNS name, which
        // is what selects the ODBC data source.
        for (const char* name : {"QN1", "QN2"}) {
            const std::string key = serverKey(std::string("QNList\\") + name);
            registry->writeString(key, "DNSName", name == std::string("QN1") ? options.host : options.qn2Host);
            registry->writeString(key, "DAZEVPort", std::to_string(m_simulator->port()));
            registry->writeString(key, "Account", "MONITOR");
            registry->writeString(key, "Password", "monpw");
            registry->writeString(key, "ReconnectInterval", "0");
            registry->writeString(key, "MaxQDSessions", options.maxSessions);
        }

        Timing timing = fastTiming();
        timing.dbListWait = options.dbListWait;
        timing.qdStartPause = 1ms;
        timing.qdIdleTimeout = options.idleTimeout;
        timing.qdRetry = 1ms;
        startListening(timing, makeQnLibraryApi());
        // Tests begin only when both monitoring sessions are up, so a later failure is not a
        // matter of start-up timing.
        ASSERT_TRUE(signedOn({"QN1", "QN2"})) << "the monitoring sessions did not sign on";
    }

    // The returned pointer does not own the console; it stays valid until clients is cleared, also
    // when further consoles are added, because the vector holds pointers. It is null when the
    // connection fails. A refused sign-on is recorded as a failure, but the console is still
    // returned.
    hgconsole::ConsoleTestClient* client(std::string_view account = "ADMIN", std::string_view password = "secret",
                                         std::string_view qnName = "QN1")
    {
        auto connected = connect();
        if (!connected)
            return nullptr;
        connected->sendSignon(1, account, password, qnName);
        auto reply = connected->receiveReply(1, ReplyWait);
        EXPECT_TRUE(reply && readRecord<TSignonRec>(reply->pieces.at(0)).Op == SIGNON_OK);

        clients.push_back(std::move(connected));
        return clients.back().get();
    }

    int16_t sessionCount(const char* name = "QN1") const
    {
        return context->QNThreadList.findByName(name)->QDSessionCount.load();
    }
    // The count is changed by the server's own threads, so tests poll for a value instead of
    // reading it once after an event that has no reply.
    bool countBecomes(int16_t value) const
    {
        return waitUntil([&] { return sessionCount() == value; }, ReplyWait);
    }

    //! The next relational-database record the client receives (other records, such as pushes, are passed over).
    static std::optional<hgconsole::Record> nextDatabaseRecord(hgconsole::ConsoleTestClient& console)
    {
        // The deadline covers the whole search, so a steady stream of pushes cannot keep the loop
        // alive. If no record comes at all, the search ends at once without a result.
        const auto deadline = std::chrono::steady_clock::now() + ReplyWait;
        while (std::chrono::steady_clock::now() < deadline) {
            auto record = console.receiveRecord(ReplyWait);
            if (!record)
                return std::nullopt;
            if (isDatabaseRecord(*record))
                return record;
        }
        return std::nullopt;
    }

    //! Sends the request and returns its one reply.
    static hgconsole::Record exchange(hgconsole::ConsoleTestClient& console, const std::vector<std::byte>& request)
    {
        EXPECT_EQ(console.send(request), 0);
        auto reply = nextDatabaseRecord(console);
        EXPECT_TRUE(reply) << "no reply";
        if (!reply)
            return {};
        // The reply must carry the form id of the request. This makes exchange a check on silence
        // too: a late or unwanted reply to an earlier request would be taken here and fail the
        // comparison.
        EXPECT_EQ(readHeader(*reply).FormId, readHeader(request).FormId);
        return *reply;
    }

    static Names names(hgconsole::ConsoleTestClient& console, uint16_t formId = 0x40)
    {
        const auto reply = exchange(console, namesRequest(formId));
        EXPECT_EQ(reply.size() >= 1 ? std::to_integer<uint8_t>(reply[0]) : 0, MT_QDNAMES);
        return decodeNames(reply);
    }

    //! Connects to a database; the new session's token, or 0 when the connect was refused.
    static int32_t openSession(hgconsole::ConsoleTestClient& console, std::string_view database, uint16_t formId = 0x41)
    {
        const auto reply = exchange(console, connectRequest(formId, QD_OP_CONNECT, 0, database));
        // The size tells the outcomes apart: success returns a full TQDConnectRec, a refusal a
        // code with its text. Returning 0 without a failure leaves it to the caller to say which
        // of the two was expected.
        if (reply.size() != sizeof(TQDConnectRec))
            return 0;
        const auto connected = readRecord<TQDConnectRec>(reply);
        EXPECT_EQ(connected.Operation, 0);
        EXPECT_EQ(fieldText(connected.Database), database);
        // Neither value may be given to a live session: 0 is this helper's sign for a refusal, and
        // QD_TOKEN_NONE is what a disconnect reply carries.
        EXPECT_NE(connected.Token, 0);
        EXPECT_NE(connected.Token, QD_TOKEN_NONE);
        return connected.Token;
    }

    //! Sends an SQL request and collects its replies up to the last piece or an error.
    static std::vector<hgconsole::Record> runSQL(hgconsole::ConsoleTestClient& console, int32_t token,
                                                 std::string_view sql, int32_t kind = 0, int32_t rowLimit = 0,
                                                 uint16_t formId = 0x42)
    {
        EXPECT_EQ(console.send(sqlRequest(formId, token, sql, kind, rowLimit)), 0);
        return collectResult(console, formId);
    }

    // Separate from runSQL for requests whose replies are read later, such as a query that is
    // blocked first. An error ends the collection and is its last element. The form id check means
    // that a record answering another request, a cancel for example, fails the test.
    static std::vector<hgconsole::Record> collectResult(hgconsole::ConsoleTestClient& console, uint16_t formId)
    {
        std::vector<hgconsole::Record> replies;
        while (auto record = nextDatabaseRecord(console)) {
            EXPECT_EQ(readHeader(*record).FormId, formId);
            replies.push_back(*record);
            const uint8_t sequence = sequenceOf(*record);
            if (codeOf(*record) != 0 || sequence == SEQ_ONLY || sequence == SEQ_LAST)
                break;
        }
        return replies;
    }

    // Compares the end because the lines start with parts that vary, such as the session's number.
    // It looks once and does not wait, so call it after a reply or count change that comes later
    // than the log line.
    bool loggedEnding(uint32_t colour, std::string_view suffix) const
    {
        const auto texts = log.texts(colour);
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return text.ends_with(suffix); });
    }

    //! The server's session of the first client connection.
    std::shared_ptr<TClientThread> serverSession() const
    {
        // The shared pointer keeps the server's session object alive after its client has gone, so
        // a test can still look at its list of database sessions. It is null when no client is
        // connected.
        std::shared_ptr<TClientThread> found;
        context->ClientThreadList.forEach([&](ClientSession& session) {
            if (!found)
                found = static_cast<TClientThread&>(session).shared_from_this();
        });
        return found;
    }

    std::vector<std::unique_ptr<hgconsole::ConsoleTestClient>> clients;
    std::unique_ptr<qnsim::Server> m_simulator;
};

TEST_F(DatabaseEndToEnd, NamesConnectQueriesAndDisconnect)
{
    start();
    SQLiteFile db("arkdb1");
    db.exec("CREATE TABLE t(id INTEGER, name VARCHAR(10))");
    // SQLite does not enforce the length of VARCHAR(10), so the 100-character name is stored whole
    // and can show whether the server cuts values at the declared column size.
    db.exec("INSERT INTO t VALUES (1, 'a'), (2, '" + std::string(100, 'n') + "'), (3, 'c')");
    auto* console = client();
    ASSERT_TRUE(console);

    const Names listed = names(*console);
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.names, (std::vector<std::string>{"arkdb1", "arkdb2", "arkdb3", "missing/arkdb4"}))
        << "the heading is not a database";
    // A 12-byte head and four entries of 37 bytes make 160 bytes, with no padding between them.
    EXPECT_EQ(listed.length, 12u + 37u * 4u);

    const int32_t token = openSession(*console, "arkdb1");
    ASSERT_NE(token, 0);
    EXPECT_EQ(sessionCount(), 1);

    {
        const auto none = runSQL(*console, token, "SELECT id, name FROM t WHERE id > 99");
        ASSERT_EQ(none.size(), 1u);
        EXPECT_EQ(sequenceOf(none[0]), SEQ_ONLY);
        const auto head = readRecord<TQDReplyRec>(none[0]);
        EXPECT_EQ(head.Error, 0);
        EXPECT_EQ(head.Token, token);
        EXPECT_EQ(head.ColumnCount, 0);
        const auto descriptions = entriesOf(none[0]);
        ASSERT_EQ(descriptions.size(), 2u) << "the descriptions are sent all the same";
        EXPECT_EQ(descriptions[1].text, "name");
        EXPECT_EQ(descriptions[1].size, 20) << "twice the reported column size";
    }
    {
        const auto one = runSQL(*console, token, "SELECT id, name FROM t WHERE id = 2");
        EXPECT_EQ(sequencesOf(one), (std::vector<uint8_t>{SEQ_FIRST, SEQ_LAST}));
        ASSERT_EQ(one.size(), 2u);
        const auto row = entriesOf(one[1]);
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[1].text, std::string(100, 'n')) << "a value longer than its varchar(10) arrives whole";
    }
    {
        // Three rows match but the limit is 2: descriptions, row 1, row 2 and then a closing piece
        // without entries. Without a limit the last row itself is the SEQ_LAST piece.
        const auto limited = runSQL(*console, token, "SELECT id FROM t ORDER BY id", 0, 2);
        EXPECT_EQ(sequencesOf(limited), (std::vector<uint8_t>{SEQ_FIRST, SEQ_NEXT, SEQ_NEXT, SEQ_LAST}));
        ASSERT_EQ(limited.size(), 4u);
        EXPECT_EQ(entriesOf(limited[1]).at(0).text, "1");
        EXPECT_EQ(entriesOf(limited[2]).at(0).text, "2");
        EXPECT_EQ(limited[3].size(), 16u) << "the last piece after the limit is empty";
    }
    {
        // The query counts from 1 to 6, and at 5 the absolute value of the smallest 64-bit integer
        // overflows, so SQLite fails in the middle of the result. The client gets the
        // descriptions, rows 1 to 3 and the error; row 4, though it was good, does not arrive, and
        // no piece is marked as the last.
        const auto failing = runSQL(*console, token,
                                    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 6) "
                                    "SELECT CASE WHEN x = 5 THEN abs(-9223372036854775808) ELSE x END FROM c");
        ASSERT_EQ(failing.size(), 5u);
        EXPECT_EQ(sequencesOf({failing.begin(), failing.begin() + 4}),
                  (std::vector<uint8_t>{SEQ_FIRST, SEQ_NEXT, SEQ_NEXT, SEQ_NEXT}));
        for (size_t row = 1; row <= 3; ++row)
            EXPECT_EQ(entriesOf(failing[row]).at(0).text, std::to_string(row));
        EXPECT_EQ(codeOf(failing[4]), -1);
        EXPECT_TRUE(log.has(LogColor::Red, errorText(failing[4]) + ", rc = -1, caller was QDRequest4"));
    }
    {
        // An update that matches no row is still a success: one piece that is just the 16-byte
        // head, with code 0.
        const auto update = runSQL(*console, token, "UPDATE t SET name = 'z' WHERE id = 99", QD_KIND_EXECUTE);
        ASSERT_EQ(update.size(), 1u);
        EXPECT_EQ(update[0].size(), 16u);
        EXPECT_EQ(sequenceOf(update[0]), SEQ_ONLY);
        EXPECT_EQ(codeOf(update[0]), 0);
    }
    {
        // The blob's 20000 bytes become 40000 hexadecimal digits, which is more than the 32766
        // characters a value may have in a reply.
        const auto huge = runSQL(*console, token, "SELECT hex(zeroblob(20000))");
        ASSERT_EQ(huge.size(), 2u);
        EXPECT_EQ(entriesOf(huge[1]).at(0).text, std::string(32766, '0')) << "cut at 32766 characters";
    }

    const auto closed = exchange(*console, connectRequest(0x43, QD_OP_DISCONNECT, token, "arkdb1"));
    ASSERT_EQ(closed.size(), sizeof(TQDConnectRec));
    EXPECT_EQ(readRecord<TQDConnectRec>(closed).Token, QD_TOKEN_NONE);
    EXPECT_EQ(readRecord<TQDConnectRec>(closed).Operation, 0);
    // Polled, because the count and the session list may change only after the disconnect reply
    // has gone out.
    EXPECT_TRUE(countBecomes(0));
    EXPECT_TRUE(waitUntil([&] { return serverSession()->databaseSessions().size() == 0; })) << "the session ended";
}

TEST_F(DatabaseEndToEnd, RefusedConnectsAndTheNamesOfAStorageManagerWithoutDataSource)
{
    Options options;
    options.dbListWait = 200ms; // QN2's list is never read: its request waits this long
    start(options);
    auto* console = client();
    ASSERT_TRUE(console);
    names(*console);

    struct Case
    {
        const char* database;
        const char* text;
    };
    // The list holds arkdb1, so the first case shows that database names are compared with their
    // case; the second is in no list at all.
    const Case cases[] = {
        {"ARKDB1", "Logic error - couldn't find database named ARKDB1"},
        {"nosuchdb", "Logic error - couldn't find database named nosuchdb"},
    };
    for (const Case& refused : cases) {
        const auto reply = exchange(*console, connectRequest(0x51, QD_OP_CONNECT, 0, refused.database));
        const auto header = readHeader(reply);
        EXPECT_EQ(header.MsgType, MT_QDCONNECT) << refused.database;
        EXPECT_EQ(codeOf(reply), QD_ERROR_INTERNAL) << refused.database;
        EXPECT_EQ(errorText(reply), refused.text);
        EXPECT_EQ(reply.size(), 9 + std::strlen(refused.text));
        EXPECT_TRUE(
            log.has(LogColor::Red, std::string("CL") + std::to_string(serverSession()->NetId) + ": " + refused.text));
    }
    EXPECT_EQ(sessionCount(), 0);

    auto* other = client("OTHER", "other", "QN2");
    ASSERT_TRUE(other);
    const Names withoutSource = names(*other, 0x52);
    EXPECT_EQ(withoutSource.status, QD_NAMES_NO_DATASOURCE);
    EXPECT_TRUE(withoutSource.names.empty());
    EXPECT_EQ(withoutSource.length, 12u);
}

TEST_F(DatabaseEndToEnd, ASlowListIsAnsweredWithThePreviousList)
{
    Options options;
    options.listDelay = 5000ms; // far beyond the wait, on any machine
    options.dbListWait = 100ms;
    start(options);
    auto* console = client();
    ASSERT_TRUE(console);

    // No list has been read yet: the request answers with none while the list command still runs.
    EXPECT_TRUE(names(*console).names.empty());
    auto qn1 = context->QNThreadList.findByName("QN1");
    // The server goes on reading the list after the request has been answered. Waiting for it here
    // makes sure that the second request finds a finished list to fall back on.
    ASSERT_TRUE(waitUntil([&] { return qn1->databaseNames().has_value(); }, ReplyWait));

    // The next request starts the slow command again and answers with the list it had.
    EXPECT_EQ(names(*console, 0x44).names, (std::vector<std::string>{"arkdb1", "arkdb2", "arkdb3", "missing/arkdb4"}));
}

TEST_F(DatabaseEndToEnd, AnotherClientsTokenFindsNothing)
{
    start();
    SQLiteFile db("arkdb1");
    db.exec("CREATE TABLE t(id INTEGER)");
    db.exec("INSERT INTO t VALUES (7)");
    auto* owner = client("OTHER", "other");
    auto* stranger = client();
    ASSERT_TRUE(owner && stranger);
    const int32_t token = openSession(*owner, "arkdb1");
    ASSERT_NE(token, 0);
    ASSERT_EQ(sessionCount(), 1);

    // None of the three requests may be answered, so they are only sent. The names exchange that
    // follows would receive any reply to them and fail on its form id; once it is through, the log
    // lines are there as well.
    EXPECT_EQ(stranger->send(sqlRequest(0x61, token, "SELECT id FROM t")), 0);
    EXPECT_EQ(stranger->send(cancelRequest(0x62, token)), 0);
    EXPECT_EQ(stranger->send(connectRequest(0x63, QD_OP_DISCONNECT, token, "arkdb1")), 0);
    // A session handles its client's requests in order: the names reply is the first answer the stranger gets.
    names(*stranger, 0x64);
    EXPECT_TRUE(loggedEnding(LogColor::Red, ": Unable to locate QDDB Thread pointer. (1)"));
    EXPECT_TRUE(loggedEnding(LogColor::Red, ": Unable to locate QDDB Thread pointer. (2)"));
    EXPECT_TRUE(loggedEnding(LogColor::Plain, ": Invalid Token found for QD Database disconnect request.  db=arkdb1"));

    // The owner's connection is still open, and the owner gets only the replies of its own request.
    EXPECT_EQ(sessionCount(), 1);
    // The query still finds the one row, so neither the stranger's cancel nor its disconnect
    // reached the owner's session.
    const auto rows = runSQL(*owner, token, "SELECT id FROM t");
    EXPECT_EQ(sequencesOf(rows), (std::vector<uint8_t>{SEQ_FIRST, SEQ_LAST}));
    EXPECT_EQ(sessionCount(), 1);
}

TEST_F(DatabaseEndToEnd, RequestsBeforeTheSignOnGetNoReply)
{
    start();
    auto console = connect();
    ASSERT_TRUE(console);
    EXPECT_EQ(console->send(namesRequest(0x81)), 0);
    EXPECT_EQ(console->send(connectRequest(0x82, QD_OP_CONNECT, 0, "arkdb1")), 0);
    EXPECT_EQ(console->send(sqlRequest(0x83, 1, "SELECT 1")), 0);
    EXPECT_EQ(console->send(cancelRequest(0x84, 1)), 0);
    // Handled in order: the storage-manager list is the first reply.
    EXPECT_EQ(console->sendQNList(0x85), 0);
    // Takes the very next record of whatever type. nextDatabaseRecord would pass over other
    // records and could not show that nothing came before the list.
    const auto first = console->receiveRecord(ReplyWait);
    ASSERT_TRUE(first);
    EXPECT_EQ(readHeader(*first).MsgType, MT_QNLIST);
    EXPECT_EQ(readHeader(*first).FormId, 0x85);
    EXPECT_EQ(sessionCount(), 0);
}

TEST_F(DatabaseEndToEnd, SessionLimitAndTheCountAfterConnectsAndTheClientsEnd)
{
    Options options;
    options.maxSessions = "3";
    start(options);
    auto* console = client();
    ASSERT_TRUE(console);
    names(*console);

    // The failed connect sits between the successful ones on purpose: with a limit of 3, counting
    // it would make arkdb3 the fourth session and have it refused. As it is, the count goes 1, 1,
    // 2, 3 and the next connect is turned down.
    ASSERT_NE(openSession(*console, "arkdb1"), 0);
    EXPECT_EQ(sessionCount(), 1);

    // The driver cannot open a database file in a folder that does not exist.
    const auto failed = exchange(*console, connectRequest(0x45, QD_OP_CONNECT, 0, "missing/arkdb4"));
    EXPECT_NE(codeOf(failed), 0);
    EXPECT_NE(failed.size(), sizeof(TQDConnectRec));
    EXPECT_TRUE(loggedEnding(LogColor::Red, "caller was QDConnect1"));
    EXPECT_EQ(sessionCount(), 1) << "a failed connect is not counted";

    ASSERT_NE(openSession(*console, "arkdb2"), 0);
    ASSERT_NE(openSession(*console, "arkdb3"), 0);
    EXPECT_EQ(sessionCount(), 3);

    const auto refused = exchange(*console, connectRequest(0x46, QD_OP_CONNECT, 0, "arkdb1"));
    EXPECT_EQ(codeOf(refused), QD_ERROR_INTERNAL);
    EXPECT_EQ(errorText(refused), "Too many RelAdmin users are connected to Arkelon QN1, please try again later.");
    EXPECT_EQ(sessionCount(), 3);

    // The client goes: its three sessions end with it.
    const auto session = serverSession();
    // Taken before the client is dropped, since the session cannot be found through the server's
    // list afterwards.
    ASSERT_TRUE(session);
    clients.clear();
    EXPECT_TRUE(countBecomes(0));
    EXPECT_TRUE(waitUntil([&] { return session->databaseSessions().size() == 0; }, ReplyWait));
}

//! QN1 at 127.0.0.2, whose data source is the PostgreSQL cluster; ADMIN's password there is the storage manager's,
//! OTHER's is not.
class DatabaseEndToEndOnPostgreSQL : public DatabaseEndToEnd
{
protected:
    // Without a usable PostgreSQL the tests are skipped, or fail where it is required; either way
    // the test body does not run. The accounts must exist before a console connects, because the
    // server signs on to the database with the console's own account and password.
    void SetUp() override
    {
        DatabaseEndToEnd::SetUp();
        const std::string& unavailable = m_cluster.unavailable();
        if (!unavailable.empty() && postgreSQLRequired())
            FAIL() << unavailable;
        if (!unavailable.empty())
            GTEST_SKIP() << unavailable;
        ASSERT_TRUE(m_cluster.createRole("ADMIN", "secret"));
        ASSERT_TRUE(m_cluster.createRole("OTHER", "not the storage manager's"));
        Options options;
        options.listed = {"Directory ARKDB:*.DBS:", "postgres"};
        options.host = "127.0.0.2";
        options.qn2Host = "127.0.0.2";
        start(options);
    }

    PostgreSQLCluster m_cluster{ServerOdbcFiles::postgreSQLPort()};
};

TEST_F(DatabaseEndToEndOnPostgreSQL, WrongPasswordIsAConnectErrorAndNotCounted)
{
    auto* admin = client();
    ASSERT_TRUE(admin);
    names(*admin);
    // ADMIN's success shows that the cluster and the data source work, so the failure below can be
    // put down to OTHER's password. It also leaves one session in the count, which the refused
    // connect must not change.
    ASSERT_NE(openSession(*admin, "postgres"), 0) << "the right password opens a session";
    EXPECT_EQ(sessionCount(), 1);

    auto* other = client("OTHER", "other");
    ASSERT_TRUE(other);
    names(*other, 0x44);
    const auto failed = exchange(*other, connectRequest(0x45, QD_OP_CONNECT, 0, "postgres"));
    EXPECT_EQ(readHeader(failed).MsgType, MT_QDCONNECT);
    EXPECT_NE(codeOf(failed), 0);
    EXPECT_NE(failed.size(), sizeof(TQDConnectRec));
    EXPECT_NE(errorText(failed).find("password authentication failed"), std::string::npos) << errorText(failed);
    EXPECT_TRUE(loggedEnding(LogColor::Red, "caller was QDConnect1"));
    EXPECT_EQ(sessionCount(), 1) << "a refused connect is not counted";
}

TEST_F(DatabaseEndToEnd, IdleTimeOutClosesTheConnectionAndTheNextRequestOpensIt)
{
    Options options;
    options.idleTimeout = 200ms;
    start(options);
    SQLiteFile db("arkdb1");
    db.exec("CREATE TABLE t(id INTEGER)");
    auto* console = client();
    ASSERT_TRUE(console);
    names(*console);

    const int32_t token = openSession(*console, "arkdb1");
    ASSERT_NE(token, 0);
    // The connection is closed but the session and its token stay, which is why the query below
    // can use the same token and reconnect.
    EXPECT_TRUE(countBecomes(0)) << "closed when idle";
    EXPECT_TRUE(loggedEnding(LogColor::Plain, " timed out for ADMIN"));

    const auto rows = runSQL(*console, token, "SELECT id FROM t");
    EXPECT_EQ(sequencesOf(rows), (std::vector<uint8_t>{SEQ_ONLY}));
    EXPECT_EQ(codeOf(rows.at(0)), 0) << "reconnected";
    EXPECT_TRUE(countBecomes(0)) << "and closed again when idle";

    const auto closed = exchange(*console, connectRequest(0x43, QD_OP_DISCONNECT, token, "arkdb1"));
    ASSERT_EQ(closed.size(), sizeof(TQDConnectRec));
    EXPECT_EQ(readRecord<TQDConnectRec>(closed).Token, QD_TOKEN_NONE);
    // The time-out has already counted this connection off; taking it off again at the disconnect
    // would leave -1.
    EXPECT_EQ(sessionCount(), 0) << "a closed connection is not counted off again";
}

//! Holds a database's exclusive lock: every statement of another connection waits in the driver until release.
class HeldLock
{
public:
    explicit HeldLock(SQLiteFile& db) : m_db(db) { m_db.exec("BEGIN EXCLUSIVE"); }
    // Releases the lock also when an assertion leaves the test early, so the server's query is not
    // left waiting. Declare the lock after its SQLiteFile, which it refers to and must not
    // outlive.
    ~HeldLock() { release(); }
    // May be called more than once; the flag keeps the destructor from committing a transaction
    // that has already ended.
    void release()
    {
        if (m_held)
            m_db.exec("COMMIT");
        m_held = false;
    }

private:
    SQLiteFile& m_db;
    bool m_held = true;
};

TEST_F(DatabaseEndToEnd, CancelDuringALongQueryEndsItsResultAndTheNextRequestReconnects)
{
    start();
    SQLiteFile db("arkdb1");
    db.exec("CREATE TABLE t(id INTEGER)");
    db.exec("INSERT INTO t VALUES (1)");
    auto* console = client();
    ASSERT_TRUE(console);
    names(*console);
    const int32_t token = openSession(*console, "arkdb1");
    ASSERT_NE(token, 0);
    // The snapshot gives access to the session's ODBC object, whose busy state shows when the
    // query has reached the driver.
    const auto sessions = serverSession()->databaseSessions().snapshot();
    ASSERT_EQ(sessions.size(), 1u);

    HeldLock lock(db);
    ASSERT_EQ(console->send(sqlRequest(0x47, token, "SELECT id FROM t")), 0);
    // The cancel must meet a running statement. Sent without this wait, it could be handled before
    // the query has started and would test something else.
    ASSERT_TRUE(waitUntil([&] { return sessions[0]->ODBC().IsBusy(); }, ReplyWait)) << "the query waits in the driver";
    ASSERT_EQ(console->send(cancelRequest(0x48, token)), 0);
    // Checked while the lock is still held, so the count must fall at the cancel and not when the
    // blocked statement finally returns.
    EXPECT_TRUE(countBecomes(0)) << "counted off at the cancel";
    lock.release();

    // The cancelled query is still answered under its own form id. Pieces may come before the
    // error, so only the last one is checked.
    const auto ended = collectResult(*console, 0x47);
    ASSERT_FALSE(ended.empty());
    EXPECT_EQ(codeOf(ended.back()), QD_ERROR_INTERNAL);
    EXPECT_TRUE(loggedEnding(LogColor::Red, ", rc = 9999, caller was QDRequest5"));

    // The cancel closed the connection, not the session: the old token works again and the count
    // returns to 1.
    const auto again = runSQL(*console, token, "SELECT id FROM t");
    EXPECT_EQ(sequencesOf(again), (std::vector<uint8_t>{SEQ_FIRST, SEQ_LAST})) << "the session reconnected";
    EXPECT_EQ(sessionCount(), 1);
}

TEST_F(DatabaseEndToEnd, CancelsRacingTheIdleTimeOutCountOffEachConnectionOnce)
{
    Options options;
    options.idleTimeout = 30ms;
    start(options);
    SQLiteFile held("arkdb1");
    held.exec("CREATE TABLE t(id INTEGER)");
    SQLiteFile raced("arkdb2");
    raced.exec("CREATE TABLE t(id INTEGER)");
    auto* console = client();
    ASSERT_TRUE(console);
    names(*console);

    // The first session's connection stays open and counted while its query waits for the test's lock, so a
    // second count-off of the raced connection would show in the count instead of stopping at 0.
    const int32_t heldToken = openSession(*console, "arkdb1");
    ASSERT_NE(heldToken, 0);
    const auto sessions = serverSession()->databaseSessions().snapshot();
    ASSERT_EQ(sessions.size(), 1u);
    HeldLock lock(held);
    ASSERT_EQ(console->send(sqlRequest(0x70, heldToken, "SELECT id FROM t")), 0);
    ASSERT_TRUE(waitUntil([&] { return sessions[0]->ODBC().IsBusy(); }, ReplyWait));

    const int32_t token = openSession(*console, "arkdb2");
    ASSERT_NE(token, 0);
    // The fixed seed gives the same pauses in each run. They range from 0 to 59 ms around the 30
    // ms idle time, so some cancels are sent before the time-out, some after it and some close to
    // it.
    std::mt19937 random(42);
    for (int round = 0; round < 12; ++round) {
        // Each round reconnects the raced session, which brings the count to 2; then the time-out
        // or the cancel, whichever is first, must bring it back to 1. The table is empty, so the
        // result is the single SEQ_ONLY piece.
        const auto rows = runSQL(*console, token, "SELECT id FROM t", 0, 0, 0x71);
        ASSERT_EQ(sequencesOf(rows), (std::vector<uint8_t>{SEQ_ONLY}));
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 60));
        ASSERT_EQ(console->send(cancelRequest(0x72, token)), 0);
        EXPECT_TRUE(countBecomes(1)) << "round " << round;
    }
    const auto closed = exchange(*console, connectRequest(0x73, QD_OP_DISCONNECT, token, "arkdb2"));
    EXPECT_EQ(readRecord<TQDConnectRec>(closed).Token, QD_TOKEN_NONE);
    ASSERT_TRUE(waitUntil([&] { return serverSession()->databaseSessions().size() == 1; }, ReplyWait));
    // A second count-off that came after a round's poll had already seen 1 would still be missing
    // from the count here.
    EXPECT_EQ(sessionCount(), 1) << "only the held connection is counted";

    lock.release();
    // The held query's reply could not come earlier, which also kept it from mixing with the form
    // ids checked in the rounds. It ends normally with an empty result, so the cancels of the
    // other session did not touch it.
    EXPECT_EQ(sequencesOf(collectResult(*console, 0x70)), (std::vector<uint8_t>{SEQ_ONLY}));
}

} // namespace
