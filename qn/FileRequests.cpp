// The exported file requests: the opens (sequential, VRAM, create), close, the reads and writes, delete, change
// and checkpoint of records. An open is a request on its session, carried out by the session's command-link task
// with the data task that the open starts; every later request of the file goes to that data task.
#include "qn/FileRequests.h"
#include "qn/ControlBlock.h"
#include "qn/ExportGuard.h"
#include "qn/Lqn.h"
#include "qn/OpenCommandLine.h"
#include "qn/RecordBytes.h"
#include "qn/TaskDispatcher.h"
#include "qn/TransferOrders.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

namespace qn {

namespace {

// A slot holds up to nine characters and needs no terminator when it is full, so slot n starts at
// byte n * 9: the third password of a triple starts at byte 18.
constexpr size_t SlotWidth = 9;           // a name in a slot of consecutive 9-byte fields
constexpr int32_t SequentialOptionsA = 9; // values of LQNOS options A
constexpr int32_t SequentialOptionsB = 8;
// The read results come back in the same caller array as options A, but only its first seven
// values are written; values 8 and 9 are left as they were.
constexpr int32_t ReadResults = 7;
// Values 1 to 5 are results, 6 and 7 are inputs, and 8 is both: the checkpoint number goes in with
// the open and is overwritten by the completion.
constexpr int32_t VramOptions = 8;
constexpr int32_t CreateOptions = 10;
constexpr const char* AppendMode = "APPEND";

//! The values of a counted option array: element 0 the count (negative: none), the values after it.
class Options
{
public:
    // The count is forced into 0..limit, so a null array, a negative count and a count larger than
    // the array's defined length all lead to reads inside the known values. With a count of 3,
    // value 3 is read from the array and value 4 is 0.
    Options(const int32_t* array, int32_t limit)
        : m_array(array), m_count(array == nullptr ? 0 : std::clamp(array[0], 0, limit))
    {
    }
    //! Value number n (from 1), 0 beyond the count.
    int32_t operator[](int32_t n) const { return n <= m_count ? m_array[n] : 0; }
    int32_t count() const { return m_count; }

private:
    // Borrowed from the caller and null when no array was given; the count is then 0, so indexing
    // from 1 never dereferences it.
    const int32_t* m_array;
    int32_t m_count;
};

//! Writes results into a counted option array as far as its count reaches.
void setOption(int32_t* array, int32_t limit, int32_t n, int32_t value)
{
    // Element 0 is the caller's statement of how much room there is, so a result past it is
    // dropped silently. With a count of 2, results 1 and 2 are stored and 3 onwards are not; a
    // negative count stores nothing.
    if (array != nullptr && n <= std::min(array[0], limit))
        array[n] = value;
}

//! Slot n (from 0) of consecutive 9-byte name fields, as a text; empty for a null pointer.
const char* slotText(const char* slots, size_t n, std::array<char, SlotWidth + 1>& copy)
{
    // The copy is one character longer than a slot and cleared first, so even a full
    // nine-character name ends in a null character.
    copy.fill('\0');
    // The copy stops at a null character inside the slot, so a short name does not pick up what
    // follows it. For n = 1 at most bytes 9 to 17 are read.
    if (slots != nullptr)
        std::memcpy(copy.data(), slots + n * SlotWidth, ::strnlen(slots + n * SlotWidth, SlotWidth));
    // The result points into the caller's copy and is valid only as long as that array lives.
    return copy.data();
}

// Converts one slot into a fixed-width name field. False comes straight from convertName, and the
// opens turn it into LQNRC_ARGUMENT_TOO_LONG.
bool convertSlot(const char* slots, size_t n, char (&field)[NameWidth])
{
    std::array<char, SlotWidth + 1> copy{};
    return convertName(slotText(slots, n, copy), field);
}

bool isBlank(const char (&field)[NameWidth])
{
    return std::all_of(std::begin(field), std::end(field), [](char c) { return c == ' '; });
}

void copyDefault(char (&field)[NameWidth], const std::array<char, NameWidth>& value)
{
    std::copy(value.begin(), value.end(), field);
}

// Treats a null pointer like an empty text, so callers need no null check of their own before
// looking at the characters.
bool emptyText(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

//! The checks that begin every file request: 2948, 2946, 2969, 2975.
Status checkFileRequest(LQNHANDLE* handle, OFB*& file)
{
    file = nullptr;
    if (handle == nullptr)
        return LQNRC_NO_HANDLE;
    // The handle's block pointer comes from the caller's memory, so it goes through liveBlock
    // before anything in the block is read.
    ControlBlock* block = liveBlock(*handle);
    if (block == nullptr)
        return LQNRC_BAD_HANDLE;
    // The kind must be checked before the cast below, since session and file blocks share the
    // ControlBlock base.
    if (block->kind() != BlockKind::File)
        return LQNRC_NOT_FILE_BLOCK;
    // A block carries one request at a time: its order, response and result pointers are reused by
    // the next one. A completion step still set means that the previous request has not ended.
    if (block->Completion != nullptr)
        return LQNRC_REQUEST_PENDING;
    file = static_cast<OFB*>(block);
    return 0;
}

// Adds the file at the end of the session's chain, so the chain stays in the order of opening.
// Walking the address of each link makes the empty chain and the non-empty one the same case.
void appendFile(LDB& session, OFB& file)
{
    ControlBlock** link = &session.Files;
    while (*link != nullptr)
        link = &(*link)->Next;
    *link = &file;
}

// Takes the file out of its session's chain without freeing it. Clearing Session makes a second
// call do nothing, which matters because closeSessionFiles unlinks a file before the steps that
// release it.
void unlinkFile(OFB& file)
{
    if (file.Session == nullptr)
        return;
    // The walk holds the address of the link rather than the block, so removing the first file
    // updates session.Files itself with no special case.
    for (ControlBlock** link = &file.Session->Files; *link != nullptr; link = &(*link)->Next)
        if (*link == &file) {
            *link = file.Next;
            break;
        }
    file.Next = nullptr;
    file.Session = nullptr;
}

// Searches the session's files for a sequential one that has not been freed. The cast relies on
// the chain holding file blocks only, which holds because appendFile takes nothing else.
bool hasSequentialFile(const LDB& session)
{
    for (const ControlBlock* block = session.Files; block != nullptr; block = block->Next) {
        const OFB* file = static_cast<const OFB*>(block);
        if (!file->Vram && !file->Freed)
            return true;
    }
    return false;
}

// ---- Separate sign-on of a second sequential file ----------------------------------------------------------------

Status ownSessionCompletion(ControlBlock& block, Status status)
{
    // Only a successful sign-on replaces the session task; after a failure the file still names
    // the task of the session it was opened on.
    if (status == 0)
        static_cast<OFB&>(block).SessionTask = taskNamedBy(block.Response.header.task);
    return status;
}

// Signs the file on with a command-link task of its own, using the session's stored account,
// password and name. The request runs on the file's block, not the session's, so the session's
// order is untouched; on success SessionTask names the new task and dispatchOpen sends the open
// there.
Status signOnSeparately(LDB& session, OFB& file)
{
    ConnectArguments arguments{};
    std::copy(session.Account.begin(), session.Account.end(), arguments.account);
    std::copy(session.Password.begin(), session.Password.end(), arguments.password);
    std::copy(session.QNName.begin(), session.QNName.end(), arguments.qnName);
    // No existing task is addressed, because this order starts the task that will serve it.
    file.Order.TaskRef = nullptr;
    prepareOrder(file, OrderConnect, bytesOf(arguments));
    // The password now exists twice, here and in the order. This copy is no longer needed once
    // prepareOrder has taken it; the order's copy has to last until the dispatch returns.
    wipeSecret(&arguments, sizeof arguments);
    file.Order.NewTask = 1;
    file.Order.TaskKind = TaskKindCommandLink;
    // The open that follows needs the new task at once, so the caller's mode is not applied to
    // this request.
    const Status status = dispatchRequest(file, ownSessionCompletion, ModeUse::Ignore);
    const std::span<std::byte> copied = file.Order.arguments();
    wipeSecret(copied.data(), copied.size());
    // Marks that the file has a sign-on to undo; signOffSeparately does nothing without it.
    if (status == 0)
        file.OwnSession = true;
    return status;
}

// The completion step for requests that return nothing but their status.
Status statusOnly(ControlBlock&, Status status)
{
    return status;
}

// Ends the sign-on that signOnSeparately made, and does nothing for a file that shares its
// session's task. The disconnect's status is dropped, as the file is going away in any case.
void signOffSeparately(OFB& file)
{
    if (!file.OwnSession || file.SessionTask == nullptr)
        return;
    // Cleared before the dispatch, so that a repeated call cannot send a second disconnect.
    file.OwnSession = false;
    file.Messages.clear();
    // After an open the order addresses the data task; the disconnect belongs to the command-link
    // task, so the target is switched first.
    file.Order.TaskRef = file.SessionTask;
    prepareOrder(file, OrderDisconnect, {});
    dispatchRequest(file, statusOnly, ModeUse::Ignore);
    file.SessionTask = nullptr;
}

// ---- The opens ---------------------------------------------------------------------------------------------------

//! The file block that an open makes, until the open succeeds.
struct NewFile
{
    // Owned here from beginOpen until dispatchOpen takes it over, so each early return in an open
    // destroys the block without code of its own.
    OFB* file = nullptr;

    ~NewFile()
    {
        if (file != nullptr)
            destroyBlock(*file);
    }
    // Hands the block over and leaves null behind, which turns the destructor into a no-op.
    OFB* release() { return std::exchange(file, nullptr); }
};

//! Steps 1 of every open: the session's checks and a new file block in its chain.
Status beginOpen(LQNHANDLE* sessionHandle, LQNHANDLE* fileHandle, int32_t keep, LDB*& session, NewFile& made)
{
    if (const Status refused = checkSessionRequest(sessionHandle, session); refused != 0)
        return refused;
    // Refused before the messages are cleared, so the session keeps the messages it had.
    if (session->ReplyActive)
        return LQNRC_REPLY_ACTIVE;
    session->Messages.clear();
    if (fileHandle == nullptr)
        return LQNRC_NO_HANDLE;
    // The handle is emptied before the block is made and is filled only by a successful
    // openCompletion. An open refused after this point therefore leaves a handle without a block,
    // even if it named an open file before.
    fileHandle->Block = nullptr;
    fileHandle->Mode = nullptr;
    fileHandle->Reserved[0] = 0;
    fileHandle->Reserved[1] = 0;
    // Running out of memory is reported as a status like any other refusal; nothing has been
    // chained or registered yet, so there is nothing to undo.
    try {
        made.file = new OFB();
    } catch (const std::bad_alloc&) {
        return LQNRC_NO_MEMORY;
    }
    OFB& file = *made.file;
    file.Keep = keep != 0;
    file.Handle = fileHandle;
    file.Session = session;
    // Starts out as the session's own task. Only a separate sign-on changes it, and dispatchOpen
    // compares the two to see whether the open must go elsewhere.
    file.SessionTask = session->Order.TaskRef;
    appendFile(*session, file);
    registerBlock(file);
    return 0;
}

// Finishes an open on the session's block: it gives the session its own task back, hands out the
// results, and then either destroys the new file or connects it to the caller's handle. The
// pending pointers are taken out first, so they cannot be applied again to a later request.
Status openCompletion(ControlBlock& block, Status status)
{
    LDB& session = static_cast<LDB&>(block);
    OFB* file = std::exchange(session.PendingFile, nullptr);
    int32_t* options = std::exchange(session.PendingOptions, nullptr);
    // Undoes the switch that dispatchOpen made for a separately signed-on file; otherwise the
    // session's next request would go to that file's task.
    if (session.SessionTask != nullptr)
        session.Order.TaskRef = std::exchange(session.SessionTask, nullptr);
    if (file == nullptr)
        return status; // nothing was being opened
    const OpenResponse response = readRecord<OpenResponse>(session.Response.data);
    if (file->Vram) {
        // The results are given whatever the open's status.
        setOption(options, VramOptions, 1, response.maximumRecordSize);
        setOption(options, VramOptions, 2, response.lastPhysicalRecord);
        setOption(options, VramOptions, 3, response.lastLogicalRecord);
        setOption(options, VramOptions, 4, response.fileRevision);
        setOption(options, VramOptions, 5, response.KRA);
        setOption(options, VramOptions, 8, response.checkpointNumber);
    }
    if (status != 0) {
        // Keep is cleared before the block is destroyed, since the caller's wish to keep a block
        // does not extend to a file that never opened.
        file->Keep = false;
        destroyBlock(*file);
        return status;
    }
    // From here on the file's orders go to the data task that the open started, not to the
    // command-link task.
    file->OpenId = taskNamedBy(response.dataTask);
    // The sign matters later: writing with a key is refused unless this value is negative.
    if (file->Vram)
        file->MinRec = response.minimumRecordLength;
    file->Order.TaskRef = file->OpenId;
    // Set only by a sequential open for reading, so a sequential write gets no results.
    if (file->ReadFlag) {
        setOption(options, ReadResults, 1, response.fileSize);
        setOption(options, ReadResults, 2, response.maximumRecordSize);
        setOption(options, ReadResults, 3, response.variableLength);
        setOption(options, ReadResults, 4, response.ascii);
        // The three format values land in results 5, 6 and 7, the last ones within ReadResults.
        for (int32_t n = 0; n < 3; ++n)
            setOption(options, ReadResults, 5 + n, response.recordFormat[n]);
    }
    // The handle becomes usable only now, when the block is complete and the open has succeeded.
    file->Handle->Block = static_cast<ControlBlock*>(file);
    file->Handle->Mode = &file->Mode;
    return 0;
}

// Sends an open as a request on the session, since the file has no data task yet. The file and the
// options array are parked in the session for openCompletion, so the options array must stay valid
// until that step has run.
Status dispatchOpen(LDB& session, NewFile& made, uint16_t number, OpenArguments& arguments, int32_t* options)
{
    OFB& file = *made.file;
    LQNSORDR& order = session.Order;
    // True only after a separate sign-on. The session's own task is set aside in SessionTask for
    // the length of this request, and openCompletion puts it back.
    if (file.SessionTask != order.TaskRef) {
        session.SessionTask = order.TaskRef;
        order.TaskRef = file.SessionTask;
    }
    prepareOrder(session, number, bytesOf(arguments));
    wipeSecret(&arguments, sizeof arguments);
    order.NewTask = 1;
    order.TaskKind = number == OrderSequentialOpen ? TaskKindSequentialTransfer : TaskKindVramTransfer;
    // Ownership passes to the session here: the caller's NewFile no longer destroys the block, and
    // openCompletion decides what becomes of it.
    session.PendingFile = made.release();
    session.PendingOptions = options;
    const Status status = dispatchRequest(session, openCompletion);
    // The passwords copied into the order are wiped too. This touches only the session's order,
    // because the completion may already have destroyed the file.
    const std::span<std::byte> copied = order.arguments();
    wipeSecret(copied.data(), copied.size());
    return status;
}

// Group, volume set and file set: given, or the session's defaults.
bool groupOrDefault(const char* group, char (&field)[NameWidth], const LDB& session)
{
    // Null, empty and all-blank groups count as not given. Testing for blanks before the
    // conversion also lets a blank text of any length mean the default.
    if (emptyText(group) || std::string_view(group).find_first_not_of(' ') == std::string_view::npos) {
        copyDefault(field, session.DefaultGroup);
        return true;
    }
    return convertName(group, field);
}

// The default applies when the converted field is blank, so an empty slot and one filled with
// blanks are treated alike. A name that does not convert is an error and does not fall back to the
// default.
bool slotOrDefault(const char* slots, size_t n, char (&field)[NameWidth], const std::array<char, NameWidth>& value)
{
    if (!convertSlot(slots, n, field))
        return false;
    if (isBlank(field))
        copyDefault(field, value);
    return true;
}

// Opens a file for sequential reading or writing. All arguments are checked and converted before
// anything is sent, so a refusal costs no request. Options A has two roles: for a write it is
// input, for a read it receives the results.
int32_t openSequential(LQNHANDLE* sessionHandle, int32_t keep, LQNHANDLE* fileHandle, const char* mode,
                       const char* fileName, int32_t fileVersion, const char* filePasswords, const char* group,
                       const char* groupPasswords, const char* sets, int32_t* optionsA, const int32_t* optionsB)
{
    LDB* session = nullptr;
    NewFile made;
    if (const Status refused = beginOpen(sessionHandle, fileHandle, keep, session, made); refused != 0)
        return refused;
    OFB& file = *made.file;

    char upperMode[8] = {};
    // Looks at six characters, one more than WRITE has, so that a longer word is seen as too long
    // instead of being cut to a valid one: WRITER gives length 6 and is refused.
    const size_t modeLength = mode != nullptr ? ::strnlen(mode, 6) : 0;
    for (size_t i = 0; i < modeLength; ++i)
        upperMode[i] = char(std::toupper(static_cast<unsigned char>(mode[i])));
    const std::string_view modeText(upperMode, modeLength);
    if (modeLength > 5 || (modeText != "READ" && modeText != "WRITE"))
        return LQNRC_MODE_INVALID;
    const bool writing = modeText == "WRITE";
    file.WriteFlag = writing;
    file.ReadFlag = !writing;

    OpenArguments arguments{};
    // Clears the passwords on each way out, including the refusals below that return before
    // dispatchOpen wipes them.
    const WipedOnExit wipeArguments(arguments);
    std::fill(std::begin(arguments.Model_File_Name), std::end(arguments.Model_File_Name), ' ');
    bool converted = true;
    // The sets and their session defaults are used only when a file is written; for a read both
    // fields are sent blank.
    if (writing) {
        converted = slotOrDefault(sets, 0, arguments.VolumeSet, session->DefaultVSET) &&
                    slotOrDefault(sets, 1, arguments.FileSet, session->DefaultFSET);
    } else {
        std::fill(std::begin(arguments.VolumeSet), std::end(arguments.VolumeSet), ' ');
        std::fill(std::begin(arguments.FileSet), std::end(arguments.FileSet), ' ');
    }
    converted = converted && groupOrDefault(group, arguments.GroupName, *session);
    converted = converted && convertSlot(filePasswords, 0, arguments.fileReadPassword) &&
                convertSlot(filePasswords, 1, arguments.fileWritePassword) &&
                convertSlot(filePasswords, 2, arguments.fileDeletePassword) &&
                convertSlot(groupPasswords, 0, arguments.groupReadPassword) &&
                convertSlot(groupPasswords, 1, arguments.groupWritePassword) &&
                convertSlot(groupPasswords, 2, arguments.groupDeletePassword);
    if (!converted || !openValuesAreBare(arguments))
        return LQNRC_ARGUMENT_TOO_LONG;
    if (const Status name = convertFileName(fileName, arguments.File_Name); name != 0)
        return name;
    arguments.ReadFl = writing ? 0 : 1;
    arguments.FileVersion = fileVersion;
    // Values beyond the caller's count read as 0, so a null options B means zero for each of these
    // fields.
    const Options b(optionsB, SequentialOptionsB);
    arguments.LOCK = b[1];
    arguments.WAIT = b[2];
    if (writing) {
        arguments.ATF = b[3];
        arguments.EDCFl = b[4];
        arguments.Limit = b[5];
        arguments.NEW = b[6];
        arguments.UNL = b[7];
        arguments.VTF = b[8];
        const Options a(optionsA, SequentialOptionsA);
        arguments.FileSize = a[1];
        arguments.MaxRecL = a[2];
        arguments.TransFL = a[3] > 0 ? 1 : 0;
        arguments.fileSystem = a[4];
        // Values 5 to 7 become plain flags: any positive number is sent as 1, zero and negative
        // numbers as 0.
        for (int32_t n = 0; n < 3; ++n)
            arguments.optionFlags[n] = a[5 + n] > 0 ? 1 : 0;
        arguments.UserBlkSiz = a[8];
        arguments.RetentionInterval = a[9];
        // A write must state its record length. A null options A, or one with a count below 2,
        // gives 0 here and is refused.
        if (arguments.MaxRecL < 1)
            return LQNRC_BAD_LENGTH;
    }
    if (hasSequentialFile(*session) && session->Files != &file) {
        const Status signedOn = signOnSeparately(*session, file);
        if (signedOn != 0)
            return signedOn;
    }
    // Results are wanted for a read only; for a write optionsA held input and is left unchanged.
    return dispatchOpen(*session, made, OrderSequentialOpen, arguments, writing ? nullptr : optionsA);
}

// Opens a file for record access. Mode and method are passed on in upper case without being
// checked here, apart from being cut to their widths.
int32_t openVram(LQNHANDLE* sessionHandle, int32_t keep, LQNHANDLE* fileHandle, const char* mode, const char* method,
                 const char* fileName, int32_t revision, const char* filePasswords, const char* group,
                 const char* groupPasswords, int32_t recordNumber, int32_t* options)
{
    LDB* session = nullptr;
    NewFile made;
    if (const Status refused = beginOpen(sessionHandle, fileHandle, keep, session, made); refused != 0)
        return refused;
    OFB& file = *made.file;
    OpenArguments arguments{};
    const WipedOnExit wipeArguments(arguments);
    const size_t modeLength = mode != nullptr ? ::strnlen(mode, ModeWidth) : 0;
    const size_t methodLength = method != nullptr ? ::strnlen(method, MethodWidth) : 0;
    for (size_t i = 0; i < modeLength; ++i)
        arguments.Str_Area[i] = char(std::toupper(static_cast<unsigned char>(mode[i])));
    // The method follows the mode directly, with no separator, and the two lengths below tell them
    // apart. A mode of 4 characters and a method of 3 fill positions 0 to 3 and 4 to 6.
    for (size_t i = 0; i < methodLength; ++i)
        arguments.Str_Area[modeLength + i] = char(std::toupper(static_cast<unsigned char>(method[i])));
    arguments.ModeLn = int16_t(modeLength);
    arguments.MethodLn = int16_t(methodLength);
    // Every mode except READ counts as writing. closeFile uses this to decide whether an aborted
    // close is reported as LQNRC_CLOSE_ABORTED.
    file.WriteFlag = std::string_view(arguments.Str_Area, modeLength) != "READ";
    file.Vram = true;

    std::fill(std::begin(arguments.Model_File_Name), std::end(arguments.Model_File_Name), ' ');
    // These names are not taken from the caller in this open. They are sent as blanks, because the
    // value-initialised structure would otherwise hold null characters.
    for (char* blank :
         {arguments.fileDeletePassword, arguments.groupDeletePassword, arguments.FileSet, arguments.VolumeSet})
        std::fill_n(blank, NameWidth, ' ');
    const bool converted = convertSlot(filePasswords, 0, arguments.fileReadPassword) &&
                           convertSlot(filePasswords, 1, arguments.fileWritePassword) &&
                           groupOrDefault(group, arguments.GroupName, *session) &&
                           convertSlot(groupPasswords, 0, arguments.groupReadPassword) &&
                           convertSlot(groupPasswords, 1, arguments.groupWritePassword);
    if (!converted)
        return LQNRC_ARGUMENT_TOO_LONG;
    if (const Status name = convertFileName(fileName, arguments.File_Name); name != 0)
        return name;
    arguments.Revision = revision;
    arguments.Recnum = recordNumber;
    // The inputs are read before the dispatch, because the completion writes results into the same
    // array. With a count of 5 the caller still gets the first five results, and the three inputs
    // are 0.
    const Options values(options, VramOptions);
    arguments.UserBlkSiz = values[6];
    arguments.FileVersion = values[7];
    arguments.CheckpointNumber = values[8];
    return dispatchOpen(*session, made, OrderVramOpen, arguments, options);
}

// Creates a file after the model file and opens it in the same request. It goes out as a VRAM open
// with the create flag set and the mode fixed to APPEND, so the caller passes neither mode nor
// method.
int32_t createAndOpen(LQNHANDLE* sessionHandle, int32_t keep, LQNHANDLE* fileHandle, const char* fileName,
                      const char* fileWritePassword, const char* group, const char* groupWritePassword,
                      const char* modelFileName, const char* sets, const int32_t* options)
{
    LDB* session = nullptr;
    NewFile made;
    if (const Status refused = beginOpen(sessionHandle, fileHandle, keep, session, made); refused != 0)
        return refused;
    OFB& file = *made.file;
    // Marks the file as not sequential, so hasSequentialFile skips it, and makes openCompletion
    // store the minimum record length that keyed writes check.
    file.Vram = true;
    file.WriteFlag = true;
    OpenArguments arguments{};
    const WipedOnExit wipeArguments(arguments);
    for (char* blank : {arguments.fileReadPassword, arguments.fileDeletePassword, arguments.groupReadPassword,
                        arguments.groupDeletePassword})
        std::fill_n(blank, NameWidth, ' ');
    const bool converted = convertName(fileWritePassword, arguments.fileWritePassword) &&
                           groupOrDefault(group, arguments.GroupName, *session) &&
                           convertName(groupWritePassword, arguments.groupWritePassword) &&
                           slotOrDefault(sets, 0, arguments.VolumeSet, session->DefaultVSET) &&
                           slotOrDefault(sets, 1, arguments.FileSet, session->DefaultFSET);
    if (!converted)
        return LQNRC_ARGUMENT_TOO_LONG;
    if (const Status name = convertFileName(fileName, arguments.File_Name); name != 0)
        return name;
    if (const Status model = convertFileName(modelFileName, arguments.Model_File_Name); model != 0)
        return model;
    arguments.create = 1;
    std::memcpy(arguments.Str_Area, AppendMode, std::strlen(AppendMode));
    arguments.ModeLn = int16_t(std::strlen(AppendMode));
    arguments.MethodLn = 0;
    const Options values(options, CreateOptions);
    arguments.UserBlkSiz = values[1];
    arguments.CheckpointNumber = values[2];
    arguments.FileSize = values[3];
    arguments.fileSystem = values[4];
    arguments.ATF = values[5];
    arguments.Cache = values[6];
    arguments.EDCFl = values[7];
    arguments.Limit = values[8];
    arguments.VTF = values[9];
    arguments.RetentionInterval = values[10];
    // The options are input only here, so no array is passed for results.
    return dispatchOpen(*session, made, OrderVramOpen, arguments, nullptr);
}

// ---- Close and the record requests -------------------------------------------------------------------------------

Status closeCompletion(ControlBlock& block, Status status)
{
    // The override is read and cleared before freeBlock, because the block may not be touched
    // afterwards.
    const Status override = block.StatusOverride;
    block.StatusOverride = 0;
    freeBlock(block);
    // An aborted write thus reports LQNRC_CLOSE_ABORTED in place of whatever status the close
    // itself had.
    return override != 0 ? override : status;
}

// The common path of the requests on an open file: old messages go, the order is aimed at the
// file's data task, and the completion step runs with the result. After a close the block may be
// gone, so nothing here uses the file once the dispatch has returned.
Status dispatchFileOrder(OFB& file, uint16_t number, const RecordOrderArguments& arguments, CompletionStep step,
                         ModeUse mode = ModeUse::Honour)
{
    file.Messages.clear();
    file.Order.TaskRef = file.OpenId;
    prepareOrder(file, number, bytesOf(arguments));
    return dispatchRequest(file, step, mode);
}

// Stores length and record number whatever the status, so after a failed read the caller's
// variables hold what the response carried. Either pointer may be null.
Status readCompletion(ControlBlock& block, Status status)
{
    OFB& file = static_cast<OFB&>(block);
    const RecordResponse response = readRecord<RecordResponse>(file.Response.data);
    if (file.LengthOut != nullptr)
        *file.LengthOut = response.length;
    if (file.SecondOut != nullptr)
        *file.SecondOut = response.recordNumber;
    return status;
}

// Unlike a read, a failed write leaves the caller's result variable unchanged.
Status writeCompletion(ControlBlock& block, Status status)
{
    OFB& file = static_cast<OFB&>(block);
    if (status == 0 && file.SecondOut != nullptr)
        *file.SecondOut = readRecord<RecordResponse>(file.Response.data).recordNumber;
    return status;
}

Status checkpointCompletion(ControlBlock& block, Status status)
{
    OFB& file = static_cast<OFB&>(block);
    if (file.CheckpointOut != nullptr)
        *file.CheckpointOut = readRecord<RecordResponse>(file.Response.data).checkpoint;
    return status;
}

// Closes the file and frees its block through closeCompletion, whatever status the close ends
// with.
int32_t closeFile(LQNHANDLE* handle, int32_t abort)
{
    OFB* file = nullptr;
    if (const Status refused = checkFileRequest(handle, file); refused != 0)
        return refused;
    RecordOrderArguments arguments{};
    arguments.abort = abort != 0 ? 1 : 0;
    // Only a file opened for writing reports the abort as a status of its own; aborting a read
    // file returns the plain status of the close.
    file->StatusOverride = abort != 0 && file->WriteFlag ? LQNRC_CLOSE_ABORTED : 0;
    return dispatchFileOrder(*file, OrderFileClose, arguments, closeCompletion);
}

// Serves all the read requests, which differ in the order number and in which arguments count. The
// pointers for length and record number are kept in the block and written by readCompletion, so
// they must stay valid until the request has completed.
int32_t read(LQNHANDLE* handle, uint16_t number, void* buffer, int32_t size, int32_t* length, int32_t* second,
             int32_t recordNumber = 0, const char* keyName = nullptr, const void* key = nullptr, int32_t keyLength = 0)
{
    OFB* file = nullptr;
    if (const Status refused = checkFileRequest(handle, file); refused != 0)
        return refused;
    RecordOrderArguments arguments{};
    if (number == OrderReadByKey) {
        char name[KeyNameWidth];
        // Checked before anything in the block is changed, so a refused request leaves the file as
        // it was.
        if (!convertName(keyName, name) || keyLength > int32_t(KeyWidth))
            return LQNRC_ARGUMENT_TOO_LONG;
        std::memcpy(arguments.keyName, name, sizeof name);
        // A negative length counts as no key, and so does a positive length with a null key
        // pointer. The upper limit checked above keeps the copy inside the key field.
        arguments.keyLength = std::max(keyLength, 0);
        if (arguments.keyLength > 0 && key != nullptr)
            std::memcpy(arguments.key, key, size_t(arguments.keyLength));
        else
            arguments.keyLength = 0;
    }
    file->UserBuffer = buffer;
    file->UserLength = size;
    file->LengthOut = length;
    file->SecondOut = second;
    arguments.buffer = reinterpret_cast<uintptr_t>(buffer);
    arguments.length = size;
    arguments.length2 = size;
    arguments.recordNumber = recordNumber;
    return dispatchFileOrder(*file, number, arguments, readCompletion);
}

// Writes a record, with or without a key. The refusals come before any field of the block is
// changed, and the key arguments are looked at only when withKey is set.
int32_t write(LQNHANDLE* handle, const void* buffer, int32_t length, const void* key, int32_t keyLength,
              int32_t* result, bool withKey)
{
    OFB* file = nullptr;
    if (const Status refused = checkFileRequest(handle, file); refused != 0)
        return refused;
    // A negative minimum record length marks a file that accepts keys. A key length of 0 or less
    // passes on any file, because no key is then sent.
    if (withKey && keyLength > 0 && file->MinRec >= 0)
        return LQNRC_KEY_NOT_KEYED;
    if (length < 0)
        return LQNRC_BAD_LENGTH;
    if (withKey && keyLength > int32_t(KeyWidth))
        return LQNRC_ARGUMENT_TOO_LONG;
    RecordOrderArguments arguments{};
    arguments.buffer = reinterpret_cast<uintptr_t>(buffer);
    arguments.length = length;
    arguments.length2 = length;
    if (withKey) {
        // The key travels as an address, unlike the key of a read, which is copied into the order.
        // The caller must keep it in place until the write has completed.
        arguments.keyBuffer = reinterpret_cast<uintptr_t>(key);
        arguments.keyLength = std::max(keyLength, 0);
    }
    file->UserBuffer = const_cast<void*>(buffer);
    file->UserLength = length;
    file->SecondOut = result;
    return dispatchFileOrder(*file, withKey ? OrderWriteWithKey : OrderWrite, arguments, writeCompletion);
}

// For requests that give back only a status. The order names no record number, so a caller cannot
// choose a record through it.
int32_t simpleOrder(LQNHANDLE* handle, uint16_t number, const void* buffer = nullptr, int32_t length = 0)
{
    OFB* file = nullptr;
    if (const Status refused = checkFileRequest(handle, file); refused != 0)
        return refused;
    RecordOrderArguments arguments{};
    arguments.buffer = reinterpret_cast<uintptr_t>(buffer);
    arguments.length = length;
    arguments.length2 = length;
    return dispatchFileOrder(*file, number, arguments, statusOnly);
}

// The caller's variable is written by checkpointCompletion whatever the status, so the status has
// to be looked at before the number is used.
int32_t takeCheckpoint(LQNHANDLE* handle, int32_t* checkpoint)
{
    OFB* file = nullptr;
    if (const Status refused = checkFileRequest(handle, file); refused != 0)
        return refused;
    file->CheckpointOut = checkpoint;
    return dispatchFileOrder(*file, OrderCheckpoint, RecordOrderArguments{}, checkpointCompletion);
}

} // namespace

// Unlinks before signing off, so the file is out of the session's chain while the disconnect runs.
void releaseFileBlock(OFB& file)
{
    unlinkFile(file);
    signOffSeparately(file);
}

bool sessionHasSequentialFile(const LDB& session)
{
    return hasSequentialFile(session);
}

// Closes whatever files a session still has, each with an abort. The loop ends because every pass
// removes the first file from the chain; that needs Session to be set in each chained file, as
// beginOpen does before appending.
Status closeSessionFiles(LDB& session)
{
    bool any = false;
    while (session.Files != nullptr) {
        any = true;
        OFB& file = static_cast<OFB&>(*session.Files);
        unlinkFile(file);
        // A freed block has no open file behind it, so it is destroyed without a close order. Keep
        // is cleared first, as the block has no session left to belong to.
        if (file.Freed) {
            file.Keep = false;
            destroyBlock(file);
            continue;
        }
        if (file.Completion != nullptr) {
            // A request still pending (asynchronous): its completion is given up.
            file.Completion = nullptr;
        }
        RecordOrderArguments arguments{};
        arguments.abort = 1;
        // No override is wanted here: the statuses of the single closes are dropped, and the
        // caller learns of them through LQNRC_FILES_CLOSED.
        file.StatusOverride = 0;
        // The caller's mode is ignored so that a file in asynchronous mode is closed in the same
        // way as the others.
        dispatchFileOrder(file, OrderFileClose, arguments, closeCompletion, ModeUse::Ignore);
    }
    return any ? LQNRC_FILES_CLOSED : 0;
}

// Sends an abort for the request still pending on the file. Without a pending request there is
// nothing to send, and the call says so.
Status abortFileRequest(OFB& file)
{
    if (file.Completion == nullptr)
        return LQNRC_NOTHING_TO_ABORT;
    LQNSORDR& order = file.Order;
    order.TaskRef = file.OpenId;
    prepareOrder(file, OrderFileAbort, {});
    // The abort gets an event of its own and asks for no completion, so it is not taken for the
    // end of the request it aborts.
    order.event = &file.AbortEvent;
    order.NewTask = 0;
    order.CompletionWanted = 0;
    ISUSRPC(order);
    // Puts back the event and the wish for a completion, which the block's ordinary requests use.
    order.CompletionWanted = 1;
    order.event = &file.DoneEvent;
    return 0;
}

} // namespace qn

using namespace qn;

extern "C" {

int32_t LQNOS(LQNHANDLE* session, int32_t keep, LQNHANDLE* file, const char* mode, const char* fileName,
              int32_t fileVersion, const char* filePasswords, const char* group, const char* groupPasswords,
              const char* sets, int32_t* optionsA, const int32_t* optionsB)
{
    return guarded([&] {
        return openSequential(session, keep, file, mode, fileName, fileVersion, filePasswords, group, groupPasswords,
                              sets, optionsA, optionsB);
    });
}

int32_t LQNOV(LQNHANDLE* session, int32_t keep, LQNHANDLE* file, const char* mode, const char* method,
              const char* fileName, int32_t revision, const char* filePasswords, const char* group,
              const char* groupPasswords, int32_t recordNumber, int32_t* options)
{
    return guarded([&] {
        return openVram(session, keep, file, mode, method, fileName, revision, filePasswords, group, groupPasswords,
                        recordNumber, options);
    });
}

int32_t LQNCO(LQNHANDLE* session, int32_t keep, LQNHANDLE* file, const char* fileName, const char* fileWritePassword,
              const char* group, const char* groupWritePassword, const char* modelFileName, const char* sets,
              const int32_t* options)
{
    return guarded([&] {
        return createAndOpen(session, keep, file, fileName, fileWritePassword, group, groupWritePassword, modelFileName,
                             sets, options);
    });
}

int32_t LQNCLO(LQNHANDLE* file, int32_t abort)
{
    return guarded([&] { return closeFile(file, abort); });
}

// The same order as LQNRS, but the record number is not handed back.
int32_t LQNR(LQNHANDLE* file, void* buffer, int32_t size, int32_t* length)
{
    return guarded([&] { return read(file, OrderRead, buffer, size, length, nullptr); });
}

int32_t LQNRS(LQNHANDLE* file, void* buffer, int32_t size, int32_t* length, int32_t* recordNumber)
{
    return guarded([&] { return read(file, OrderRead, buffer, size, length, recordNumber); });
}

// The record number is input here, so none is returned.
int32_t LQNRR(LQNHANDLE* file, void* buffer, int32_t size, int32_t* length, int32_t recordNumber)
{
    return guarded([&] { return read(file, OrderReadByNumber, buffer, size, length, nullptr, recordNumber); });
}

// The key selects the record, and the number of the record found comes back in recordNumber.
int32_t LQNRK(LQNHANDLE* file, void* buffer, int32_t size, int32_t* length, const char* keyName, const void* key,
              int32_t keyLength, int32_t* recordNumber)
{
    return guarded(
        [&] { return read(file, OrderReadByKey, buffer, size, length, recordNumber, 0, keyName, key, keyLength); });
}

int32_t LQNRNK(LQNHANDLE* file, void* buffer, int32_t size, int32_t* length, int32_t* recordNumber)
{
    return guarded([&] { return read(file, OrderReadNextByKey, buffer, size, length, recordNumber); });
}

// Passes no key, so neither the key length nor the file's being keyed is checked.
int32_t LQNW(LQNHANDLE* file, const void* buffer, int32_t length, int32_t* result)
{
    return guarded([&] { return write(file, buffer, length, nullptr, 0, result, false); });
}

int32_t LQNWK(LQNHANDLE* file, const void* buffer, int32_t length, const void* key, int32_t keyLength, int32_t* result)
{
    return guarded([&] { return write(file, buffer, length, key, keyLength, result, true); });
}

int32_t LQNDEL(LQNHANDLE* file)
{
    return guarded([&] { return simpleOrder(file, OrderDeleteRecord); });
}

int32_t LQNCH(LQNHANDLE* file, const void* buffer, int32_t length)
{
    return guarded([&] { return simpleOrder(file, OrderChangeRecord, buffer, length); });
}

int32_t LQNCP(LQNHANDLE* file, int32_t* checkpoint)
{
    return guarded([&] { return takeCheckpoint(file, checkpoint); });
}

} // extern "C"
