// The exported session requests: sign-on and sign-off, the command interface, abort, the asynchronous mode, the
// message texts and file deletion.
#include "qn/CommandLinkTask.h"
#include "qn/ControlBlock.h"
#include "qn/DataTransferTask.h"
#include "qn/ExportGuard.h"
#include "qn/FileRequests.h"
#include "qn/Lqn.h"
#include "qn/RecordBytes.h"
#include "qn/SessionOrders.h"
#include "qn/TaskDispatcher.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace qn {

namespace {

// Each exported entry point at the end runs one function from the unnamed namespace inside
// guarded. A request that needs the session's task packs its arguments into a fixed record, puts
// them in the block's order with prepareOrder and hands the order over with dispatchRequest,
// naming a completion function that turns the task's response into session state and the caller's
// result. Completion on the block marks a request still pending, which checkRequest finishes
// later. Sign-on creates the block and ties it to the handle, and later calls find it through the
// handle. The reply fields of the session carry a command's text from one call to the next.
constexpr int32_t MinimumReplySlots = 6;

// The sessions started from now on run the library's own command-link and data-transfer tasks.
void installLibraryTasks()
{
    static std::once_flag once;
    std::call_once(once, [] { installTaskEntries(TaskEntries{ICMAIN, IDGPM}); });
}

// Wipes the arguments of the block's order (a password, a secret answer).
void wipeOrderArguments(ControlBlock& block)
{
    const std::span<std::byte> arguments = block.Order.arguments();
    wipeSecret(arguments.data(), arguments.size());
}

// Completion for an order whose response carries nothing but its status, such as the delete order.
Status statusOnly(ControlBlock&, Status status)
{
    return status;
}

// Runs when the connect order has finished. A failure leaves TaskRef null, and abortRequest
// refuses a session in that state.
Status connectCompletion(ControlBlock& block, Status status)
{
    if (status != 0)
        return status;
    LDB& session = static_cast<LDB&>(block);
    // The task named in the response header becomes the target of the session's later orders.
    session.Order.TaskRef = taskNamedBy(session.Response.header.task);
    const ConnectResponse response = readRecord<ConnectResponse>(session.Response.data);
    // The defaults are copied still blank-padded, without a NUL, so deleteFile can put the group
    // straight into its argument record.
    std::copy_n(response.defaultGroup, NameWidth, session.DefaultGroup.begin());
    std::copy_n(response.defaultFileSet, NameWidth, session.DefaultFSET.begin());
    std::copy_n(response.defaultVolumeSet, NameWidth, session.DefaultVSET.begin());
    return 0;
}

// Frees the session whether or not the sign-off succeeded. The override is taken out first because
// the block may no longer exist after freeBlock.
Status disconnectCompletion(ControlBlock& block, Status status)
{
    const Status override = std::exchange(block.StatusOverride, 0);
    freeBlock(block);
    return override != 0 ? override : status;
}

// Returns the next line of the response in hand into the caller's line buffer.
Status nextLine(LDB& session)
{
    const char* start = session.Cursor;
    const char* end = session.ReplyTextEnd;
    const char* lineFeed = std::find(start, end, '\n');
    const size_t length = size_t(lineFeed - start);
    const size_t size = size_t(session.LineSize);
    int32_t* slots = session.ReplyDesc->Slots;
    char* buffer = session.LineBuffer;
    if (length > size) {
        // The rest of the line stays for the next call.
        std::memcpy(buffer, start, size);
        buffer[size] = '\0';
        slots[LQNSCI_LINE_LENGTH] = int32_t(size);
        // Only the cursor moves, so a long line comes in pieces: with 100 characters and a size of
        // 40, two calls return 40 each with LQNRC_LINE_TRUNCATED and the third returns the last 20
        // with status 0.
        session.Cursor = start + size;
        session.LinesLeft = true;
        return LQNRC_LINE_TRUNCATED;
    }
    std::memcpy(buffer, start, length);
    buffer[length] = '\0';
    slots[LQNSCI_LINE_LENGTH] = int32_t(length);
    // A line feed that ends the text starts no further line: "A\nB\n" gives A, then B as the last
    // line. An empty response gives one empty last line.
    if (lineFeed != end && lineFeed + 1 != end) {
        session.Cursor = lineFeed + 1;
        session.LinesLeft = true;
        return 0;
    }
    session.Cursor = end;
    session.LinesLeft = false;
    // Without the end flag the reply stays active after its last line, so the next call sends its
    // text as a continuation of the same exchange.
    if (session.ReplyEnd)
        session.ReplyActive = false;
    // These slots are filled only with the last line of a response; earlier lines and truncated
    // pieces set the line length alone.
    slots[LQNSCI_STATUS] = session.ReplyStatus;
    slots[LQNSCI_SEVERITY] = session.ReplySeverity;
    slots[LQNSCI_END] = session.ReplyEnd ? 1 : 0;
    slots[LQNSCI_PROMPT] = session.ReplyPrompt ? 1 : 0;
    slots[LQNSCI_SUPPRESS] = session.ReplySuppress ? 1 : 0;
    return 0;
}

// Takes over the response and returns its first line. A failed order ends the exchange and clears
// LinesLeft, since otherwise the next call could hand out text of an earlier response.
Status commandCompletion(ControlBlock& block, Status status)
{
    LDB& session = static_cast<LDB&>(block);
    if (status != 0) {
        session.ReplyActive = false;
        session.ReplyEnd = false;
        session.ReplyPrompt = false;
        session.ReplySuppress = false;
        session.LinesLeft = false;
        return status;
    }
    const CommandResponse response = readRecord<CommandResponse>(session.Response.data);
    // One byte is kept back for the NUL written behind the line.
    constexpr size_t LineRoom = ResponseDataCapacity - sizeof(CommandResponse) - 1;
    // The length comes from the response record and is bounded before it is used as an index: -1
    // becomes 0, and 1000 becomes 400 or the room in the response data, whichever is smaller.
    const size_t length =
        size_t(std::clamp<int32_t>(response.lineLength, 0, int32_t(std::min(LineRoom, ResponseLineLimit))));
    char* line = reinterpret_cast<char*>(session.Response.data.data() + sizeof(CommandResponse));
    line[length] = '\0';
    session.ReplyLength = int32_t(length);
    session.ReplyStatus = response.status;
    session.ReplySeverity = response.severity;
    session.ReplyEnd = response.endFlag != 0;
    session.ReplyPrompt = response.promptFlag != 0;
    session.ReplySuppress = response.suppressFlag != 0;
    session.Cursor = line;
    session.ReplyTextEnd = line + length;
    return nextLine(session);
}

// A command text fits the order and holds one line.
bool acceptableCommandText(const char* text, size_t& length)
{
    // Scanning stops one past the limit, which is enough to tell 255 characters (accepted, with
    // room for the NUL) from 256 or more (refused). A null text counts as an empty command.
    length = text != nullptr ? ::strnlen(text, CommandTextLimit + 1) : 0;
    if (length > CommandTextLimit)
        return false;
    const std::string_view line(text != nullptr ? text : "", length);
    return line.find_first_of("\r\n") == std::string_view::npos;
}

int32_t signOff(LQNHANDLE* handle)
{
    LDB* session = nullptr;
    if (const Status refused = checkSessionRequest(handle, session); refused != 0)
        return refused;
    session->Messages.clear();
    // The sign-off's result says that files had to be closed first, whatever the sign-off's status.
    session->StatusOverride = closeSessionFiles(*session);
    prepareOrder(*session, OrderDisconnect, {});
    // The completion frees the block, so the session must not be touched after this call.
    return dispatchRequest(*session, disconnectCompletion);
}

// A handle that still names a block of its own gives it back before the handle is reused: emptying the handle
// would lose the block, and a session's task system and link with it, for good. This is the handle of a session
// whose storage manager was lost and that was never signed off, or of a block freed with keep whose messages were
// not read. A session still open is signed off at once, whatever its mode; what it had to say is no longer wanted.
void releaseEarlierBlock(LQNHANDLE& handle)
{
    ControlBlock* block = liveBlock(handle);
    if (block == nullptr)
        return;
    if (block->Freed) {
        block->Keep = false;
        destroyBlock(*block);
        return;
    }
    // Only sessions are signed off here; a live block of another kind is left as it is.
    if (block->kind() != BlockKind::Session)
        return;
    block->Keep = false;
    // A pending asynchronous request is given up: its caller's buffers may be gone by now.
    block->Completion = nullptr;
    // Mode 0 makes the sign-off wait for its result, so that it is over before signOn clears the
    // handle.
    block->Mode = 0;
    signOff(&handle);
    // A sign-off whose completion was never posted leaves the block to be freed here.
    if ((block = liveBlock(handle)) != nullptr)
        destroyBlock(*block);
}

int32_t signOn(LQNHANDLE* handle, int32_t keep, const char* account, const char* password, const char* qnName)
{
    if (handle == nullptr)
        return LQNRC_NO_HANDLE;
    releaseEarlierBlock(*handle);
    handle->Block = nullptr;
    handle->Mode = nullptr;
    handle->Reserved[0] = 0;
    handle->Reserved[1] = 0;

    ConnectArguments arguments{};
    // Covers the early returns below, where the password may already have been converted.
    const WipedOnExit wipeArguments(arguments);
    const bool converted = convertName(account, arguments.account) && convertName(password, arguments.password) &&
                           convertName(qnName, arguments.qnName);
    if (!converted)
        return LQNRC_ARGUMENT_TOO_LONG;
    std::unique_ptr<LDB> made;
    try {
        made = std::make_unique<LDB>();
    } catch (const std::bad_alloc&) {
        return LQNRC_NO_MEMORY;
    }
    LDB& session = *made;
    session.Keep = keep != 0;
    session.Handle = handle;
    std::copy_n(arguments.account, AccountWidth, session.Account.begin());
    std::copy_n(arguments.password, PasswordWidth, session.Password.begin());
    std::copy_n(arguments.qnName, QnNameWidth, session.QNName.begin());
    // The unique_ptr still owns the block during registration, so an exception there frees it.
    registerBlock(session);
    made.release(); // owned through the register of live blocks from here on
    handle->Block = static_cast<ControlBlock*>(&session);
    // The handle points into the block, so a change made by setMode shows through it; the pointer
    // is valid only as long as the block.
    handle->Mode = &session.Mode;

    session.Messages.clear();
    session.Order.TaskRef = nullptr;
    prepareOrder(session, OrderConnect, bytesOf(arguments));
    // Wiped now rather than at scope exit, so that the password does not stay on the stack while
    // the connect runs.
    wipeSecret(&arguments, sizeof arguments);
    session.Order.NewTask = 1;
    session.Order.TaskKind = TaskKindCommandLink;
    // The task entries have to be in place before the dispatch, because this order asks for a new
    // task.
    installLibraryTasks();
    const Status status = dispatchRequest(session, connectCompletion, ModeUse::Ignore);
    // The order lies in the session, so it is wiped before a failure frees the block.
    wipeOrderArguments(session);
    if (status != 0)
        freeBlock(session);
    return status;
}

int32_t commandInterface(LQNHANDLE* handle, const char* text, char* buffer, int32_t size, LQNSCIREPLY* reply)
{
    LDB* session = nullptr;
    if (const Status refused = checkSessionRequest(handle, session); refused != 0)
        return refused;
    if (buffer == nullptr || size < 1)
        return LQNRC_NO_LINE_BUFFER;
    // Kept in the session because nextLine may run later, from checkRequest. The caller's buffer
    // and descriptor must stay valid until the request has completed.
    session->LineBuffer = buffer;
    session->LineSize = size;
    session->ReplyDesc = reply;
    // The caller states how many slots it supplied. Six are needed: line length, status, severity,
    // end, prompt and suppress.
    if (reply == nullptr || reply->Slots[LQNSCI_SLOTS] < MinimumReplySlots)
        return LQNRC_BAD_REPLY_DESC;
    size_t length = 0;
    if (!acceptableCommandText(text, length))
        return LQNRC_ARGUMENT_TOO_LONG;

    // While lines are left the call only fetches the next one: its text is checked above but not
    // sent.
    if (session->ReplyActive && session->LinesLeft)
        return nextLine(*session);
    // Checked only when a new exchange begins; a continuation of an active reply passes.
    if (!session->ReplyActive && sessionHasSequentialFile(*session))
        return LQNRC_SEQUENTIAL_OPEN;
    // Set before the dispatch so that abortRequest finds something to abort; commandCompletion
    // clears it on failure.
    session->ReplyActive = true;

    session->Messages.clear();
    std::fill(reply->Slots + LQNSCI_LINE_LENGTH, reply->Slots + LQNSCI_SUPPRESS + 1, 0);
    // Read before the dispatch, since commandCompletion overwrites both flags with those of the
    // new response.
    const bool secretAnswer = session->ReplyPrompt && session->ReplySuppress;
    CommandArguments arguments{};
    arguments.bufferSize = size;
    arguments.textLength = int16_t(length);
    std::copy_n(text != nullptr ? text : "", length, arguments.text);
    prepareOrder(*session, OrderCommandInterface, bytesOf(arguments));
    wipeSecret(&arguments, sizeof arguments);
    const Status status = dispatchRequest(*session, commandCompletion);
    if (secretAnswer)
        wipeOrderArguments(*session);
    return status;
}

int32_t abortRequest(LQNHANDLE* handle)
{
    if (handle == nullptr)
        return LQNRC_NO_HANDLE;
    ControlBlock* block = liveBlock(*handle);
    if (block == nullptr)
        return LQNRC_BAD_HANDLE;
    if (block->kind() == BlockKind::File)
        return abortFileRequest(static_cast<OFB&>(*block));
    LDB& session = static_cast<LDB&>(*block);
    if (session.Order.TaskRef == nullptr)
        return LQNRC_NO_SESSION_TASK;
    // An active reply counts as well as a pending request, so an exchange can be aborted between
    // two of its calls.
    if (session.Completion == nullptr && !session.ReplyActive)
        return LQNRC_NOTHING_TO_ABORT;

    // The abort borrows the session's own order. It names a separate event and wants no
    // completion, so that it does not signal DoneEvent, which belongs to the session's regular
    // requests. The changed header fields are put back afterwards for those requests.
    LQNSORDR& order = session.Order;
    const uint8_t newTask = order.NewTask;
    prepareOrder(session, OrderAbort, {});
    order.event = &session.AbortEvent;
    order.NewTask = 0;
    order.CompletionWanted = 0;
    ISUSRPC(order);
    order.NewTask = newTask;
    order.CompletionWanted = 1;
    order.event = &session.DoneEvent;
    // Zero does not mean that the aborted request has ended; that request reports its own result.
    return 0;
}

int32_t setMode(LQNHANDLE* handle, int32_t wait)
{
    if (handle == nullptr)
        return LQNRC_NO_HANDLE;
    ControlBlock* block = liveBlock(*handle);
    if (block == nullptr)
        return LQNRC_BAD_HANDLE;
    // The sense is reversed: a wait of 0 selects mode 1, asynchronous, and any other value selects
    // mode 0.
    block->Mode = wait == 0 ? 1 : 0;
    return 0;
}

int32_t checkRequest(LQNHANDLE* handle)
{
    if (handle == nullptr)
        return LQNRC_NO_HANDLE;
    ControlBlock* block = liveBlock(*handle);
    if (block == nullptr)
        return LQNRC_BAD_HANDLE;
    if (block->Completion == nullptr)
        return LQNRC_NOTHING_PENDING;
    // The block must not be used after this, since completing a pending sign-off frees it.
    return completeRequest(*block);
}

int32_t nextMessage(LQNHANDLE* handle, char* buffer, int32_t size, int32_t* length)
{
    if (handle == nullptr)
        return LQNRC_NO_HANDLE;
    ControlBlock* block = liveBlock(*handle);
    if (block == nullptr)
        return LQNRC_BAD_HANDLE;
    if (block->Completion != nullptr)
        return LQNRC_REQUEST_PENDING;
    if (buffer == nullptr || size < 1)
        return LQNRC_MESSAGE_BUFFER_SIZE;
    const std::optional<std::string_view> text = block->Messages.takeNext();
    if (!text) {
        buffer[0] = '\0';
        if (length != nullptr)
            *length = 0;
        // A block freed with keep lives on only for its messages, so the call that finds none left
        // destroys it.
        if (block->Freed) {
            block->Freed = false;
            block->Keep = false;
            destroyBlock(*block);
        }
        return LQNRC_NO_MORE_MESSAGES;
    }
    // One byte is reserved for the NUL: a text of 25 characters in a buffer of 10 gives 9 and a
    // length of 9. Unlike nextLine, no position is kept for the rest.
    const size_t copied = std::min(text->size(), size_t(size) - 1);
    std::memcpy(buffer, text->data(), copied);
    buffer[copied] = '\0';
    if (length != nullptr)
        *length = int32_t(copied);
    return 0;
}

int32_t deleteFile(LQNHANDLE* handle, const char* fileName, int32_t fileVersion, const char* fileDeletePassword,
                   const char* group, const char* groupDeletePassword, int32_t wait)
{
    LDB* session = nullptr;
    if (const Status refused = checkSessionRequest(handle, session); refused != 0)
        return refused;
    if (session->ReplyActive)
        return LQNRC_REPLY_ACTIVE;
    DeleteArguments arguments{};
    const WipedOnExit wipeArguments(arguments);
    if (const Status converted = convertFileName(fileName, arguments.fileName); converted != 0)
        return converted;
    bool converted = convertName(fileDeletePassword, arguments.fileDeletePassword) &&
                     convertName(groupDeletePassword, arguments.groupDeletePassword);
    // No group given means the session's default from sign-on, which is already padded to the
    // field's width.
    if (group == nullptr || group[0] == '\0')
        std::copy(session->DefaultGroup.begin(), session->DefaultGroup.end(), arguments.group);
    else
        converted = converted && convertName(group, arguments.group);
    if (!converted)
        return LQNRC_ARGUMENT_TOO_LONG;
    arguments.fileVersion = fileVersion;
    arguments.wait = wait;
    session->Messages.clear();
    prepareOrder(*session, OrderDeleteFile, bytesOf(arguments));
    wipeSecret(&arguments, sizeof arguments);
    const Status status = dispatchRequest(*session, statusOnly);
    wipeOrderArguments(*session);
    return status;
}

} // namespace

} // namespace qn

using namespace qn;

extern "C" {

int32_t LQNCON(LQNHANDLE* handle, int32_t keep, const char* account, const char* password, const char* qnName)
{
    return guarded([&] { return signOn(handle, keep, account, password, qnName); });
}

// The result may report that files had to be closed first, even when the sign-off itself
// succeeded.
int32_t LQNDIS(LQNHANDLE* handle)
{
    return guarded([&] { return signOff(handle); });
}

int32_t LQNSCI(LQNHANDLE* handle, const char* text, char* buffer, int32_t size, LQNSCIREPLY* reply)
{
    return guarded([&] { return commandInterface(handle, text, buffer, size, reply); });
}

// Takes a file's handle as well as a session's.
int32_t LQNAB(LQNHANDLE* handle)
{
    return guarded([&] { return abortRequest(handle); });
}

// The second parameter is ignored.
int32_t LQNASY(LQNHANDLE* handle, int32_t /*reserved*/, int32_t wait)
{
    return guarded([&] { return setMode(handle, wait); });
}

int32_t LQNCK(LQNHANDLE* handle)
{
    return guarded([&] { return checkRequest(handle); });
}

// Call repeatedly until LQNRC_NO_MORE_MESSAGES; after a sign-off with keep, that last call also
// releases the block.
int32_t LQNMSG(LQNHANDLE* handle, char* buffer, int32_t size, int32_t* length)
{
    return guarded([&] { return nextMessage(handle, buffer, size, length); });
}

int32_t LQNDF(LQNHANDLE* handle, const char* fileName, int32_t fileVersion, const char* fileDeletePassword,
              const char* group, const char* groupDeletePassword, int32_t wait)
{
    return guarded([&] {
        return deleteFile(handle, fileName, fileVersion, fileDeletePassword, group, groupDeletePassword, wait);
    });
}

} // extern "C"
