#include "reports/actlog/TALogReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace actlog {

namespace {

// Large enough that a scan costs one read per many records, small enough to keep nothing but the current parts.
constexpr size_t AheadSize = 64 * 1024;

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

TALogReader::TALogReader(const std::filesystem::path& fileName)
{
    // Other programs may go on writing the file; the size taken here bounds what this reader reads.
    m_file = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status
    {
    };
    if (m_file >= 0 && (::fstat(m_file, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(m_file);
        m_file = -1;
    }
    if (m_file >= 0)
        m_size = status.st_size;
    m_window[WindowSize] = '\0';
}

TALogReader::~TALogReader()
{
    restoreGuard();
    if (m_file >= 0)
        ::close(m_file);
}

void TALogReader::restoreGuard()
{
    if (m_guard != nullptr)
        *m_guard = m_guardByte;
    m_guard = nullptr;
}

size_t TALogReader::fill(int64_t position)
{
    restoreGuard();
    m_view = m_window.data();
    if (m_file < 0 || position < 0 || position >= m_size) {
        std::memset(m_window.data(), 0, WindowSize);
        return 0;
    }
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(WindowSize, m_size - position));
    // With the byte after the window in the buffer too, the window can be read in place.
    const size_t needed = wanted + (position + static_cast<int64_t>(wanted) < m_size ? 1 : 0);
    const bool inside =
        position >= m_aheadStart && static_cast<uint64_t>(position - m_aheadStart) + needed <= m_aheadLength;
    if (!inside) {
        m_ahead.resize(AheadSize);
        const size_t length = static_cast<size_t>(std::min<int64_t>(AheadSize, m_size - position));
        size_t got = 0;
        while (got < length) {
            const ssize_t count = ::pread(m_file, m_ahead.data() + got, length - got, position + got);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            got += static_cast<size_t>(count);
        }
        m_aheadStart = position;
        m_aheadLength = got;
    }
    const size_t offset = static_cast<size_t>(position - m_aheadStart);
    const size_t available = std::min(wanted, m_aheadLength - offset);
    if (available == WindowSize && offset + WindowSize < m_aheadLength) {
        // A full window with a byte after it: that byte stands in for the window's NUL until the next part.
        m_guard = m_ahead.data() + offset + WindowSize;
        m_guardByte = *m_guard;
        *m_guard = '\0';
        m_view = m_ahead.data() + offset;
        return available;
    }
    // Past the file's end the window reads as NULs, never as an earlier part's bytes.
    std::memcpy(m_window.data(), m_ahead.data() + offset, available);
    std::memset(m_window.data() + available, 0, WindowSize - available);
    return available;
}

void TALogReader::BeginRecord()
{
    if (m_file < 0)
        return;
    m_recStart = m_position;
    m_filled = fill(m_position);
    m_cursor = 0;
}

std::string_view TALogReader::ReadField()
{
    if (m_file < 0 || m_cursor >= WindowSize)
        return {};
    const char* start = m_view + m_cursor;
    const size_t length = std::strlen(start); // the NUL after the window ends every field
    m_cursor += length + 1;
    while (m_cursor < WindowSize && isLineEnd(m_view[m_cursor]))
        ++m_cursor;
    return std::string_view(start, length);
}

void TALogReader::EndRecord()
{
    if (m_file < 0)
        return;
    // A field cut by the window's end has consumed the whole window, and a part cut by the file's end every byte
    // the file had: the next part starts right after those bytes.
    const size_t consumed = std::min(m_cursor, m_filled);
    m_position = m_recStart + static_cast<int64_t>(consumed);
    m_nextPos = m_position;
}

void TALogReader::SeekTo(int64_t position)
{
    if (m_file < 0)
        return;
    m_position = position;
    m_nextPos = position;
}

bool TALogReader::AtEnd() const
{
    return m_file < 0 || m_position >= m_size;
}

} // namespace actlog
