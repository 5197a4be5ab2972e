// TArkelonFile: the file component that reads one storage-manager file at a time over the session of a TArkelon.
// Its calls only queue requests on the session's worker thread, which opens, reads and closes the file and raises
// the events below on that thread. Sequential files are opened for reading only.
//
// Threading: the calls and setters from the owner's thread; the events on the session's worker thread. An OnRead
// handler consumes the block within the call: the buffer goes when it returns.
#pragma once

#include "qn/Lqn.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace eoxfer {

class TArkelon;
class TArkelonThread;

enum class TQNFileType
{
    ftVRAM,
    ftSequential,
};

using ReadEvent = std::function<void(TArkelonThread* sender, intptr_t cmdObj, const void* buffer, int32_t length)>;
using FileErrorEvent =
    std::function<void(TArkelonThread* sender, intptr_t cmdObj, int32_t returnCode, const std::string& response)>;
using FileStatusEvent = std::function<void(TArkelonThread* sender, intptr_t cmdObj, int status)>;

//! What the worker and the component share; the queued requests keep it, and with it the file handle that the
//! library writes into, alive after the component has gone.
struct ArkelonFileState
{
    LQNHANDLE Handle{}; //!< worker only
    std::atomic<bool> Open{false};
    std::atomic<bool> OpenPending{false};
    std::atomic<bool> EndOfFile{false};

    std::recursive_mutex EventLock; // held while an event runs and while a handler changes
    ReadEvent OnRead;
    FileErrorEvent OnFileError;
    FileStatusEvent OnFileStatus;

    void raiseRead(TArkelonThread* sender, const void* buffer, int32_t length);
    void raiseFileError(TArkelonThread* sender, int32_t returnCode, const std::string& response);
    void raiseFileStatus(TArkelonThread* sender, int status);
};

class TArkelonFile
{
public:
    TArkelonFile();
    explicit TArkelonFile(TArkelon* arkelon);
    //! Queues a close of a file still open; the events are not raised any more.
    ~TArkelonFile();
    TArkelonFile(const TArkelonFile&) = delete;
    TArkelonFile& operator=(const TArkelonFile&) = delete;

    // Published, in this order.
    TArkelon* Arkelon = nullptr;
    TQNFileType Type = TQNFileType::ftSequential;
    std::string GroupName;
    std::string FileReadPW;
    std::string GroupReadPW;
    const std::string& VSET() const { return m_vset; }
    void SetVSET(const std::string& value) { m_vset = value.substr(0, 8); }
    const std::string& FSET() const { return m_fset; }
    void SetFSET(const std::string& value) { m_fset = value.substr(0, 8); }
    void SetOnRead(ReadEvent handler);
    void SetOnFileError(FileErrorEvent handler);
    void SetOnFileStatus(FileStatusEvent handler);

    //! Closes the file in use, then queues the open; false when the open could not be queued.
    bool Open(const std::string& fileName, int32_t version);
    //! Queues a close when the file is open or an open is pending. Failures are swallowed.
    void Close();
    //! Queues the read of the next block; false (nothing queued) when the file is not open.
    bool ReadNext();

    const std::string& FileName() const { return m_fileName; }
    int32_t Version() const { return m_version; }
    bool IsOpen() const { return m_state->Open; }

private:
    std::string m_vset;
    std::string m_fset;
    std::string m_fileName;
    int32_t m_version = 0;
    std::shared_ptr<ArkelonFileState> m_state;
};

} // namespace eoxfer
