/*
 * Carries one file transfer from logon to sign-off on a worker thread. Requests go into a locked
 * queue and an event wakes the loop, which takes one at a time, turns it into library calls,
 * collects the handle's messages and answers with a status or data pieces. The open leaves behind
 * the record length and flags that later reads depend on. A close, an abort or an unusable read
 * buffer ends the loop, and the sign-off follows even after an exception.
 */
#include "server/sessions/TFXferThread.h"

#include "server/core/ClientSession.h"
#include "server/core/FileXferRecords.h"
#include "server/core/NetApi.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string.h> // explicit_bzero

namespace hgserver {

namespace {

constexpr int32_t TRANSFER_FAILED = 9999;
constexpr int32_t READ_BUFFER_FAILED = 99999;
// The size includes the terminating zero: the library is told 254 bytes, so the last byte of the
// zeroed buffer stays 0.
constexpr size_t MessageBufferSize = 255;
constexpr size_t PasswordFieldBytes = 9;

bool detailedDebug()
{
    return ServerFlags.isSet(SF_DETAILEDDEBUG);
}

// explicit_bzero is used because the compiler may drop a plain memset on memory that is not read
// again. The size test keeps the pointer of an empty vector, which may be null, out of the call.
void wipe(void* data, size_t size)
{
    if (size > 0)
        ::explicit_bzero(data, size);
}

//! One 9-byte field of a name triple as a text.
std::string tripleField(const char (&triple)[27], size_t index)
{
    // Index 1 starts at byte 9 and reads at most bytes 9 to 16, so a field without a zero cannot
    // run into the next one.
    const char* field = triple + PasswordFieldBytes * index;
    return std::string(field, strnlen(field, PasswordFieldBytes - 1));
}

//! Two fields of a triple in two consecutive 9-byte fields (the random-access open takes read and write).
struct PasswordPair
{
    char Fields[2 * PasswordFieldBytes] = {};
    // Takes bytes 0 to 17 of the 27 and leaves out the third field.
    explicit PasswordPair(const char (&triple)[27]) { std::memcpy(Fields, triple, sizeof Fields); }
    ~PasswordPair() { wipe(Fields, sizeof Fields); }
};

//! The sets argument: the volume set, then the file set, each in its 9-byte field.
struct SetsArgument
{
    char Fields[2 * PasswordFieldBytes] = {};
    SetsArgument(const char (&volumeSet)[9], const char (&fileSet)[9])
    {
        std::memcpy(Fields, volumeSet, sizeof volumeSet);
        std::memcpy(Fields + PasswordFieldBytes, fileSet, sizeof fileSet);
        // Bytes 8 and 17 are forced to zero, so each set name ends within its own field even if
        // the request filled all nine bytes.
        Fields[PasswordFieldBytes - 1] = '\0';
        Fields[sizeof Fields - 1] = '\0';
    }
};

template <size_t N> void terminateField(char (&field)[N])
{
    field[N - 1] = '\0';
}

//! The pieces of a read of several records are sent as one run: the transport writes them while the transfer reads
//! the next record, instead of the transfer waiting for every write.
class SendRun
{
public:
    explicit SendRun(NetApi& net) : m_net(net) { m_net.beginSendRun(); }
    ~SendRun() { m_net.endSendRun(); }
    SendRun(const SendRun&) = delete;
    SendRun& operator=(const SendRun&) = delete;

private:
    NetApi& m_net;
};

} // namespace

TFXferThread::TFXferThread(const std::shared_ptr<ServerContext>& context, std::weak_ptr<ClientSession> session,
                           FileXferSignon signon)
    : LogPrefix("FT" + std::to_string(signon.netId) + ": "), m_context(context), m_session(std::move(session)),
      m_signon(std::move(signon))
{
}

// Zeroes what may still hold passwords: the signon if the logon was never reached, and requests
// that were queued but not handled, which may include an open.
TFXferThread::~TFXferThread()
{
    wipe(m_signon.password.data(), m_signon.password.size());
    std::lock_guard guard(m_queueLock);
    for (auto& request : m_queue)
        wipe(request.data(), request.size());
}

// The worker's lambda holds a shared pointer, so the transfer lives until run has returned even if
// the session drops its own. If the worker does not start, the error is sent from the caller's
// thread.
std::shared_ptr<TFXferThread> TFXferThread::create(const std::shared_ptr<ServerContext>& context,
                                                   std::weak_ptr<ClientSession> session, FileXferSignon signon)
{
    std::shared_ptr<TFXferThread> thread(new TFXferThread(context, std::move(session), std::move(signon)));
    if (!context->workers.start([thread] { thread->run(); })) {
        thread->SendError("Could not create events in HGServer FileXfer Thread.", TRANSFER_FAILED);
        return nullptr;
    }
    return thread;
}

void TFXferThread::QueueReceivedMsg(std::span<const std::byte> record)
{
    try {
        // The copy is made before the lock is taken, so the lock covers only the push. The event
        // follows the push, so a woken thread finds the request; when memory runs out the request
        // is dropped and no event is set.
        std::vector<std::byte> copy(record.begin(), record.end());
        std::lock_guard guard(m_queueLock);
        m_queue.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        Logger().LogAllocFailure("QueueReceivedMsg in FileXfer");
        return;
    }
    m_msgReadyEvent.set();
}

void TFXferThread::stop()
{
    // The flag is set before the event, so a thread woken by it already sees stopped() as true; a
    // read in progress sees it before its next record.
    m_stopped.store(true);
    m_stopEvent.set();
}

// Finish runs after a normal end and after either kind of exception, so a signed-on session is
// signed off on each path. m_finished comes last: whoever sees it true knows that the sign-off is
// over.
void TFXferThread::run()
{
    try {
        Execute();
    } catch (const std::exception& failure) {
        SendError("An exception occurred while processing a file transfer request: " + std::string(failure.what()),
                  TRANSFER_FAILED);
    } catch (...) {
        SendError("An exception occurred while processing a file transfer request: unknown exception", TRANSFER_FAILED);
    }
    Finish();
    m_finished.store(true);
}

void TFXferThread::Execute()
{
    if (const int32_t code = FileXferLogon(); code != 0) {
        SendError("Unable to logon for file transfer.", code);
        return;
    }
    platform::Event* const events[] = {&m_msgReadyEvent, &m_stopEvent};
    while (!m_terminate && !stopped()) {
        // The result follows the order of the array: 0 is a request, 1 the stop event. Anything
        // else means the wait ran out, which is logged under SF_DEBUG before the loop waits again.
        const int woken = platform::waitAny(events, m_context->timing.fxferWait);
        if (woken == 0) {
            ProcessMsg();
        } else if (woken == 1) {
            return;
        } else if (ServerFlags.isSet(SF_DEBUG)) {
            Logger().LogColorMsg(LogColor::Yellow, LogPrefix +
                                                       "File Transfer thread waiting for response from Arkelon " +
                                                       m_signon.qnName);
        }
    }
}

// Signs off only if the logon set FXF_SIGNEDON, since a failed logon leaves nothing to sign off.
// The two buffers held file contents, so they are zeroed before they are emptied.
void TFXferThread::Finish()
{
    if ((m_flags & FXF_SIGNEDON) != 0) {
        const int32_t code = m_context->qn->LQNDIS(&m_qnSession);
        m_flags &= ~FXF_SIGNEDON;
        GetMessages(&m_qnSession);
        CheckRC(code);
    }
    // A file left open was closed by the sign-off; its block stays for its messages until they are taken.
    if (m_fileHandle.open())
        GetMessages(&m_fileHandle);
    wipe(m_readBuffer.data(), m_readBuffer.size());
    m_readBuffer.clear();
    wipe(m_piece.data(), m_piece.size());
    m_piece.clear();
}

int32_t TFXferThread::FileXferLogon()
{
    const int32_t keep = detailedDebug() ? 1 : 0;
    const int32_t code = m_context->qn->LQNCON(&m_qnSession, keep, m_signon.account.c_str(), m_signon.password.c_str(),
                                               m_signon.qnName.c_str());
    // This call is the password's only use, so it is zeroed whether or not the logon succeeded;
    // clear alone would leave the characters in memory.
    wipe(m_signon.password.data(), m_signon.password.size());
    m_signon.password.clear();
    if (code == 0) {
        m_flags |= FXF_SIGNEDON;
        Logger().LogMsg("CL" + std::to_string(m_signon.netId) + ": FileXfer logon to " + m_signon.qnName +
                        " complete.");
    }
    if (keep == 1)
        GetMessages(&m_qnSession);
    CheckRC(code);
    return code;
}

// Moves the handle's waiting messages to the log and leaves the last text longer than one
// character in m_errorText. Callers send that text as the reason for a failure, so this must run
// before they build their status.
void TFXferThread::GetMessages(QnHandle* handle)
{
    for (;;) {
        char buffer[MessageBufferSize] = {};
        int32_t length = 0;
        const int32_t code = m_context->qn->LQNMSG(handle, buffer, MessageBufferSize - 1, &length);
        if (code == LQNRC_NO_MORE_MESSAGES)
            return;
        if (length > 1) {
            m_errorText.assign(buffer, strnlen(buffer, MessageBufferSize - 1));
            Logger().LogMsg(LogPrefix + m_errorText);
        }
        if (code != LQNRC_OK)
            return;
    }
}

// True means the call counts as successful, which includes LQNRC_WARNING_OK. Two logon failures
// get a log line of their own; for other codes the caller has to do the reporting.
bool TFXferThread::CheckRC(int32_t code)
{
    switch (code) {
    case LQNRC_OK:
    case LQNRC_WARNING_OK:
        return true;
    case LQNRC_BAD_LOGON:
        Logger().LogColorMsg(LogColor::Red,
                             "Invalid ACCOUNT or PASSWORD specified for signon to " + m_signon.qnName + ".");
        return false;
    case LQNRC_NO_HOST:
        Logger().LogColorMsg(LogColor::Red,
                             "QN_SP dns name is not defined in the HOSTS file for " + m_signon.qnName + ".");
        return false;
    default:
        return false;
    }
}

TMsgHeader TFXferThread::requestHeader() const
{
    return readHeader(m_currentRequest);
}

void TFXferThread::ProcessMsg()
{
    {
        // The lock covers only the taking of the request, so the session's thread can queue more
        // while the library works on this one.
        std::lock_guard guard(m_queueLock);
        if (m_queue.empty())
            return;
        m_currentRequest = std::move(m_queue.front());
        m_queue.pop_front();
    }
    const TMsgHeader header = requestHeader();
    m_formId = header.FormId;
    switch (header.MsgType) {
    case MT_FXOPEN:
        FileXferOpen();
        break;
    case MT_FXREAD:
        if (prepareReadBuffer())
            FileXferRead();
        break;
    case MT_FXWRITE:
        FileXferWrite();
        break;
    case MT_FXCLOSE:
        FileXferClose(false);
        break;
    case MT_FXABORT:
        FileXferAbort();
        break;
    default:
        break;
    }
    // Only the open carries passwords; reads, writes and closes carry none, and their data are not wiped again.
    if (header.MsgType == MT_FXOPEN)
        wipe(m_currentRequest.data(), m_currentRequest.size());
    m_currentRequest.clear();
    std::lock_guard guard(m_queueLock);
    // An auto-reset event does not count: three requests queued before the thread wakes may give a
    // single wake. Each pass takes one and sets the event again while others wait, so none is left
    // behind.
    if (!m_queue.empty())
        m_msgReadyEvent.set();
}

void TFXferThread::FileXferOpen()
{
    auto open = readRecord<TFileXferOpenRec>(m_currentRequest);
    open.SeqOptionsA.Count = 8;
    open.SeqOptionsB.Count = 8;
    terminateField(open.FileName);
    terminateField(open.Group);
    if (detailedDebug()) {
        // The open carries the file's and the group's passwords: only its header is shown.
        Logger().LogMsg("CL" + std::to_string(m_signon.netId) + ": Inbound FileXferOpen msg:");
        Logger().HexDisplay(&open.Header, sizeof open.Header);
    }
    QnApi& qn = *m_context->qn;
    const SetsArgument sets(open.VSet, open.FSet);
    int32_t code = 0;
    // Text mode must not carry over from an earlier open; only the sequential branch can set it
    // again.
    m_flags &= ~FXF_TEXTMODE;
    if (open.Access == FX_ACCESS_READ || open.Access == FX_ACCESS_WRITE) {
        m_flags |= FXF_SEQUENTIAL;
        code = qn.LQNOS(&m_qnSession, 1, &m_fileHandle, open.Access == FX_ACCESS_READ ? "READ" : "WRITE", open.FileName,
                        open.FileVersion, open.FilePasswords, open.Group, open.GroupPasswords, sets.Fields,
                        &open.SeqOptionsA.Count, &open.SeqOptionsB.Count);
        m_recordLength = open.SeqOptionsA.Values[1];
        if (open.SeqOptionsA.Values[3] != 0)
            m_flags |= FXF_TEXTMODE;
    } else if (open.Access == FX_ACCESS_CREATE) {
        m_flags &= ~FXF_SEQUENTIAL;
        // Integer division plus one: 5000 becomes 4 + 1 = 5, 1024 becomes 2 and 0 becomes 1.
        open.CreateOptions.Values[2] = open.CreateOptions.Values[2] / 1024 + 1;
        open.CreateOptions.Count = 9;
        std::string filePassword = tripleField(open.FilePasswords, 1);
        std::string groupPassword = tripleField(open.GroupPasswords, 1);
        code = qn.LQNCO(&m_qnSession, 1, &m_fileHandle, open.FileName, filePassword.c_str(), open.Group,
                        groupPassword.c_str(), nullptr, sets.Fields, &open.CreateOptions.Count);
        wipe(filePassword.data(), filePassword.size());
        wipe(groupPassword.data(), groupPassword.size());
        m_recordLength = 0;
    } else {
        // Every access value other than read, write and create ends up here, and later reads then
        // go through LQNRS.
        m_flags &= ~FXF_SEQUENTIAL;
        open.VramOptions.Count = 8;
        const PasswordPair filePasswords(open.FilePasswords);
        const PasswordPair groupPasswords(open.GroupPasswords);
        code = qn.LQNOV(&m_qnSession, 1, &m_fileHandle, "read", "sequential", open.FileName, 0, filePasswords.Fields,
                        open.Group, groupPasswords.Fields, 0, &open.VramOptions.Count);
        m_recordLength = open.VramOptions.Values[0];
    }
    wipe(open.FilePasswords, sizeof open.FilePasswords);
    wipe(open.GroupPasswords, sizeof open.GroupPasswords);
    // A failed open is explained by the messages of the session's handle, a successful one by
    // those of the file's.
    GetMessages(code != 0 ? &m_qnSession : &m_fileHandle);
    sendStatus(code, CheckRC(code) ? std::string("FileXferOpen completed ok") : m_errorText);
}

// Works once per transfer: a buffer that is not empty means the length was already checked and
// raised. For an 80-byte record the buffer gets 80 + FX_DATA_HEADER_BYTES + 2 bytes, while the
// library is told 80 + FX_DATA_HEADER_BYTES. The 2 bytes beyond that leave room for CR LF even
// when a read fills its whole share.
bool TFXferThread::prepareReadBuffer()
{
    if (!m_readBuffer.empty())
        return true;
    if (m_recordLength < 0 || m_recordLength > FX_MAX_RECORD_LENGTH) {
        sendStatus(TRANSFER_FAILED, "Invalid record length reported for file transfer.");
        endTransfer();
        return false;
    }
    try {
        m_readBuffer.resize(static_cast<size_t>(m_recordLength) + FX_DATA_HEADER_BYTES + 2);
    } catch (const std::bad_alloc&) {
        Logger().LogAllocFailure("FileXferRead2");
        sendStatus(READ_BUFFER_FAILED, "Memory Allocation failure in FileXferRead");
        endTransfer();
        return false;
    }
    // Raising the length again at every read would let the library write past the end of the
    // buffer.
    m_recordLength += static_cast<int32_t>(FX_DATA_HEADER_BYTES);
    return true;
}

void TFXferThread::FileXferRead()
{
    const auto request = readRecord<TFileXferCtlRec>(m_currentRequest);
    QnApi& qn = *m_context->qn;
    // Filled only when several records are wanted; its destructor ends the run at whichever return
    // is taken.
    std::optional<SendRun> run;
    if (request.RecordsWanted > 1)
        run.emplace(*m_context->net);
    bool first = true;
    for (int32_t record = 0; record < request.RecordsWanted && !stopped(); ++record) {
        int32_t length = 0;
        int32_t recordNumber = 0;
        const int32_t code = (m_flags & FXF_SEQUENTIAL) != 0
                                 ? qn.LQNR(&m_fileHandle, m_readBuffer.data(), m_recordLength, &length)
                                 : qn.LQNRS(&m_fileHandle, m_readBuffer.data(), m_recordLength, &length, &recordNumber);
        if (code == LQNRC_END_OF_FILE) {
            sendPiece(first ? SEQ_ONLY : SEQ_LAST, {});
            return;
        }
        GetMessages(&m_fileHandle);
        if (!CheckRC(code)) {
            sendStatus(code, m_errorText);
            return;
        }
        // A record is used only within the buffer the library was given.
        size_t remaining = static_cast<size_t>(std::clamp(length, 0, m_recordLength));
        if ((m_flags & FXF_TEXTMODE) != 0) {
            m_readBuffer[remaining++] = std::byte{0x0D};
            m_readBuffer[remaining++] = std::byte{0x0A};
        }
        const std::byte* next = m_readBuffer.data();
        // The test is strict, so a record that is an exact multiple of FX_PIECE_BYTES does not end
        // in an empty piece. A first record of two and a half pieces goes out as SEQ_FIRST,
        // SEQ_NEXT and SEQ_LAST, one of exactly one piece as SEQ_ONLY.
        while (remaining > FX_PIECE_BYTES) {
            sendPiece(first ? SEQ_FIRST : SEQ_NEXT, {next, FX_PIECE_BYTES});
            first = false;
            next += FX_PIECE_BYTES;
            remaining -= FX_PIECE_BYTES;
        }
        sendPiece(first ? SEQ_ONLY : SEQ_LAST, {next, remaining});
        first = false;
    }
}

void TFXferThread::FileXferWrite()
{
    const auto head = readRecord<TFileXferWriteHead>(m_currentRequest);
    if (head.Count == 0)
        return;
    // In size_t a request shorter than the head would make the subtraction wrap to a huge number,
    // hence the comparison first. A Count of 120 with 100 bytes behind the head is refused, and
    // negative counts are caught before the cast could make them large.
    const size_t carried = m_currentRequest.size() > sizeof head ? m_currentRequest.size() - sizeof head : 0;
    if (head.Count < 0 || head.Count > FX_WRITE_MAX_BYTES || static_cast<size_t>(head.Count) > carried) {
        sendStatus(TRANSFER_FAILED, "Invalid record length in file transfer write.");
        return;
    }
    int32_t recordNumber = 0;
    const int32_t code =
        m_context->qn->LQNW(&m_fileHandle, m_currentRequest.data() + sizeof head, head.Count, &recordNumber);
    GetMessages(&m_fileHandle);
    sendStatus(code, CheckRC(code) ? "Write completed for record #" + std::to_string(recordNumber) + ", " +
                                         std::to_string(head.Count) + " bytes"
                                   : m_errorText);
}

// A close before the end of the file or after an abort is reported to the client as 0. The
// transfer ends whether or not the close worked, but only after the status has been sent.
void TFXferThread::FileXferClose(bool abort)
{
    int32_t code = m_context->qn->LQNCLO(&m_fileHandle, abort ? 1 : 0);
    if (code == LQNRC_CLOSED_BEFORE_EOF || code == LQNRC_CLOSE_ABORTED)
        code = 0;
    GetMessages(&m_fileHandle);
    sendStatus(code, CheckRC(code) ? std::string("Close completed successfully") : m_errorText);
    endTransfer();
}

// The result of LQNAB is not used: the close that follows gives the client its one status and ends
// the transfer.
void TFXferThread::FileXferAbort()
{
    m_context->qn->LQNAB(&m_fileHandle);
    GetMessages(&m_fileHandle);
    FileXferClose(true);
}

// Ends the loop in Execute after the current request but leaves stopped() false, so answers can
// still go out. Requests still in the queue are not handled.
void TFXferThread::endTransfer()
{
    m_terminate = true;
    m_stopEvent.set();
}

// Builds its header from m_formId instead of the current request, because it also reports failures
// outside any request, such as a worker that did not start or a failed logon; the tag is then
// still 0. The event log gets the line even when send drops the status.
void TFXferThread::SendError(std::string_view text, int32_t code)
{
    const TMsgHeader header{MT_STATUS, 0, m_formId};
    std::vector<std::byte> status = buildFileXferStatus(header, code, text);
    send(status);
    const std::string line = LogPrefix + "Client " + m_signon.account + ": Error - " + std::string(text);
    if (detailedDebug())
        Logger().LogColorMsg(LogColor::Red, line);
    Logger().LogEvent(EVENT_ERROR, line);
}

// Copies its header from the current request, so it may be called only while ProcessMsg is
// handling one.
void TFXferThread::sendStatus(int32_t code, std::string_view text)
{
    std::vector<std::byte> status = buildFileXferStatus(requestHeader(), code, text);
    send(status);
}

void TFXferThread::sendPiece(uint8_t sequence, std::span<const std::byte> data)
{
    // One buffer serves every piece: a read of many records allocates nothing per piece.
    fillFileXferData(m_piece, m_formId, sequence, data);
    send(m_piece);
}

void TFXferThread::send(std::span<std::byte> record)
{
    if (stopped())
        return;
    // The shared pointer keeps the session alive until SendResponse has returned; if the session
    // is already gone, the record is dropped.
    const std::shared_ptr<ClientSession> session = m_session.lock();
    if (!session || session->terminated())
        return;
    session->SendResponse(record, static_cast<int32_t>(record.size()));
}

} // namespace hgserver
