#include "filecopy/ArkelonThread.h"

#include "filecopy/Arkelon.h"
#include "filecopy/ArkelonCodes.h"
#include "filecopy/ArkelonFile.h"
#include "filecopy/FileInfoDocument.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace eoxfer {

namespace {

std::string badReturnText(const char* function, int32_t status)
{
    char text[128];
    std::snprintf(text, sizeof text, "$$$$$ bad return from Arkelon function %s = %ld.", function, long(status));
    return text;
}

//! Consecutive 9-byte name fields (8 characters and a NUL each), as the library takes passwords and sets.
template <size_t Count> struct NameFields
{
    std::array<char, 9 * Count> bytes{};

    explicit NameFields(std::initializer_list<std::string_view> texts)
    {
        size_t slot = 0;
        for (const std::string_view text : texts) {
            std::memcpy(bytes.data() + 9 * slot, text.data(), std::min<size_t>(text.size(), 8));
            ++slot;
        }
    }
    const char* data() const { return bytes.data(); }
};

void wipe(std::string& text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

} // namespace

TArkelonThread::TArkelonThread(TArkelon& owner) : m_owner(owner) {}

TArkelonThread::~TArkelonThread()
{
    Terminate();
}

bool TArkelonThread::Resume()
{
    try {
        m_worker = std::thread([this] { Execute(); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void TArkelonThread::Terminate()
{
    if (!m_worker.joinable())
        return;
    m_terminated = true;
    m_wake.set();
    m_worker.join();
}

void TArkelonThread::Post(std::unique_ptr<REQUEST> record)
{
    try {
        if (!m_queueLock.Enter())
            return;
        m_queue.push_back(std::move(record));
        m_queueLock.Leave();
        m_wake.set();
    } catch (...) {
        m_queueLock.Leave();
    }
}

void TArkelonThread::Execute()
{
    for (;;) {
        if (!m_wake.wait(IdleWait))
            continue;
        if (m_terminated)
            break;
        ProcessCommand();
        bool more = false;
        {
            std::lock_guard guard(m_queueLock);
            more = !m_queue.empty();
        }
        if (more)
            m_wake.set();
    }
    // Shut-down. The session goes first: its sign-off closes the files still open, whose handles the queued
    // requests keep alive. What is still queued is then dropped unrun.
    endQuery();
    releaseSession();
    {
        std::lock_guard guard(m_queueLock);
        m_queue.clear();
    }
    m_owner.abandonWait();
}

bool TArkelonThread::ProcessCommand()
{
    REQUEST* request = nullptr;
    {
        std::lock_guard guard(m_queueLock);
        if (m_queue.empty())
            return false;
        request = m_queue.front().get();
    }
    try {
        carryOut(*request);
    } catch (...) {
        // A handler's exception must not end the worker; the request is done with.
    }
    std::lock_guard guard(m_queueLock);
    m_queue.pop_front();
    return true;
}

void TArkelonThread::carryOut(REQUEST& request)
{
    switch (request.Kind) {
    case RequestKind::Connect:
        connect(request.CmdObj);
        break;
    case RequestKind::Disconnect:
        disconnect(request.CmdObj);
        break;
    case RequestKind::Command:
        runCommand(static_cast<EXEC_CMD&>(request));
        break;
    case RequestKind::FileInfo:
        GetFileInfo(static_cast<INFO_CMD&>(request));
        break;
    case RequestKind::OpenFile:
        OpenSequential(static_cast<FILE_CMD&>(request));
        break;
    case RequestKind::CloseFile:
        closeFile(*static_cast<FILE_CMD&>(request).File);
        break;
    case RequestKind::ReadNext:
        ReadFile(static_cast<READ_CMD&>(request));
        break;
    }
}

void TArkelonThread::connect(intptr_t cmdObj)
{
    m_connected = false;
    endQuery();
    m_replyUnfinished = false;
    std::string account = m_owner.account();
    std::string password = m_owner.password();
    const std::string name = m_owner.qnName();
    const int32_t status = LQNCON(&m_session, m_keep, account.c_str(), password.c_str(), name.c_str());
    wipe(password);
    m_owner.wipePassword();
    ReadSessionMessages(m_session);
    int result = StatusSignOnFailed;
    if (CheckResult(cmdObj, status, "LQNCON")) {
        m_owner.setSessionLost(false);
        m_connected = true;
        result = StatusSignedOn;
    }
    m_owner.raiseStatus(this, cmdObj, result);
}

void TArkelonThread::disconnect(intptr_t cmdObj)
{
    if (m_connected) {
        endQuery();
        LQNDIS(&m_session);
        DrainMessages(m_session);
    }
    m_connected = false;
    m_replyUnfinished = false;
    m_owner.raiseStatus(this, cmdObj, StatusSignedOff);
}

void TArkelonThread::releaseSession()
{
    if (m_session.Block == nullptr)
        return;
    LQNDIS(&m_session);
    DrainMessages(m_session);
    m_connected = false;
}

void TArkelonThread::ReadSessionMessages(LQNHANDLE& handle)
{
    char buffer[MessageBufferSize];
    int32_t length = 0;
    for (int guard = 0; guard < 100000 && handle.Block != nullptr; ++guard)
        if (LQNMSG(&handle, buffer, MessageBufferSize, &length) != 0)
            break;
}

void TArkelonThread::PassMessages(LQNHANDLE& handle, intptr_t cmdObj)
{
    char buffer[MessageBufferSize];
    int32_t length = 0;
    for (int guard = 0; guard < 100000 && handle.Block != nullptr; ++guard) {
        if (LQNMSG(&handle, buffer, MessageBufferSize, &length) != 0)
            break;
        m_owner.raiseReceive(this, cmdObj, std::string(buffer), false);
    }
}

void TArkelonThread::abortUnfinishedReply()
{
    if (!std::exchange(m_replyUnfinished, false) || m_session.Block == nullptr)
        return;
    // Nothing to abort: the reply had ended after all. Otherwise the rest of the aborted reply is read and dropped
    // (what the library still held, then the abort's own end), so the next request starts afresh.
    if (LQNAB(&m_session) != 0)
        return;
    for (int calls = 0; calls < 100000; ++calls) {
        m_reply = LQNSCIREPLY{};
        m_reply.Slots[LQNSCI_SLOTS] = ReplySlotCount;
        const int32_t status = LQNSCI(&m_session, "", m_lineBuffer, LineBufferSize - 1, &m_reply);
        if ((status != 0 && status != LQNRC_LINE_TRUNCATED) || m_reply.Slots[LQNSCI_END] != 0)
            break;
    }
    ReadSessionMessages(m_session);
}

void TArkelonThread::runCommand(const EXEC_CMD& request)
{
    abortUnfinishedReply();
    std::string current = request.Command;
    std::string remaining;
    bool haveRemaining = false;
    if (const size_t tilde = current.find('~'); tilde != std::string::npos) {
        remaining = current.substr(tilde + 1);
        current.resize(tilde);
        haveRemaining = true;
    }
    std::string line;
    for (;;) {
        const int32_t result = ExecCommand(current, request.CmdObj, line);
        current.clear();
        if (result == 0) {
            m_owner.raiseReceive(this, request.CmdObj, line, false);
            continue;
        }
        if (result == CodeOutputEnded) {
            m_owner.raiseReceive(this, request.CmdObj, line, true);
            return;
        }
        if (result == CodeCommandEnded && haveRemaining) {
            // The prompt's answer is the next command of the chain.
            if (const size_t tilde = remaining.find('~'); tilde != std::string::npos) {
                current = remaining.substr(0, tilde);
                remaining.erase(0, tilde + 1);
            } else {
                current = std::move(remaining);
                remaining.clear();
                haveRemaining = false;
            }
            continue;
        }
        if (result == CodeCommandEnded) {
            // A prompt that nothing answers: the reply stays open in the library until it is aborted.
            m_replyUnfinished = true;
            m_owner.raiseReceive(this, request.CmdObj, line, true);
            return;
        }
        // A failure (already reported) may leave the reply in progress, e.g. a line that did not fit.
        m_replyUnfinished = m_connected;
        return;
    }
}

int32_t TArkelonThread::ExecCommand(const std::string& text, intptr_t cmdObj, std::string& line)
{
    std::memset(m_lineBuffer, ' ', LineBufferSize - 1);
    m_lineBuffer[LineBufferSize - 1] = '\0';
    m_reply = LQNSCIREPLY{};
    m_reply.Slots[LQNSCI_SLOTS] = ReplySlotCount;
    // The library writes the size given plus a NUL: 254 characters fill the 255-byte buffer.
    const int32_t status = LQNSCI(&m_session, text.c_str(), m_lineBuffer, LineBufferSize - 1, &m_reply);
    line.assign(m_lineBuffer, strnlen(m_lineBuffer, LineBufferSize));
    if (!CheckResult(cmdObj, status, "LQNSCI"))
        return status;
    if (m_reply.Slots[LQNSCI_END] != 0)
        return CodeOutputEnded;
    if (m_reply.Slots[LQNSCI_PROMPT] != 0)
        return CodeCommandEnded;
    return status;
}

bool TArkelonThread::CheckResult(intptr_t cmdObj, int32_t status, const char* function)
{
    if (status == 0)
        return true;
    noteSessionLoss(cmdObj, status);
    m_owner.raiseError(this, cmdObj, status, badReturnText(function, status));
    return false;
}

void TArkelonThread::noteSessionLoss(intptr_t cmdObj, int32_t status)
{
    if (!isSessionLost(status) || !m_connected)
        return;
    m_connected = false;
    m_replyUnfinished = false;
    m_owner.setSessionLost(true);
    m_owner.raiseStatus(this, cmdObj, StatusSessionLost);
}

void TArkelonThread::endQuery()
{
    if (std::exchange(m_queryInProgress, false))
        LQNFIE(&m_session, &m_query);
}

int32_t TArkelonThread::GetFileInfo(const INFO_CMD& request)
{
    abortUnfinishedReply();
    std::string document;
    const std::string group = request.Group.empty() ? "*" : request.Group;
    const NameFields<2> sets{request.VSET, request.FSET};
    char entry[LQNFI_TEXT_SIZE] = {};
    char setNames[LQNFI_SETS_SIZE] = {};
    int32_t attributes[LQNFI_MAX_ATTRIBUTES] = {};
    int32_t status = 0;
    const char* function = "LQNFIS";
    if (request.FileName.empty()) {
        if (!m_queryInProgress) {
            m_owner.raiseFileInfo(this, request.CmdObj, {});
            return CodeNoQuery;
        }
        function = "LQNFIN";
        status = LQNFIN(&m_session, &m_query, entry, setNames, attributes);
    } else {
        endQuery();
        int32_t memoryLimit = 0;
        status =
            LQNFIS(&m_session, &m_query, entry, setNames, attributes, LQNFI_MAX_ATTRIBUTES, request.FileName.c_str(),
                   request.Version.c_str(), group.c_str(), "", "", "", 0, sets.data(), "", &memoryLimit);
        m_queryInProgress = true; // the query holds the listing until LQNFIE, whatever its first result
    }
    PassMessages(m_session, request.CmdObj);
    int32_t result = 0;
    if (CheckResult(request.CmdObj, status, function)) {
        document = fileInfoDocument(entry, setNames, attributes);
        if (request.Result)
            request.Result->store(document);
    } else {
        endQuery();
        result = status;
    }
    m_owner.raiseFileInfo(this, request.CmdObj, document);
    return result;
}

// ---- File requests -------------------------------------------------------------------------------------------

void TArkelonThread::OpenSequential(const FILE_CMD& request)
{
    ArkelonFileState& file = *request.File;
    if (request.FileName.empty()) {
        file.OpenPending = false;
        file.raiseFileError(this, CodeNoFileName, "No file name specified in file open.");
        return;
    }
    abortUnfinishedReply();
    int32_t optionsA[9] = {8, 0, 0, 0, 0, 0, 0, 0, 0};
    const int32_t optionsB[3] = {2, 0, 1};
    const NameFields<3> filePasswords{request.FileReadPW, "", ""};
    const NameFields<3> groupPasswords{request.GroupReadPW, "", ""};
    const NameFields<2> sets{request.VSET, request.FSET};
    const int32_t status =
        LQNOS(&m_session, m_keep, &file.Handle, "READ", request.FileName.c_str(), request.Version, filePasswords.data(),
              request.GroupName.c_str(), groupPasswords.data(), sets.data(), optionsA, optionsB);
    PassMessages(m_session, 0);
    if (status != 0)
        ReadSessionMessages(file.Handle); // a failed open's block is kept only for its messages
    if (CheckFileResult(request.File, "LQNOS", status))
        file.Open = true;
    file.OpenPending = false;
    file.EndOfFile = false;
    file.raiseFileStatus(this, file.Open ? StatusOpened : StatusOpenFailed);
}

void TArkelonThread::closeFile(ArkelonFileState& file)
{
    if (!file.Open)
        return;
    const int32_t status = LQNCLO(&file.Handle, 0);
    PassMessages(file.Handle, 0);
    file.Open = false;
    // A failed close still ends the file: the library has let go of it, and the owner waits for this status. A
    // data link that broke with the session leaves the loss to the close, which must end the run like any other.
    if (status != 0 && status != LibClosedBeforeEof) {
        noteSessionLoss(0, status);
        file.raiseFileError(this, status, badReturnText("LQNCLO", status));
    }
    file.raiseFileStatus(this, StatusClosed);
}

void TArkelonThread::ReadFile(READ_CMD& request)
{
    ArkelonFileState& file = *request.File;
    if (!file.Open) {
        file.raiseFileError(this, CodeFileNotOpen, "File not open.");
        return;
    }
    void* buffer = request.Buffer;
    int32_t size = request.Length;
    if (buffer == nullptr) {
        // The worker's own buffer: valid until OnRead returns, as a buffer made for this read would be. Kept
        // between reads, so a block does not cost a fresh mapping of its pages.
        size = size > 0 ? size : DefaultReadSize;
        if (m_readBuffer.size() < size_t(size))
            m_readBuffer.resize(size_t(size));
        buffer = m_readBuffer.data();
    }
    if (file.EndOfFile) {
        file.raiseFileError(this, CodeReadPastEnd, "Attempt to read beyond end of file");
        return;
    }
    int32_t received = 0;
    const int32_t status = LQNR(&file.Handle, buffer, size, &received);
    PassMessages(file.Handle, 0);
    if (CheckFileResult(request.File, "LQNR", status))
        file.raiseRead(this, buffer, received);
}

bool TArkelonThread::CheckFileResult(const std::shared_ptr<ArkelonFileState>& file, const char* function,
                                     int32_t status)
{
    if (status == 0 || (status == LibClosedBeforeEof && file->Open))
        return true;
    if (status == LibEndOfFile) {
        file->EndOfFile = true;
        file->raiseFileStatus(this, StatusEndOfFile);
        return false;
    }
    // A session lost under a file read or open is the session's loss too, whichever request meets it first.
    noteSessionLoss(0, status);
    file->raiseFileError(this, status, badReturnText(function, status));
    if (file->Open && status != LibNoCloseNeeded)
        Post(std::make_unique<FILE_CMD>(RequestKind::CloseFile, file));
    return false;
}

} // namespace eoxfer
