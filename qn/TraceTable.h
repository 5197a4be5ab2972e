// The trace of a session: a ring of fixed 100-byte entries in memory, made once when the session starts, with an
// optional trace file. Every routine of the library writes to it through IGTRAC, which acts on the trace state of
// the task running in this thread and does nothing when that task traces nothing. Writing an entry allocates
// nothing.
//
// An entry is the local time "hh:mm:ss", ".00", the line prefix (1 or 4 characters: the level marker), the routine
// name cut or blank-padded to 8 characters, then the text; at most 99 characters (a longer one ends in '+').
//
// Threading: a table belongs to one session, so to one thread at a time; the trace files "-o" and "-" share the
// process's standard streams.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace qn {

inline constexpr size_t TraceEntrySize = 100;
using TraceEntry = std::array<char, TraceEntrySize>; // NUL-terminated, zero-filled to the end

enum class TraceFileKind
{
    None,
    StandardOutput, //!< "-o"
    StandardError,  //!< "-" alone or followed by anything but "o" or "t"
    OwnFile,        //!< a named file, or "-t": a new file under a name nobody can predict
};

class TraceTable
{
public:
    //! A table of entryCount entries (at least 1) and its file; null when there is no memory for it.
    static std::shared_ptr<TraceTable> make(int32_t entryCount, std::string_view fileName);
    ~TraceTable();
    TraceTable(const TraceTable&) = delete;
    TraceTable& operator=(const TraceTable&) = delete;

    size_t size() const { return m_entries.size(); }
    TraceFileKind fileKind() const { return m_fileKind; }
    //! The file an OwnFile table writes to (for "-t", the name that was made).
    const std::filesystem::path& filePath() const { return m_filePath; }

    //! Writes one entry (and its line to the file): routine null means none given.
    void write(const char* routine, const char* format, va_list values);
    //! Up to count entries (0: all), newest first, into the array; the number given.
    int dump(int count, std::span<TraceEntry> array) const;
    //! The same, each entry as one line to the file (standard error when null).
    int dump(int count, std::FILE* file) const;
    //! The 4-character prefix: '-', the letter, the task character, '-'.
    void setLevel(char letter, char taskCharacter);

private:
    TraceTable() = default;
    template <typename Give> int walkBack(int count, Give give) const;

    std::vector<TraceEntry> m_entries;
    size_t m_current = 0;
    std::FILE* m_file = nullptr;
    TraceFileKind m_fileKind = TraceFileKind::None;
    std::filesystem::path m_filePath;
    std::array<char, 4> m_prefix{'-', ' ', ' ', '-'};
    size_t m_prefixUsed = 1;
};

//! The trace state of one task (and one of the dispatcher): the session's table, or none.
class TraceState
{
public:
    explicit TraceState(std::shared_ptr<TraceTable> table);
    bool tracing() const { return m_table != nullptr; }
    TraceTable* table() const { return m_table.get(); }
    const std::shared_ptr<TraceTable>& sharedTable() const { return m_table; }
    //! The character that names task number n in a level marker: '0'-'9', 'A'-'Z', 'a'-'z', '<', '>' (n mod 64).
    char taskCharacter(int32_t taskNumber) const;

private:
    std::shared_ptr<TraceTable> m_table;
};

//! Makes the trace table of a session: length entries, or none when length is 0 and there is no file name (then
//! the session traces nothing); a file name with length 0 gives one entry, which only feeds the file.
std::shared_ptr<TraceTable> IGTCRE(int32_t length, std::string_view fileName);
//! Makes the running task's trace state in the thread's trace slot and traces "BEGIN TRACE TABLE"; null (the slot
//! stays empty) when there is no memory.
TraceState* IGTIN(std::shared_ptr<TraceTable> table);
//! The trace writer: one entry with the routine name and the formatted text.
void IGTRAC(const char* routine, const char* format, ...) __attribute__((format(printf, 2, 3)));
//! The trace writer with the values as a va_list: the form every link gets as its trace routine.
void IGTRACV(const char* routine, const char* format, va_list values);
//! Up to count entries (0: all) of the running task's table into the array, newest first; 0 when not tracing.
int IGTDMP(int count, std::span<TraceEntry> array);
//! The same as lines to the file (standard error when null).
int IGTDMP(int count, std::FILE* file = nullptr);
//! Sets the line prefix: 'C' before a command-link task, 'D' with its number before a data task, 'S' after.
void IGTLVL(char letter, int32_t taskNumber);
//! Ends the running task's trace state; the table and its file go with the last state that refers to it.
void IGTEND();

} // namespace qn
