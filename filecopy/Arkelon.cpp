/*
 * Turns the owner's calls into request records for one worker and brings its results back through
 * replaceable handlers. The first Connect makes the worker, which then stays until destruction;
 * before that, the other calls queue nothing. A synchronous call puts a temporary handler in
 * place, posts, sleeps on the wait condition and restores the owner's handler. Separate locks
 * guard handlers, sign-on texts and wait result. Where two are held together, the event lock is
 * taken before the wait lock, and new code must keep that order.
 */
#include "filecopy/Arkelon.h"

#include "filecopy/ArkelonCodes.h"
#include "filecopy/ArkelonThread.h"

#include <algorithm>
#include <utility>

namespace eoxfer {

namespace {

//! Overwrites a secret's characters before its memory goes back.
void wipe(std::string& text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

} // namespace

TArkelon::TArkelon() = default;

TArkelon::~TArkelon()
{
    // The worker is joined while m_thread still points to it, because a handler that is finishing
    // may call back into this object; reset() alone would null the pointer before the join. The
    // password goes last, when no worker can read it any more.
    if (m_thread)
        m_thread->Terminate();
    m_thread.reset();
    wipePassword();
}

void TArkelon::SetOnReceive(ReceiveEvent handler)
{
    std::lock_guard guard(m_eventLock);
    m_onReceive = std::move(handler);
}

void TArkelon::SetOnError(ErrorEvent handler)
{
    std::lock_guard guard(m_eventLock);
    m_onError = std::move(handler);
}

void TArkelon::SetOnStatus(StatusEvent handler)
{
    std::lock_guard guard(m_eventLock);
    m_onStatus = std::move(handler);
}

void TArkelon::SetOnFileInfo(FileInfoEvent handler)
{
    std::lock_guard guard(m_eventLock);
    m_onFileInfo = std::move(handler);
}

bool TArkelon::ensureThread()
{
    if (m_thread)
        return true;
    try {
        auto thread = std::make_unique<TArkelonThread>(*this);
        if (!thread->Resume())
            return false;
        // Stored only after a successful start: a failed one leaves m_thread null, and the next
        // Connect tries again.
        m_thread = std::move(thread);
        return true;
    } catch (...) {
        return false;
    }
}

int32_t TArkelon::Connect(const std::string& name, const std::string& account, const std::string& password,
                          intptr_t cmdObj, bool wait)
{
    if (m_thread)
        Disconnect(cmdObj, true);
    else if (!ensureThread())
        return CodeConnectFailed;
    try {
        std::lock_guard guard(m_textLock);
        // The texts are stored before the request is posted, because CONN_CMD carries none and the
        // worker fetches them when it runs. Longer input is cut without an error: an
        // eight-character name keeps its first six.
        m_qnName = name.substr(0, 6);
        m_account = account.substr(0, 12);
        wipe(m_password);
        m_password = password.substr(0, 32);
    } catch (...) {
        return CodeConnectFailed;
    }
    if (!wait) {
        post(std::make_unique<CONN_CMD>(RequestKind::Connect, cmdObj));
        return 0;
    }
    return postAndWaitForStatus(std::make_unique<CONN_CMD>(RequestKind::Connect, cmdObj), ConnectWait);
}

int32_t TArkelon::Disconnect(intptr_t cmdObj, bool wait)
{
    if (!m_thread || !m_thread->connected())
        return 0;
    if (!wait) {
        post(std::make_unique<CONN_CMD>(RequestKind::Disconnect, cmdObj));
        return 0;
    }
    return postAndWaitForStatus(std::make_unique<CONN_CMD>(RequestKind::Disconnect, cmdObj), SyncWait);
}

int32_t TArkelon::postAndWaitForStatus(std::unique_ptr<REQUEST> request, std::chrono::milliseconds limit)
{
    // The status of this request goes to the waiting call instead of the owner; a status that comes after the
    // time-out finds the owner's handler back in place.
    StatusEvent ownerHandler;
    {
        // Swapping the handler and clearing the old wait result under one lock keeps the worker
        // from raising a status between the two, which beginWait would then erase.
        std::lock_guard guard(m_eventLock);
        ownerHandler = std::exchange(m_onStatus, [this](TArkelonThread*, intptr_t, int status) { signalWait(status); });
        beginWait();
    }
    post(std::move(request));
    const int32_t result = endWait(limit);
    SetOnStatus(std::move(ownerHandler));
    return result;
}

void TArkelon::SendCommand(const std::string& text, intptr_t cmdObj)
{
    if (!m_thread)
        return;
    try {
        post(std::make_unique<EXEC_CMD>(text, cmdObj));
    } catch (...) {
        // A command that cannot be queued is dropped, as a failed post is.
    }
}

int32_t TArkelon::FileInfo(const std::string& fileName, int32_t version, const std::string& group,
                           const std::string& vset, const std::string& fset, std::string* result, intptr_t cmdObj,
                           bool wait)
{
    if (wait && result == nullptr)
        return CodeNoResultText;
    if (!m_thread)
        return wait ? CodeWaitAbandoned : 0;
    auto request = std::make_unique<INFO_CMD>(cmdObj);
    request->FileName = fileName;
    request->Version = std::to_string(version);
    request->Group = group;
    request->VSET = vset;
    request->FSET = fset;
    if (result != nullptr) {
        request->Result = std::make_shared<InfoResultSlot>();
        request->Result->Target = result;
    }
    const std::shared_ptr<InfoResultSlot> slot = request->Result;
    if (!wait) {
        // Without a wait the caller's text may go before the document comes: it is delivered by the event only.
        if (slot)
            slot->detach();
        post(std::move(request));
        return 0;
    }
    FileInfoEvent ownerHandler;
    {
        std::lock_guard guard(m_eventLock);
        // The worker stores the document before it raises this event, so the text is complete when
        // the wait ends. The event follows a failed library call too: the outcome is then still 0,
        // result is left as it was, and OnError has carried the failure.
        ownerHandler =
            std::exchange(m_onFileInfo, [this](TArkelonThread*, intptr_t, const std::string&) { signalWait(0); });
        beginWait();
    }
    post(std::move(request));
    const int32_t outcome = endWait(SyncWait);
    // Detaching takes the slot's lock, so a store under way finishes before the caller gets its
    // text back.
    slot->detach();
    SetOnFileInfo(std::move(ownerHandler));
    return outcome;
}

bool TArkelon::Connected() const
{
    return m_thread && m_thread->connected();
}

bool TArkelon::post(std::unique_ptr<REQUEST> request)
{
    if (!m_thread)
        return false;
    // Returning true means only that the worker was handed the request: Post gives no result and
    // drops a request it cannot queue.
    m_thread->Post(std::move(request));
    return true;
}

void TArkelon::raiseReceive(TArkelonThread* sender, intptr_t cmdObj, const std::string& response, bool cmdEnd)
{
    // The lock stays held throughout the handler, so a slow handler also delays setters and
    // synchronous calls on the owner's thread.
    std::lock_guard guard(m_eventLock);
    if (m_onReceive)
        m_onReceive(sender, cmdObj, response, cmdEnd);
}

void TArkelon::raiseError(TArkelonThread* sender, intptr_t cmdObj, int32_t returnCode, const std::string& response)
{
    std::lock_guard guard(m_eventLock);
    if (m_onError)
        m_onError(sender, cmdObj, returnCode, response);
}

void TArkelon::raiseStatus(TArkelonThread* sender, intptr_t cmdObj, int status)
{
    std::lock_guard guard(m_eventLock);
    if (m_onStatus)
        m_onStatus(sender, cmdObj, status);
}

void TArkelon::raiseFileInfo(TArkelonThread* sender, intptr_t cmdObj, const std::string& iRsp)
{
    std::lock_guard guard(m_eventLock);
    if (m_onFileInfo)
        m_onFileInfo(sender, cmdObj, iRsp);
}

void TArkelon::beginWait()
{
    std::lock_guard guard(m_waitLock);
    m_waitSignalled = false;
    m_waitAbandoned = false;
    m_waitStatus = 0;
}

int32_t TArkelon::endWait(std::chrono::milliseconds limit)
{
    std::unique_lock guard(m_waitLock);
    // The predicate is tested before sleeping, so an answer that arrives between the post and this
    // call is not missed.
    if (!m_waitChanged.wait_for(guard, limit, [this] { return m_waitSignalled || m_waitAbandoned; }))
        return CodeWaitTimedOut;
    // A recorded status wins over an abandoned wait: a sign-on that stored 1 before the worker
    // ended still gives 1, not 9010.
    if (!m_waitSignalled)
        return CodeWaitAbandoned;
    m_waitSignalled = false; // the wait event resets itself
    return m_waitStatus;
}

void TArkelon::signalWait(int status)
{
    std::lock_guard guard(m_waitLock);
    m_waitStatus = status;
    m_waitSignalled = true;
    m_waitChanged.notify_all();
}

void TArkelon::abandonWait()
{
    std::lock_guard guard(m_waitLock);
    m_waitAbandoned = true;
    m_waitChanged.notify_all();
}

std::string TArkelon::account() const
{
    std::lock_guard guard(m_textLock);
    return m_account;
}

std::string TArkelon::password() const
{
    std::lock_guard guard(m_textLock);
    return m_password;
}

std::string TArkelon::qnName() const
{
    std::lock_guard guard(m_textLock);
    return m_qnName;
}

void TArkelon::wipePassword()
{
    std::lock_guard guard(m_textLock);
    wipe(m_password);
}

} // namespace eoxfer
