/*
 * Drives the file transfers of a command link, with one PQE entry per transfer as the shared
 * state. An open order builds the entry and sends a request; the host's messages arrive through
 * inbound, are checked against entry->sequence and advance it, until giveInformation hands the
 * data-link values to the data task. That task answers through internalOrder, which completes the
 * waiting open. Normal ends and aborts meet in transferEnd, which removes an entry only when its
 * sequence has ended, its data task is done and no open order is pending.
 */
#include "qn/TransferSequences.h"

#include "qn/ErrorTextRing.h"
#include "qn/OpenCommandLine.h"
#include "qn/OrderServices.h"
#include "qn/RecordBytes.h"
#include "qn/TaskDispatcher.h"
#include "qn/TraceTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace qn {

namespace {

// OpenIds of VRAM opens run from here and start over above the largest.
constexpr int32_t FirstVramOpenId = 10;
constexpr int32_t LastVramOpenId = 1999999999;
// The sequential opens share this one number, so build refuses a second one while an entry still
// holds it. transferEnd frees the number by setting the ended entry's openId to 0.
constexpr int32_t SequentialOpenId = 1;
// Command lines of the sequential opens stay below this length.
constexpr size_t CommandLineLimit = 256;
constexpr int32_t LargestFileSize = 2147483647;

// Statuses of the sequences.
constexpr Status OutOfSequence = 0x4808;    // posted 2056
// The posted number is the low 12 bits of the status: 0x483B & 0xFFF is 0x83B, which is 2107.
constexpr Status DataTaskNotGiven = 0x483B; // posted 2107
constexpr Status LineTooLong = 0x4BA4;      // posted 2980
constexpr Status NoEntry = 0x8891;          // posted 2193
constexpr Status OpenAborted = 2067;
constexpr Status InvalidShutdown = 0x883F;
constexpr Status DataLinkFailed = 2176;
constexpr Status DataTaskFailed = 2177;
constexpr Status ValueNotBare = 2949;

// The data-link values the library always gives.
constexpr int32_t LibraryFrameSize = 31744;
constexpr int32_t LibraryFrameHeader = 20;
constexpr int32_t LibraryRecordHeader = 5;
constexpr int32_t LibraryFrameVersion = 1;
constexpr int32_t LibraryDataUnit = 8;
constexpr int32_t LibraryHostType = 33;
constexpr uint8_t FileSystemAscii = 65;
constexpr uint8_t FileSystemBinary = 66;
constexpr uint8_t FileSystemUnformatted = 31;
// The ASCII type 65 (0x41) and the binary type 66 (0x42) both carry this bit; the unformatted type
// 31 (0x1F) does not and so gets a maximum record size of 0.
constexpr uint8_t VariableLengthBit = 0x40;
// A DEASSIGN below this severity counts as severity 3 when it is not the success status.
constexpr int32_t LowestFailureSeverity = 3;
constexpr int32_t KillSeverity = 4;
constexpr int32_t FirstEntrySeverity = 1;

constexpr std::string_view ServerHostPlaceholder = "QN_SP";
constexpr std::string_view ShutdownText = "XIC111E Invalid Data Transfer Shutdown Sequence.";

const char* sequenceName(TransferSequence sequence)
{
    switch (sequence) {
    case TransferSequence::Open:
        return "OPEN";
    case TransferSequence::Requested:
        return "QN_Req";
    case TransferSequence::AssignSent:
        return "xASG Sent";
    case TransferSequence::FileReceived:
        return "xFILE Recd";
    case TransferSequence::DataLinkUp:
        return "DataLinkUp";
    case TransferSequence::Aborted:
        return "Aborted";
    }
    return "?";
}

// The value of a Digits field (digits only, as the decoder accepts them); saturates rather than overflows.
template <size_t Width> int64_t digitsOf(const char (&field)[Width])
{
    int64_t value = 0;
    for (const char c : std::string_view(field, ::strnlen(field, Width))) {
        if (c < '0' || c > '9')
            return 0;
        // The cap of 2^40 is applied after each digit, so the next value * 10 + 9 still fits in 64
        // bits however long the field is. An empty field gives 0, as does one with a sign or a
        // blank.
        value = std::min<int64_t>(value * 10 + (c - '0'), int64_t(1) << 40);
    }
    return value;
}

template <size_t Width> void setDigits(char (&field)[Width], int32_t value)
{
    formatFixedWidth(value, std::span<char>(field, Width), int(Width));
}

// A field filled to its last character has no terminator, so the length is bounded by the field
// width.
template <size_t Width> std::string_view textOf(const char (&field)[Width])
{
    return std::string_view(field, ::strnlen(field, Width));
}

// Leaves no terminator: "AB" in a field of 8 becomes "AB" and six blanks, and a text longer than
// the field is cut.
template <size_t Width> void padInto(char (&field)[Width], std::string_view text)
{
    std::fill(std::begin(field), std::end(field), ' ');
    std::copy_n(text.data(), std::min(text.size(), Width), field);
}

//! Copies a blank-padded order field into a message field, without its trailing blanks.
template <size_t From, size_t To> void fieldFrom(char (&target)[To], const char (&source)[From])
{
    setField(target, paddedText(source, From));
}

// These are the same constants that dataLinkParameters gives the data task for a PUT. Change both
// together, or the two ends of the data link work with different frame sizes.
void setLibraryFrameValues(CLMSG& message, uint8_t fileSystem)
{
    setDigits(message.FRAME, LibraryFrameSize);
    setDigits(message.FRAMEHDR, LibraryFrameHeader);
    setDigits(message.FRAMVER, LibraryFrameVersion);
    setDigits(message.HDATAU, LibraryDataUnit);
    setDigits(message.RECHDR, LibraryRecordHeader);
    setDigits(message.HTYPE, LibraryHostType);
    setDigits(message.HFSYS, fileSystem);
}

// The record attributes of a PUT from the request's four record-format bytes.
int32_t recordAttributesOf(const OpenArguments& open)
{
    const uint8_t format[4] = {open.TransFL, open.optionFlags[0], open.optionFlags[1], open.optionFlags[2]};
    if (format[0] == 0)
        return 0;
    // The second format byte stands for 128, the third for 64 and the fourth for 32: bytes 1,1,0,1
    // give 128 + 32 = 160. dataLinkParameters takes the same three bits apart again for a GET.
    // Without translation (first byte 0) the others are ignored.
    int32_t attributes = 0;
    if (format[2] != 0)
        attributes = format[1] != 0 ? 192 : 64;
    else if (format[1] != 0)
        attributes = 128;
    if (format[3] != 0)
        attributes += 32;
    return attributes;
}

// The placeholder must be the whole name or be followed by a blank: "QN_SP" and "QN_SP 1" match,
// "QN_SPX" is an ordinary host name.
bool isPlaceholderHost(std::string_view host)
{
    return host.starts_with(ServerHostPlaceholder) &&
           (host.size() == ServerHostPlaceholder.size() || host[ServerHostPlaceholder.size()] == ' ');
}

// Clears just the six password fields; the sizes and options beside them are still needed by later
// steps of the sequence.
void wipePasswords(OpenArguments& open)
{
    for (char* field : {open.fileReadPassword, open.fileWritePassword, open.fileDeletePassword, open.groupReadPassword,
                        open.groupWritePassword, open.groupDeletePassword})
        wipeSecret(field, NameWidth);
}

} // namespace

TransferSequences::TransferSequences(CommandLinkState& link, OrderSwitch& orders) : m_link(link), m_orders(orders) {}

// Entries still present are dropped without a transfer end: no end record is queued to their data
// tasks here, so endAll has to run earlier if they are to be told.
TransferSequences::~TransferSequences()
{
    for (const auto& entry : m_entries)
        wipePasswords(entry->open);
}

// Makes the entry of a new transfer, or tells the user why not and returns null; the callers turn
// null into NoEntry. The pointer stays good until remove, because the list holds the entry through
// a unique_ptr and does not move it.
PQE* TransferSequences::build(uint8_t opType, int32_t openId, LQNST2E* dataTask, int32_t dataTaskNumber)
{
    // An ended entry has openId 0 and does not block a new open, even while its data task is still
    // finishing. A data task can belong to one entry only, because internalOrder finds the entry
    // by its task.
    const auto duplicate = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& entry) {
        return entry->openId == openId || (dataTask != nullptr && entry->dataTask == dataTask);
    });
    if (duplicate != m_entries.end()) {
        char text[ErrorTextSize];
        std::snprintf(text, sizeof text, "XIT700E Duplicate transaction numbers, user 0x%lX xact 0x%lX.",
                      static_cast<unsigned long>(dataTaskNumber), static_cast<unsigned long>(openId));
        m_orders.userText(text);
        if (dataTask != nullptr) {
            // The data task must not wait for a transfer that will never come.
            EndRecord end{};
            end.abort = 1;
            end.severity = 4;
            end.status = DataTaskFailed;
            IGOQUE(bytesOf(end), OrderTransferEnd, dataTask);
        }
        return nullptr;
    }
    std::unique_ptr<PQE> entry;
    try {
        entry = std::make_unique<PQE>();
    } catch (const std::bad_alloc&) {
        char text[ErrorTextSize];
        std::snprintf(text, sizeof text, "XID193E Virtual Memory shortage; Cannot allocate %ld bytes for %s.",
                      long(sizeof(PQE)), "PQE");
        m_orders.userText(text);
        return nullptr;
    }
    entry->openId = openId;
    entry->opType = opType;
    entry->vram = opType == OpTypeVram;
    entry->dataTask = dataTask;
    entry->dataTaskNumber = dataTaskNumber;
    entry->end.severity = FirstEntrySeverity;
    // Without a configuration the type starts as 'C'. The host's messages may replace it later, so
    // this value matters mostly for a PUT whose ASSIGN names neither ASCII nor binary.
    const char fileSystemType = m_link.config != nullptr ? m_link.config->fileSystemType : 'C';
    entry->fileSystemType = uint8_t(fileSystemType);
    m_entries.push_front(std::move(entry));
    return m_entries.front().get();
}

// The reference is dead after this call, so a caller must return without touching the entry. The
// trace line comes first because it needs the file name.
void TransferSequences::remove(PQE& entry)
{
    IGTRAC("ICSDEL", "PQE deleted, OpenId %ld  file %.56s", long(entry.openId), entry.fileName.c_str());
    wipePasswords(entry.open);
    m_entries.remove_if([&](const auto& candidate) { return candidate.get() == &entry; });
}

// Number 0 marks entries whose sequence has ended and is never matched, so a late message cannot
// reach one of them by its number.
PQE* TransferSequences::findByOpenId(int32_t openId)
{
    for (const auto& entry : m_entries)
        if (entry->openId == openId && openId != 0)
            return entry.get();
    return nullptr;
}

// A null task matches nothing; otherwise it would find entries whose dataTask was cleared when the
// task finished.
PQE* TransferSequences::findByDataTask(const LQNST2E* task)
{
    for (const auto& entry : m_entries)
        if (task != nullptr && entry->dataTask == task)
            return entry.get();
    return nullptr;
}

// Entries are added at the front, so this gives the newest one whose open order still waits for
// its answer.
PQE* TransferSequences::pendingOpen()
{
    for (const auto& entry : m_entries)
        if (entry->openOrderPending)
            return entry.get();
    return nullptr;
}

// Gives the current number and steps on: after 1999999999 the next is 10, which keeps clear of the
// 1 of sequential opens. A number still in use after the wrap is caught by the duplicate check in
// build.
int32_t TransferSequences::nextVramOpenId()
{
    const int32_t openId = m_vramOpenId;
    m_vramOpenId = m_vramOpenId >= LastVramOpenId ? FirstVramOpenId : m_vramOpenId + 1;
    return openId;
}

// The first text of a transfer is preceded by a line with its file name; textGiven keeps later
// texts from repeating it.
void TransferSequences::userText(PQE& entry, std::string_view text)
{
    if (!entry.textGiven) {
        entry.textGiven = true;
        m_orders.userText("\nQN File Name " + entry.fileName);
    }
    m_orders.userText(text);
}

void TransferSequences::appendEndText(PQE& entry, std::string_view text)
{
    EndRecord& end = entry.end;
    // The cast makes a copy because std::clamp takes references, and a member of a packed record
    // cannot be bound to one.
    const size_t used = size_t(std::clamp<int32_t>(int32_t(end.textLength), 0, int32_t(EndTextLimit)));
    // Text beyond the limit is cut: with 380 characters used, a text of 48 adds 20 and textLength
    // becomes 400. No terminator is written; textLength alone tells where the text ends.
    const size_t added = std::min(text.size(), EndTextLimit - used);
    std::memcpy(end.text + used, text.data(), added);
    end.textLength = int32_t(used + added);
}

std::string TransferSequences::configuredHost() const
{
    if (m_link.config == nullptr)
        return {};
    // An index outside the configuration's entries is moved to the nearest valid one, so the array
    // access stays in range.
    const int32_t index = std::clamp(m_link.configEntry, 0, MaxQnEntries - 1);
    return m_link.config->entries[size_t(index)].hostId;
}

void TransferSequences::dump(const char* routine) const
{
    for (const auto& entry : m_entries)
        IGTRAC(routine, "PQE OpenId %ld op %ld seq %s status 0x%lX file %.40s", long(entry->openId),
               long(entry->opType), sequenceName(entry->sequence), static_cast<unsigned long>(entry->status),
               entry->fileName.c_str());
}

// ---- The open orders -------------------------------------------------------------------------------------------

Outcome TransferSequences::openOrder(OpenOrderStep& step)
{
    return step.number == OrderSequentialOpen ? sequentialOpen(step) : vramOpen(step);
}

// Ends an open that failed before its request was sent. The result goes straight into the step,
// the data task gets an end record, and SequenceEnd::Yes keeps an abort from being sent to a host
// that knows nothing of this open. The entry remains until the data task reports its end.
void TransferSequences::failOpen(OpenOrderStep& step, PQE& entry, Status status)
{
    step.status = status;
    step.done = true;
    // Must be cleared before transferEnd, which would otherwise deliver an Abort event to the
    // order that is being answered here.
    entry.openOrderPending = false;
    entry.end.abort = 1;
    transferEnd(&entry, status, SequenceEnd::Yes, EndSent::No);
}

// Turns the open into a command line, sends it as text and leaves the entry at Requested. The host
// then answers with an ASSIGN message, which getAssign or putAssign checks against that state.
// Events after Start go to openEvent.
Outcome TransferSequences::sequentialOpen(OpenOrderStep& step)
{
    if (step.event != OrderEvent::Start)
        return openEvent(step, pendingOpen());
    // Only one command may be outstanding. The check comes before build, so a waiting order leaves
    // no entry behind and a later Start begins afresh.
    if (m_link.commandOutstanding) {
        step.waitCommandEnd = true;
        return Outcome::Nothing;
    }
    const OpenArguments open = readRecord<OpenArguments>(step.arguments);
    const bool reading = open.ReadFl != 0;
    PQE* entry = build(reading ? OpTypeGet : OpTypePut, SequentialOpenId, step.dataTask,
                       step.dataTask != nullptr ? step.dataTask->taskNumber : 0);
    if (entry == nullptr) {
        step.status = NoEntry;
        step.done = true;
        return Outcome::Nothing;
    }
    entry->commandDriven = true;
    entry->openOrderPending = true;
    entry->open = open;
    entry->fileName = std::string(paddedText(open.File_Name, FileNameWidth));
    const std::optional<std::string> line = sequentialOpenLine(open, m_link.sessionLevel);
    if (!line) {
        failOpen(step, *entry, ValueNotBare);
        return Outcome::Nothing;
    }
    // A line of 255 characters still passes; one of 256 is refused.
    if (line->size() >= CommandLineLimit) {
        IGTRAC("ICROPN", "OptString too long, strl %ld  optl %ld", long(line->size()), 0L);
        failOpen(step, *entry, LineTooLong);
        return Outcome::Nothing;
    }
    // The line that is sent is not traced; the trace has its own form of it, cut to 120
    // characters.
    IGTRAC("ICROPN", "Open %s %.120s", reading ? "GET" : "PUT",
           sequentialOpenLineForTrace(open, m_link.sessionLevel).c_str());
    setField(m_link.newOutbound(MIVGTEXT).text, *line);
    // The entry lives on, and later steps read sizes and record formats from entry->open but no
    // password, so those fields can go now.
    wipePasswords(entry->open);
    // Set only after the checks have passed: a refused open sends no command, and the flag would
    // make the next sequential open wait for nothing.
    m_link.commandOutstanding = true;
    entry->sequence = TransferSequence::Requested;
    return Outcome::Send;
}

// Needs no command line and does not wait for an outstanding command, so several VRAM opens can be
// under way, told apart by their OpenIds. The whole request travels in one message, and openReply
// handles the answer.
Outcome TransferSequences::vramOpen(OpenOrderStep& step)
{
    if (step.event != OrderEvent::Start)
        return openEvent(step, pendingOpen());
    const OpenArguments open = readRecord<OpenArguments>(step.arguments);
    PQE* entry =
        build(OpTypeVram, nextVramOpenId(), step.dataTask, step.dataTask != nullptr ? step.dataTask->taskNumber : 0);
    if (entry == nullptr) {
        step.status = NoEntry;
        step.done = true;
        return Outcome::Nothing;
    }
    entry->openOrderPending = true;
    entry->open = open;
    entry->fileName = std::string(paddedText(open.File_Name, FileNameWidth));

    CLMSG& request = m_link.newOutbound(MIZKOP);
    const std::string_view model = paddedText(open.Model_File_Name, FileNameWidth);
    // Naming a model file implies creation, even when the caller did not ask for it.
    request.create = open.create != 0 || !model.empty() ? '1' : '0';
    setField(request.hsis.fileName, entry->fileName);
    fieldFrom(request.hsis.FRPW, open.fileReadPassword);
    fieldFrom(request.hsis.FWPW, open.fileWritePassword);
    fieldFrom(request.hsis.group, open.GroupName);
    fieldFrom(request.hsis.GRPW, open.groupReadPassword);
    fieldFrom(request.hsis.GWPW, open.groupWritePassword);
    fieldFrom(request.hsis.fileSet, open.FileSet);
    fieldFrom(request.hsis.volumeSet, open.VolumeSet);
    // The caller's lengths are limited to 6 and 24, so the copy below moves at most 30 bytes, the
    // full size of Str_Area. Negative lengths count as 0.
    const size_t modeLength = size_t(std::clamp<int16_t>(int16_t(open.ModeLn), 0, int16_t(ModeWidth)));
    const size_t methodLength = size_t(std::clamp<int16_t>(int16_t(open.MethodLn), 0, int16_t(MethodWidth)));
    // The method text follows the mode text directly, without padding: lengths 2 and 5 mean bytes
    // 0-1 and 2-6. Both lengths must therefore travel with the text to split it again.
    std::memcpy(request.modeAndMethod, open.Str_Area, modeLength + methodLength);
    request.ModeLn = int32_t(modeLength);
    request.MethodLn = int32_t(methodLength);
    request.openId = entry->openId;
    request.recordNumber = open.Recnum;
    request.fileRevision = open.Revision;
    request.fileVersion = open.FileVersion;
    request.checkpoint = open.CheckpointNumber;
    setField(request.modelFileName, model);
    setDigits(request.fileSize, open.FileSize);
    setDigits(request.retention, open.RetentionInterval);
    request.ATF = open.ATF;
    request.cache = open.Cache;
    request.EDCFl = open.EDCFl;
    request.limit = open.Limit;
    request.VTF = open.VTF;
    setLibraryFrameValues(request, open.TransFL != 0 || open.fileSystem > 0 ? FileSystemAscii : FileSystemBinary);
    IGTRAC("ICRVOP", "VRAM Open OpenId %ld  File %.56s  Group %.8s  Mode %.*s  Blksize %ld", long(entry->openId),
           entry->fileName.c_str(), request.hsis.group, int(modeLength), request.modeAndMethod, long(open.UserBlkSiz));
    wipePasswords(entry->open);
    // Requested is skipped because the host sends no ASSIGN that changes the entry: vramAssign
    // answers without looking it up, and openReply expects exactly this state.
    entry->sequence = TransferSequence::AssignSent;
    return Outcome::Send;
}

// Handles what happens to an open after its Start, for both kinds. An abort request only starts
// the abort and leaves the order waiting; the completing events fill in the response, set the
// status and mark the order done.
Outcome TransferSequences::openEvent(OpenOrderStep& step, PQE* entry)
{
    // The Abort event has two uses: status 0 asks for the open to be aborted, while transferEnd
    // delivers it with its own status to complete the order.
    const bool abortOrder = step.event == OrderEvent::Abort && step.eventStatus == 0;
    const bool completing = step.event == OrderEvent::SessionEnd || step.event == OrderEvent::Abort ||
                            step.event == OrderEvent::TransferReady;
    if (!completing)
        return Outcome::Nothing;
    // With no entry left there is nothing to end. A status already given by a finished step is
    // kept.
    if (entry == nullptr) {
        if (!step.done)
            step.status = OpenAborted;
        step.done = true;
        return Outcome::Nothing;
    }
    if (abortOrder) {
        if (entry->vram) {
            m_link.newOutbound(MsgAbortOpen).openId = entry->openId;
            return Outcome::Send;
        }
        // The host has not yet answered the command, so no message goes out. The stored status
        // makes the coming ASSIGN fail its check, and getAssign or putAssign then ends the
        // transfer with 2067.
        if (entry->sequence == TransferSequence::Requested) {
            entry->status = OpenAborted;
            return Outcome::Nothing;
        }
        m_link.newOutbound(MsgAbort);
        return Outcome::Send;
    }
    // The response is filled in for a failed open too, so the caller gets the data task's
    // reference and the values the host has reported so far.
    entry->response.dataTask = reinterpret_cast<uintptr_t>(entry->dataTask);
    entry->response.dataTaskNumber = entry->dataTaskNumber;
    step.response = bytesOf(entry->response);
    // Cleared before the transfer end below, so that it does not deliver another Abort for this
    // same order.
    entry->openOrderPending = false;
    if (step.event == OrderEvent::TransferReady) {
        step.status = 0;
        step.done = true;
        return Outcome::Nothing;
    }
    // The entry's own status, the first cause, is preferred; 2067 stands in when none was
    // recorded, for example at the end of a session.
    if (!step.done)
        step.status = entry->status != 0 ? entry->status : OpenAborted;
    step.done = true;
    entry->end.abort = 1;
    return transferEnd(entry, step.status, SequenceEnd::No, EndSent::No);
}

// ---- Inbound messages --------------------------------------------------------------------------------------------

Outcome TransferSequences::inbound(const CLMSG& message)
{
    // GET and PUT share one handler for the file message, which tells them apart by the number.
    // Other messages change nothing here.
    switch (message.number) {
    case MsgGetAssign:
        return getAssign(message);
    case MsgGetFile:
    case MsgPutFile:
        return dataLinkParameters(message);
    case MsgPutAssign:
        return putAssign(message);
    case MsgDeassign:
        return deassign(message);
    case MsgVramAssign:
        return vramAssign(message);
    case MsgVramOpen:
        return openReply(message);
    default:
        return Outcome::Nothing;
    }
}

// Accepts the ASSIGN only for a sequential GET that is at Requested with no status stored.
// Otherwise it is refused, and an existing entry is ended. After an abort during Requested, for
// instance, the stored 2067 ends the transfer while the host is told out of sequence.
Outcome TransferSequences::getAssign(const CLMSG& message)
{
    CLMSG& reply = m_link.newOutbound(MsgGetAssign);
    reply.hsis = message.hsis;
    IGTRAC("ICNGAS", "GET ASSIGN File %.56s  Group %.8s", message.hsis.fileName, message.hsis.group);
    PQE* entry = findByOpenId(SequentialOpenId);
    if (entry != nullptr && entry->opType == OpTypeGet && entry->sequence == TransferSequence::Requested &&
        entry->status == 0) {
        setDigits(reply.status, StorageManagerSuccess);
        entry->sequence = TransferSequence::AssignSent;
        return Outcome::Send;
    }
    setDigits(reply.status, OutOfSequence);
    if (entry == nullptr)
        return Outcome::Send;
    IGTRAC("ICNGAS", "Outofsync, seq %s", sequenceName(entry->sequence));
    entry->end.abort = 1;
    const Outcome ended =
        transferEnd(entry, entry->status != 0 ? entry->status : OutOfSequence, SequenceEnd::No, EndSent::No);
    // If the transfer end made an abort to send, that message stands. Otherwise the refusal is
    // built anew, since the transfer end may have worked on other messages in between.
    if (ended != Outcome::Send) {
        CLMSG& refusal = m_link.newOutbound(MsgGetAssign);
        refusal.hsis = message.hsis;
        setDigits(refusal.status, OutOfSequence);
    }
    return strongerOutcome(ended, Outcome::Send);
}

// The PUT counterpart of getAssign. It also needs the open order to be still pending, and its
// reply describes the file, because here this side knows the size and the record format.
Outcome TransferSequences::putAssign(const CLMSG& message)
{
    IGTRAC("ICNPAS", "PUT ASSIGN File %.56s  Group %.8s", message.hsis.fileName, message.hsis.group);
    const auto refusal = [&] {
        CLMSG& reply = m_link.newOutbound(MsgPutAssign);
        reply.hsis = message.hsis;
        setDigits(reply.status, OutOfSequence);
        return Outcome::Send;
    };
    PQE* entry = findByOpenId(SequentialOpenId);
    if (entry == nullptr)
        return refusal();
    if (entry->opType != OpTypePut || entry->sequence != TransferSequence::Requested || entry->status != 0 ||
        !entry->openOrderPending) {
        IGTRAC("ICNPAS", entry->openOrderPending ? "Outofsync" : "Open Aborted at PASG");
        entry->end.abort = 1;
        const Outcome ended =
            transferEnd(entry, entry->status != 0 ? entry->status : OutOfSequence, SequenceEnd::No, EndSent::No);
        return ended == Outcome::Send ? ended : strongerOutcome(ended, refusal());
    }
    // The host's choice of ASCII or binary wins, with ASCII first if both are set; with neither,
    // the type from the configuration stays.
    if (message.ASCII == '1')
        entry->fileSystemType = FileSystemAscii;
    else if (message.BINARY == '1')
        entry->fileSystemType = FileSystemBinary;
    const OpenArguments& open = entry->open;
    CLMSG& reply = m_link.newOutbound(MsgPutAssign);
    reply.hsis = message.hsis;
    setDigits(reply.status, StorageManagerSuccess);
    setDigits(reply.fileSize, open.FileSize);
    // The reader of such a message multiplies size by unit, as dataLinkParameters does for a GET,
    // so unit 1 passes FileSize on unchanged.
    setDigits(reply.sizeUnit, 1);
    setDigits(reply.maxRecordSize, open.MaxRecL);
    setLibraryFrameValues(reply, entry->fileSystemType);
    setDigits(reply.recordAttributes, recordAttributesOf(open));
    entry->sequence = TransferSequence::AssignSent;
    return Outcome::Send;
}

// Third step of a sequential open: takes the data-link values and passes them to the data task. A
// missing entry or a wrong state means that the two sides disagree about the sequence, which is
// Fatal for the link and not just for this file.
Outcome TransferSequences::dataLinkParameters(const CLMSG& message)
{
    const bool get = message.number == MsgGetFile;
    PQE* entry = findByOpenId(SequentialOpenId);
    if (entry == nullptr) {
        char text[ErrorTextSize];
        std::snprintf(text, sizeof text, "XIT750E Software Error: PQE not found for OpenId %ld.",
                      long(SequentialOpenId));
        m_orders.userText(text);
        return Outcome::Fatal;
    }
    if (entry->opType != (get ? OpTypeGet : OpTypePut) || entry->sequence != TransferSequence::AssignSent) {
        char text[ErrorTextSize];
        std::snprintf(text, sizeof text,
                      "XIT751E Software Error: PQE state error op=%s  order 0x%lX  mode %ld  seq %ld.", "OPEN-SEQ",
                      static_cast<unsigned long>(message.number), long(entry->opType), long(entry->sequence));
        userText(*entry, text);
        return Outcome::Fatal;
    }
    entry->sequence = TransferSequence::FileReceived;
    // The awaited file message has come, and the next answer is the data task's, so the command
    // link need not be read for this entry.
    entry->readFromCommandLink = false;
    FileInformation& information = entry->information;
    OpenResponse& response = entry->response;
    if (get) {
        entry->fileSystemType = uint8_t(digitsOf(message.HFSYS));
        const int64_t attributes = digitsOf(message.recordAttributes);
        if ((entry->fileSystemType & VariableLengthBit) != 0) {
            response.maximumRecordSize = int32_t(std::min<int64_t>(digitsOf(message.maxRecordSize), LargestFileSize));
            response.variableLength = 1;
            response.recordFormat[0] = (attributes & 0x80) != 0;
            response.recordFormat[1] = (attributes & 0x40) != 0;
            response.recordFormat[2] = (attributes & 0x20) != 0;
        } else {
            response.maximumRecordSize = 0;
            // A file without the variable-length bit keeps its type only if the host is of the
            // library's own type 33; from other hosts it is treated as unformatted.
            if (digitsOf(message.HTYPE) != LibraryHostType)
                entry->fileSystemType = FileSystemUnformatted;
        }
        response.ascii = entry->fileSystemType == FileSystemAscii;
        const int64_t size = digitsOf(message.fileSize) * digitsOf(message.sizeUnit);
        response.fileSize = int32_t(std::min<int64_t>(size, LargestFileSize));
        information.frameSize = int32_t(digitsOf(message.FRAME));
        information.frameHeaderSize = int32_t(digitsOf(message.FRAMEHDR));
        information.recordHeaderSize = int32_t(digitsOf(message.RECHDR));
        information.frameVersion = uint8_t(digitsOf(message.FRAMVER));
        information.hostDataUnit = uint8_t(digitsOf(message.HDATAU));
        information.maximumRecordSize = response.maximumRecordSize;
        information.ascii = response.ascii;
    } else {
        // For a PUT the values come from this side: putAssign has already announced the same
        // constants to the host, so the message's frame fields are not read.
        information.frameSize = LibraryFrameSize;
        information.frameHeaderSize = LibraryFrameHeader;
        information.recordHeaderSize = LibraryRecordHeader;
        information.frameVersion = uint8_t(LibraryFrameVersion);
        information.hostDataUnit = uint8_t(LibraryDataUnit);
        information.maximumRecordSize = entry->open.MaxRecL;
        information.ascii = entry->fileSystemType == FileSystemAscii;
    }
    information.edcType = uint8_t(std::min<int64_t>(digitsOf(message.edcType), 255));
    information.opType = entry->opType;
    const std::string_view host = textOf(message.hostName);
    // The placeholder is replaced by the configured host. Without a configuration that is an empty
    // text, and the field becomes all blanks.
    padInto(information.hostName, isPlaceholderHost(host) ? configuredHost() : std::string(host));
    padInto(information.linkName, textOf(message.linkName));
    IGTRAC(get ? "ICNGFI" : "ICNPFI", "Data link Host %.64s Link %.8s Frame %ld EDC %ld",
           textOf(message.hostName).data(), message.linkName, long(information.frameSize), long(information.edcType));
    return giveInformation(*entry);
}

// Shared last step of both kinds of open. On success nothing is finished yet: the order stays
// pending until the data task answers with OrderFileInformation. The caller must have filled in
// the frame values and the op type before.
Outcome TransferSequences::giveInformation(PQE& entry)
{
    FileInformation& information = entry.information;
    const ClientConfig* config = m_link.config;
    if (config != nullptr) {
        information.extraFrameBuffers = config->extraFrameBuffers;
        information.testMode = config->testMode;
        const QnEntry& qn = config->entries[size_t(std::clamp(m_link.configEntry, 0, MaxQnEntries - 1))];
        information.networkType = qn.networkType != 0 ? qn.networkType : 'T';
        padInto(information.networkParameters, qn.netParm);
        padInto(information.thisHostId, config->thisHostId);
    }
    information.blockSize = entry.open.UserBlkSiz;
    information.vram = entry.vram ? 1 : 0;
    // A task that cannot be given the order counts as done, so the transfer end does not try to
    // queue an end record to it as well, and the waiting open gets 0x483B.
    if (IGOQUE(bytesOf(information), OrderFileInformation, entry.dataTask) != 0) {
        entry.dataTaskDone = true;
        return transferEnd(&entry, DataTaskNotGiven, SequenceEnd::No, EndSent::No);
    }
    return Outcome::Nothing;
}

// The host's end of a sequence. Before the file message it aborts the transfer and its text goes
// to the user; later its text and status travel to the data task in the end record.
Outcome TransferSequences::deassign(const CLMSG& message)
{
    // The host may leave the number out for a sequential transfer; 0 then means OpenId 1.
    const int32_t openId = message.openId == 0 ? SequentialOpenId : message.openId;
    PQE* entry = findByOpenId(openId);
    const std::string_view text = messageText(message);
    if (entry == nullptr) {
        IGTRAC("ICNDAS", "DEASSIGN for OpenId %ld, no PQE", long(openId));
        if (!text.empty())
            m_orders.userText(text);
        return Outcome::Nothing;
    }
    // Both this message and the data task's closing order flip the flag, so it is true while just
    // one of the two has come, in either order.
    entry->halfway = !entry->halfway;
    // Relies on the enumerators standing in the order of the sequence; a new state must be placed
    // accordingly.
    const bool beforeFile = entry->sequence < TransferSequence::FileReceived;
    const Status received = statusValueOf(message.status);
    if (beforeFile) {
        IGTRAC("ICNDAS", "Deassign recd before xFILE, xfer abort, seq %ld", long(entry->sequence));
        entry->end.abort = 1;
        if (!text.empty())
            userText(*entry, text);
    } else if (!text.empty()) {
        appendEndText(*entry, text);
    }
    // Severity 1 is raised to 3 when the status is not the success status, so that a failure does
    // not look like a normal end; other severities pass unchanged.
    int32_t severity = severityOf(received);
    if (severity == 1 && received != StorageManagerSuccess)
        severity = LowestFailureSeverity;
    entry->end.severity = uint8_t(severity);
    const Status status = received == StorageManagerSuccess ? 0 : received;
    entry->end.status = status;
    // After the file message the status is passed as 0 even for a failure: end.status already
    // carries it, and 0 lets transferEnd stop after queueing the end record instead of starting an
    // abort.
    return transferEnd(entry, beforeFile ? status : 0, SequenceEnd::Yes, EndSent::No);
}

// Answers from the message alone, without finding or changing an entry, so it cannot fail on a
// sequence error.
Outcome TransferSequences::vramAssign(const CLMSG& message)
{
    CLMSG& reply = m_link.newOutbound(MIVKASG);
    reply.hsis = message.hsis;
    setDigits(reply.status, StorageManagerSuccess);
    // A translation value other than 0 is used directly as the file system type and overrides the
    // ASCII flag.
    const int64_t translation = digitsOf(message.XLATE);
    const uint8_t fileSystem = translation != 0       ? uint8_t(translation)
                               : message.ASCII == '1' ? FileSystemAscii
                                                      : FileSystemBinary;
    setLibraryFrameValues(reply, fileSystem);
    IGTRAC("ICNKAS", "VRAM ASSIGN File %.56s  Group %.8s", message.hsis.fileName, message.hsis.group);
    return Outcome::Send;
}

// Completes the exchange of a VRAM open in one message: it does for the entry what the ASSIGN and
// file messages do together for a sequential open, then goes on through giveInformation.
Outcome TransferSequences::openReply(const CLMSG& message)
{
    PQE* entry = findByOpenId(message.openId);
    if (entry == nullptr) {
        char text[ErrorTextSize];
        std::snprintf(text, sizeof text, "XIT750E Software Error: PQE not found for OpenId %ld.", long(message.openId));
        m_orders.userText(text);
        return Outcome::Fatal;
    }
    if (!entry->vram || !entry->openOrderPending || entry->sequence != TransferSequence::AssignSent) {
        char text[ErrorTextSize];
        std::snprintf(text, sizeof text,
                      "XIT751E Software Error: PQE state error op=%s  order 0x%lX  mode %ld  seq %ld.", "OPEN-VRAM",
                      static_cast<unsigned long>(message.number), long(entry->opType), long(entry->sequence));
        userText(*entry, text);
        return Outcome::Fatal;
    }
    entry->readFromCommandLink = false;
    if (message.textLength > 0)
        userText(*entry, messageText(message));
    entry->fileSystemType = uint8_t(digitsOf(message.HFSYS));
    OpenResponse& response = entry->response;
    const bool variable = (entry->fileSystemType & VariableLengthBit) != 0;
    response.maximumRecordSize =
        variable ? int32_t(std::min<int64_t>(digitsOf(message.maxRecordSize), LargestFileSize)) : 0;
    response.variableLength = variable ? 1 : 0;
    response.ascii = entry->fileSystemType == FileSystemAscii;
    FileInformation& information = entry->information;
    // The flags name the directions: both '0' means random access, ToQN '1' makes it a PUT marked
    // as one-way, anything else a GET. The entry's op type changes with them, while entry->vram
    // stays true and still selects the kind of abort message.
    if (message.ToQN == '0' && message.ToHost == '0') {
        entry->opType = OpTypeVram;
    } else if (message.ToQN == '1') {
        entry->opType = OpTypePut;
        information.simplexToQn = 1;
    } else {
        entry->opType = OpTypeGet;
    }
    // These go into the response before the status is checked, because openEvent returns the
    // response for a refused open as well.
    response.minimumRecordLength = message.minRecord;
    response.KRA = message.KRA == '1' ? 1 : 0;
    response.lastLogicalRecord = message.lastLogicalRecord;
    response.lastPhysicalRecord = message.lastPhysicalRecord;
    response.fileRevision = message.fileRevision;
    response.checkpointNumber = message.checkpoint;

    const Status status = statusValueOf(message.status);
    IGTRAC("ICNKOP", "KOPEN reply OpenId %ld  Status 0x%lX  MinRec %ld", long(entry->openId),
           static_cast<unsigned long>(status), long(message.minRecord));
    // Sequence is still AssignSent here, so the transfer end also sends an abort for this OpenId
    // before completing the open with the host's status.
    if (status != StorageManagerSuccess) {
        entry->end.abort = 1;
        return transferEnd(entry, status, SequenceEnd::No, EndSent::No);
    }
    entry->sequence = TransferSequence::FileReceived;
    information.frameSize = int32_t(digitsOf(message.FRAME));
    information.frameHeaderSize = int32_t(digitsOf(message.FRAMEHDR));
    information.recordHeaderSize = int32_t(digitsOf(message.RECHDR));
    information.frameVersion = uint8_t(digitsOf(message.FRAMVER));
    information.hostDataUnit = uint8_t(digitsOf(message.HDATAU));
    information.edcType = uint8_t(std::min<int64_t>(digitsOf(message.edcType), 255));
    information.maximumRecordSize = response.maximumRecordSize;
    information.minimumRecordLength = message.minRecord;
    information.lastPhysicalRecord = message.lastPhysicalRecord;
    information.lastFrame = message.lastFrame;
    information.ascii = response.ascii;
    information.opType = entry->opType;
    const std::string_view host = textOf(message.hostName);
    padInto(information.hostName, isPlaceholderHost(host) ? configuredHost() : std::string(host));
    padInto(information.linkName, textOf(message.linkName));
    return giveInformation(*entry);
}

// ---- Internal orders of the data tasks ---------------------------------------------------------------------------

Outcome TransferSequences::internalOrder(uint16_t number, LQNST2E* sender, std::span<const std::byte> arguments)
{
    // The sending task is the only key to the entry. Once transferEnd has cleared dataTask,
    // further orders from that task end up in the trace only.
    PQE* entry = findByDataTask(sender);
    if (entry == nullptr) {
        // The sender may be gone already, so its number is read only after valid() has been asked.
        IGTRAC("ICIPQE", "No PQE for T2Entry 0x%lX TNUM %ld in Order-Id %ld", reinterpret_cast<unsigned long>(sender),
               long(sender != nullptr && sender->valid() ? sender->taskNumber : 0), long(number));
        return Outcome::Nothing;
    }
    switch (number) {
    case OrderTransferMessage: {
        const TransferMessage message = readRecord<TransferMessage>(arguments);
        // The length comes from the order and is limited to the 831 bytes of the field; the text
        // also ends at the first NUL within it.
        const size_t length =
            size_t(std::clamp<int32_t>(int32_t(message.textLength), 0, int32_t(TransferMessageLimit)));
        // Only texts that arrive while the open waits are shown to the user; later ones are
        // dropped here.
        if (entry->openOrderPending)
            userText(*entry, std::string_view(message.text, ::strnlen(message.text, length)));
        return Outcome::Nothing;
    }
    case OrderDataLinkClosing:
        entry->halfway = !entry->halfway;
        // True only if the closing came before the DEASSIGN: the command link must then be read to
        // receive it. If the DEASSIGN came first, the flip has made the flag false and there is
        // nothing to wait for.
        if (entry->halfway)
            entry->readFromCommandLink = true;
        IGTRAC("ICIPQE", "Data link closing, OpenId %ld  halfway %ld", long(entry->openId), long(entry->halfway));
        return Outcome::Nothing;
    case OrderTransferEnd:
        IGTRAC("ICIPQE", "Mivdnext from data task, OpenId %ld", long(entry->openId));
        return Outcome::Nothing;
    case OrderFileInformation: {
        const Status status = readRecord<FileInformationAnswer>(arguments).status;
        // Only 2176 and 2177 mean that the link never came up, and transferEnd then sends the host
        // an abort. With another failing status the state is DataLinkUp, and no abort message is
        // made.
        entry->sequence = status == DataLinkFailed || status == DataTaskFailed ? TransferSequence::Aborted
                                                                               : TransferSequence::DataLinkUp;
        if (status == StorageManagerSuccess)
            return m_orders.deliver(OrderEvent::TransferReady, 0);
        // The data task has reported this failure itself, so EndSent::Yes keeps an end record from
        // being queued to it.
        return transferEnd(entry, status, SequenceEnd::No, EndSent::Yes);
    }
    case OrderTransferFinished: {
        const Status status = readRecord<int32_t>(arguments);
        // Set before the transfer end, which may then delete the entry at once if the host's
        // DEASSIGN has already been handled. If not, the entry stays until that message comes.
        entry->dataTaskDone = true;
        return transferEnd(entry, status, SequenceEnd::No, EndSent::Yes);
    }
    default:
        IGTRAC("ICIPQE", "Internal Msg Number %ld Len %ld", long(number), long(arguments.size() + OrderHeaderSize));
        return Outcome::Nothing;
    }
}

// ---- The transfer end --------------------------------------------------------------------------------------------

Outcome TransferSequences::transferEnd(PQE* entry, Status status, SequenceEnd sequenceEnd, EndSent endSent)
{
    // Delivering the Abort event below leads back here through openEvent for the same entry. The
    // flag makes that inner call do nothing, so the outer one finishes with the entry intact.
    if (entry == nullptr || entry->inTransferEnd)
        return Outcome::Nothing;
    entry->inTransferEnd = true;
    IGTRAC("ICPDTE", "Transfer end OpenId %ld  seq %s  status 0x%lX  SeqEnd %ld", long(entry->openId),
           sequenceName(entry->sequence), static_cast<unsigned long>(status), long(sequenceEnd == SequenceEnd::Yes));
    // The host regards the sequence as over, or never saw it start: its number is released, no
    // abort may follow, and there is no further message to read for it.
    if (sequenceEnd == SequenceEnd::Yes) {
        entry->openId = 0;
        entry->abortSent = true;
        entry->sequenceEnd = true;
        entry->readFromCommandLink = false;
    }
    if (endSent == EndSent::Yes)
        entry->endSent = true;
    // A finished task can take no end record, and its pointer must not be used or matched again.
    if (entry->dataTaskDone) {
        entry->dataTask = nullptr;
        entry->endSent = true;
    }
    // The one place where an entry goes, once neither the host, the data task nor an open order
    // still refers to it. A call that finds one of the three outstanding leaves the entry for the
    // later call that settles it.
    if (entry->sequenceEnd && entry->dataTaskDone && !entry->openOrderPending) {
        remove(*entry);
        return Outcome::Nothing;
    }
    // A later 0 does not erase an earlier failure, but a new failure replaces an old one: 2067
    // then 0 stays 2067, 2067 then 2176 becomes 2176.
    if (entry->status == 0 || status != 0)
        entry->status = status;

    Outcome outcome = Outcome::Nothing;
    bool queueFailed = false;
    // The flag is set before queueing, so an entry queues at most one end record, whatever number
    // of ends it is given.
    if (!entry->endSent) {
        entry->endSent = true;
        // A status put there by deassign is kept; otherwise the end record takes the status of the
        // entry.
        if (entry->end.status == 0)
            entry->end.status = entry->status;
        if (IGOQUE(bytesOf(entry->end), OrderTransferEnd, entry->dataTask) != 0) {
            queueFailed = true;
            entry->dataTaskDone = true;
            entry->dataTask = nullptr;
            // A normal end that cannot be handed over turns into a failure, 0x483B, and goes on to
            // the abort steps below.
            if (status == 0)
                status = DataTaskNotGiven;
        }
        // A normal end stops here: the data task finishes its work first, and its
        // OrderTransferFinished brings the entry back here for removal. The sequence state is left
        // as it was.
        if (!queueFailed && status == 0) {
            entry->inTransferEnd = false;
            return Outcome::Nothing;
        }
    }
    if (!entry->abortSent) {
        entry->abortSent = true;
        // With the data link up no abort goes over the command link. Before that the host is told
        // once: a VRAM open is named by its OpenId, a sequential one needs no number.
        if (entry->sequence != TransferSequence::DataLinkUp) {
            if (entry->vram)
                m_link.newOutbound(MsgAbortOpen).openId = entry->openId;
            else
                m_link.newOutbound(MsgAbort);
            outcome = Outcome::Send;
        }
    }
    // Completes the waiting open with this status; openEvent clears openOrderPending on the way.
    // The result is merged, so an abort already chosen for sending is not lost.
    if (entry->openOrderPending && entry->sequence > TransferSequence::Open)
        outcome = strongerOutcome(outcome, m_orders.deliver(OrderEvent::Abort, status));
    // The host got as far as the file message and still owes its DEASSIGN, so readWanted must keep
    // the command link reading until it arrives.
    if (entry->sequence > TransferSequence::AssignSent && !entry->sequenceEnd)
        entry->readFromCommandLink = true;
    // Set last, because the steps above decide by the state the transfer had when it ended.
    entry->sequence = TransferSequence::Aborted;
    entry->inTransferEnd = false;
    return outcome;
}

// ---- What the command link asks ----------------------------------------------------------------------------------

bool TransferSequences::readWanted() const
{
    // One waiting entry is enough, since the transfers share the command link.
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const auto& entry) { return entry->readFromCommandLink; });
}

// True while the host's side of this transfer is still open. Number 0 gives false, as it stands
// for entries that have ended.
bool TransferSequences::abortTermWanted(int32_t openId) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& entry) {
        return entry->openId == openId && openId != 0 && !entry->sequenceEnd;
    });
}

// Only sequential opens set this mark. It stays true for an entry whose sequence has ended until
// its data task is done too.
bool TransferSequences::commandDriven() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const auto& entry) { return entry->commandDriven; });
}

// Ends the sequential transfers whose command finished without a DEASSIGN; ended tells the caller
// whether there were any. The host's side is over, so SequenceEnd::Yes is used and no abort is
// sent.
Outcome TransferSequences::endCommandEntries(Status endStatus, bool& ended)
{
    ended = false;
    Outcome outcome = Outcome::Nothing;
    // The transfer end may delete the entry in hand: collect first.
    std::vector<PQE*> unfinished;
    for (const auto& entry : m_entries)
        if (entry->commandDriven && !entry->sequenceEnd)
            unfinished.push_back(entry.get());
    for (PQE* entry : unfinished) {
        ended = true;
        appendEndText(*entry, ShutdownText);
        entry->end.severity = uint8_t(KillSeverity);
        entry->end.abort = 1;
        // A command that failed before the ASSIGN was answered explains the end by its own status.
        // From AssignSent on, or when the command reports 0, the missing DEASSIGN is the error,
        // 0x883F.
        const Status status =
            entry->sequence < TransferSequence::AssignSent && endStatus != 0 ? endStatus : InvalidShutdown;
        outcome = strongerOutcome(outcome, transferEnd(entry, status, SequenceEnd::Yes, EndSent::No));
    }
    return outcome;
}

// Only prepares the end records and sends nothing, so it has to run before the transfer end that
// queues them. An entry that already has a text keeps it together with its severity, as the
// earlier cause.
void TransferSequences::killed(std::string_view text)
{
    for (const auto& entry : m_entries) {
        if (entry->end.textLength > 0)
            continue;
        appendEndText(*entry, text);
        entry->end.severity = uint8_t(KillSeverity);
    }
}

Outcome TransferSequences::endAll(Status status)
{
    // Traced first, while the entries still show the states in which they were caught.
    dump("IC_EAR");
    std::vector<PQE*> entries;
    // The pointers are collected because a transfer end can remove its entry, which would break a
    // loop over the list itself.
    for (const auto& entry : m_entries)
        entries.push_back(entry.get());
    Outcome outcome = Outcome::Nothing;
    for (PQE* entry : entries) {
        entry->end.abort = 1;
        // SequenceEnd::No lets each transfer still send its abort to the host and keeps entries
        // whose host or data task has yet to answer. The strongest outcome of them all is
        // returned.
        outcome = strongerOutcome(outcome, transferEnd(entry, status, SequenceEnd::No, EndSent::No));
    }
    return outcome;
}

} // namespace qn
