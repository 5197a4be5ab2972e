/*
 * Passes file calls to the session's worker as requests that share one state object. The worker
 * sets Open in that object and raises the events through it, so a call's effect shows only later,
 * by event. The TArkelon must outlive the component while a file is open or being opened, since
 * closing posts through it.
 */
#include "filecopy/ArkelonFile.h"

#include "filecopy/Arkelon.h"

namespace eoxfer {

void ArkelonFileState::raiseRead(TArkelonThread* sender, const void* buffer, int32_t length)
{
    std::lock_guard guard(EventLock);
    if (OnRead)
        OnRead(sender, 0, buffer, length);
}

void ArkelonFileState::raiseFileError(TArkelonThread* sender, int32_t returnCode, const std::string& response)
{
    std::lock_guard guard(EventLock);
    if (OnFileError)
        OnFileError(sender, 0, returnCode, response);
}

void ArkelonFileState::raiseFileStatus(TArkelonThread* sender, int status)
{
    std::lock_guard guard(EventLock);
    if (OnFileStatus)
        OnFileStatus(sender, 0, status);
}

TArkelonFile::TArkelonFile() : m_state(std::make_shared<ArkelonFileState>()) {}

TArkelonFile::TArkelonFile(TArkelon* arkelon) : TArkelonFile()
{
    Arkelon = arkelon;
}

TArkelonFile::~TArkelonFile()
{
    {
        // Handlers go before the close is queued, so that neither it nor earlier requests call an
        // owner that is gone; taking the lock also waits for a handler still running on the
        // worker.
        std::lock_guard guard(m_state->EventLock);
        m_state->OnRead = nullptr;
        m_state->OnFileError = nullptr;
        m_state->OnFileStatus = nullptr;
    }
    Close();
}

void TArkelonFile::SetOnRead(ReadEvent handler)
{
    std::lock_guard guard(m_state->EventLock);
    m_state->OnRead = std::move(handler);
}

void TArkelonFile::SetOnFileError(FileErrorEvent handler)
{
    std::lock_guard guard(m_state->EventLock);
    m_state->OnFileError = std::move(handler);
}

void TArkelonFile::SetOnFileStatus(FileStatusEvent handler)
{
    std::lock_guard guard(m_state->EventLock);
    m_state->OnFileStatus = std::move(handler);
}

bool TArkelonFile::Open(const std::string& fileName, int32_t version)
{
    try {
        Close();
        m_fileName = fileName;
        m_version = version;
        auto request = std::make_unique<FILE_CMD>(RequestKind::OpenFile, m_state);
        request->FileName = fileName;
        request->Version = version;
        request->GroupName = GroupName;
        request->FileReadPW = FileReadPW.substr(0, 8);
        request->GroupReadPW = GroupReadPW.substr(0, 8);
        request->VSET = m_vset;
        request->FSET = m_fset;
        if (Arkelon == nullptr)
            return false;
        // Set before the post: the worker clears it when the open ends, and setting it afterwards
        // could overwrite that.
        m_state->OpenPending = true;
        if (!Arkelon->post(std::move(request))) {
            m_state->OpenPending = false;
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

void TArkelonFile::Close()
{
    // A pending open counts too: its close queues behind it, and the worker ignores the close if
    // the open failed.
    if (!m_state->Open && !m_state->OpenPending)
        return;
    try {
        if (Arkelon != nullptr)
            Arkelon->post(std::make_unique<FILE_CMD>(RequestKind::CloseFile, m_state));
    } catch (...) {
        // Swallowed: the file is closed with its session at the latest.
    }
}

bool TArkelonFile::ReadNext()
{
    // The worker sets Open, so a read asked for straight after Open() gives false until the open
    // has run.
    if (!m_state->Open || Arkelon == nullptr)
        return false;
    return Arkelon->post(std::make_unique<READ_CMD>(m_state));
}

} // namespace eoxfer
