// TArkelonThread: the worker of one session component. It alone calls the storage manager's client library: it
// takes the queued requests one pass at a time, carries each out with the queue unlocked, and raises the
// component's events (and the file component's) on its own thread.
//
// Threading: Post from any thread; everything else runs on the worker.
#pragma once

#include "filecopy/ArkelonRequests.h"
#include "filecopy/RFSSync.h"
#include "platform/Event.h"
#include "qn/Lqn.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace eoxfer {

class TArkelon;

class TArkelonThread
{
public:
    static constexpr int LineBufferSize = 255;
    static constexpr int MessageBufferSize = 132;
    static constexpr int ReplySlotCount = 6;
    static constexpr int32_t DefaultReadSize = 320000;
    static constexpr std::chrono::milliseconds IdleWait{60000};

    explicit TArkelonThread(TArkelon& owner);
    //! Ends the worker (Terminate, wake, join) when it still runs.
    ~TArkelonThread();
    TArkelonThread(const TArkelonThread&) = delete;
    TArkelonThread& operator=(const TArkelonThread&) = delete;

    //! Starts the worker; false when the thread could not be made.
    bool Resume();
    //! Tells the worker to end at its next pass, wakes it and waits for it.
    void Terminate();

    //! Appends the request and wakes the worker. Failures are swallowed (the request is dropped).
    void Post(std::unique_ptr<REQUEST> record);

    bool connected() const { return m_connected; }

private:
    void Execute();
    //! Carries out the first queued request; false when the queue was empty.
    bool ProcessCommand();
    void carryOut(REQUEST& request);

    void connect(intptr_t cmdObj);
    void disconnect(intptr_t cmdObj);
    void runCommand(const EXEC_CMD& request);
    int32_t ExecCommand(const std::string& text, intptr_t cmdObj, std::string& line);
    bool CheckResult(intptr_t cmdObj, int32_t status, const char* function);
    int32_t GetFileInfo(const INFO_CMD& request);
    void endQuery();

    void OpenSequential(const FILE_CMD& request);
    void closeFile(ArkelonFileState& file);
    void ReadFile(READ_CMD& request);
    bool CheckFileResult(const std::shared_ptr<ArkelonFileState>& file, const char* function, int32_t status);
    //! A status that says the session is gone marks it lost and tells the owner, once.
    void noteSessionLoss(intptr_t cmdObj, int32_t status);

    //! Reads and drops every queued message text of the handle.
    static void ReadSessionMessages(LQNHANDLE& handle);
    static void DrainMessages(LQNHANDLE& handle) { ReadSessionMessages(handle); }
    //! Gives every queued message text of the handle to the component's OnReceive.
    void PassMessages(LQNHANDLE& handle, intptr_t cmdObj);
    //! A reply left half read by the last command is aborted before the session is used again.
    void abortUnfinishedReply();
    //! Frees what the library still holds for the session (a lost or kept block).
    void releaseSession();

    TArkelon& m_owner;
    LQNHANDLE m_session{};
    std::atomic<bool> m_connected{false};
    const int32_t m_keep = 1;
    char m_lineBuffer[LineBufferSize] = {};
    LQNSCIREPLY m_reply{};
    LQNFISTATE m_query{};
    bool m_queryInProgress = false;
    bool m_replyUnfinished = false;
    std::vector<char> m_readBuffer; // the block of a read without a buffer of its own

    std::deque<std::unique_ptr<REQUEST>> m_queue;
    RFSSync m_queueLock;
    platform::Event m_wake{platform::ResetMode::Auto};
    std::atomic<bool> m_terminated{false};
    std::thread m_worker;
};

} // namespace eoxfer
