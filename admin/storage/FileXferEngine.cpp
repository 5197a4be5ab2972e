/*
 * Carries one file between the workstation and the storage manager as a state machine driven by
 * the answers. start sends the open; after that receive hands each record to onStatus or onData,
 * and the handler sends whatever request comes next, so no call waits for an answer.
 * m_transferOpen and m_pcFileOpen record which side still has something to end, and fail and
 * cancel act on them. WorkstationSide does the file work and gives its failures as errno values.
 */
#include "admin/storage/FileXferEngine.h"

#include "platform/WorkstationFiles.h"

#include <algorithm>
#include <cerrno>

namespace arkadmin::storage {

namespace {

XferAccess accessOf(const XferJob& job)
{
    if (job.direction == XferDirection::FromStorageManager)
        return job.vram ? XferAccess::VRAMToPC : XferAccess::SequentialToPC;
    return job.vram ? XferAccess::VRAMFromPC : XferAccess::SequentialFromPC;
}

XferEvent eventOf(XferOutcome outcome, int err = 0)
{
    XferEvent event;
    event.outcome = outcome;
    event.err = err;
    return event;
}

// The bytes of a download go to m_partial alone; m_target is first touched by the replace in
// finishDownload.
class WorkstationSide final : public XferPCSide
{
public:
    int beginDownload(const std::filesystem::path& target) override
    {
        m_target = target;
        m_partial = partialFileOf(target);
        // A partial file left by an earlier cancelled transfer is ours to replace; anything else of that name is
        // refused by the exclusive create.
        bool exists = false;
        if (platform::fileExists(m_partial, exists) && exists && !std::filesystem::is_symlink(m_partial))
            (void)platform::deleteFile(m_partial);
        // A delete that failed above needs no report of its own: the name is still taken, so the
        // exclusive create fails and gives the errno.
        return platform::createNewFile(m_partial, m_out).err;
    }
    int append(std::span<const std::byte> bytes) override { return platform::appendBytes(m_out, bytes).err; }
    int finishDownload() override
    {
        // Flushing comes before the replace, so a write error that shows only now returns while
        // the target is still untouched.
        if (const auto status = platform::flushAndClose(m_out); !status) {
            (void)platform::deleteFile(m_partial);
            return status.err;
        }
        if (const auto status = platform::replaceFile(m_partial, m_target); !status) {
            (void)platform::deleteFile(m_partial);
            return status.err;
        }
        return 0;
    }
    void abandonDownload(bool keepPartial) override
    {
        // Assigning an empty handle lets go of the file before it is deleted below.
        m_out = platform::FileHandle();
        if (!keepPartial)
            (void)platform::deleteFile(m_partial);
    }
    int openUpload(const std::filesystem::path& source) override { return platform::openForReading(source, m_in).err; }
    int read(std::span<std::byte> buffer, size_t& got) override { return platform::readBytes(m_in, buffer, got).err; }
    void closeUpload() override { m_in = platform::FileHandle(); }
    int deleteFile(const std::filesystem::path& file) override { return platform::deleteFile(file).err; }

private:
    std::filesystem::path m_target;
    std::filesystem::path m_partial;
    platform::FileHandle m_out;
    platform::FileHandle m_in;
};

} // namespace

std::unique_ptr<XferPCSide> workstationFiles()
{
    return std::make_unique<WorkstationSide>();
}

std::filesystem::path partialFileOf(const std::filesystem::path& target)
{
    std::filesystem::path partial = target;
    // Appended to the whole name instead of replacing the extension: report.txt gives
    // report.txt.part in the same folder.
    partial += ".part";
    return partial;
}

// Both references are kept, and the destructor still uses the PC side, so peer and pc must outlive
// the engine.
FileXferEngine::FileXferEngine(XferPeer& peer, XferPCSide& pc) : m_peer(peer), m_pc(pc) {}

FileXferEngine::~FileXferEngine()
{
    // Keeps a partial download as a cancel does, but sends nothing to the storage manager.
    closePCFile(true);
}

void FileXferEngine::log(std::string_view what)
{
    m_peer.log("F" + std::to_string(m_tag) + ": " + std::string(what));
}

bool FileXferEngine::sendRecord(const std::function<Bytes(uint16_t)>& build)
{
    // Stored before the record is built, so the record, tag() and later log lines agree. A record
    // that was not taken has still used up its tag.
    m_tag = m_peer.nextTag();
    return m_peer.send(build(m_tag));
}

bool FileXferEngine::start(const XferJob& job)
{
    if (running())
        return false;
    m_job = job;
    // Replaces whatever access the caller filled in, so that it agrees with direction and vram.
    m_job.open.access = accessOf(job);
    m_transferOpen = false;
    m_pcFileOpen = false;
    m_bytes = 0;
    m_batchRecords = 0;
    m_state = XferState::OpenSent;
    if (!sendRecord([&](uint16_t tag) { return buildFileXferOpen(tag, m_job.open); })) {
        m_state = XferState::Idle;
        return false;
    }
    const std::string smFile = m_job.open.fileName;
    const std::string pcFile = m_job.pcFile.string();
    const bool down = downloading();
    m_peer.log("\r\n>> F" + std::to_string(m_tag) + ": " + (m_job.move ? "Move file " : "Copy file ") +
               (down ? smFile : pcFile) + "  to  " + (down ? pcFile : smFile));
    return true;
}

void FileXferEngine::closePCFile(bool keepPartial)
{
    if (!m_pcFileOpen)
        return;
    // Cleared first, so a second call does nothing. For an upload keepPartial has no effect.
    m_pcFileOpen = false;
    if (downloading())
        m_pc.abandonDownload(keepPartial);
    else
        m_pc.closeUpload();
}

// The server's side depends on m_transferOpen. If the transfer is open, endIfOpen goes out, an
// abort unless the caller chose a close. If it is not open, a close goes out only on request. The
// result of that send is ignored, because the transfer is over either way and the event already
// names the first failure.
XferEvent FileXferEngine::fail(XferEvent event, bool closeIfNotOpen, uint8_t endIfOpen)
{
    closePCFile(false);
    if (m_transferOpen)
        (void)sendRecord([endIfOpen](uint16_t tag) { return buildFileXferControl(tag, endIfOpen); });
    else if (closeIfNotOpen)
        (void)sendRecord([](uint16_t tag) { return buildFileXferControl(tag, MT_FXCLOSE); });
    m_transferOpen = false;
    m_state = XferState::Idle;
    log("Transfer error");
    return event;
}

bool FileXferEngine::cancel()
{
    if (m_state == XferState::OpenSent) {
        // The open's answer is still to come under this tag; a success then is aborted.
        m_state = XferState::CancelledOpen;
        log("Transfer cancelled");
        return true;
    }
    if (!running())
        return false;
    // While Closing, the PC file is already closed and m_transferOpen is false, so a cancel sends
    // nothing and just goes idle. The answer to the close is then ignored, which leaves the source
    // of a move in place.
    closePCFile(true);
    if (m_transferOpen)
        (void)sendRecord([](uint16_t tag) { return buildFileXferControl(tag, MT_FXABORT); });
    m_transferOpen = false;
    m_state = XferState::Idle;
    log("Transfer cancelled");
    return true;
}

XferEvent FileXferEngine::receive(std::span<const uint8_t> message)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    // A message without a readable header is dropped and the transfer goes on, whereas an
    // unreadable status ends it below.
    if (!header)
        return {};
    if (header->MsgType == MT_STATUS) {
        const std::optional<XferStatus> status = readFileXferStatus(message);
        if (!status) {
            if (!running())
                return {};
            return fail(eventOf(XferOutcome::BadRecord), true);
        }
        return onStatus(*status);
    }
    if (header->MsgType == MT_FXREAD && m_state == XferState::Reading)
        return onData(message);
    if (running())
        log("record of type " + std::to_string(header->MsgType) + " ignored during the transfer");
    return {};
}

XferEvent FileXferEngine::onStatus(const XferStatus& status)
{
    if (m_state == XferState::CancelledOpen) {
        // Any other code means the open was refused, so there is nothing to abort.
        if (status.code == 0) {
            m_transferOpen = true;
            (void)sendRecord([](uint16_t tag) { return buildFileXferControl(tag, MT_FXABORT); });
            m_transferOpen = false;
        }
        m_state = XferState::Idle;
        return {};
    }
    if (!running())
        return {};
    if (status.code != 0) {
        XferEvent event = eventOf(XferOutcome::ServerFailure);
        event.code = status.code;
        event.text = status.text;
        // The close that was answered has ended the server's transfer already.
        return fail(std::move(event), m_state != XferState::Closing);
    }
    switch (m_state) {
    case XferState::OpenSent:
        m_transferOpen = true;
        return opened();
    case XferState::Writing:
        // The 0 answers the record sent last. Since the next one goes out only here, at most one
        // write is unanswered.
        return sendNextRecord();
    case XferState::Closing: {
        m_state = XferState::Idle;
        XferEvent event = eventOf(XferOutcome::Ended);
        if (!m_job.move)
            return event;
        if (downloading()) {
            // The engine does not delete the storage manager's file itself; the flag leaves that
            // to the caller.
            event.deleteSource = true;
            return event;
        }
        // The PC file was closed when its end was read, before the close was sent, so no handle is
        // open on it here.
        if (const int err = m_pc.deleteFile(m_job.pcFile); err != 0)
            return eventOf(XferOutcome::PCDeleteFailed, err);
        return event;
    }
    default:
        return {}; // a status of 0 while reading tells nothing new
    }
}

XferEvent FileXferEngine::opened()
{
    if (downloading()) {
        // m_pcFileOpen is still false on a failure, so fail does not delete the file of the
        // partial name, which may belong to something else.
        if (const int err = m_pc.beginDownload(m_job.pcFile); err != 0)
            return fail(eventOf(XferOutcome::PCOpenFailed, err), false, MT_FXCLOSE);
        m_pcFileOpen = true;
        m_batchRecords = 0;
        m_state = XferState::Reading;
        if (!sendRecord([](uint16_t tag) { return buildFileXferRead(tag, kXferBatchRecords); }))
            return fail(eventOf(XferOutcome::SendFailed), false);
        return {};
    }
    if (const int err = m_pc.openUpload(m_job.pcFile); err != 0)
        return fail(eventOf(XferOutcome::PCOpenFailed, err), false);
    m_pcFileOpen = true;
    // A length of 0 becomes 1 and 40000 becomes 31744. The buffer must hold at least one byte,
    // because a read that gives 0 bytes counts as the end of the file.
    const int32_t wanted = std::clamp(m_job.maxRecordLength, 1, kXferWriteMaxBytes);
    m_buffer.resize(size_t(wanted));
    return sendNextRecord();
}

XferEvent FileXferEngine::sendNextRecord()
{
    size_t got = 0;
    if (const int err = m_pc.read(m_buffer, got); err != 0)
        return fail(eventOf(XferOutcome::PCReadFailed, err), false);
    // An empty PC file comes here on its first read, so the transfer is closed without any write
    // record.
    if (got == 0) {
        closePCFile(true);
        m_state = XferState::Closing;
        const bool sent = sendRecord([](uint16_t tag) { return buildFileXferControl(tag, MT_FXCLOSE); });
        // Cleared even when the send failed, so that no abort follows the close.
        m_transferOpen = false;
        if (!sent) {
            m_state = XferState::Idle;
            return eventOf(XferOutcome::SendFailed);
        }
        log("Transfer finished");
        return {};
    }
    m_state = XferState::Writing;
    const std::span<const std::byte> data(m_buffer.data(), got);
    if (!sendRecord([&](uint16_t tag) { return buildFileXferWrite(tag, data); }))
        return fail(eventOf(XferOutcome::SendFailed), false);
    // Counted once the record is taken for sending, before the storage manager has answered it.
    m_bytes += got;
    return eventOf(XferOutcome::Progress);
}

XferEvent FileXferEngine::onData(std::span<const uint8_t> message)
{
    const std::optional<XferData> data = readFileXferData(message);
    if (!data)
        return fail(eventOf(XferOutcome::BadRecord), true);
    // Checked before the append, since the piece that marks the end carries no bytes to write.
    if (data->endOfFile())
        return endOfDownload();
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data->data.data()), data->data.size());
    if (const int err = m_pc.append(bytes); err != 0)
        return fail(eventOf(XferOutcome::PCWriteFailed, err), false, MT_FXCLOSE);
    m_bytes += bytes.size();
    // Pieces are written as they come, but only whole records count: one that arrives in three
    // pieces adds 1 at its last. The tenth complete record sets the count back to 0 and asks for
    // the next ten.
    if (data->sequence == SEQ_ONLY || data->sequence == SEQ_LAST) {
        if (++m_batchRecords == kXferBatchRecords) {
            m_batchRecords = 0;
            if (!sendRecord([](uint16_t tag) { return buildFileXferRead(tag, kXferBatchRecords); }))
                return fail(eventOf(XferOutcome::SendFailed), false);
        }
    }
    return eventOf(XferOutcome::Progress);
}

XferEvent FileXferEngine::endOfDownload()
{
    // Cleared before the call because finishDownload deletes the partial file itself when it
    // fails; fail must not abandon it again.
    m_pcFileOpen = false;
    if (const int err = m_pc.finishDownload(); err != 0)
        return fail(eventOf(XferOutcome::PCWriteFailed, err), false, MT_FXCLOSE);
    // Sent only once the PC file is in its place, so a close never goes out for a download that
    // could not be stored.
    const bool sent = sendRecord([](uint16_t tag) { return buildFileXferControl(tag, MT_FXCLOSE); });
    m_transferOpen = false;
    if (!sent) {
        m_state = XferState::Idle;
        return eventOf(XferOutcome::SendFailed);
    }
    if (m_job.move) {
        // The storage manager's file goes only after the close was answered with 0.
        m_state = XferState::Closing;
        return {};
    }
    // A copy does not wait for the answer to its close. The engine is idle at once, and onStatus
    // ignores that answer.
    m_state = XferState::Idle;
    return eventOf(XferOutcome::Ended);
}

} // namespace arkadmin::storage
