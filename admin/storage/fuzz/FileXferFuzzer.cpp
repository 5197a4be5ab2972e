// The file transfer engine driven by arbitrary input: the bytes choose a sequence of steps (start a copy or move in
// either direction, cancel, feed a status record, a data record or raw bytes, make the next workstation call or
// send fail) and the values each step takes. The workstation's side lives in memory.
//
// Nothing may crash, and what the engine does must stay inside its rules:
// - bytes reach the PC file only while a download's partial file is open, never after the transfer failed,
//   aborted or was cancelled;
// - after an abort nothing more goes out until the next start;
// - a written record carries at most min(maximum record length, 31744) bytes, its count equal to them;
// - a move's source goes (the PC file deleted, or the storage manager's file reported deletable) only on a status
//   of 0 answering a close, and for a download only once the partial file replaced the chosen one;
// - the byte count of a download is the bytes appended since its start.
#include "admin/frame/FileXferRecords.h"
#include "admin/storage/FileXferEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

using namespace arkadmin;
using namespace arkadmin::storage;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

class Input
{
public:
    explicit Input(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    bool empty() const { return m_at >= m_bytes.size(); }
    uint8_t byte() { return empty() ? 0 : m_bytes[m_at++]; }
    uint16_t word() { return uint16_t(byte() | (byte() << 8)); }
    std::span<const uint8_t> take(size_t wanted)
    {
        const size_t count = std::min(wanted, m_bytes.size() - std::min(m_at, m_bytes.size()));
        const auto taken = m_bytes.subspan(std::min(m_at, m_bytes.size()), count);
        m_at += count;
        return taken;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
};

struct Peer final : XferPeer
{
    uint16_t nextTag() override { return ++tag; }
    bool send(std::span<const uint8_t> record) override
    {
        check(record.size() >= 4);
        check(!aborted); // nothing after an abort until the next start
        lastSent = record[0];
        if (record[0] == MT_FXABORT)
            aborted = true;
        if (record[0] == MT_FXWRITE) {
            int32_t count = 0;
            std::memcpy(&count, record.data() + 4, sizeof(count));
            check(count >= 0 && size_t(count) + kXferWriteOffset == record.size());
            check(count <= std::min(maxRecord, kXferWriteMaxBytes));
        }
        if (failNextSend) {
            failNextSend = false;
            return false;
        }
        return true;
    }
    void log(std::string_view) override {}

    uint16_t tag = 0;
    uint8_t lastSent = 0xff;
    bool aborted = false;
    bool failNextSend = false;
    int32_t maxRecord = kXferWriteMaxBytes;
};

struct MemoryPC final : XferPCSide
{
    int beginDownload(const std::filesystem::path&) override
    {
        check(!partialOpen && !uploadOpen);
        if (const int err = failure())
            return err;
        partialOpen = true;
        partial.clear();
        return 0;
    }
    int append(std::span<const std::byte> bytes) override
    {
        check(partialOpen && mayWrite);
        if (const int err = failure())
            return err;
        partial.insert(partial.end(), bytes.begin(), bytes.end());
        appended += bytes.size();
        return 0;
    }
    int finishDownload() override
    {
        check(partialOpen);
        partialOpen = false;
        if (const int err = failure())
            return err;
        finished = true;
        return 0;
    }
    void abandonDownload(bool) override
    {
        check(partialOpen);
        partialOpen = false;
    }
    int openUpload(const std::filesystem::path&) override
    {
        check(!partialOpen && !uploadOpen);
        if (const int err = failure())
            return err;
        uploadOpen = true;
        readAt = 0;
        return 0;
    }
    int read(std::span<std::byte> buffer, size_t& got) override
    {
        check(uploadOpen);
        got = 0;
        if (const int err = failure())
            return err;
        got = std::min(buffer.size(), source.size() - readAt);
        std::copy_n(source.begin() + std::ptrdiff_t(readAt), got, buffer.begin());
        readAt += got;
        return 0;
    }
    void closeUpload() override
    {
        check(uploadOpen);
        uploadOpen = false;
    }
    int deleteFile(const std::filesystem::path&) override
    {
        check(mayDelete);
        return failure();
    }

    int failure()
    {
        const int err = failNext;
        failNext = 0;
        return err;
    }

    std::vector<std::byte> source;
    std::vector<std::byte> partial;
    size_t readAt = 0;
    uint64_t appended = 0;
    bool partialOpen = false;
    bool uploadOpen = false;
    bool finished = false;
    bool mayWrite = false;
    bool mayDelete = false;
    int failNext = 0;
};

std::vector<uint8_t> statusRecord(uint16_t tag, int32_t code, std::span<const uint8_t> text)
{
    std::vector<uint8_t> record(kXferStatusTextOffset, 0);
    record[0] = MT_STATUS;
    std::memcpy(record.data() + 2, &tag, sizeof(tag));
    std::memcpy(record.data() + kStatusCodeOffset, &code, sizeof(code));
    record.insert(record.end(), text.begin(), text.end());
    return record;
}

std::vector<uint8_t> dataRecord(uint16_t tag, uint8_t sequence, int32_t count, std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> record(kXferDataOffset, 0);
    record[0] = MT_FXREAD;
    record[1] = sequence;
    std::memcpy(record.data() + 2, &tag, sizeof(tag));
    std::memcpy(record.data() + 8, &count, sizeof(count));
    record.insert(record.end(), bytes.begin(), bytes.end());
    return record;
}

int32_t statusCode(Input& in)
{
    static constexpr int32_t codes[] = {0, 0, 0, 775, 2188, 2208, 4458, 4495, 4943, 4945, -1, 99999};
    const uint8_t pick = in.byte();
    if (pick < 240)
        return codes[pick % std::size(codes)];
    int32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code = int32_t(uint32_t(code) << 8 | in.byte());
    return code;
}

XferJob jobOf(Input& in)
{
    const uint8_t flags = in.byte();
    XferJob job;
    job.direction = (flags & 1) ? XferDirection::ToStorageManager : XferDirection::FromStorageManager;
    job.vram = (flags & 2) != 0;
    job.move = (flags & 4) != 0;
    job.pcFile = "pc.dat";
    job.maxRecordLength = (flags & 8) ? int32_t(in.word()) - 64 : kXferWriteMaxBytes;
    job.open.fileName = "FILE.DAT";
    job.open.group = "USERS";
    return job;
}

//! One run: the engine, its peer and its workstation, and what the checks need to know of the transfer.
struct Run
{
    Peer peer;
    MemoryPC pc;
    FileXferEngine engine{peer, pc};
    XferJob job;
    bool downloading = false;
    uint64_t appendedAtStart = 0;

    void start(Input& in)
    {
        XferJob next = jobOf(in);
        const size_t sourceBytes = size_t(in.word()) * (in.byte() % 4);
        if (engine.running()) {
            check(!engine.start(next));
            return;
        }
        pc.source.assign(sourceBytes, std::byte{0x5a});
        peer.maxRecord = std::clamp(next.maxRecordLength, 1, kXferWriteMaxBytes);
        peer.aborted = false;
        pc.finished = false;
        job = next;
        downloading = job.direction == XferDirection::FromStorageManager;
        appendedAtStart = pc.appended;
        (void)engine.start(job);
    }

    void feed(std::span<const uint8_t> message)
    {
        const std::optional<XferStatus> status = readFileXferStatus(message);
        const bool answersClose =
            status && status->code == 0 && peer.lastSent == MT_FXCLOSE && engine.state() == XferState::Closing;
        pc.mayWrite = engine.state() == XferState::Reading;
        pc.mayDelete = answersClose && job.move && !downloading;
        const bool finishedBefore = pc.finished;
        const XferEvent event = engine.receive(message);
        if (event.deleteSource)
            check(answersClose && job.move && downloading && finishedBefore);
        pc.mayWrite = false;
        pc.mayDelete = false;
    }

    void checkState() const
    {
        if (downloading && engine.running())
            check(engine.bytes() == pc.appended - appendedAtStart);
        if (!engine.running())
            check(!pc.partialOpen && !pc.uploadOpen);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in({data, size});
    Run run;
    for (int step = 0; step < 400 && !in.empty(); ++step) {
        switch (in.byte() % 8) {
        case 0:
            run.start(in);
            break;
        case 1:
            (void)run.engine.cancel();
            break;
        case 2:
        case 3: {
            const int32_t code = statusCode(in);
            run.feed(statusRecord(run.engine.tag(), code, in.take(in.byte() % 4 == 0 ? 300 : 8)));
            break;
        }
        case 4:
        case 5: {
            const uint8_t sequence = in.byte() % 5;
            const auto bytes = in.take(in.word() % 2048);
            int32_t count = int32_t(bytes.size());
            if (const uint8_t lie = in.byte(); lie >= 200)
                count = int32_t(bytes.size()) + int32_t(lie) - 228;
            run.feed(dataRecord(run.engine.tag(), sequence, count, bytes));
            break;
        }
        case 6:
            run.feed(in.take(in.byte()));
            break;
        case 7: {
            const uint8_t which = in.byte();
            if (which & 1)
                run.peer.failNextSend = true;
            else
                run.pc.failNext = (which & 2) ? 28 : 5; // a full disk, or no access
            break;
        }
        }
        run.checkState();
    }
    return 0;
}
