/*
 * Tracks which control blocks are live and carries a request from its first check to its
 * completion. registerBlock makes a block reachable, and checkSessionRequest goes through
 * liveBlock before a request may touch it. prepareOrder then fills the order and dispatchRequest
 * sends it, ending in completeRequest at once or leaving the completion step stored for a later
 * call. Threads share the register under s_liveLock, which does not cover the fields of a block.
 */
#include "qn/ControlBlock.h"

#include "qn/GeneralServices.h"
#include "qn/TaskDispatcher.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace qn {

namespace {

constexpr std::array<char, 4> SessionEyeCatcher{'L', 'D', 'B', '\0'};
constexpr std::array<char, 4> FileEyeCatcher{'O', 'F', 'B', '\0'};
constexpr std::string_view DdPrefix = "DD=";

// The blocks that handles may reach. Guarded by s_liveLock.
std::mutex s_liveLock;
std::unordered_set<const ControlBlock*>& liveBlocks()
{
    static std::unordered_set<const ControlBlock*> blocks;
    return blocks;
}

void copyPadded(std::string_view text, std::span<char> field)
{
    std::fill(field.begin(), field.end(), ' ');
    std::copy(text.begin(), text.end(), field.begin());
}

} // namespace

// The order points into the block itself, so a block must stay at one address for its whole life.
ControlBlock::ControlBlock(BlockKind kind) : eyeCatcher(kind == BlockKind::Session ? SessionEyeCatcher : FileEyeCatcher)
{
    Order.event = &DoneEvent;
    Order.messageStore = &Messages;
    Order.response = &Response;
}

ControlBlock::~ControlBlock()
{
    // The order of the last request may hold passwords.
    wipeSecret(Order.data.data(), Order.data.size());
    eyeCatcher.fill('\0');
}

BlockKind ControlBlock::kind() const
{
    return eyeCatcher == FileEyeCatcher ? BlockKind::File : BlockKind::Session;
}

LDB::LDB() : ControlBlock(BlockKind::Session) {}

OFB::OFB() : ControlBlock(BlockKind::File) {}

LDB::~LDB()
{
    // Files kept for their messages outlive their session.
    for (ControlBlock* file = Files; file != nullptr; file = file->Next)
        static_cast<OFB*>(file)->Session = nullptr;
    wipeSecret(Password.data(), Password.size());
}

void registerBlock(ControlBlock& block)
{
    std::lock_guard lock(s_liveLock);
    liveBlocks().insert(&block);
}

// The handle's own address must match too: a copy of the caller's handle names a live block but
// still gets null.
ControlBlock* liveBlock(const LQNHANDLE& handle)
{
    // Only the address is compared until the block is known to be live.
    const auto* candidate = static_cast<const ControlBlock*>(handle.Block);
    std::lock_guard lock(s_liveLock);
    if (candidate == nullptr || !liveBlocks().contains(candidate))
        return nullptr;
    auto* block = const_cast<ControlBlock*>(candidate);
    return block->Handle == &handle ? block : nullptr;
}

void freeBlock(ControlBlock& block)
{
    if (block.Keep) {
        block.Freed = true;
        return;
    }
    destroyBlock(block);
}

// releaseFileBlock runs while the block is still registered and intact. The block leaves the
// register before the delete, so liveBlock cannot find memory that is gone.
void destroyBlock(ControlBlock& block)
{
    if (block.kind() == BlockKind::File)
        releaseFileBlock(static_cast<OFB&>(block));
    {
        std::lock_guard lock(s_liveLock);
        liveBlocks().erase(&block);
    }
    // A handle that by now names another block is left alone. Mode is cleared too because it
    // points into the block being deleted.
    if (LQNHANDLE* handle = block.Handle; handle != nullptr && handle->Block == &block) {
        handle->Block = nullptr;
        handle->Mode = nullptr;
    }
    delete &block;
}

Status checkSessionRequest(LQNHANDLE* handle, LDB*& session)
{
    session = nullptr;
    if (handle == nullptr)
        return LQNRC_NO_HANDLE;
    ControlBlock* block = liveBlock(*handle);
    if (block == nullptr)
        return LQNRC_BAD_HANDLE;
    if (block->kind() != BlockKind::Session)
        return LQNRC_NOT_SESSION_BLOCK;
    // A stored step means the order and response are still in use, so a second request must not
    // overwrite them.
    if (block->Completion != nullptr)
        return LQNRC_REQUEST_PENDING;
    session = static_cast<LDB*>(block);
    return 0;
}

Status completeRequest(ControlBlock& block)
{
    // Taken out before the step runs, because the step may free the block; nothing touches the
    // block afterwards.
    const CompletionStep step = std::exchange(block.Completion, nullptr);
    if (!block.DoneEvent.isPosted())
        return LQNRC_NOT_COMPLETED;
    const Status status = block.DoneEvent.take(TakeMode::Consume);
    return step != nullptr ? step(block, status) : status;
}

Status dispatchRequest(ControlBlock& block, CompletionStep step, ModeUse mode)
{
    // Cleared before the order goes out, so a completion left from an earlier request cannot be
    // taken for this one.
    block.DoneEvent.reset();
    ISUSRPC(block.Order);
    block.Completion = step;
    if (mode == ModeUse::Honour && block.Mode != 0)
        return 0;
    return completeRequest(block);
}

void prepareOrder(ControlBlock& block, uint16_t number, std::span<const std::byte> arguments)
{
    LQNSORDR& order = block.Order;
    order.NewTask = 0;
    order.newTask = nullptr; // only the order that starts a task names one
    order.CompletionWanted = 1;
    order.Final = 0;
    order.event = &block.DoneEvent;
    order.orderLength = int32_t(OrderHeaderSize + arguments.size());
    order.setHeader(
        OrderHeader{number, 0, order.orderLength, reinterpret_cast<uintptr_t>(order.TaskRef), uintptr_t(0)});
    std::copy(arguments.begin(), arguments.end(), order.arguments().begin());
}

bool convertName(const char* text, std::span<char> field)
{
    // Looks at most one character past the field's width: for a field of 8, a text of 20
    // characters measures 9 and is refused with the field unchanged.
    const size_t length = text != nullptr ? ::strnlen(text, field.size() + 1) : 0;
    if (length > field.size())
        return false;
    std::fill(field.begin(), field.end(), ' ');
    for (size_t index = 0; index < length; ++index) {
        const char c = text[index];
        field[index] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return true;
}

Status convertFileName(const char* text, std::span<char> field)
{
    if (text == nullptr) {
        copyPadded({}, field);
        return 0;
    }
    std::string_view name(text, ::strnlen(text, field.size() + DdPrefix.size() + 1));
    if (name.starts_with(DdPrefix)) {
        std::array<char, FileNameWidth + 1> value{};
        // Built from the whole text, since name may have been cut by the length bound above.
        const std::string variable(text + DdPrefix.size());
        if (IGGENV(value, variable) < 0)
            return LQNRC_DD_NAME;
        copyPadded(value.data(), field);
        return 0;
    }
    if (name.size() > field.size())
        return LQNRC_ARGUMENT_TOO_LONG;
    copyPadded(name, field);
    return 0;
}

} // namespace qn
