// A session's file transfers over the scripted library: the transfer thread's opens, reads in pieces, writes,
// close and abort, and the refusals of bad requests.
#include "SessionFixture.h"
#include "server/core/FileXferRecords.h"
#include "server/sessions/TFXferThread.h"

#include <gtest/gtest.h>

#include <thread>

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

// Byte i is seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15 and so on. As 7 is odd, the pattern
// repeats after 256 bytes and not sooner, which makes a lost or swapped piece show up in a
// comparison.
std::vector<std::byte> filledBytes(size_t count, uint8_t seed)
{
    std::vector<std::byte> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = std::byte(static_cast<uint8_t>(seed + i * 7));
    return bytes;
}

// A transfer answers from a worker thread, so these tests wait for records instead of reading them
// right after handle(). Records are addressed by their index since the last clear; after SetUp,
// index 0 is the reply to the first open.
class FileTransferTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        signOn();
        net->clear();
    }
    void TearDown() override
    {
        // Several tests leave a transfer open. The session is dropped first so that its worker can
        // end, and the join must succeed before the base fixture takes down what the worker uses.
        session.reset();
        EXPECT_TRUE(context->workers.joinAll(5s));
        SessionTest::TearDown();
    }

    //! The records sent since the last clear, once there are at least count of them (or after 5 s).
    std::vector<FakeNet::Record> waitForSent(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // On a timeout the loop just ends, and the caller gets the records there are. Callers
        // therefore check the size before they index.
        while (sent().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        return sent();
    }
    FileXferStatus statusAt(size_t index)
    {
        const auto records = waitForSent(index + 1);
        EXPECT_GT(records.size(), index);
        // EXPECT_GT reports a failure but goes on, so this return keeps a missing record from
        // being indexed.
        if (records.size() <= index)
            return {};
        auto status = parseFileXferStatus(records[index]);
        EXPECT_TRUE(status.has_value());
        EXPECT_EQ(records[index].size(), sizeof(TFileXferStatusRec));
        return status.value_or(FileXferStatus{});
    }
    void open(int32_t access, const std::string& name, uint16_t formId = 20)
    {
        FileXferOpenValues values;
        values.access = access;
        values.fileName = name;
        handle(buildFileXferOpen(formId, values));
    }
    //! Closes and waits for the close reply, the last record; returns every record sent since the last clear.
    std::vector<FakeNet::Record> closeAndCollect(uint16_t formId = 90)
    {
        // Taken before the close is sent, so replies to earlier requests must already be in. One
        // that arrived later would be mistaken for the close reply.
        const size_t before = sent().size();
        handle(buildFileXferControl(MT_FXCLOSE, formId));
        const auto records = waitForSent(before + 1);
        EXPECT_EQ(records.size(), before + 1);
        return records;
    }
};

TEST_F(FileTransferTest, ReadSendsEachRecordInPiecesMarkedWithinTheWholeReply)
{
    qn->addFile("BIG", {{filledBytes(40000, 1), filledBytes(100, 2)}});
    open(FX_ACCESS_READ, "big");
    const auto opened = statusAt(0);
    EXPECT_EQ(opened.code, 0);
    EXPECT_EQ(opened.text, "FileXferOpen completed ok");
    // The unary plus makes a promoted copy, so the macro binds to and prints a plain number
    // instead of the header's own field.
    EXPECT_EQ(+opened.header.FormId, 20);

    // Ten records are wanted but the file has two, so the reply runs into the end of the file and
    // closes with a record without data. Together with the open's status that makes six.
    handle(buildFileXferRead(21, 10));
    const auto records = waitForSent(6);
    ASSERT_EQ(records.size(), 6u);
    // A message holds at most 16384 bytes, 12 of them header, which leaves 16372 for data. 40000 =
    // 16372 + 16372 + 7256, so the third piece has 7268 bytes; the 100-byte record takes 112 and
    // the end record 12. The second file record does not start again at 1, because the marks run
    // over the whole reply.
    const std::pair<size_t, uint8_t> expected[] = {{16384, 1}, {16384, 3}, {7268, 2}, {112, 2}, {12, 2}};
    std::vector<std::byte> joined;
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Index 0 is the open's status, so the pieces start one further on.
        const auto data = parseFileXferData(records[i + 1]);
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(records[i + 1].size(), expected[i].first) << i;
        EXPECT_EQ(+data->header.Sequence, expected[i].second) << i;
        EXPECT_EQ(+data->header.FormId, 21);
        joined.insert(joined.end(), data->data.begin(), data->data.end());
    }
    auto both = filledBytes(40000, 1);
    const auto second = filledBytes(100, 2);
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(joined, both);
    EXPECT_EQ(qn->count("CON ADMIN QN1"), 2u); // the session's own and the transfer's
}

TEST_F(FileTransferTest, TextRecordsGetCrLfAndAReadAtTheEndSendsOnlyTheEndRecord)
{
    qn->addFile("NOTES", {{bytesOf("line one")}, true});
    open(FX_ACCESS_READ, "NOTES");
    EXPECT_EQ(statusAt(0).code, 0);
    // One record is wanted and one is there: the reply is that record alone, with no end record
    // after it.
    handle(buildFileXferRead(21, 1));
    const auto first = waitForSent(2);
    ASSERT_EQ(first.size(), 2u);
    const auto data = parseFileXferData(first[1]);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->data, bytesOf("line one\r\n"));
    EXPECT_EQ(+data->header.Sequence, SEQ_ONLY);

    // The file is now used up, so however many records are asked for, the answer is a bare 12-byte
    // header part with a count of 0.
    handle(buildFileXferRead(22, 5));
    const auto atEnd = waitForSent(3);
    ASSERT_EQ(atEnd.size(), 3u);
    EXPECT_EQ(atEnd[2].size(), 12u);
    EXPECT_EQ(+readHeader(atEnd[2]).Sequence, SEQ_ONLY);
    EXPECT_EQ(parseFileXferData(atEnd[2])->count, 0);
}

TEST_F(FileTransferTest, OptionCountsAreTheServersAndTheCreateSizeIsInThousandsPlusOne)
{
    struct Case
    {
        int32_t access;
        int32_t size;
        const char* call;
    };
    qn->addFile("SRC", {{bytesOf("x")}});
    // The size is counted in units of 1024 with one added: 5000 / 1024 is 4, giving SIZE5, and
    // 1024 / 1024 is 1, giving SIZE2. Dividing by 1000 would give 6 for the first. A and B show
    // the counts of the two sequential option arrays, C that of the create or VRAM options.
    const Case cases[] = {{FX_ACCESS_READ, 0, "OS READ SRC A8 B8"},
                          {FX_ACCESS_WRITE, 0, "OS WRITE NEWSEQ A8 B8"},
                          {FX_ACCESS_CREATE, 5000, "CO NEWV C9 SIZE5"},
                          {FX_ACCESS_CREATE, 1024, "CO NEWV C9 SIZE2"},
                          {FX_ACCESS_VRAM_READ, 0, "OV SRC C8"}};
    for (const Case& c : cases) {
        FileXferOpenValues values;
        values.access = c.access;
        values.fileName = c.access == FX_ACCESS_WRITE ? "NEWSEQ" : c.access == FX_ACCESS_CREATE ? "NEWV" : "SRC";
        // Entry 2 here reaches the library as options[3], the element that ScriptedQn records as
        // SIZE.
        values.createOptions[2] = c.size;
        // Were the 3 patched in below passed on, the recorded call would show A3 B3 or C3 and the
        // count of the expected call would be 0.
        auto record = buildFileXferOpen(30, values);
        // The client's counts are wrong: the server sets its own.
        for (size_t offset : {100u, 136u, 176u, 212u})
            record[offset] = std::byte{3};
        handle(record);
        EXPECT_EQ(statusAt(0).code, 0) << c.call;
        // The transfer is closed before the next round, and the clear that follows makes index 0
        // the next open's reply again.
        closeAndCollect();
        EXPECT_EQ(qn->count(c.call), 1u) << c.call;
        net->clear();
    }
}

TEST_F(FileTransferTest, WrittenRecordsAreStoredAndEachWriteIsAnswered)
{
    open(FX_ACCESS_CREATE, "OUT");
    EXPECT_EQ(statusAt(0).code, 0);
    // 31744 bytes is the largest write that is accepted; one byte more is refused in the next
    // test.
    handle(buildFileXferWrite(40, filledBytes(31744, 5)));
    handle(buildFileXferWrite(41, bytesOf("tail")));
    EXPECT_EQ(statusAt(1).text, "Write completed for record #1, 31744 bytes");
    const auto second = statusAt(2);
    EXPECT_EQ(second.text, "Write completed for record #2, 4 bytes");
    EXPECT_EQ(+second.header.FormId, 41);
    const auto records = closeAndCollect();
    const auto closed = parseFileXferStatus(records.back());
    EXPECT_EQ(closed->code, 0);
    EXPECT_EQ(closed->text, "Close completed successfully");
    // The scripted library erases a written file when it is closed with an abort, so finding the
    // file here also shows that the close was a normal one.
    const auto file = qn->file("OUT");
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->records.size(), 2u);
    EXPECT_EQ(file->records[0], filledBytes(31744, 5));
    EXPECT_EQ(file->records[1], bytesOf("tail"));
}

TEST_F(FileTransferTest, BadWriteCountsAreRefusedAndNothingIsWritten)
{
    open(FX_ACCESS_WRITE, "OUT");
    EXPECT_EQ(statusAt(0).code, 0);
    // Each pair is the count claimed and the bytes carried: a negative count, one above the limit
    // of 31744, and one more than the record holds.
    const std::pair<int32_t, size_t> cases[] = {{-1, 10}, {31745, 31744}, {11, 10}};
    size_t index = 1;
    for (const auto& [count, carried] : cases) {
        handle(buildFileXferWrite(50, filledBytes(carried, 1), count));
        const auto refused = statusAt(index++);
        EXPECT_EQ(refused.code, 9999) << count;
        EXPECT_EQ(refused.text, "Invalid record length in file transfer write.");
    }
    // A refused write does not end the transfer: the close must still be answered, and
    // closeAndCollect checks that.
    closeAndCollect();
    EXPECT_TRUE(qn->file("OUT")->records.empty());
}

TEST_F(FileTransferTest, NoRecordsWantedAndAnEmptyWriteAreNotAnswered)
{
    qn->addFile("SRC", {{bytesOf("x")}});
    open(FX_ACCESS_READ, "SRC");
    EXPECT_EQ(statusAt(0).code, 0);
    // A missing reply is shown by order, without a pause: if either request were answered, the
    // close reply would not be the second record.
    handle(buildFileXferRead(21, 0));
    handle(buildFileXferWrite(22, {}));
    // The close is answered next: nothing came between.
    const auto records = closeAndCollect();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(+readHeader(records[1]).FormId, 90);
    // Closed before its end: 2189 is success.
    EXPECT_EQ(parseFileXferStatus(records[1])->code, 0);
    EXPECT_EQ(parseFileXferStatus(records[1])->text, "Close completed successfully");
}

TEST_F(FileTransferTest, ReportedRecordLengthsOutOfRangeAreRefusedAndEndTheTransfer)
{
    for (const int32_t length : {-1, FX_MAX_RECORD_LENGTH + 1}) {
        // The third value overrides the length that the open reports. The open still succeeds, and
        // the refusal comes with the first read.
        qn->addFile("ODD", {{bytesOf("x")}, false, length});
        open(FX_ACCESS_READ, "ODD");
        EXPECT_EQ(statusAt(0).code, 0);
        handle(buildFileXferRead(21, 1));
        const auto refused = statusAt(1);
        EXPECT_EQ(refused.code, 9999) << length;
        EXPECT_EQ(refused.text, "Invalid record length reported for file transfer.");
        EXPECT_EQ(+refused.header.FormId, 21);
        // The transfer has ended: a close gets nothing.
        handle(buildFileXferControl(MT_FXCLOSE, 90));
        // Silence cannot be waited for, so the test gives a wrong reply 50 ms to appear. The two
        // records are the open's status and the refusal.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(sent().size(), 2u);
        net->clear();
    }
}

TEST_F(FileTransferTest, AnAbortAnswersWithTheCloseReplyAndANewOpenWorks)
{
    qn->addFile("BIG", {{filledBytes(100, 1), filledBytes(100, 2)}});
    open(FX_ACCESS_READ, "BIG");
    EXPECT_EQ(statusAt(0).code, 0);
    handle(buildFileXferRead(21, 1));
    // The data must be out before the abort, so that the abort's reply is certain to be at index
    // 2.
    waitForSent(2);
    handle(buildFileXferControl(MT_FXABORT, 77));
    const auto aborted = statusAt(2);
    EXPECT_EQ(aborted.code, 0);
    EXPECT_EQ(aborted.text, "Close completed successfully");
    EXPECT_EQ(+aborted.header.FormId, 77);
    // The library is told to abort the close. For a file being read it then returns
    // LQNRC_CLOSED_BEFORE_EOF, which the client sees as code 0.
    EXPECT_EQ(qn->count("CLO 1"), 1u);

    net->clear();
    open(FX_ACCESS_READ, "BIG", 23);
    EXPECT_EQ(statusAt(0).code, 0);
    // The read position belongs to the open file, so the new transfer starts again at the first
    // record and not at the second.
    handle(buildFileXferRead(24, 1));
    const auto records = waitForSent(2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(parseFileXferData(records[1])->data, filledBytes(100, 1));
}

TEST_F(FileTransferTest, ASecondOpenEndsTheFirstTransferWhichSendsNoMore)
{
    qn->addFile("SRC", {{bytesOf("a"), bytesOf("b")}});
    open(FX_ACCESS_READ, "SRC", 20);
    EXPECT_EQ(statusAt(0).code, 0);
    open(FX_ACCESS_READ, "SRC", 30);
    EXPECT_EQ(+statusAt(1).header.FormId, 30);
    // Both transfers read the same file. Getting "a" under the second one's form shows that the
    // new transfer answers from its own position.
    handle(buildFileXferRead(31, 1));
    const auto records = waitForSent(3);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(parseFileXferData(records[2])->data, bytesOf("a"));
    // The first transfer signed off; only the second one's session and the client's own stay.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The first transfer signs off on its own worker, in no fixed order with the second one's
    // replies, so the count is polled.
    while (qn->openSessions() > 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(qn->openSessions(), 2);
}

TEST_F(FileTransferTest, AFailedSignonIsAnsweredAndLogged)
{
    // Set after the client's sign-on in SetUp, so it hits the transfer's own LQNCON and nothing
    // before it.
    qn->setSignonStatus(LQNRC_BAD_LOGON);
    open(FX_ACCESS_READ, "SRC");
    const auto refused = statusAt(0);
    EXPECT_EQ(refused.code, LQNRC_BAD_LOGON);
    EXPECT_EQ(refused.text, "Unable to logon for file transfer.");
    EXPECT_EQ(+refused.header.Sequence, 0);
    // Once the worker has been joined, its log lines are complete and can be read without polling.
    ASSERT_TRUE(context->workers.joinAll(5s));
    EXPECT_TRUE(log.has(LogColor::Red, "Invalid ACCOUNT or PASSWORD specified for signon to QN1."));
    ASSERT_FALSE(log.events().empty());
    EXPECT_EQ(log.events().back().second, "FT7: Client ADMIN: Error - Unable to logon for file transfer.");
}

TEST_F(FileTransferTest, AnIdleTransferLogsItsWaitingLineWhileDebugging)
{
    // The wait time is part of the context's timing, so context, session and sign-on are all made
    // anew with a wait of 10 ms.
    session.reset();
    Timing timing = fastTiming();
    timing.fxferWait = 10ms;
    context = std::make_shared<ServerContext>(timing, *registry, qn, net);
    context->QNThreadList.add(qn1);
    session = TClientThread::createUnthreaded(context, SessionNetId);
    signOn();
    net->clear();
    ServerFlags.set(SF_DEBUG);
    qn->addFile("SRC", {{bytesOf("x")}});
    open(FX_ACCESS_READ, "SRC");
    EXPECT_EQ(statusAt(0).code, 0);
    const std::string line = "FT7: File Transfer thread waiting for response from Arkelon QN1";
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The line appears when a wait of 10 ms runs out with no request, so the test sends nothing
    // while it polls.
    while (!log.has(LogColor::Yellow, line) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(log.has(LogColor::Yellow, line));
    // It goes on waiting: a close is still answered.
    net->clear();
    const auto records = closeAndCollect();
    EXPECT_EQ(parseFileXferStatus(records.back())->text, "Close completed successfully");
}

// Runs on the plain SessionTest without a sign-on, so no storage manager is attached. No worker is
// started, and the refusal can be read as soon as handle() returns.
TEST_F(SessionTest, FileTransferWithoutAStorageManagerIsRefusedAndLaterRequestsGetNothing)
{
    FileXferOpenValues values;
    values.fileName = "SRC";
    handle(buildFileXferOpen(20, values));
    const auto records = sent();
    ASSERT_EQ(records.size(), 1u);
    const auto refused = parseFileXferStatus(records[0]);
    EXPECT_EQ(refused->code, 9999);
    EXPECT_EQ(refused->text, "No Arkelon is attached for file transfer.");
    // A status record has its full 263 bytes even for a short text.
    EXPECT_EQ(records[0].size(), 263u);
    // The refused open left no transfer behind, so none of these four adds a record to the one
    // refusal.
    for (uint8_t type : {MT_FXREAD, MT_FXWRITE, MT_FXCLOSE, MT_FXABORT})
        handle(buildFileXferControl(type, 21));
    EXPECT_EQ(sent().size(), 1u);
}

// The text of 300 characters is cut to 254 and the record keeps its fixed size of 263. The message
// type passed in is replaced by MT_STATUS, while sequence and form id are kept so that the client
// can match the reply to its request.
TEST(FileXferRecords, StatusTextsAreCutAt254Characters)
{
    const auto record = buildFileXferStatus({MT_FXWRITE, 4, 9}, 1, std::string(300, 'e'));
    ASSERT_EQ(record.size(), 263u);
    const auto status = parseFileXferStatus(record);
    EXPECT_EQ(status->text.size(), 254u);
    EXPECT_EQ(+status->header.MsgType, MT_STATUS);
    EXPECT_EQ(+status->header.Sequence, 4);
    EXPECT_EQ(+status->header.FormId, 9);
}

} // namespace
