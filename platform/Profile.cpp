#include "platform/Profile.h"

#include "platform/AtomicFile.h"
#include "platform/InstallFolder.h"
#include "platform/TrimmedText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool equalNoCase(std::string_view left, std::string_view right)
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

//! One INI file as lines, so that a write changes only the lines it must and keeps comments and layout.
struct ProfileText
{
    std::vector<std::string> lines;
    std::string lineEnd = "\n"; // a file written with CR LF keeps them

    static ProfileText parse(std::string_view content);
    std::string text() const;
};

ProfileText ProfileText::parse(std::string_view content)
{
    ProfileText result;
    if (content.find("\r\n") != std::string_view::npos)
        result.lineEnd = "\r\n";
    while (!content.empty()) {
        const size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        result.lines.emplace_back(line);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    }
    return result;
}

std::string ProfileText::text() const
{
    std::string result;
    for (const std::string& line : lines)
        result += line + lineEnd;
    return result;
}

//! The section a line opens: "[name]", the name running to ']' or the end of the line.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    line = trimmed(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    return trimmed(line.substr(0, line.find(']')));
}

struct KeyLine
{
    std::string_view key;
    std::string_view value;
};

//! The key and value of a "key=value" line; comments (';') and lines without '=' hold none.
std::optional<KeyLine> keyOf(std::string_view line)
{
    line = trimmed(line);
    const size_t equals = line.find('=');
    if (line.empty() || line.front() == ';' || line.front() == '[' || equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = trimmed(line.substr(0, equals));
    if (key.empty())
        return std::nullopt;
    return KeyLine{key, trimmed(line.substr(equals + 1))};
}

//! The lines of one section: [header, end). The header is npos when the section is missing.
struct SectionRange
{
    size_t header = std::string::npos;
    size_t end = std::string::npos;
    bool found() const { return header != std::string::npos; }
};

SectionRange findSection(const std::vector<std::string>& lines, std::string_view section, size_t from = 0)
{
    SectionRange range;
    for (size_t index = from; index < lines.size(); ++index) {
        const auto name = sectionOf(lines[index]);
        if (!name)
            continue;
        if (range.found()) {
            range.end = index;
            return range;
        }
        if (equalNoCase(*name, section))
            range.header = index;
    }
    if (range.found())
        range.end = lines.size();
    return range;
}

std::optional<size_t> findKey(const std::vector<std::string>& lines, SectionRange range, std::string_view key)
{
    for (size_t index = range.header + 1; index < range.end; ++index)
        if (const auto found = keyOf(lines[index]); found && equalNoCase(found->key, key))
            return index;
    return std::nullopt;
}

//! The file of a profile path as it exists on disk (its name matched without regard to case).
std::filesystem::path resolved(const std::filesystem::path& file)
{
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    return findFileNoCase(folder, file.filename().string());
}

ProfileText load(const std::filesystem::path& file)
{
    auto content = detail::readWholeFile(file);
    return ProfileText::parse(content.ok() ? std::string_view(*content) : std::string_view());
}

//! Holds the folder's advisory lock for one read-modify-write. The file itself is replaced by rename, so the lock
//! cannot live on it.
class FolderLock
{
public:
    explicit FolderLock(const std::filesystem::path& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) < 0 && errno == EINTR) {
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool hasLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// What cannot be written so that it reads back as the same section and key.
bool writable(std::string_view section, std::string_view key)
{
    if (hasLineBreakOrNul(section) || hasLineBreakOrNul(key))
        return false;
    if (trimmed(section).empty() || section.find(']') != std::string_view::npos)
        return false;
    const std::string_view bareKey = trimmed(key);
    return !bareKey.empty() && key.find('=') == std::string_view::npos && bareKey.front() != ';' &&
           bareKey.front() != '[';
}

// A rewritten file keeps its mode; a new one holds nothing secret (host names and ports).
mode_t modeFor(const std::filesystem::path& file)
{
    struct stat status
    {
    };
    if (::stat(file.c_str(), &status) == 0)
        return status.st_mode & 07777;
    return 0644;
}

// Applies one change to the file under the folder's lock; unchanged text is not rewritten.
template <typename Change> bool rewrite(const std::filesystem::path& path, Change change)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    FolderLock lock(folder);
    if (!lock.held())
        return false;
    const std::filesystem::path file = resolved(path);
    ProfileText profile = load(file);
    if (!change(profile.lines))
        return true;
    return detail::writeFileAtomically(file, profile.text(), modeFor(file), detail::ExistingFile::Replace).ok();
}

} // namespace

std::filesystem::path findFileNoCase(const std::filesystem::path& folder, std::string_view name)
{
    const std::filesystem::path exact = folder / name;
    std::error_code error;
    if (std::filesystem::exists(exact, error))
        return exact;
    // Several spellings may exist; taking the first in name order keeps every process on the same one.
    std::optional<std::filesystem::path> best;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string candidate = entry.path().filename().string();
        if (equalNoCase(candidate, name) && (!best || candidate < best->filename().string()))
            best = entry.path();
    }
    return best.value_or(exact);
}

std::filesystem::path quorvaneIniPath()
{
    return findFileNoCase(installationFolder(), "QUORVANE.INI");
}

std::string readProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view fallback)
{
    const ProfileText profile = load(resolved(file));
    const SectionRange range = findSection(profile.lines, section);
    if (!range.found())
        return std::string(fallback);
    const auto index = findKey(profile.lines, range, key);
    if (!index)
        return std::string(fallback);
    return std::string(keyOf(profile.lines[*index])->value);
}

std::vector<std::string> readProfileKeys(const std::filesystem::path& file, std::string_view section)
{
    const ProfileText profile = load(resolved(file));
    const SectionRange range = findSection(profile.lines, section);
    std::vector<std::string> keys;
    if (!range.found())
        return keys;
    for (size_t index = range.header + 1; index < range.end; ++index) {
        const auto found = keyOf(profile.lines[index]);
        if (!found)
            continue;
        // A repeated key reads as its first line, so it is listed once.
        const bool seen =
            std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return equalNoCase(k, found->key); });
        if (!seen)
            keys.emplace_back(found->key);
    }
    return keys;
}

std::vector<std::string> readProfileSections(const std::filesystem::path& file)
{
    const ProfileText profile = load(resolved(file));
    std::vector<std::string> sections;
    for (const std::string& line : profile.lines) {
        const auto name = sectionOf(line);
        if (!name)
            continue;
        const bool seen =
            std::any_of(sections.begin(), sections.end(), [&](const std::string& s) { return equalNoCase(s, *name); });
        if (!seen)
            sections.emplace_back(*name);
    }
    return sections;
}

namespace {

//! Sets or deletes one key line of a section; false when nothing changed.
bool setKeyLine(std::vector<std::string>& lines, std::string_view section, std::string_view key,
                std::optional<std::string_view> value)
{
    const SectionRange range = findSection(lines, section);
    const auto index = range.found() ? findKey(lines, range, key) : std::nullopt;
    if (!value) {
        if (index)
            lines.erase(lines.begin() + std::ptrdiff_t(*index));
        return index.has_value();
    }
    if (index) {
        // The key keeps the spelling it has in the file.
        lines[*index] = std::string(keyOf(lines[*index])->key) + "=" + std::string(*value);
        return true;
    }
    const std::string line = std::string(key) + "=" + std::string(*value);
    if (!range.found()) {
        if (!lines.empty() && !trimmed(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(line);
        return true;
    }
    // After the section's last non-blank line, so the blank line before the next section stays.
    size_t insertAt = range.end;
    while (insertAt > range.header + 1 && trimmed(lines[insertAt - 1]).empty())
        --insertAt;
    lines.insert(lines.begin() + std::ptrdiff_t(insertAt), line);
    return true;
}

} // namespace

bool writeProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::optional<std::string_view> value)
{
    if (!writable(section, key) || (value && hasLineBreakOrNul(*value)))
        return false;
    section = trimmed(section);
    key = trimmed(key);
    return rewrite(file, [&](std::vector<std::string>& lines) { return setKeyLine(lines, section, key, value); });
}

bool writeProfileSection(const std::filesystem::path& file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [key, value] : values)
        if (!writable(section, key) || hasLineBreakOrNul(value))
            return false;
    section = trimmed(section);
    return rewrite(file, [&](std::vector<std::string>& lines) {
        bool changed = false;
        for (const auto& [key, value] : values)
            changed = setKeyLine(lines, section, trimmed(key), value) || changed;
        return changed;
    });
}

bool deleteProfileSection(const std::filesystem::path& file, std::string_view section)
{
    if (hasLineBreakOrNul(section))
        return false;
    section = trimmed(section);
    return rewrite(file, [&](std::vector<std::string>& lines) {
        bool changed = false;
        // Every copy of the section goes, so that no older copy shows up in its place.
        for (SectionRange range = findSection(lines, section); range.found(); range = findSection(lines, section)) {
            lines.erase(lines.begin() + std::ptrdiff_t(range.header), lines.begin() + std::ptrdiff_t(range.end));
            changed = true;
        }
        return changed;
    });
}

} // namespace platform
