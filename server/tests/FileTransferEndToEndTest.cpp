// File transfers through the whole server: a console client writes and reads storage-manager files through the
// server's transfer threads, which use the real storage-manager client library against the simulated storage
// manager and its file store.
#include "ServerHarness.h"

#include "server/core/FileXferRecords.h"
#include "server/qnbinding/QnLibraryApi.h"
#include "sim/qnsim/Server.h"

#include <algorithm>

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

// Upper bound for one wait on a server record in these tests; a record that does not come gives an
// empty result, so the test fails instead of hanging.
constexpr auto Wait = 20s;

// Byte i is seed * 31 + i * 13, cut to eight bits: seed 1 gives 31, 44, 57 and so on. As 13 is
// odd, the pattern repeats only after 256 bytes, so a piece that is lost, doubled or out of order
// shows up in a comparison unless the shift is a multiple of 256.
std::vector<std::byte> patternBytes(size_t count, uint8_t seed)
{
    std::vector<std::byte> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = std::byte(static_cast<uint8_t>(seed * 31 + i * 13));
    return bytes;
}

std::vector<std::byte> textBytes(std::string_view text)
{
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    return {first, first + text.size()};
}

// Parses the file store from text, then adds the accounts in code. MONITOR serves the monitoring
// session and ADMIN the test clients, so both must be there before the simulator starts.
qnsim::Site fileSite()
{
    auto parsed = qnsim::parseSite("file NOTES type=text\n"
                                   "  record first line\n"
                                   "  record second line\n"
                                   "end\n");
    // An EXPECT, because ASSERT cannot be used in a function that returns a value. The next line
    // therefore falls back to an empty site, so that value() is not called on a failed parse.
    EXPECT_TRUE(parsed.ok());
    qnsim::Site site = parsed.ok() ? parsed.value() : qnsim::Site{};
    site.accounts.push_back({"MONITOR", "monpw", "SYSTEM", "SYSFS", "PRIMARY1", "Monitoring session."});
    site.accounts.push_back({"ADMIN", "secret", "SYSTEM", "SYSFS", "PRIMARY1", "Welcome."});
    return site;
}

//! Another client's open of the sample text file, and the status it gets.
std::optional<FileXferStatus> openReplyOf(hgconsole::ConsoleTestClient& other, uint16_t formId)
{
    FileXferOpenValues values;
    values.fileName = "NOTES";
    other.sendFileXferOpen(formId, values);
    auto record = other.receiveRecord(Wait);
    return record ? parseFileXferStatus(*record) : std::nullopt;
}

// Runs one signed-on client against a server that uses the real library API and a simulator with
// its own file store. The helpers send one request and read its answer from the same connection,
// so a test must take every record of one request before it sends the next; a leftover record
// would be taken for the next answer.
class FileTransferEndToEnd : public ServerHarness
{
protected:
    void SetUp() override
    {
        // The order matters: the simulator's port is known only once it has started, and it has to
        // be in the registry before the server begins to listen and signs its monitoring session
        // on. A failed ASSERT here skips the test body, but TearDown still runs.
        ServerHarness::SetUp();
        m_simulator = std::make_unique<qnsim::Server>(fileSite());
        ASSERT_TRUE(m_simulator->start().ok());
        registry->writeString(serverKey("QNList\\QN1"), "DAZEVPort", std::to_string(m_simulator->port()));
        startListening(fastTiming(), makeQnLibraryApi());
        ASSERT_TRUE(signedOn({"QN1"})) << "the monitoring session did not sign on";
        client = signedOnClient();
        ASSERT_TRUE(client);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the client leaves first, then the server ends,
        // and the simulator stops last because the server's sessions talk to it until then.
        client.reset();
        ServerHarness::TearDown();
        m_simulator->stop();
    }

    // Takes the next record and reads it as a status. The result is empty both when no record came
    // in time and when the record does not parse as a status, so callers check it before use.
    std::optional<FileXferStatus> status()
    {
        auto record = client->receiveRecord(Wait);
        if (!record)
            return std::nullopt;
        EXPECT_EQ(record->size(), sizeof(TFileXferStatusRec));
        return parseFileXferStatus(*record);
    }
    // Opens a file and returns the status code, or -1 when no status came. A refusal is also
    // reported here with the server's text, which the bare number in the caller's ASSERT_EQ would
    // not show; the helper is thus meant for opens that must succeed.
    int32_t openCode(int32_t access, const std::string& name, uint16_t formId = 20)
    {
        FileXferOpenValues values;
        values.access = access;
        values.fileName = name;
        values.seqOptionsA[1] = 32000; // the largest record of a sequential write
        values.createOptions[2] = 100000;
        client->sendFileXferOpen(formId, values);
        auto reply = status();
        EXPECT_TRUE(reply) << name;
        if (reply && reply->code != 0)
            ADD_FAILURE() << name << ": " << reply->code << " " << reply->text;
        return reply ? reply->code : -1;
    }
    // Writes the records one by one and waits for the status of each before sending the next. The
    // form ids count up from 40, so the four records of the round trip are answered with 40, 41,
    // 42 and 43.
    void writeAll(const std::vector<std::vector<std::byte>>& records)
    {
        uint16_t formId = 40;
        for (const auto& record : records) {
            client->sendFileXferWrite(formId, record);
            auto reply = status();
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->code, 0) << reply->text;
            // The unary plus hands the macro a promoted copy of the header field instead of a
            // reference to it. The increment is safe inside the macro, which evaluates each
            // argument once.
            EXPECT_EQ(+reply->header.FormId, formId++);
        }
    }
    // Ends the transfer by a close or, with MT_FXABORT, by an abort; the server answers both with
    // one status record.
    std::optional<FileXferStatus> close(uint8_t type = MT_FXCLOSE)
    {
        client->sendFileXferControl(type, 90);
        return status();
    }
    //! Reads the whole file: the records joined from their pieces, until the end record.
    std::vector<std::vector<std::byte>> readAll(int32_t perRequest = 3)
    {
        std::vector<std::vector<std::byte>> records;
        std::vector<std::byte> current;
        // The limit keeps a server that never sends the end record from holding the test forever.
        // Normally the loop is left from inside: four records at three per request take two
        // requests, the second giving one record and then the end.
        for (int request = 0; request < 1000; ++request) {
            client->sendFileXferRead(static_cast<uint16_t>(100 + request), perRequest);
            // Counts whole records, not pieces, since a request asks for a number of records and a
            // long one may arrive in several pieces.
            for (int32_t received = 0; received < perRequest;) {
                auto record = client->receiveRecord(Wait);
                if (!record) {
                    ADD_FAILURE() << "no data record";
                    return records;
                }
                auto data = parseFileXferData(*record);
                if (!data) {
                    ADD_FAILURE() << "a status in the read: " << parseFileXferStatus(*record)->text;
                    return records;
                }
                // A piece without data marks the end only when no record is half collected. An
                // empty record in the file would look the same, so the files read here have at
                // least one byte in each record.
                if (data->count == 0 && current.empty())
                    return records;
                current.insert(current.end(), data->data.begin(), data->data.end());
                if (data->header.Sequence == SEQ_ONLY || data->header.Sequence == SEQ_LAST) {
                    records.push_back(std::move(current));
                    // A moved-from vector is valid, but its content is unspecified; clearing it
                    // makes sure the next record starts empty.
                    current.clear();
                    ++received;
                }
            }
        }
        return records;
    }

    std::unique_ptr<hgconsole::ConsoleTestClient> client;
    std::unique_ptr<qnsim::Server> m_simulator;
};

TEST_F(FileTransferEndToEnd, RecordsWrittenSequentiallyAndToANewFileComeBackByteEqual)
{
    // The sizes mix long, short and one-byte records, so that leftovers of a long record would
    // show in the short one after it. The longest, 20000 bytes, stays under the 32000 that
    // openCode sets.
    const std::vector<std::vector<std::byte>> records = {patternBytes(20000, 1), patternBytes(1, 2),
                                                         patternBytes(700, 3), patternBytes(16372, 4)};
    struct Case
    {
        int32_t writeAccess;
        int32_t readAccess;
        const char* name;
    };
    // Each case pairs a way of writing with the matching way of reading: sequential write and
    // read, then create and VRAM read.
    for (const Case& c :
         {Case{FX_ACCESS_WRITE, FX_ACCESS_READ, "SEQOUT"}, Case{FX_ACCESS_CREATE, FX_ACCESS_VRAM_READ, "VRAMOUT"}}) {
        ASSERT_EQ(openCode(c.writeAccess, c.name), 0);
        writeAll(records);
        auto closed = close();
        ASSERT_TRUE(closed);
        EXPECT_EQ(closed->code, 0) << closed->text;
        EXPECT_EQ(closed->text, "Close completed successfully");
        // Looks in the simulator's own store, which proves that the file got there and was not
        // merely acknowledged by the server.
        ASSERT_TRUE(m_simulator->store().find(c.name)) << c.name;

        ASSERT_EQ(openCode(c.readAccess, c.name), 0);
        EXPECT_EQ(readAll(), records) << c.name;
        closed = close();
        ASSERT_TRUE(closed);
        EXPECT_EQ(closed->code, 0) << closed->text;
    }
}

TEST_F(FileTransferEndToEnd, TextRecordsComeBackWithCrLf)
{
    ASSERT_EQ(openCode(FX_ACCESS_READ, "NOTES"), 0);
    // Five records are asked for but the file has two, so a single request is answered with both
    // records and the end record.
    EXPECT_EQ(readAll(5),
              (std::vector<std::vector<std::byte>>{textBytes("first line\r\n"), textBytes("second line\r\n")}));
    auto closed = close();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->code, 0);
}

TEST_F(FileTransferEndToEnd, AnAbortInMidReadIsAnsweredAndANewOpenWorks)
{
    ASSERT_EQ(openCode(FX_ACCESS_READ, "NOTES"), 0);
    // Asks for a single record, so the second line is still unread when the abort goes out and no
    // further data record can come before the abort's status.
    client->sendFileXferRead(30, 1);
    auto first = client->receiveRecord(Wait);
    ASSERT_TRUE(first);
    EXPECT_EQ(parseFileXferData(*first)->data, textBytes("first line\r\n"));
    auto aborted = close(MT_FXABORT);
    ASSERT_TRUE(aborted);
    EXPECT_EQ(aborted->code, 0) << aborted->text;
    EXPECT_EQ(aborted->text, "Close completed successfully");

    ASSERT_EQ(openCode(FX_ACCESS_READ, "NOTES", 31), 0);
    // Both records come back, so the new open starts at the beginning of the file and not where
    // the aborted read stopped.
    EXPECT_EQ(readAll(5).size(), 2u);
    ASSERT_TRUE(close());
}

TEST_F(FileTransferEndToEnd, BadRequestsAreRefusedAsDecided)
{
    // A write whose Count is beyond the bytes it carries.
    ASSERT_EQ(openCode(FX_ACCESS_WRITE, "BADOUT"), 0);
    // The last argument overrides the Count field: the record claims 11 bytes but carries 10.
    client->sendFileXferWrite(41, patternBytes(10, 1), 11);
    auto badCount = status();
    ASSERT_TRUE(badCount);
    EXPECT_EQ(badCount->code, 9999);
    EXPECT_EQ(badCount->text, "Invalid record length in file transfer write.");

    // A second open: the first transfer is left, the second answers.
    ASSERT_EQ(openCode(FX_ACCESS_READ, "NOTES", 42), 0);
    EXPECT_EQ(readAll(5).size(), 2u);
    ASSERT_TRUE(close());

    // A session that is not signed on has no storage manager.
    auto unattached = connect();
    ASSERT_TRUE(unattached);
    const auto refused = openReplyOf(*unattached, 43);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, 9999);
    EXPECT_EQ(refused->text, "No Arkelon is attached for file transfer.");
}

TEST_F(FileTransferEndToEnd, ARefusedSignonEndsTheTransferWithTheSignonStatus)
{
    // A viewer is attached without a password of its own: the transfer's sign-on is refused.
    auto viewer = signedOnClient("", "");
    ASSERT_TRUE(viewer);
    const auto refused = openReplyOf(*viewer, 50);
    ASSERT_TRUE(refused);
    // The code is the library's own sign-on status, unlike the 9999 of the server's own refusals,
    // and the reason with the name of the storage manager goes to the log.
    EXPECT_EQ(refused->code, LQNRC_BAD_LOGON);
    EXPECT_EQ(refused->text, "Unable to logon for file transfer.");
    EXPECT_TRUE(log.has(LogColor::Red, "Invalid ACCOUNT or PASSWORD specified for signon to QN1."));
}

} // namespace
