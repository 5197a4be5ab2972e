// The control blocks behind the caller's handles (LDB for a session; the open-file block of the file requests
// derives from the same base) and the request pattern every exported request follows: check the handle, fill the
// block's order, dispatch it, and complete it at once or, in asynchronous mode, later with LQNCK.
//
// A block is live from its opening request until it is freed; only live blocks are reached through a handle, so
// a handle that outlived its block is refused without its memory being read. A block whose Keep flag is set
// stays live after it was freed (Freed is set then) until LQNMSG has returned its last message.
//
// Threading: one thread at a time per block; the register of live blocks may be used from any thread.
#pragma once

#include "qn/Lqn.h"
#include "qn/MessageStore.h"
#include "qn/OrderBlock.h"
#include "qn/SessionOrders.h"
#include "qn/Status.h"
#include "qn/TaskEvent.h"

#include <array>
#include <cstdint>
#include <span>

namespace qn {

struct ControlBlock;

//! The completion step of a request: copies its results out of the response and gives the export's result.
using CompletionStep = Status (*)(ControlBlock& block, Status status);

enum class BlockKind
{
    Session, //!< "LDB"
    File,    //!< "OFB"
};

struct ControlBlock
{
    explicit ControlBlock(BlockKind kind);
    virtual ~ControlBlock();
    ControlBlock(const ControlBlock&) = delete;
    ControlBlock& operator=(const ControlBlock&) = delete;

    BlockKind kind() const;

    std::array<char, 4> eyeCatcher;      //!< "LDB" or "OFB"
    bool Keep = false;                   //!< the block outlives its freeing until its messages are read
    bool Freed = false;                  //!< freeing was asked while Keep was set
    CompletionStep Completion = nullptr; //!< set while a request is pending
    TaskEvent DoneEvent;                 //!< the order's completion is posted here
    TaskEvent AbortEvent;                //!< the completion of an abort order, which nobody takes
    Status StatusOverride = 0;           //!< returned by a completion in place of a good status
    LQNHANDLE* Handle = nullptr;         //!< the caller's handle
    MessageStore Messages;               //!< the texts of the last request
    LQNSORDR Order;                      //!< the order block of the requests on this block
    ResponseArea Response;               //!< the order's response
    ControlBlock* Next = nullptr;        //!< the next open file of the session
    unsigned char Mode = 0;              //!< 0 synchronous, other asynchronous; the handle points here
};

struct OFB;

//! The session control block.
struct LDB final : ControlBlock
{
    LDB();
    ~LDB() override;

    ControlBlock* Files = nullptr; //!< the session's open files, chained through Next
    std::array<char, AccountWidth> Account{};
    std::array<char, QnNameWidth> QNName{};
    std::array<char, PasswordWidth> Password{}; //!< kept for the sign-ons of the session's files; wiped when freed
    std::array<char, NameWidth> DefaultGroup{};
    std::array<char, NameWidth> DefaultFSET{};
    std::array<char, NameWidth> DefaultVSET{};

    // The command-interface state of LQNSCI.
    char* LineBuffer = nullptr;
    int32_t LineSize = 0;
    LQNSCIREPLY* ReplyDesc = nullptr;
    bool ReplyActive = false;     //!< a command's output is being read
    bool ReplyEnd = false;        //!< the response in hand carries the end of the output
    bool ReplyPrompt = false;     //!< the response in hand is a prompt
    bool ReplySuppress = false;   //!< its answer is not to be echoed
    bool LinesLeft = false;       //!< text of the response in hand is left at Cursor
    const char* Cursor = nullptr; //!< in the response's line
    const char* ReplyTextEnd = nullptr;
    int32_t ReplyLength = 0;
    int32_t ReplyStatus = 0;
    int32_t ReplySeverity = 0;

    // An open in progress (a request on the session).
    int32_t* PendingOptions = nullptr; //!< the open's counted option array, which receives its results
    OFB* PendingFile = nullptr;        //!< the file block being opened
    LQNST2E* SessionTask = nullptr;    //!< the session's own task while an open goes to another one
};

//! The open-file control block.
struct OFB final : ControlBlock
{
    OFB();

    LDB* Session = nullptr;
    bool WriteFlag = false;
    bool ReadFlag = false;
    bool OwnSession = false; //!< the file signed on separately (a second sequential file of its session)
    bool Vram = false;
    LQNST2E* SessionTask = nullptr; //!< the command-link task that served the open
    LQNST2E* OpenId = nullptr;      //!< the file's data task: every file order goes to it
    int32_t MinRec = 0;             //!< negative for a keyed file (the key length)
    void* UserBuffer = nullptr;
    int32_t UserLength = 0;
    int32_t* LengthOut = nullptr;
    int32_t* SecondOut = nullptr;
    int32_t* CheckpointOut = nullptr;
};

//! Makes a block live: reachable through its handle.
void registerBlock(ControlBlock& block);
//! The live block that the handle names, or null: no block, a block already freed, or a block opened through
//! another handle.
ControlBlock* liveBlock(const LQNHANDLE& handle);
//! Frees a block: with Keep set it only becomes Freed; otherwise it is no longer live, the handle is emptied and
//! the block deleted.
void freeBlock(ControlBlock& block);
//! Deletes a block whatever its Keep flag (an open-file block first leaves its session and signs off its own).
void destroyBlock(ControlBlock& block);
//! What freeing an open-file block does before it is deleted (the file requests provide it).
void releaseFileBlock(OFB& file);

//! The checks that begin every session request: 2948, 2946, 2977, 2975. Gives the session block when they pass.
Status checkSessionRequest(LQNHANDLE* handle, LDB*& session);

//! Completes the pending request: its completion step with the posted status, or LQNRC_NOT_COMPLETED without the
//! step when nothing was posted. The step may free the block.
Status completeRequest(ControlBlock& block);
enum class ModeUse
{
    Honour,
    Ignore, //!< always complete at once (the sign-on)
};
//! Dispatches the block's order with its completion step and, unless the block is in asynchronous mode (or the
//! request ignores the mode), completes it.
Status dispatchRequest(ControlBlock& block, CompletionStep step, ModeUse mode = ModeUse::Honour);

//! Fills the order header and length for an order with these arguments (task reference as the block has it).
void prepareOrder(ControlBlock& block, uint16_t number, std::span<const std::byte> arguments);

//! The name rule: letters made upper-case, the field filled with blanks, no terminator. An absent text is blank.
//! False when the text is longer than the field.
bool convertName(const char* text, std::span<char> field);
//! The file-name rule: copied unchanged and blank-padded; "DD=NAME" takes the value of the environment variable
//! NAME. 0, LQNRC_ARGUMENT_TOO_LONG or LQNRC_DD_NAME.
Status convertFileName(const char* text, std::span<char> field);

} // namespace qn
