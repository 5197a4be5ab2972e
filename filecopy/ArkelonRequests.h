// The request records that the session and file components queue on their worker thread. Each starts with its
// kind and the caller's CmdObj; the worker frees each one after carrying it out.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace eoxfer {

struct ArkelonFileState;

enum class RequestKind : int32_t
{
    Connect = 1,
    Disconnect = 2,
    OpenFile = 3,
    CloseFile = 4,
    Command = 5,
    ReadNext = 6,
    FileInfo = 7,
};

struct REQUEST
{
    explicit REQUEST(RequestKind kind, intptr_t cmdObj) : Kind(kind), CmdObj(cmdObj) {}
    virtual ~REQUEST() = default;

    RequestKind Kind;
    intptr_t CmdObj;
};

//! Kinds 1 and 2.
struct CONN_CMD : REQUEST
{
    using REQUEST::REQUEST;
};

//! Kinds 3 and 4. The file's state is shared: a request keeps it (and the handle the library writes into) alive
//! after the component has gone.
struct FILE_CMD : REQUEST
{
    FILE_CMD(RequestKind kind, std::shared_ptr<ArkelonFileState> file) : REQUEST(kind, 0), File(std::move(file)) {}
    std::shared_ptr<ArkelonFileState> File;
    // What an open uses, as the component held it when the open was queued.
    std::string FileName;
    int32_t Version = 0;
    std::string GroupName;
    std::string FileReadPW;
    std::string GroupReadPW;
    std::string VSET;
    std::string FSET;
};

//! Kind 5.
struct EXEC_CMD : REQUEST
{
    EXEC_CMD(std::string command, intptr_t cmdObj) : REQUEST(RequestKind::Command, cmdObj), Command(std::move(command))
    {
    }
    std::string Command;
};

//! Kind 6: no buffer and length 0 read into a buffer of the worker's default size.
struct READ_CMD : REQUEST
{
    explicit READ_CMD(std::shared_ptr<ArkelonFileState> file) : REQUEST(RequestKind::ReadNext, 0), File(std::move(file))
    {
    }
    std::shared_ptr<ArkelonFileState> File;
    void* Buffer = nullptr;
    int32_t Length = 0;
};

//! Where the worker stores a file-information document for a synchronous caller. The caller detaches it when its
//! wait ends, so a document that comes after a time-out is not written into a text that has gone.
struct InfoResultSlot
{
    std::mutex Lock;
    std::string* Target = nullptr;

    void store(const std::string& document)
    {
        std::lock_guard guard(Lock);
        if (Target != nullptr)
            *Target = document;
    }
    void detach()
    {
        std::lock_guard guard(Lock);
        Target = nullptr;
    }
};

//! Kind 7.
struct INFO_CMD : REQUEST
{
    INFO_CMD(intptr_t cmdObj) : REQUEST(RequestKind::FileInfo, cmdObj) {}
    std::string FileName;
    std::string Version; //!< decimal text
    std::string Group;
    std::string VSET;
    std::string FSET;
    std::shared_ptr<InfoResultSlot> Result; //!< null: no result text
};

} // namespace eoxfer
