/*
 * Keeps trace lines in a ring of fixed-size entries and, if a file is named, also writes each one
 * there. IGTCRE makes the table and IGTIN attaches it to the current task context; IGTRAC, IGTLVL
 * and IGTDMP then find it through that context and do nothing when there is none or tracing is
 * off. Several contexts can share one table, so its prefix and position are common to them all.
 * IGTEND drops only the current context's hold on it.
 */
#include "qn/TraceTable.h"

#include "qn/PrivateFile.h"
#include "qn/TaskContext.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace qn {

namespace {

// taskCharacter reduces a task number modulo 64 and uses the result as an index here, hence the
// check on the size.
constexpr std::string_view TaskAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz<>";
static_assert(TaskAlphabet.size() == 64);

constexpr size_t RoutineWidth = 8;
// The longest text an entry holds; a longer one is cut one shorter and marked with '+'.
constexpr size_t EntryTextLimit = TraceEntrySize - 1;

bool equalNoCase(std::string_view left, std::string_view right)
{
    // The four-iterator form also compares lengths, so "-O" matches "-o" but "-out" does not. The
    // casts are needed because tolower is undefined for negative char values.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

// "-t": a file in the temporary folder under a name made with mkstemp, so that nobody can plant it beforehand.
std::FILE* openTemporaryFile(std::filesystem::path& pathOut)
{
    std::error_code ignored;
    std::string pattern = (std::filesystem::temp_directory_path(ignored) / "qntrace-XXXXXX").string();
    // mkostemp replaces the X characters in place, so pattern holds the real file name afterwards.
    // O_CLOEXEC keeps the descriptor out of programs started with exec.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // On success the stream owns the descriptor. On failure both the descriptor and the file
    // already created have to be removed by hand.
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return nullptr;
    }
    pathOut = pattern;
    return file;
}

TraceState* currentTraceState()
{
    TaskContext* context = currentTaskContext();
    return context != nullptr ? context->trace.get() : nullptr;
}

} // namespace

std::shared_ptr<TraceTable> TraceTable::make(int32_t entryCount, std::string_view fileName)
{
    std::shared_ptr<TraceTable> table;
    try {
        table.reset(new TraceTable);
        // At least one entry is needed, since write and walkBack index the ring without checking
        // for an empty one.
        table->m_entries.assign(size_t(std::max(entryCount, 1)), TraceEntry{});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (fileName.empty())
        return table;
    // The two exact options are tested before the general '-' case, which sends any other name
    // starting with a dash to standard error. A file that cannot be opened does not fail the
    // table; it then records in memory only.
    if (equalNoCase(fileName, "-o")) {
        table->m_file = stdout;
        table->m_fileKind = TraceFileKind::StandardOutput;
    } else if (equalNoCase(fileName, "-t")) {
        table->m_file = openTemporaryFile(table->m_filePath);
        table->m_fileKind = table->m_file != nullptr ? TraceFileKind::OwnFile : TraceFileKind::None;
    } else if (fileName.front() == '-') {
        table->m_file = stderr;
        table->m_fileKind = TraceFileKind::StandardError;
    } else {
        table->m_filePath = std::filesystem::path(std::string(fileName));
        table->m_file = openPrivateFile(table->m_filePath);
        table->m_fileKind = table->m_file != nullptr ? TraceFileKind::OwnFile : TraceFileKind::None;
    }
    return table;
}

TraceTable::~TraceTable()
{
    // Standard output and standard error belong to the process and stay open.
    if (m_fileKind == TraceFileKind::OwnFile && m_file != nullptr)
        std::fclose(m_file);
}

void TraceTable::write(const char* routine, const char* format, va_list values)
{
    // Advances before writing, so m_current always names the newest entry.
    m_current = (m_current + 1) % m_entries.size();
    TraceEntry& entry = m_entries[m_current];

    char line[TraceEntrySize + 300] = {};
    size_t used = 0;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    used += std::strftime(line, 9, "%H:%M:%S", &local);
    // time() gives whole seconds, so the hundredths are constant. A finished line starts like
    // "12:34:56.00-D3-ISDSPCH ", with the routine name cut or padded to eight characters.
    std::memcpy(line + used, ".00", 3);
    used += 3;
    std::memcpy(line + used, m_prefix.data(), m_prefixUsed);
    used += m_prefixUsed;

    std::string_view name = routine == nullptr ? "NONAME" : routine;
    name = name.substr(0, RoutineWidth);
    std::memset(line + used, ' ', RoutineWidth);
    std::memcpy(line + used, name.data(), name.size());
    used += RoutineWidth;

    char text[256] = {};
    const int full = std::vsnprintf(text, sizeof text, format, values);
    // vsnprintf returns the length the whole text would need, or a negative value on error. The
    // first is limited to what the buffer holds, the second gives an empty text.
    size_t textLength = full < 0 ? 0 : std::min(size_t(full), sizeof text - 1);
    // A final newline is dropped only if the text was not cut, because the output below adds its
    // own.
    if (size_t(full) == textLength && textLength > 0 && text[textLength - 1] == '\n')
        --textLength;
    std::memcpy(line + used, text, textLength);
    used += textLength;

    // Clearing the whole entry first supplies the terminator that the "%s" output relies on.
    entry.fill('\0');
    if (used > EntryTextLimit) {
        std::memcpy(entry.data(), line, EntryTextLimit - 1);
        entry[EntryTextLimit - 1] = '+';
    } else {
        std::memcpy(entry.data(), line, used);
    }
    // This has to happen before the next entry is emptied: in a table of one entry that is the
    // entry just written, so such a table serves its file but has nothing to dump.
    if (m_file != nullptr) {
        std::fprintf(m_file, "%s\n", entry.data());
        std::fflush(m_file);
    }
    // The entry after the newest is the oldest: emptying it marks where a dump stops.
    m_entries[(m_current + 1) % m_entries.size()].fill('\0');
}

template <typename Give> int TraceTable::walkBack(int count, Give give) const
{
    // A count of zero or less asks for everything. With four entries and m_current at 1, a full
    // ring gives entries 1, 0 and 3 and stops at the emptied entry 2, so a ring of N yields at
    // most N - 1 lines.
    const size_t limit = count <= 0 ? m_entries.size() : std::min(size_t(count), m_entries.size());
    size_t index = m_current;
    int given = 0;
    for (size_t step = 0; step < limit; ++step) {
        const TraceEntry& entry = m_entries[index];
        if (entry[0] == '\0' || !give(entry))
            break;
        ++given;
        index = index == 0 ? m_entries.size() - 1 : index - 1;
    }
    return given;
}

int TraceTable::dump(int count, std::span<TraceEntry> array) const
{
    size_t filled = 0;
    return walkBack(count, [&](const TraceEntry& entry) {
        // Refusing the entry ends the walk without counting it, so the result equals the number of
        // array elements filled.
        if (filled == array.size())
            return false;
        array[filled++] = entry;
        return true;
    });
}

int TraceTable::dump(int count, std::FILE* file) const
{
    std::FILE* target = file != nullptr ? file : stderr;
    return walkBack(count, [&](const TraceEntry& entry) {
        std::fprintf(target, "%s\n", entry.data());
        return true;
    });
}

void TraceTable::setLevel(char letter, char taskCharacter)
{
    m_prefix = {'-', letter, taskCharacter, '-'};
    m_prefixUsed = m_prefix.size();
}

TraceState::TraceState(std::shared_ptr<TraceTable> table) : m_table(std::move(table)) {}

char TraceState::taskCharacter(int32_t taskNumber) const
{
    if (taskNumber == 0)
        return ' ';
    // The remainder of a negative number is negative in C++, so 64 is added before reducing again.
    // Task 10 gives 'A', 64 gives '0' and -1 gives '>'.
    const int32_t index = ((taskNumber % 64) + 64) % 64;
    return TaskAlphabet[size_t(index)];
}

std::shared_ptr<TraceTable> IGTCRE(int32_t length, std::string_view fileName)
{
    if (length <= 0) {
        // Without a length or a file there is nothing to record, and the null result means no
        // tracing. A file alone still needs a ring of one entry to format its lines in.
        if (fileName.empty())
            return nullptr;
        length = 1;
    }
    return TraceTable::make(length, fileName);
}

TraceState* IGTIN(std::shared_ptr<TraceTable> table)
{
    TaskContext* context = currentTaskContext();
    if (context == nullptr)
        return nullptr;
    try {
        context->trace = std::make_unique<TraceState>(std::move(table));
    } catch (const std::bad_alloc&) {
        // The failed allocation leaves the earlier state in place, so it is removed to keep the
        // context from tracing to an old table.
        context->trace.reset();
        return nullptr;
    }
    // Traces through the current context, so it must follow the assignment above.
    IGTRAC("IGTIN", "BEGIN TRACE TABLE");
    return context->trace.get();
}

void IGTRACV(const char* routine, const char* format, va_list values)
{
    TraceState* state = currentTraceState();
    if (state == nullptr || !state->tracing())
        return;
    // write consumes the argument list, so the caller must not read from values again and remains
    // responsible for va_end.
    state->table()->write(routine, format, values);
}

void IGTRAC(const char* routine, const char* format, ...)
{
    TraceState* state = currentTraceState();
    if (state == nullptr || !state->tracing())
        return;
    va_list values;
    va_start(values, format);
    state->table()->write(routine, format, values);
    va_end(values);
}

int IGTDMP(int count, std::span<TraceEntry> array)
{
    TraceState* state = currentTraceState();
    return state != nullptr && state->tracing() ? state->table()->dump(count, array) : 0;
}

int IGTDMP(int count, std::FILE* file)
{
    TraceState* state = currentTraceState();
    return state != nullptr && state->tracing() ? state->table()->dump(count, file) : 0;
}

void IGTLVL(char letter, int32_t taskNumber)
{
    TraceState* state = currentTraceState();
    if (state != nullptr && state->tracing())
        state->table()->setLevel(letter, state->taskCharacter(taskNumber));
}

void IGTEND()
{
    // The table itself, and a file it owns, lasts until the last shared_ptr to it is gone.
    if (TaskContext* context = currentTaskContext())
        context->trace.reset();
}

} // namespace qn
