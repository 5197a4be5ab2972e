// The field reader over one activity-log file. Each record part is read into a window of 1024 bytes followed by a
// NUL that is never overwritten, so a field that runs into the window's end stops there; fields are taken from
// the window one by one, and the end of a part sets the file position just after the bytes it consumed.
//
// Reading goes through a larger buffer ahead of the window; the window holds exactly the bytes a 1024-byte read
// at the part's start would give, and past the file's end (the size taken at the open) it holds NULs. Where the
// buffer holds the whole window and the byte after it, the window is read in place, that byte replaced by the
// NUL until the next part is read.
//
// A file that cannot be opened gives a reader without a file: every operation quietly does nothing, fields read
// as empty texts and AtEnd is true. Positions are 64-bit. Threading: one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace actlog {

class TALogReader
{
public:
    static constexpr size_t WindowSize = 1024;

    explicit TALogReader(const std::filesystem::path& fileName);
    ~TALogReader();
    TALogReader(const TALogReader&) = delete;
    TALogReader& operator=(const TALogReader&) = delete;

    bool hasFile() const { return m_file >= 0; }

    //! Reads the part at the current position into the window.
    void BeginRecord();
    //! The next field of the window (valid until the next BeginRecord), then skips the CR and LF bytes after it.
    std::string_view ReadField();
    //! Moves the file position just after the bytes the part consumed.
    void EndRecord();
    void SeekTo(int64_t position);
    bool AtEnd() const;

    size_t Cursor() const { return m_cursor; }
    int64_t RecStart() const { return m_recStart; }
    int64_t NextPos() const { return m_nextPos; }
    int64_t Size() const { return m_size; }

private:
    //! Makes the window the file bytes from `position` on; the count of file bytes in it.
    size_t fill(int64_t position);
    void restoreGuard();

    int m_file = -1;
    int64_t m_size = 0;
    int64_t m_position = 0; //!< where the next part starts
    int64_t m_recStart = 0;
    int64_t m_nextPos = 0;
    size_t m_cursor = 0;
    size_t m_filled = 0;                         //!< file bytes in the window; the rest reads as NULs
    std::array<char, WindowSize + 1> m_window{}; //!< the window where it cannot be read in place
    const char* m_view = m_window.data();        //!< the current window: WindowSize bytes and a NUL
    char* m_guard = nullptr;                     //!< the buffer byte holding the window's NUL meanwhile
    char m_guardByte = 0;                        //!< what that byte holds in the file

    std::vector<char> m_ahead; //!< file bytes from m_aheadStart on
    int64_t m_aheadStart = 0;
    size_t m_aheadLength = 0;
};

} // namespace actlog
