/*
 * Turns diagnostics text into log lines and keeps them in a pair of files. startSession settles
 * both paths, switches logging on, rotates the pair and writes a fresh heading; append then splits
 * a text with logFileLines and adds the lines to file A. The file is opened and closed for each
 * write, so no handle stays open between calls. A changed folder takes effect with the next
 * startSession.
 */
#include "admin/frame/DiagnosticsLog.h"

#include "admin/frame/TerminalPrefs.h"

#include <cerrno>
#include <fstream>

namespace arkadmin {

namespace {

// The width of a log file line, as the file viewers of the support staff expect.
constexpr size_t s_lineWidth = 75;

// The end of a piece of at most `width` bytes that does not split a UTF-8 character.
size_t pieceEnd(std::string_view line, size_t start, size_t width)
{
    size_t end = start + width;
    if (end >= line.size())
        return line.size();
    // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx): with a
    // two-byte character at 74 and 75, a cut at 75 moves to 74 and the character opens the next
    // piece. Stopping at start + 1 keeps a piece from being empty, so the caller's loop ends even
    // on malformed bytes.
    while (end > start + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

platform::Result<void> writeLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                                  std::ios::openmode mode)
{
    std::ofstream file(path, mode);
    if (!file)
        return platform::Error::fromErrno(errno, "cannot open " + path.string());
    for (const std::string& line : lines)
        file << line << '\n';
    // Closing flushes the buffer, so a write that fails only then still shows in the test below.
    file.close();
    if (!file)
        return platform::Error::fromErrno(errno, "cannot write " + path.string());
    return {};
}

} // namespace

std::string timestampedLine(std::string_view text, DateTime now)
{
    if (text.empty())
        return {};
    const std::string stamp = dateTimeText(now) + "  ";
    if (text.starts_with("\r\n"))
        return "\r\n" + stamp + std::string(text.substr(2));
    return stamp + std::string(text);
}

std::vector<std::string> logFileLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() <= s_lineWidth) {
            lines.emplace_back(line);
        } else {
            for (size_t piece = 0; piece < line.size();) {
                const size_t pieceStop = pieceEnd(line, piece, s_lineWidth);
                lines.emplace_back(line.substr(piece, pieceStop - piece));
                piece = pieceStop;
            }
        }
        // A text that ends in a line break yields a last empty line: "a\n" gives "a" and "".
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

DiagnosticsLog::DiagnosticsLog(std::filesystem::path fallbackFolder) : m_fallbackFolder(std::move(fallbackFolder)) {}

std::filesystem::path DiagnosticsLog::folderFor(std::string_view logDir) const
{
    return logDir.empty() ? m_fallbackFolder : std::filesystem::path(logDir);
}

platform::Result<void> DiagnosticsLog::startSession(std::string_view logDir, DateTime now)
{
    const std::filesystem::path folder = folderFor(logDir);
    m_fileA = folder / kDiagnosticsFileA;
    m_fileB = folder / kDiagnosticsFileB;
    // Set before anything can fail, so that append goes on trying after an error.
    m_logging = true;

    std::error_code error;
    if (logDir.empty())
        std::filesystem::create_directories(folder, error);
    if (platform::Result<void> kept = rotateLogPair(m_fileA, m_fileB); !kept)
        return kept;
    return writeLines(m_fileA, {"Begin logging session: " + dateTimeText(now), ""}, std::ios::trunc);
}

platform::Result<void> DiagnosticsLog::append(std::string_view text) const
{
    if (!m_logging)
        return {};
    return writeLines(m_fileA, logFileLines(text), std::ios::app);
}

} // namespace arkadmin
