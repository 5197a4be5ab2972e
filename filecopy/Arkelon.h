// TArkelon: the session component through which the file copy program holds one session to a storage manager.
// Its calls only queue requests on its worker thread (TArkelonThread), which alone calls the client library and
// raises every event; the synchronous forms of Connect, Disconnect and FileInfo wait for the worker's answer.
//
// Threading: Connect, Disconnect, SendCommand, FileInfo and the setters from the owner's thread; the events run on
// the worker thread. A handler must not wait for the owner's thread, and must hand work on windows to the
// user-interface thread. The synchronous calls swap a handler for their own under the event lock, which the
// worker holds while it raises an event, so a raised event goes wholly to one of the two.
#pragma once

#include "filecopy/ArkelonRequests.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace eoxfer {

class TArkelonThread;

using ReceiveEvent =
    std::function<void(TArkelonThread* sender, intptr_t cmdObj, const std::string& response, bool cmdEnd)>;
using ErrorEvent =
    std::function<void(TArkelonThread* sender, intptr_t cmdObj, int32_t returnCode, const std::string& response)>;
using StatusEvent = std::function<void(TArkelonThread* sender, intptr_t cmdObj, int status)>;
using FileInfoEvent = std::function<void(TArkelonThread* sender, intptr_t cmdObj, const std::string& iRsp)>;

class TArkelon
{
public:
    TArkelon();
    //! Tells the worker to end, wakes it and joins it; requests still queued are dropped.
    ~TArkelon();
    TArkelon(const TArkelon&) = delete;
    TArkelon& operator=(const TArkelon&) = delete;

    // Published, in this order.
    std::string Name;
    void SetOnReceive(ReceiveEvent handler);
    void SetOnError(ErrorEvent handler);
    void SetOnStatus(StatusEvent handler);
    void SetOnFileInfo(FileInfoEvent handler);

    //! Signs on (after a synchronous sign-off when a worker exists). Without wait 0; with wait 1, 5, 9009 or
    //! 9010; 9999 when the worker could not be made.
    int32_t Connect(const std::string& name, const std::string& account, const std::string& password, intptr_t cmdObj,
                    bool wait);
    //! 0 at once when nothing is signed on; without wait 0; with wait 2, 9009 or 9010.
    int32_t Disconnect(intptr_t cmdObj, bool wait);
    //! Queues a command line ("A~B": B answers A's prompt). Does nothing before the first Connect.
    void SendCommand(const std::string& text, intptr_t cmdObj);
    //! A file-information request; an empty name asks for the next entry of the query in progress. With wait the
    //! document goes into result and the call gives 0, 9007 (no result), 9009 or 9010.
    int32_t FileInfo(const std::string& fileName, int32_t version, const std::string& group, const std::string& vset,
                     const std::string& fset, std::string* result, intptr_t cmdObj, bool wait);
    bool Connected() const;

    //! How long the synchronous calls wait; tests shorten them.
    std::chrono::milliseconds ConnectWait{120000};
    std::chrono::milliseconds SyncWait{60000};

    // ---- For the worker thread and the file component ------------------------------------------------------
    TArkelonThread* thread() const { return m_thread.get(); }
    //! Queues a request; false when there is no worker (the request is dropped).
    bool post(std::unique_ptr<REQUEST> request);

    void raiseReceive(TArkelonThread* sender, intptr_t cmdObj, const std::string& response, bool cmdEnd);
    void raiseError(TArkelonThread* sender, intptr_t cmdObj, int32_t returnCode, const std::string& response);
    void raiseStatus(TArkelonThread* sender, intptr_t cmdObj, int status);
    void raiseFileInfo(TArkelonThread* sender, intptr_t cmdObj, const std::string& iRsp);
    //! The worker ends: a synchronous wait in progress gives 9010.
    void abandonWait();

    std::string account() const;
    std::string password() const;
    std::string qnName() const;
    //! Overwrites the stored password once the sign-on request has used it.
    void wipePassword();
    void setSessionLost(bool lost) { m_sessionLost = lost; }
    bool sessionLost() const { return m_sessionLost; }

private:
    bool ensureThread();
    //! Queues a connect or disconnect and waits for its status: the status, 9009 or 9010.
    int32_t postAndWaitForStatus(std::unique_ptr<REQUEST> request, std::chrono::milliseconds limit);
    void beginWait();
    //! The recorded status, or 9009/9010.
    int32_t endWait(std::chrono::milliseconds limit);
    void signalWait(int status);

    mutable std::recursive_mutex m_eventLock; // held while an event runs and while a handler is swapped
    ReceiveEvent m_onReceive;
    ErrorEvent m_onError;
    StatusEvent m_onStatus;
    FileInfoEvent m_onFileInfo;

    mutable std::mutex m_textLock; // the texts last given to Connect
    std::string m_qnName;
    std::string m_account;
    std::string m_password;
    std::atomic<bool> m_sessionLost{false};

    std::mutex m_waitLock;
    std::condition_variable m_waitChanged;
    bool m_waitSignalled = false;
    bool m_waitAbandoned = false;
    int m_waitStatus = 0;

    std::unique_ptr<TArkelonThread> m_thread;
};

} // namespace eoxfer
