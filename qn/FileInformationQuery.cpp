// The exported file-information query: LQNFIS sends SHOW FILE/FULL/EXTENT through the session's command interface,
// reads the whole listing into the entry store and returns the first entry; LQNFIN returns the next; LQNFIE ends
// the query early. A negative attribute count also writes the query's debug log, LQNXLOG, in the current
// directory; the log never shows a password.
#include "qn/ExportGuard.h"
#include "qn/FileListing.h"
#include "qn/Lqn.h"
#include "qn/OpenCommandLine.h"
#include "qn/PrivateFile.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace qn {

namespace {

constexpr const char* LogFileName = "LQNXLOG";
// The listing is read in lines of this many characters.
constexpr int32_t LineSize = 153;
constexpr int32_t ReplySlots = 6;
constexpr size_t CommandLimit = 255;
constexpr int32_t NoFilesStatus = 4910;
constexpr int32_t NoFilesStatus2 = 4912;
constexpr std::string_view TotalLine = "Total files displayed=";
constexpr std::string_view Suppressed = "suppressed";
// Drains the rest of a listing after a failure; a bound on the calls so that a broken session cannot keep it.
constexpr int DrainLimit = 100000;

std::FILE* logOf(const LQNFISTATE& state)
{
    return state.LogOn != 0 ? static_cast<std::FILE*>(state.LogFile) : nullptr;
}

void closeLog(LQNFISTATE& state)
{
    if (state.LogOn != 0 && state.LogFile != nullptr)
        std::fclose(static_cast<std::FILE*>(state.LogFile));
    state.LogOn = 0;
    state.LogFile = nullptr;
}

// GCC takes no attribute behind the parameter list of a definition, so the format check hangs on
// this separate declaration.
void logLine(const LQNFISTATE& state, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logLine(const LQNFISTATE& state, const char* format, ...)
{
    std::FILE* log = logOf(state);
    if (log == nullptr)
        return;
    va_list values;
    va_start(values, format);
    std::vfprintf(log, format, values);
    va_end(values);
}

// Looks at no more than width + 1 characters and drops trailing blanks, so a result longer than
// width means that the value is too long. With width 6, "12" followed by blanks gives "12", while
// "ABCDEFGH" gives the seven characters "ABCDEFG", which the caller refuses. A text without a
// terminating zero must have width + 1 readable characters.
std::string_view trimmed(const char* text, size_t width)
{
    if (text == nullptr)
        return {};
    std::string_view value(text, ::strnlen(text, width + 1));
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    return value;
}

char levelLetter(int32_t level)
{
    switch (level) {
    case 1:
        return 'F';
    case 2:
        return 'L';
    case 3:
        return 'S';
    case 4:
        return 'R';
    default:
        return '?';
    }
}

//! The command of a query (and the same with its passwords suppressed, for the log); nullopt when a value is too
//! long for its qualifier or cannot be written bare.
struct QueryCommand
{
    std::string sent;
    std::string logged;
};

// Builds both forms side by side, adding each qualifier to both, so that they differ only in the
// passwords. An optional value that is null or blank leaves its qualifier out.
std::optional<QueryCommand> queryCommand(const char* fileName, const char* version, const char* group,
                                         const char* passwords, const char* groupPassword, const char* unused,
                                         int32_t level, const char* selection, const char* volume)
{
    QueryCommand command{"SHOW FILE/FULL/EXTENT", "SHOW FILE/FULL/EXTENT"};
    const auto add = [&](std::string_view qualifier, const char* text, size_t limit, bool secret) {
        const std::string_view value = trimmed(text, limit);
        if (value.size() > limit || !isBareValue(value))
            return false;
        if (value.empty())
            return true;
        command.sent += std::string(qualifier) + std::string(value);
        command.logged += std::string(qualifier) + std::string(secret ? Suppressed : value);
        return true;
    };
    const std::string_view groupName = trimmed(group, 8);
    const std::string_view groupSecret = trimmed(groupPassword, 8);
    const char* volumeSet = selection;
    // selection holds two fields: the volume set from offset 0 and the file set from offset 9,
    // each of up to 8 characters. The second is read even when the first is blank, so a caller
    // that passes selection must fill both.
    const char* fileSet = selection != nullptr ? selection + 9 : nullptr;
    bool good = add("/VERS=", version, 6, false);
    // The group and its password share one qualifier, which add() cannot build. Group ADM with
    // password XY is sent as /GROUP=ADM:XY and logged as /GROUP=ADM:suppressed; a password without
    // a group gives /GROUP=:XY.
    if (good && (!groupName.empty() || !groupSecret.empty())) {
        good = groupName.size() <= 8 && isBareValue(groupName) && groupSecret.size() <= 8 && isBareValue(groupSecret);
        command.sent += "/GROUP=" + std::string(groupName);
        command.logged += "/GROUP=" + std::string(groupName);
        if (!groupSecret.empty()) {
            command.sent += ":" + std::string(groupSecret);
            command.logged += ":" + std::string(Suppressed);
        }
    }
    good = good && add("/FSET=", fileSet, 8, false) && add("/VSET=", volumeSet, 8, false) &&
           add("/PASSWORDS=", passwords, 8, true) && add("/UNUSED=", unused, 20, false) &&
           add("/VOLUME=", volume, 24, false);
    if (!good)
        return std::nullopt;
    if (level > 0) {
        command.sent += std::string("/LEVEL=") + levelLetter(level);
        command.logged += std::string("/LEVEL=") + levelLetter(level);
    }
    const std::string name = " " + quotedFileName(fileName);
    command.sent += name;
    command.logged += name;
    if (command.sent.size() > CommandLimit)
        return std::nullopt;
    return command;
}

//! Reads the rest of a command's output that a failure left unread, so that the next command starts clean.
void drainListing(LQNHANDLE* session)
{
    LQNAB(session);
    std::array<char, 512> line{};
    LQNSCIREPLY reply{};
    reply.Slots[LQNSCI_SLOTS] = ReplySlots;
    for (int count = 0; count < DrainLimit; ++count) {
        const int32_t status = LQNSCI(session, "", line.data(), int32_t(line.size()) - 1, &reply);
        // A truncated line does not end the loop, since its text is thrown away anyway. The reply
        // with LQNSCI_END set ends it, and so does any other failure.
        if ((status != 0 && status != LQNRC_LINE_TRUNCATED) || (status == 0 && reply.Slots[LQNSCI_END] != 0))
            return;
    }
}

int32_t nextEntry(LQNFISTATE& state, char* text, char* sets, int32_t* attributes)
{
    // A Status other than 0 is final: each later call returns it again and leaves the store
    // untouched.
    if (state.Status != 0)
        return state.Status;
    EntryStore store(state);
    const std::optional<ListingEntry> entry = store.next(logOf(state));
    if (!entry) {
        state.Status = LQNRC_NO_MORE_ENTRIES;
        closeLog(state);
        return LQNRC_NO_MORE_ENTRIES;
    }
    std::array<char, LQNFI_TEXT_SIZE> scratchText{};
    std::array<char, LQNFI_SETS_SIZE> scratchSets{};
    writeEntryRecords(*entry, text != nullptr ? text : scratchText.data(), sets != nullptr ? sets : scratchSets.data(),
                      attributes, state.AttributeCount);
    logLine(state, "Fileinfo returned for %s\n", entry->name.c_str());
    return 0;
}

int32_t endQuery(LQNFISTATE& state)
{
    // Only a running query releases its entries here; one that failed after its listing was read
    // has done so in startQuery. The release comes before closeLog because it is handed the log.
    // The result is never 0: a running query ends with LQNRC_NO_MORE_ENTRIES, an ended one gives
    // its earlier status.
    if (state.Status == 0) {
        EntryStore(state).release(logOf(state), "MMDEL: Free memblk 0x%lX\n");
        state.Status = LQNRC_NO_MORE_ENTRIES;
    }
    closeLog(state);
    return state.Status;
}

// Reads the whole listing before it hands out the first entry, so that the file count and the
// memory needed can be checked first. A path that gives up after opening the log closes it before
// it calls fail(), which does not.
int32_t startQuery(LQNHANDLE* session, LQNFISTATE* statePointer, char* text, char* sets, int32_t* attributes,
                   int32_t attributeCount, const char* fileName, const char* version, const char* group,
                   const char* passwords, const char* groupPassword, const char* unused, int32_t level,
                   const char* selection, const char* volume, int32_t* memoryLimit)
{
    if (statePointer == nullptr)
        return LQNRC_NO_HANDLE;
    LQNFISTATE& state = *statePointer;
    // The old content is overwritten unread, so the state need not be initialised, but a query
    // still running in it must first be ended with LQNFIE, or its log and entries are lost.
    state = LQNFISTATE{};
    const auto fail = [&](int32_t result) {
        state.Status = result;
        return result;
    };
    if (fileName == nullptr || fileName[0] == '\0')
        return fail(LQNRC_NO_FILE_NAME);
    if (::strnlen(fileName, 57) > 56)
        return fail(LQNRC_ARGUMENT_TOO_LONG);
    const std::optional<QueryCommand> command =
        queryCommand(fileName, version, group, passwords, groupPassword, unused, level, selection, volume);
    if (!command)
        return fail(LQNRC_ARGUMENT_TOO_LONG);

    // The log is opened only once the arguments have passed. A count of -12 asks for the log and
    // 12 attributes; if the file cannot be opened, the query runs without it.
    if (attributeCount < 0) {
        std::FILE* log = openPrivateFile(LogFileName);
        state.LogOn = log != nullptr ? 1 : 0;
        state.LogFile = log;
        attributeCount = -attributeCount;
    }
    state.AttributeCount = std::min(attributeCount, int32_t(LQNFI_MAX_ATTRIBUTES));
    logLine(state, "Attr count %ld\n", long(state.AttributeCount));
    logLine(state, "Cmd-to-QN: %s\n", command->logged.c_str());

    std::array<char, LineSize + 1> line{};
    LQNSCIREPLY reply{};
    reply.Slots[LQNSCI_SLOTS] = ReplySlots;
    int32_t result = LQNSCI(session, command->sent.c_str(), line.data(), LineSize, &reply);
    if (result != 0) {
        // After a truncated line the rest of the output is still to come and must be drained;
        // after other failures nothing more is read.
        if (result == LQNRC_LINE_TRUNCATED)
            drainListing(session);
        closeLog(state);
        return fail(result);
    }
    // The end in the very first reply means that no listing came, only a closing message. Status
    // 0, 4910 or 4912 then counts as an empty result, and another status goes to the caller as it
    // is.
    if (reply.Slots[LQNSCI_END] != 0) {
        const int32_t status = reply.Slots[LQNSCI_STATUS];
        const int32_t length = reply.Slots[LQNSCI_LINE_LENGTH];
        logLine(state, "From QN: RC %ld  STATUS %ld\n", long(result), long(status));
        if (length > 1) {
            logLine(state, "QN txt length %ld\n", long(length));
            logLine(state, "QN txt msg: %.*s\n", int(length), line.data());
        }
        closeLog(state);
        return fail(status == 0 || status == NoFilesStatus || status == NoFilesStatus2 ? LQNRC_NO_MORE_ENTRIES
                                                                                       : status);
    }

    EntryStore store(state);
    const int32_t limit = memoryLimit != nullptr ? *memoryLimit : 0;
    store.start(limit, logOf(state));
    bool firstExtentTaken = false;
    ListingParser parser([&](const ListingEntry& entry) { store.store(entry, logOf(state)); }, logOf(state),
                         firstExtentTaken);
    std::string lastLine;
    // Each pass handles the line in hand and then asks for the next, so the text of the reply that
    // ends the listing is not parsed but taken up after the loop. Lines of length 0 or 1 are
    // skipped.
    while (reply.Slots[LQNSCI_END] == 0) {
        const int32_t length = reply.Slots[LQNSCI_LINE_LENGTH];
        if (length > 1) {
            const std::string_view text(line.data(), size_t(std::clamp(length, 0, LineSize)));
            logLine(state, "QN_in: %.*s\n", int(text.size()), text.data());
            parser.parseLine(text);
            lastLine = text;
        }
        result = LQNSCI(session, "", line.data(), LineSize, &reply);
        // Here a truncated line is a failure like any other, as part of the listing would be
        // missing.
        if (result != 0) {
            // Whatever is left of the listing is read and dropped.
            drainListing(session);
            break;
        }
    }
    parser.finish();
    state.FirstExtentTaken = firstExtentTaken ? 1 : 0;
    // The total may come in the ending reply itself; its text then takes the place of the last
    // line read.
    if (result == 0 && reply.Slots[LQNSCI_LINE_LENGTH] > 1)
        lastLine.assign(line.data(), size_t(std::clamp(reply.Slots[LQNSCI_LINE_LENGTH], 0, LineSize)));

    if (result == 0 && reply.Slots[LQNSCI_STATUS] != 0) {
        result = reply.Slots[LQNSCI_STATUS];
        logLine(state, "QN ErrStat: %ld  text len %ld\n", long(result), long(reply.Slots[LQNSCI_LINE_LENGTH]));
        logLine(state, "QN txt msg: %.*s\n", int(std::clamp(reply.Slots[LQNSCI_LINE_LENGTH], 0, LineSize)),
                line.data());
    } else if (result == 0) {
        // A total in the last line wins over the parser's. From "Total files displayed= 12" atoi
        // skips the blank and gives 12. With no total at all, 0 is compared, so a single stored
        // entry is already a mismatch.
        int32_t total = parser.total().value_or(0);
        if (std::string_view(lastLine).starts_with(TotalLine))
            total = std::atoi(lastLine.c_str() + TotalLine.size());
        if (total != store.stored()) {
            logLine(state, "Filecount mismatch, ours=%ld  from_QN=%ld\n", long(store.stored()), long(total));
            result = LQNRC_FILE_COUNT_MISMATCH;
        }
    }
    // A memory shortage takes the place of a count mismatch, but not of a failure from the
    // session. memoryLimit is both input and output: the caller gets back the kilobytes needed and
    // can repeat the query with them.
    if ((result == 0 || result == LQNRC_FILE_COUNT_MISMATCH) && store.kilobytesNeeded() != 0) {
        if (memoryLimit != nullptr)
            *memoryLimit = store.kilobytesNeeded();
        logLine(state, "Insuff memory, limit %ldK  reqd %ldK\n", long(state.KilobytesLimit),
                long(store.kilobytesNeeded()));
        result = LQNRC_MEMORY_LIMIT;
    }
    // Status is still 0 here, which nextEntry needs. With nothing stored, that call ends the query
    // at once with LQNRC_NO_MORE_ENTRIES.
    if (result == 0) {
        store.startHandingOut();
        return nextEntry(state, text, sets, attributes);
    }
    logLine(state, "Terminated in scmd, RC %ld\n", long(result));
    closeLog(state);
    store.release(nullptr, nullptr);
    return fail(result);
}

} // namespace

} // namespace qn

using namespace qn;

extern "C" {

int32_t LQNFIS(LQNHANDLE* session, LQNFISTATE* state, char* entryText, char* setNames, int32_t* attributes,
               int32_t attributeCount, const char* fileName, const char* version, const char* group,
               const char* passwords, const char* groupPassword, const char* unused, int32_t level,
               const char* selection, const char* volume, int32_t* memoryLimit)
{
    return guarded([&] {
        return startQuery(session, state, entryText, setNames, attributes, attributeCount, fileName, version, group,
                          passwords, groupPassword, unused, level, selection, volume, memoryLimit);
    });
}

// Needs no session, since LQNFIS has already read the listing into the store.
int32_t LQNFIN(LQNHANDLE* /*session*/, LQNFISTATE* state, char* entryText, char* setNames, int32_t* attributes)
{
    return guarded(
        [&] { return state != nullptr ? nextEntry(*state, entryText, setNames, attributes) : LQNRC_NO_HANDLE; });
}

int32_t LQNFIE(LQNHANDLE* /*session*/, LQNFISTATE* state)
{
    return guarded([&] { return state != nullptr ? endQuery(*state) : LQNRC_NO_HANDLE; });
}

} // extern "C"
