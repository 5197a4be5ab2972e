// The transfer engine against a scripted server: the open's bytes, the batches and pieces of a download, the
// records of an upload, the order of a move's steps, failures, records that cannot be read, and cancelling. The PC
// side is the workstation's own files in a temporary folder.
#include "admin/storage/FileXferEngine.h"

#include "platform/tests/TempFolder.h"

#include "XferRecordBuilders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace arkadmin::storage {
namespace {

// A missing file reads as an empty string, the same as an empty file, so tests that must tell the
// two apart also ask whether the file exists.
std::string readAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The unnamed stream is flushed and closed at the end of the statement, so the whole content is on
// disk before the engine opens the file. Existing content is replaced.
void writeAll(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// The text repeats every 23 bytes, which divides none of the record lengths used here, so a
// swapped or lost piece shows up in a comparison. Seed 'k' (107) also reaches 107 + 21 = 128, so
// an upload carries bytes outside ASCII.
std::string pattern(size_t length, char seed)
{
    std::string text(length, ' ');
    for (size_t i = 0; i < length; ++i)
        text[i] = char(seed + char(i % 23));
    return text;
}

// Stands in for the shell on the server's side. Tags count up from 100, so the first transfer of a
// test logs as F100.
struct ScriptedPeer final : XferPeer
{
    uint16_t next = 100;
    std::vector<Bytes> sent;
    std::vector<std::string> lines;
    bool refuse = false;

    uint16_t nextTag() override { return next++; }
    bool send(std::span<const uint8_t> record) override
    {
        // A refused record is left out of the list, so the list holds just what the engine
        // succeeded in sending.
        if (refuse)
            return false;
        // The bytes are copied because the span is only a view of the engine's buffer.
        sent.emplace_back(record.begin(), record.end());
        return true;
    }
    void log(std::string_view line) override { lines.emplace_back(line); }

    // Byte 0 of a record is its message type, so this gives the order of the conversation without
    // the contents.
    std::vector<uint8_t> types() const
    {
        std::vector<uint8_t> result;
        for (const Bytes& record : sent)
            result.push_back(record[0]);
        return result;
    }
};

Bytes status(uint16_t tag, int32_t code, std::string_view text = {})
{
    return testing::xferStatus(tag, code, text);
}

// Passing a count makes the head disagree with the data that follows, which is how the tests build
// records that claim too much, too little or a negative length.
Bytes piece(uint16_t tag, uint8_t sequence, std::string_view data, std::optional<int32_t> count = std::nullopt)
{
    return testing::xferPiece(tag, sequence, data, count);
}

using testing::int32At;

class FileXferEngineTest : public ::testing::Test
{
protected:
    TempFolder folder;
    ScriptedPeer peer;
    // Must stay above the engine: members are built in the order of declaration and destroyed in
    // reverse, and the engine is built from the object this pointer owns.
    std::unique_ptr<XferPCSide> pc = workstationFiles();
    FileXferEngine engine{peer, *pc};

    XferJob download(bool move = false)
    {
        XferJob job;
        job.direction = XferDirection::FromStorageManager;
        job.move = move;
        job.pcFile = folder / "copy.dat";
        job.open.fileName = "PAYROLL.DAT";
        job.open.group = "ACCT";
        job.open.vset = "VS1";
        job.open.version = -2;
        return job;
    }

    // Writes the source file anew on each call, so a test can start again after a move has deleted
    // it. The record length goes into both the job and its open fields to keep the two in step.
    XferJob upload(std::string_view content, int32_t maxRecordLength = 32754, bool move = false)
    {
        writeAll(folder / "up.dat", std::string(content));
        XferJob job;
        job.direction = XferDirection::ToStorageManager;
        job.move = move;
        job.pcFile = folder / "up.dat";
        job.maxRecordLength = maxRecordLength;
        job.open.fileName = "UP.DAT";
        job.open.group = "ACCT";
        job.open.vset = "VS1";
        job.open.maxRecordLength = maxRecordLength;
        return job;
    }

    XferEvent answer(const Bytes& record) { return engine.receive(record); }
    //! The open answered with success; the read request it sends.
    void openDownload(const XferJob& job)
    {
        // A failed ASSERT here leaves only this helper, not the test that called it, so the steps
        // after the call still run.
        ASSERT_TRUE(engine.start(job));
        // The tag is asked of the engine after the start, because each new transfer may run under
        // another one.
        answer(status(engine.tag(), 0, "FileXferOpen completed ok"));
        ASSERT_EQ(engine.state(), XferState::Reading);
    }
    //! Answers every written record with success until the engine closes; the data records' counts.
    std::vector<int32_t> acceptWrites()
    {
        std::vector<int32_t> counts;
        // The guard stops an engine that stays in Writing from hanging the test. An empty file has
        // already left Writing when the open is answered, so the result is then empty.
        for (int guard = 0; guard < 1000 && engine.state() == XferState::Writing; ++guard) {
            // Must be read before the answer below, which makes the engine send its next record.
            // The count is at offset 4 and the data starts at offset 8.
            counts.push_back(int32At(peer.sent.back(), 4));
            EXPECT_EQ(peer.sent.back().size(), 8 + size_t(counts.back()));
            answer(status(engine.tag(), 0));
        }
        return counts;
    }
};

TEST_F(FileXferEngineTest, OpenRecordsCarryTheirFieldsAtTheirOffsetsAndNothingElse)
{
    struct Case
    {
        XferDirection direction;
        bool vram;
        int32_t access;
        std::vector<std::pair<size_t, int32_t>> numbers; // besides the access
    };
    // The fields are filled for every case, yet a download may carry only its access and the
    // version -2 at offset 74. The size estimate 5620 goes to offset 104 for a sequential upload
    // but to 148 for a VRAM one, which leaves the record length 4096 out.
    const std::vector<Case> cases = {
        {XferDirection::FromStorageManager, false, 3, {{74, -2}}},
        {XferDirection::FromStorageManager, true, 1, {{74, -2}}},
        {XferDirection::ToStorageManager, false, 4, {{104, 5620}, {108, 4096}, {112, 1}, {124, 1}, {208, 1}, {228, 1}}},
        {XferDirection::ToStorageManager, true, 2, {{148, 5620}, {152, 1}, {112, 0}, {116, 1}, {228, 1}}},
    };
    for (const Case& c : cases) {
        XferOpenFields fields;
        fields.access = c.direction == XferDirection::FromStorageManager
                            ? (c.vram ? XferAccess::VRAMToPC : XferAccess::SequentialToPC)
                            : (c.vram ? XferAccess::VRAMFromPC : XferAccess::SequentialFromPC);
        fields.fileName = "A.B";
        fields.group = "GRP";
        fields.vset = "VS";
        fields.fset = "FS";
        fields.version = -2;
        fields.sizeEstimate = 5620;
        fields.maxRecordLength = 4096;
        // These flags flip with the VRAM case, so a flag written at another flag's offset shows up
        // in one of the two uploads.
        fields.transportable = !c.vram;
        fields.ascii = c.vram;
        fields.ansiControl = !c.vram;
        fields.keepLocked = !c.vram;
        fields.createOnlyNew = true;
        const Bytes record = buildFileXferOpen(0x1234, fields);
        ASSERT_EQ(record.size(), 312u);
        // Starting from zeros makes the whole record count: a stray byte in padding or in a field
        // that does not belong to the access fails the comparison.
        Bytes expected(312, 0);
        expected[0] = 7;
        // The tag is stored low byte first, so 0x1234 becomes 34 12.
        expected[2] = 0x34;
        expected[3] = 0x12;
        // Numbers are copied in the host's own byte order, so the expected bytes hold on a
        // little-endian machine.
        std::memcpy(expected.data() + 4, &c.access, 4);
        std::memcpy(expected.data() + 8, "A.B", 3);
        std::memcpy(expected.data() + 65, "GRP", 3);
        std::memcpy(expected.data() + 82, "VS", 2);
        std::memcpy(expected.data() + 91, "FS", 2);
        for (const auto& [offset, value] : c.numbers)
            std::memcpy(expected.data() + offset, &value, 4);
        EXPECT_EQ(record, expected) << "access " << c.access;
    }
}

TEST_F(FileXferEngineTest, ShortRecordsHaveTheirExactBytes)
{
    // Tag 0x0102 becomes 2, 1, and the number of records asked for follows as four bytes, low byte
    // first.
    EXPECT_EQ(buildFileXferRead(0x0102, 10), (Bytes{8, 0, 2, 1, 10, 0, 0, 0}));
    EXPECT_EQ(buildFileXferControl(7, MT_FXCLOSE), (Bytes{10, 0, 7, 0}));
    EXPECT_EQ(buildFileXferControl(7, MT_FXABORT), (Bytes{11, 0, 7, 0}));
    const std::string data = "xyz";
    // The count 3 comes before the data and nothing pads the end, so the record is 8 + 3 = 11
    // bytes long.
    EXPECT_EQ(buildFileXferWrite(1, std::as_bytes(std::span(data))), (Bytes{9, 0, 1, 0, 3, 0, 0, 0, 'x', 'y', 'z'}));
}

TEST_F(FileXferEngineTest, StatusAndDataReadersStayWithinTheRecord)
{
    // Five bytes cannot hold the four-byte code at offset 4. Eight bytes can, and the missing text
    // is then read as empty.
    EXPECT_FALSE(readFileXferStatus(Bytes{0, 0, 1, 0, 5}));
    EXPECT_EQ(readFileXferStatus(Bytes{0, 0, 1, 0, 5, 0, 0, 0})->text, "");
    Bytes unterminated = status(1, 9);
    // Leaves the text field without an ending zero, so only the reader's own limit of 255
    // characters can stop it.
    std::memset(unterminated.data() + 8, 'x', kXferStatusLength - 8);
    unterminated.push_back('y'); // beyond the field: not read
    EXPECT_EQ(readFileXferStatus(unterminated)->text, std::string(255, 'x'));

    // Eleven bytes are too few for the head of a data record, so it is rejected although its count
    // is zero.
    EXPECT_FALSE(readFileXferData(Bytes{8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(readFileXferData(piece(1, SEQ_ONLY, "abc", 4)));
    EXPECT_FALSE(readFileXferData(piece(1, SEQ_ONLY, "abc", -1)));
    // A count below the bytes received is accepted and cuts the data: 3 of the 4 bytes are taken.
    // Only a larger or negative count is an error.
    EXPECT_EQ(readFileXferData(piece(1, SEQ_ONLY, "abcd", 3))->data.size(), 3u);
    // A sole piece without data is the server's mark for the end of the file, not an empty record.
    EXPECT_TRUE(readFileXferData(piece(1, SEQ_ONLY, ""))->endOfFile());
}

TEST_F(FileXferEngineTest, DownloadAssemblesPiecesAndAsksForTenRecordsAtATime)
{
    openDownload(download());
    ASSERT_EQ(peer.types(), (std::vector<uint8_t>{MT_FXOPEN, MT_FXREAD}));
    EXPECT_EQ(int32At(peer.sent.back(), 4), 10);
    EXPECT_EQ(peer.lines.front(), "\r\n>> F100: Copy file PAYROLL.DAT  to  " + (folder / "copy.dat").string());

    // A 20,000-byte record in two pieces, then nine short records: ten complete, so one more request.
    std::string expected;
    const std::string big = pattern(20000, 'a');
    // The 20,000 bytes split into 16,372 and 3,628. The first and last piece together count as one
    // record towards the batch of ten.
    answer(piece(engine.tag(), SEQ_FIRST, std::string_view(big).substr(0, 16372)));
    answer(piece(engine.tag(), SEQ_LAST, std::string_view(big).substr(16372)));
    expected += big;
    for (int i = 0; i < 8; ++i) {
        answer(piece(engine.tag(), SEQ_ONLY, "line" + std::to_string(i)));
        expected += "line" + std::to_string(i);
    }
    EXPECT_EQ(peer.types().size(), 2u) << "nine records complete: no request yet";
    // One large record, eight short ones and this make ten, so the engine must now ask for the
    // next batch.
    answer(piece(engine.tag(), SEQ_ONLY, "ninth"));
    expected += "ninth";
    ASSERT_EQ(peer.types(), (std::vector<uint8_t>{MT_FXOPEN, MT_FXREAD, MT_FXREAD}));
    EXPECT_FALSE(std::filesystem::exists(folder / "copy.dat")) << "the file appears only when whole";

    // A copy ends as soon as its close is sent, without waiting for the answer, since no source
    // depends on it. A move has to wait.
    const XferEvent end = answer(piece(engine.tag(), SEQ_ONLY, ""));
    EXPECT_EQ(end.outcome, XferOutcome::Ended);
    EXPECT_FALSE(end.deleteSource);
    EXPECT_EQ(peer.types().back(), MT_FXCLOSE);
    EXPECT_EQ(readAll(folder / "copy.dat"), expected);
    // Pieces and records are added up alike: 20,000 + 8 * 5 + 5 = 20,045 bytes.
    EXPECT_EQ(engine.bytes(), expected.size());
    EXPECT_FALSE(std::filesystem::exists(partialFileOf(folder / "copy.dat")));
    EXPECT_FALSE(engine.running());
}

// The tenth record completes the batch before the engine can know that the file is at its end, so
// a second read goes out and is answered by the end mark alone.
TEST_F(FileXferEngineTest, ExactlyTenRecordsTakeTwoReads)
{
    openDownload(download());
    for (int i = 0; i < 10; ++i)
        answer(piece(engine.tag(), SEQ_ONLY, "r"));
    answer(piece(engine.tag(), SEQ_ONLY, ""));
    EXPECT_EQ(peer.types(), (std::vector<uint8_t>{MT_FXOPEN, MT_FXREAD, MT_FXREAD, MT_FXCLOSE}));
    EXPECT_EQ(readAll(folder / "copy.dat"), std::string(10, 'r'));
}

TEST_F(FileXferEngineTest, DownloadReplacesAnExistingFileOnlyWhenWhole)
{
    writeAll(folder / "copy.dat", "the good old file");
    openDownload(download());
    answer(piece(engine.tag(), SEQ_ONLY, "new half"));
    // A failure from the server: the old file stays whole, no partial file is left.
    const XferEvent failed = answer(status(engine.tag(), 4495, "no space"));
    // The server's file is open at this point, so the transfer is aborted rather than closed, and
    // the code and text of the status are handed on.
    EXPECT_EQ(failed.outcome, XferOutcome::ServerFailure);
    EXPECT_EQ(failed.code, 4495);
    EXPECT_EQ(failed.text, "no space");
    EXPECT_EQ(peer.types().back(), MT_FXABORT);
    EXPECT_EQ(readAll(folder / "copy.dat"), "the good old file");
    EXPECT_FALSE(std::filesystem::exists(partialFileOf(folder / "copy.dat")));

    // The same engine is used again on purpose: nothing of the failed transfer, such as the bytes
    // "new half", may turn up in the next file.
    openDownload(download());
    answer(piece(engine.tag(), SEQ_ONLY, "new whole"));
    EXPECT_EQ(answer(piece(engine.tag(), SEQ_ONLY, "")).outcome, XferOutcome::Ended);
    EXPECT_EQ(readAll(folder / "copy.dat"), "new whole");
}

TEST_F(FileXferEngineTest, MoveFromTheStorageManagerMayDeleteOnlyAfterACloseAnswerOfZero)
{
    openDownload(download(true));
    EXPECT_NE(peer.lines.front().find("Move file PAYROLL.DAT  to  "), std::string::npos);
    answer(piece(engine.tag(), SEQ_ONLY, "data"));
    // The end mark only sends the close. The outcome stays open until the server answers, because
    // the source may not go before that.
    EXPECT_EQ(answer(piece(engine.tag(), SEQ_ONLY, "")).outcome, XferOutcome::Nothing);
    EXPECT_EQ(peer.types().back(), MT_FXCLOSE);
    const XferEvent closed = answer(status(engine.tag(), 0, "Close completed successfully"));
    EXPECT_EQ(closed.outcome, XferOutcome::Ended);
    // The engine sends no delete of its own for a file on the server; it tells its caller through
    // this flag that deleting is now allowed.
    EXPECT_TRUE(closed.deleteSource);

    // A close the server refuses: a failure, no delete, and no second close of what the close ended.
    openDownload(download(true));
    answer(piece(engine.tag(), SEQ_ONLY, ""));
    // Counting the records shows that a refused close draws neither another close nor an abort.
    const size_t sentBefore = peer.sent.size();
    const XferEvent refused = answer(status(engine.tag(), 2188, "truncated"));
    EXPECT_EQ(refused.outcome, XferOutcome::ServerFailure);
    EXPECT_FALSE(refused.deleteSource);
    EXPECT_EQ(peer.sent.size(), sentBefore);
}

TEST_F(FileXferEngineTest, WorkstationFailuresEndTheDownloadWithoutDeleting)
{
    // The folder of the PC file does not exist: the partial file cannot be made.
    XferJob job = download(true);
    // The start still succeeds, because the partial file is made only once the server has answered
    // the open.
    job.pcFile = folder / "missing" / "copy.dat";
    ASSERT_TRUE(engine.start(job));
    const XferEvent failed = answer(status(engine.tag(), 0));
    EXPECT_EQ(failed.outcome, XferOutcome::PCOpenFailed);
    EXPECT_EQ(failed.err, ENOENT);
    EXPECT_FALSE(failed.deleteSource);
    // A workstation failure in a download closes the server's file, whereas a failure reported by
    // the server aborts.
    EXPECT_EQ(peer.types().back(), MT_FXCLOSE);
    EXPECT_EQ(peer.lines.back(), "F" + std::to_string(engine.tag()) + ": Transfer error");
    EXPECT_FALSE(engine.running());

    // A link where the partial file goes is neither followed nor removed.
    if (std::filesystem::exists("/dev/full")) {
        std::filesystem::create_symlink("/dev/full", partialFileOf(folder / "full.dat"));
        XferJob full = download(true);
        full.pcFile = folder / "full.dat";
        ASSERT_TRUE(engine.start(full));
        // Writes to /dev/full fail with a full disk, so following the link would give
        // PCWriteFailed. PCOpenFailed shows that the link was turned down when opening.
        EXPECT_EQ(answer(status(engine.tag(), 0)).outcome, XferOutcome::PCOpenFailed);
        EXPECT_TRUE(std::filesystem::is_symlink(partialFileOf(folder / "full.dat")));
    }
}

//! The workstation's files, with every append failing as a full disk does.
class FullDisk final : public XferPCSide
{
public:
    // All calls but the append go to the real files, so a real partial file is made and its
    // removal can be checked.
    std::unique_ptr<XferPCSide> real = workstationFiles();
    int beginDownload(const std::filesystem::path& target) override { return real->beginDownload(target); }
    int append(std::span<const std::byte>) override { return ENOSPC; }
    int finishDownload() override { return real->finishDownload(); }
    void abandonDownload(bool keepPartial) override { real->abandonDownload(keepPartial); }
    int openUpload(const std::filesystem::path& source) override { return real->openUpload(source); }
    int read(std::span<std::byte> buffer, size_t& got) override { return real->read(buffer, got); }
    void closeUpload() override { real->closeUpload(); }
    int deleteFile(const std::filesystem::path& file) override { return real->deleteFile(file); }
};

TEST_F(FileXferEngineTest, AFailedWriteOnTheWorkstationClosesTheTransferAndDeletesNothing)
{
    writeAll(folder / "copy.dat", "the good old file");
    FullDisk full;
    // A second engine on the same peer, since the fixture's own is tied to the real workstation
    // files.
    FileXferEngine onFullDisk(peer, full);
    ASSERT_TRUE(onFullDisk.start(download(true)));
    onFullDisk.receive(status(onFullDisk.tag(), 0));
    const XferEvent failed = onFullDisk.receive(piece(onFullDisk.tag(), SEQ_ONLY, "data"));
    EXPECT_EQ(failed.outcome, XferOutcome::PCWriteFailed);
    EXPECT_EQ(failed.err, ENOSPC);
    EXPECT_FALSE(failed.deleteSource);
    EXPECT_EQ(peer.types().back(), MT_FXCLOSE);
    EXPECT_FALSE(onFullDisk.running());
    // Nothing after the failure reaches the disk or asks for a delete.
    EXPECT_EQ(onFullDisk.receive(piece(onFullDisk.tag(), SEQ_ONLY, "")).outcome, XferOutcome::Nothing);
    EXPECT_EQ(onFullDisk.receive(status(onFullDisk.tag(), 0)).outcome, XferOutcome::Nothing);
    EXPECT_EQ(readAll(folder / "copy.dat"), "the good old file");
    EXPECT_FALSE(std::filesystem::exists(partialFileOf(folder / "copy.dat")));
}

TEST_F(FileXferEngineTest, UnreadableRecordsAbortAndNothingMoreIsWritten)
{
    // The records are built with tag 0 because the tag of the transfer is not known yet; the loop
    // fills it in.
    const std::vector<Bytes> bad = {
        piece(0, SEQ_ONLY, "abc", 9),     // a count above the bytes received
        piece(0, SEQ_ONLY, "abc", -4),    // a negative count
        Bytes{8, 0, 0, 0, 3, 0, 0, 0, 0}, // too short for its head
        Bytes{0, 0, 0, 0, 1},             // a status too short for its code
    };
    for (Bytes record : bad) {
        openDownload(download());
        // A good record comes first, so that a partial file with content exists and its removal
        // means something.
        answer(piece(engine.tag(), SEQ_ONLY, "kept?"));
        // Copies the tag from bytes 2 and 3 of the read request just sent, so the record is turned
        // down for its content and not for a foreign tag.
        std::memcpy(record.data() + 2, &peer.sent.back()[2], 2);
        EXPECT_EQ(answer(record).outcome, XferOutcome::BadRecord);
        EXPECT_EQ(peer.types().back(), MT_FXABORT);
        EXPECT_FALSE(engine.running());
        EXPECT_EQ(answer(piece(engine.tag(), SEQ_ONLY, "more")).outcome, XferOutcome::Nothing);
        EXPECT_FALSE(std::filesystem::exists(folder / "copy.dat"));
        EXPECT_FALSE(std::filesystem::exists(partialFileOf(folder / "copy.dat")));
    }
}

TEST_F(FileXferEngineTest, OtherRecordsDuringATransferAreIgnoredWithALine)
{
    openDownload(download());
    const size_t sent = peer.sent.size();
    Bytes command(16, 0);
    command[0] = MT_COMMAND;
    EXPECT_EQ(answer(command).outcome, XferOutcome::Nothing);
    // The stray record gets no reply at all, and the transfer keeps running.
    EXPECT_EQ(peer.sent.size(), sent);
    EXPECT_NE(peer.lines.back().find("record of type 2 ignored"), std::string::npos);
    EXPECT_TRUE(engine.running());
}

TEST_F(FileXferEngineTest, UploadSendsRecordsOfTheMaximumLengthAtMostOneAtATime)
{
    struct Case
    {
        size_t size;
        int32_t maxRecordLength;
        std::vector<int32_t> counts;
    };
    // A limit of 32754 still gives records of 31744 bytes, which is 62 * 512, so 31800 leaves 56.
    // With 512, 1100 splits into 512, 512 and 76. An empty file sends no data record and goes
    // straight to the close.
    const std::vector<Case> cases = {
        {31800, 32754, {31744, 56}},
        {1100, 512, {512, 512, 76}},
        {0, 32754, {}},
    };
    for (const Case& c : cases) {
        // Cleared so that index 0 is this round's open record.
        peer.sent.clear();
        const std::string content = pattern(c.size, 'k');
        ASSERT_TRUE(engine.start(upload(content, c.maxRecordLength)));
        EXPECT_EQ(int32At(peer.sent[0], 108), c.maxRecordLength) << "the length goes in as entered";
        answer(status(engine.tag(), 0));
        // The answered open has already drawn the first write. For 1100 bytes that makes 2 records
        // here, and 5 at the end: the open, three writes and the close. For an empty file the
        // second record is the close itself.
        const size_t beforeWrites = peer.sent.size();
        EXPECT_EQ(acceptWrites(), c.counts);
        EXPECT_EQ(peer.sent.size(), beforeWrites + c.counts.size());
        std::string carried;
        // Skips the open at the front and the close at the end, leaving the data records, whose
        // bytes start at offset 8.
        for (size_t i = 1; i < peer.sent.size() - 1; ++i)
            carried.append(peer.sent[i].begin() + 8, peer.sent[i].end());
        EXPECT_EQ(carried, content);
        EXPECT_EQ(peer.types().back(), MT_FXCLOSE);
        EXPECT_EQ(engine.state(), XferState::Closing);
        EXPECT_EQ(peer.lines.back(), "F" + std::to_string(engine.tag()) + ": Transfer finished");
        // Unlike a download, even a plain copy waits here for the close to be answered before it
        // counts as ended.
        EXPECT_EQ(answer(status(engine.tag(), 0)).outcome, XferOutcome::Ended);
        EXPECT_EQ(engine.bytes(), c.size);
    }
}

TEST_F(FileXferEngineTest, MoveToTheStorageManagerDeletesThePCFileOnlyAfterACloseOfZero)
{
    ASSERT_TRUE(engine.start(upload("abc", 32754, true)));
    answer(status(engine.tag(), 0));
    acceptWrites();
    // All data has been accepted, yet the file must still be there, as the close can still fail.
    EXPECT_TRUE(std::filesystem::exists(folder / "up.dat"));
    EXPECT_EQ(answer(status(engine.tag(), 0)).outcome, XferOutcome::Ended);
    EXPECT_FALSE(std::filesystem::exists(folder / "up.dat"));

    ASSERT_TRUE(engine.start(upload("abc", 32754, true)));
    answer(status(engine.tag(), 0));
    acceptWrites();
    EXPECT_EQ(answer(status(engine.tag(), 4458, "too small")).outcome, XferOutcome::ServerFailure);
    EXPECT_TRUE(std::filesystem::exists(folder / "up.dat"));

    // A refused record: the transfer is aborted and the PC file stays.
    ASSERT_TRUE(engine.start(upload(pattern(40000, 'q'), 32754, true)));
    answer(status(engine.tag(), 0));
    EXPECT_EQ(answer(status(engine.tag(), 4458, "too small")).outcome, XferOutcome::ServerFailure);
    EXPECT_EQ(peer.types().back(), MT_FXABORT);
    EXPECT_TRUE(std::filesystem::exists(folder / "up.dat"));
}

TEST_F(FileXferEngineTest, FailedOpenIsClosedAndAMissingPCFileIsReported)
{
    ASSERT_TRUE(engine.start(download()));
    EXPECT_EQ(answer(status(engine.tag(), 775, "not found")).outcome, XferOutcome::ServerFailure);
    EXPECT_EQ(peer.types().back(), MT_FXCLOSE) << "not open: closed";

    XferJob job = upload("x");
    // Removed after the job was made, because building the job writes the file.
    std::filesystem::remove(job.pcFile);
    ASSERT_TRUE(engine.start(job));
    const XferEvent failed = answer(status(engine.tag(), 0));
    EXPECT_EQ(failed.outcome, XferOutcome::PCOpenFailed);
    EXPECT_EQ(failed.err, ENOENT);
    EXPECT_EQ(peer.types().back(), MT_FXABORT) << "open on the server: aborted";
}

TEST_F(FileXferEngineTest, CancelKeepsThePartialFileAbortsAndAllowsANewTransfer)
{
    writeAll(folder / "copy.dat", "good");
    openDownload(download());
    answer(piece(engine.tag(), SEQ_ONLY, "partial"));
    // A cancel keeps the partial file for the user, whereas a failure removes it. The existing
    // target is left alone in both cases.
    EXPECT_TRUE(engine.cancel());
    EXPECT_EQ(peer.types().back(), MT_FXABORT);
    EXPECT_EQ(peer.lines.back(), "F" + std::to_string(engine.tag()) + ": Transfer cancelled");
    EXPECT_EQ(readAll(partialFileOf(folder / "copy.dat")), "partial");
    EXPECT_EQ(readAll(folder / "copy.dat"), "good");
    EXPECT_EQ(answer(piece(engine.tag(), SEQ_ONLY, "late")).outcome, XferOutcome::Nothing);
    // With nothing running there is nothing to cancel, and the return value says so.
    EXPECT_FALSE(engine.cancel());

    openDownload(download());
    answer(piece(engine.tag(), SEQ_ONLY, "fresh"));
    EXPECT_EQ(answer(piece(engine.tag(), SEQ_ONLY, "")).outcome, XferOutcome::Ended);
    // The partial file left by the cancel must be started afresh; appending to it would give
    // "partialfresh".
    EXPECT_EQ(readAll(folder / "copy.dat"), "fresh");
}

TEST_F(FileXferEngineTest, CancelBeforeTheOpenWasAnsweredAbortsALateSuccess)
{
    ASSERT_TRUE(engine.start(download()));
    EXPECT_TRUE(engine.cancel());
    // Nothing is sent yet, because the server has not said whether the file is open. Only a late
    // success needs the abort, which keeps the file from staying open there.
    EXPECT_EQ(peer.types(), (std::vector<uint8_t>{MT_FXOPEN}));
    EXPECT_EQ(answer(status(engine.tag(), 0)).outcome, XferOutcome::Nothing);
    EXPECT_EQ(peer.types(), (std::vector<uint8_t>{MT_FXOPEN, MT_FXABORT}));
    EXPECT_FALSE(std::filesystem::exists(partialFileOf(folder / "copy.dat")));
}

TEST_F(FileXferEngineTest, ARecordTheShellRefusesEndsTheTransfer)
{
    peer.refuse = true;
    EXPECT_FALSE(engine.start(download()));
    EXPECT_EQ(engine.state(), XferState::Idle);
    peer.refuse = false;
    openDownload(download());
    peer.refuse = true;
    // Nine records need no sending, so the refusing peer goes unnoticed. The tenth completes the
    // batch, and the read request it triggers is the one refused.
    for (int i = 0; i < 9; ++i)
        answer(piece(engine.tag(), SEQ_ONLY, "r"));
    EXPECT_EQ(answer(piece(engine.tag(), SEQ_ONLY, "r")).outcome, XferOutcome::SendFailed);
    EXPECT_FALSE(engine.running());
    EXPECT_FALSE(std::filesystem::exists(folder / "copy.dat"));
}

} // namespace
} // namespace arkadmin::storage
