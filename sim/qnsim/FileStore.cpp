/*
 * Keeps the versions of named files in memory and, when a folder is set, a copy of each on disk.
 * Versions are shared as constant snapshots: a change puts a new object in place of the old, so a
 * reader's snapshot stays as it was. m_lock guards m_files; save, unlink and pick do not take it
 * themselves. load() reads back what save() writes and passes each attribute through
 * setFileAttribute, so the names and ranges there must agree with attributeLines.
 */
#include "sim/qnsim/FileStore.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qnsim {

namespace {

// First line of each file that save() writes; load() refuses a file that begins otherwise, so
// changing it makes existing stores unreadable.
constexpr std::string_view Magic = "qnsim file store 1";
constexpr std::string_view Months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// The flags are bits of one byte before each record: a deleted record with a key has 0x03. They
// are part of the file format.
constexpr uint8_t DeletedFlag = 0x01;
constexpr uint8_t KeyedFlag = 0x02;

// The whole text must be a number within the limits, both included. Empty text, a leading '+',
// trailing characters and overflow all give nullopt.
std::optional<long long> number(std::string_view text, long long lowest, long long highest)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// Empty text passes; a caller that needs a value tests for that itself. The cast keeps bytes from
// 0x80 up from counting as negative and so as control characters.
bool isWord(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == ',' || uint8_t(c) < 0x20; });
}

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return result;
}

// Bytes other than letters, digits and ". _ - $" as %XX; a leading '.' too, so that no name makes "." or "..".
std::string escaped(std::string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = uint8_t(text[i]);
        // Escaping keeps the formats readable: a value can hold no line feed or '=' that would
        // break an attribute line, and a name no '/' or ';' that would confuse its path. "A/B;C"
        // becomes "A%2FB%3BC".
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           ((c == '.' && i > 0) || c == '_' || c == '-' || c == '$');
        if (plain) {
            result.push_back(char(c));
        } else {
            // Room for '%', two hex digits and the closing null.
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            result += code;
        }
    }
    return result;
}

std::optional<std::string> unescaped(std::string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result.push_back(text[i]);
            continue;
        }
        // Two hex digits must follow the '%': "%41" gives "A", while "%4" at the end and "%4G" are
        // refused.
        unsigned value = 0;
        if (i + 2 >= text.size())
            return std::nullopt;
        const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (error != std::errc() || end != text.data() + i + 3)
            return std::nullopt;
        result.push_back(char(value));
        i += 2;
    }
    return result;
}

// Writes the lowest byte first: 300 in a width of 2 gives 0x2C 0x01. The value must fit the width,
// because higher bytes are dropped.
void appendLe(std::string& bytes, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xFF));
}

std::optional<uint64_t> takeLe(std::string_view& bytes, int width)
{
    if (bytes.size() < size_t(width))
        return std::nullopt;
    uint64_t value = 0;
    // Starts at the last byte, the highest one, so each shift makes room for the next lower. When
    // too few bytes are left, the view is given back unchanged.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[size_t(i)]);
    bytes.remove_prefix(size_t(width));
    return value;
}

// Every attribute as the store's files write it, in a fixed order.
std::vector<std::pair<std::string_view, std::string>> attributeLines(const FileAttributes& a)
{
    // Each name must be one that setFileAttribute knows, and each value one it accepts, or the
    // next load() stops with an error at that file. A check code that is not set is written as an
    // empty value, which resets it on reading.
    return {
        {"name", a.name},
        {"group", a.group},
        {"vset", a.volumeSet},
        {"fset", a.fileSet},
        {"type", a.text ? "text" : "binary"},
        {"organization", a.organization},
        {"key-length", std::to_string(a.keyLength)},
        {"min-length", std::to_string(a.minimumLength)},
        {"max-length", std::to_string(a.maximumLength)},
        {"attributes", std::to_string(a.recordAttributes)},
        {"edc", a.checkCode ? std::to_string(int(*a.checkCode)) : std::string()},
        {"revision", std::to_string(a.revision)},
        {"checkpoint", std::to_string(a.checkpoint)},
        {"limit", std::to_string(a.limit)},
        {"atf", std::to_string(a.atf)},
        {"accesses", std::to_string(a.accesses)},
        {"direct-rec", std::to_string(a.directRecords)},
        {"vtf", a.vtf},
        {"protection", a.protection},
        {"date", a.created},
        {"last-access", a.lastAccess},
        {"modified", a.modified},
        {"backup", a.backup},
        {"location", a.location},
        {"level", std::string(1, a.level)},
        {"descriptor", a.descriptor},
        {"extent-status", a.extentStatus},
        {"extent-mf", a.extentMf},
    };
}

platform::Error storeError(const std::string& path, std::string text)
{
    return platform::Error{EINVAL, path + ": " + std::move(text)};
}

} // namespace

// Accepts the form that currentStoreDate writes, with the month in capitals, or the word "none".
// Each field is tested alone, so the day's limit is 31 in every month.
bool isStoreDate(std::string_view text)
{
    if (text == "none")
        return true;
    // DD-MON-YYYY:HH:MM:SS
    if (text.size() != 20 || text[2] != '-' || text[6] != '-' || text[11] != ':' || text[14] != ':' || text[17] != ':')
        return false;
    const auto digits = [&](size_t at, size_t count, int highest) {
        // A minus sign in a field gives a value below the lowest, 0, or leaves too few digits to
        // matter to the fixed positions already tested.
        const auto value = number(text.substr(at, count), 0, highest);
        return value.has_value();
    };
    const std::string_view month = text.substr(3, 3);
    return digits(0, 2, 31) && std::find(std::begin(Months), std::end(Months), month) != std::end(Months) &&
           digits(7, 4, 9999) && digits(12, 2, 23) && digits(15, 2, 59) && digits(18, 2, 59);
}

std::string currentStoreDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    // tm_mon counts from 0 and so indexes Months directly, while tm_year counts from 1900. The
    // month is copied into a std::string because %s needs a closing null, which a string_view does
    // not promise.
    std::snprintf(text, sizeof text, "%02d-%s-%04d:%02d:%02d:%02d", local.tm_mday,
                  std::string(Months[local.tm_mon]).c_str(), local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

// Gives an empty string on success, otherwise the message for the user. A refused value leaves the
// attribute as it was, since each branch tests before it assigns. Names are matched exactly, in
// lower case.
std::string setFileAttribute(FileAttributes& a, std::string_view name, std::string_view value)
{
    const auto integer = [&](auto& target, long long lowest, long long highest) -> std::string {
        const auto parsed = number(value, lowest, highest);
        if (!parsed)
            return std::string(name) + " needs a number from " + std::to_string(lowest) + " to " +
                   std::to_string(highest);
        // The range is tested as long long before the value is narrowed to the field's own type,
        // so the limits passed in must fit that type.
        target = static_cast<std::remove_reference_t<decltype(target)>>(*parsed);
        return {};
    };
    const auto word = [&](std::string& target) -> std::string {
        if (!isWord(value))
            return std::string(name) + " must not hold blanks, commas or control characters";
        target = std::string(value);
        return {};
    };
    const auto date = [&](std::string& target) -> std::string {
        if (!isStoreDate(value))
            return std::string(name) + " needs a date DD-MON-YYYY:HH:MM:SS or none";
        target = std::string(value);
        return {};
    };
    constexpr long long Largest = 2147483647;

    if (name == "name") {
        if (value.empty() || value.size() > 56)
            return "name needs 1 to 56 characters";
        a.name = std::string(value);
        return {};
    }
    if (name == "group")
        return word(a.group);
    if (name == "vset")
        return word(a.volumeSet);
    if (name == "fset")
        return word(a.fileSet);
    if (name == "type") {
        if (value != "text" && value != "binary")
            return "type needs text or binary";
        a.text = value == "text";
        return {};
    }
    if (name == "organization") {
        if (value.empty() || !isWord(value))
            return "organization needs a word";
        a.organization = upper(value);
        return {};
    }
    if (name == "key-length")
        return integer(a.keyLength, 1, 254);
    if (name == "min-length")
        return integer(a.minimumLength, 0, Largest);
    if (name == "max-length")
        return integer(a.maximumLength, 0, Largest);
    if (name == "attributes")
        return integer(a.recordAttributes, 0, 255);
    if (name == "edc") {
        // Empty means that the file has no check code of its own; the listing then shows the
        // site's.
        if (value.empty()) {
            a.checkCode.reset();
            return {};
        }
        const auto parsed = number(value, 0, 2);
        if (!parsed)
            return "edc needs 0, 1 or 2";
        a.checkCode = checkCodeType(*parsed);
        return {};
    }
    if (name == "revision")
        return integer(a.revision, 0, Largest);
    if (name == "checkpoint")
        return integer(a.checkpoint, 0, 4294967295LL);
    if (name == "limit")
        return integer(a.limit, 0, Largest);
    if (name == "atf")
        return integer(a.atf, 0, 255);
    if (name == "accesses")
        return integer(a.accesses, 0, Largest);
    if (name == "direct-rec")
        return integer(a.directRecords, 0, Largest);
    if (name == "vtf") {
        const std::string mode = upper(value);
        // An empty mode is allowed and shows as NONE in the listing. The test and the stored value
        // both use the upper-case form.
        if (!mode.empty() && mode != "NOW" && mode != "NEXT" && mode != "DIRECT" && mode != "NEVER")
            return "vtf needs NOW, NEXT, DIRECT or NEVER";
        a.vtf = mode;
        return {};
    }
    if (name == "protection") {
        const std::string letters = upper(value);
        // Any mixture of the three letters passes, in any order, and so does an empty value; they
        // are stored in the order given.
        if (letters.find_first_not_of("RWD") != std::string::npos)
            return "protection needs the letters R, W and D";
        a.protection = letters;
        return {};
    }
    if (name == "date")
        return date(a.created);
    if (name == "last-access")
        return date(a.lastAccess);
    if (name == "modified")
        return date(a.modified);
    if (name == "backup")
        return date(a.backup);
    if (name == "location")
        return word(a.location);
    if (name == "level") {
        if (value.size() != 1 || std::string_view("FLSR").find(value[0]) == std::string_view::npos)
            return "level needs F, L, S or R";
        a.level = value[0];
        return {};
    }
    if (name == "descriptor" || name == "extent-status" || name == "extent-mf") {
        if (value.empty() || value.find(' ') != std::string_view::npos)
            return std::string(name) + " needs a value without blanks";
        (name == "descriptor"      ? a.descriptor
         : name == "extent-status" ? a.extentStatus
                                   : a.extentMf) = std::string(value);
        return {};
    }
    return "unknown file attribute \"" + std::string(name) + "\"";
}

uint64_t FileVersion::byteCount() const
{
    uint64_t total = 0;
    for (const StoredRecord& record : records)
        if (!record.deleted)
            total += record.data.size();
    return total;
}

size_t FileVersion::liveRecordCount() const
{
    return size_t(std::count_if(records.begin(), records.end(), [](const StoredRecord& r) { return !r.deleted; }));
}

// A declared maximum goes before the measured one. Without it the longest record counts, deleted
// ones included, cut to the largest int; a file without records gives 0.
int FileVersion::maximumRecordLength() const
{
    if (attributes.maximumLength > 0)
        return attributes.maximumLength;
    size_t longest = 0;
    for (const StoredRecord& record : records)
        longest = std::max(longest, record.data.size());
    return int(std::min<size_t>(longest, 2147483647));
}

FileStore::FileStore(std::string folder) : m_folder(std::move(folder)) {}

// Name "A/B" with version 3 gives "A%2FB;3" in the folder. Escaping removes ';' from the name, so
// the one before the number is the last in the file name, where load() looks for it.
std::string FileStore::pathOf(std::string_view name, int version) const
{
    return m_folder + "/" + escaped(name) + ";" + std::to_string(version);
}

// Writes the magic line, one NAME=value line per attribute, an empty line, then the records. It
// does not lock; add, update and replaceFiles call it with m_lock held, which also keeps two
// writers off the same temporary file.
platform::Result<void> FileStore::save(const FileVersion& version) const
{
    if (m_folder.empty())
        return {};
    std::string bytes(Magic);
    bytes += '\n';
    for (const auto& [name, value] : attributeLines(version.attributes))
        bytes += std::string(name) + "=" + escaped(value) + "\n";
    bytes += '\n';
    for (const StoredRecord& record : version.records) {
        bytes.push_back(char((record.deleted ? DeletedFlag : 0) | (record.key ? KeyedFlag : 0)));
        if (record.key) {
            // The length comes before the bytes because keys and data are written raw and may hold
            // any byte, line feeds included. A record without a key has no key length either, as
            // its flag tells.
            appendLe(bytes, record.key->size(), 2);
            bytes += *record.key;
        }
        appendLe(bytes, record.data.size(), 4);
        bytes += record.data;
    }
    const std::string path = pathOf(version.attributes.name, version.version);
    const std::string temporary = path + ".tmp";
    {
        // The new content goes to a temporary file first, so a failed write leaves the earlier
        // copy as it was. The inner block closes the stream before the rename.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        // Buffered data can fail as late as the flush, so the test waits until here; a file that
        // could not be opened shows here too.
        if (!file.flush())
            return platform::Error::fromErrno(errno, "write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        return platform::Error::fromErrno(errno, "rename " + temporary);
    return {};
}

void FileStore::unlink(const FileVersion& version) const
{
    if (!m_folder.empty())
        std::remove(pathOf(version.attributes.name, version.version).c_str());
}

// Reads every version into a local list first and takes the lock only at the end, so a bad file
// leaves the store in memory unchanged. The versions are added to those already held, so it
// belongs at the start, on an empty store.
platform::Result<void> FileStore::load()
{
    if (m_folder.empty())
        return {};
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error)
        return platform::Error{error.value(), "create " + m_folder + ": " + error.message()};
    std::vector<FileVersion> loaded;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
        const std::string fileName = entry.path().filename().string();
        const size_t separator = fileName.rfind(';');
        if (!entry.is_regular_file() || separator == std::string::npos)
            continue;
        // The number must fill the rest of the file name: "A;3" gives 3, while "A;3.tmp", left by
        // a write that was cut off, is passed over.
        const auto versionNumber = number(std::string_view(fileName).substr(separator + 1), 1, 2147483647);
        if (!versionNumber)
            continue; // a temporary or a file of somebody else's
        const std::string path = entry.path().string();
        std::ifstream file(path, std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        const std::string bytes = content.str();
        // A view into bytes that shrinks from the front as the parts are read; what is kept is
        // copied out of it.
        std::string_view rest = bytes;

        FileVersion version;
        version.version = int(*versionNumber);
        const auto takeLine = [&rest]() -> std::optional<std::string_view> {
            // A line counts only with its line feed, so a file cut off within its attributes gives
            // nullopt and is reported.
            const size_t end = rest.find('\n');
            if (end == std::string_view::npos)
                return std::nullopt;
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end + 1);
            return line;
        };
        // An empty file gives nullopt, which also differs from Magic.
        if (takeLine() != Magic)
            return storeError(path, "not a file of the store");
        for (;;) {
            const auto line = takeLine();
            if (!line)
                return storeError(path, "attributes without their end");
            if (line->empty())
                break;
            // The value starts after the first '='. A line without one gets no value and is
            // refused together with a bad escape.
            const size_t equals = line->find('=');
            const auto value = equals == std::string_view::npos ? std::nullopt : unescaped(line->substr(equals + 1));
            if (!value)
                return storeError(path, "bad attribute line");
            if (std::string problem = setFileAttribute(version.attributes, line->substr(0, equals), *value);
                !problem.empty())
                return storeError(path, problem);
        }
        // The name in memory comes from the attributes, the version number from the file's name on
        // disk. Without a name the version would have no key in m_files.
        if (version.attributes.name.empty())
            return storeError(path, "no file name");
        // No record count is stored: records follow one another until the bytes run out, and one
        // that ends early is an error.
        while (!rest.empty()) {
            StoredRecord record;
            const uint8_t flags = uint8_t(rest.front());
            rest.remove_prefix(1);
            record.deleted = (flags & DeletedFlag) != 0;
            if ((flags & KeyedFlag) != 0) {
                const auto keyLength = takeLe(rest, 2);
                if (!keyLength || rest.size() < *keyLength)
                    return storeError(path, "record key cut short");
                record.key = std::string(rest.substr(0, *keyLength));
                rest.remove_prefix(*keyLength);
            }
            const auto length = takeLe(rest, 4);
            // The stated length is held against the bytes left before anything is taken, so a
            // damaged length cannot read past the end.
            if (!length || rest.size() < *length)
                return storeError(path, "record cut short");
            record.data = std::string(rest.substr(0, *length));
            rest.remove_prefix(*length);
            version.records.push_back(std::move(record));
        }
        loaded.push_back(std::move(version));
    }
    // A folder that cannot be opened makes the loop run zero times, so its error is looked at
    // after the loop.
    if (error)
        return platform::Error{error.value(), "read " + m_folder + ": " + error.message()};

    std::lock_guard lock(m_lock);
    for (FileVersion& version : loaded) {
        Versions& versions = m_files[version.attributes.name];
        versions.push_back(std::make_shared<const FileVersion>(std::move(version)));
    }
    // The folder lists its files in no certain order. Ascending versions are an invariant of the
    // store: pick() and the numbering of new versions take back() as the newest.
    for (auto& [name, versions] : m_files)
        std::sort(versions.begin(), versions.end(),
                  [](const FileSnapshot& a, const FileSnapshot& b) { return a->version < b->version; });
    return {};
}

platform::Result<void> FileStore::replaceFiles(std::vector<FileVersion> versions)
{
    std::lock_guard lock(m_lock);
    // All old versions go before any new one is added. In a single pass, the second of two given
    // versions of one name would delete the first; this way they become 1 and 2.
    for (const FileVersion& version : versions) {
        const auto found = m_files.find(version.attributes.name);
        if (found == m_files.end())
            continue;
        for (const FileSnapshot& old : found->second)
            unlink(*old);
        m_files.erase(found);
    }
    for (FileVersion& version : versions) {
        Versions& existing = m_files[version.attributes.name];
        version.version = existing.empty() ? 1 : existing.back()->version + 1;
        HG_TRY(save(version));
        existing.push_back(std::make_shared<const FileVersion>(std::move(version)));
    }
    return {};
}

// With versions 3, 5 and 6 held, 0 gives 6, -1 gives 5 (index 3 - 1 - 1 = 1), -3 gives nothing,
// and 5 gives version 5 itself. Negative numbers count places in the list, so gaps in the
// numbering do not matter.
FileSnapshot FileStore::pick(const Versions& versions, int version)
{
    if (versions.empty())
        return nullptr;
    if (version == 0)
        return versions.back();
    if (version < 0) {
        // Computed as long long so that a very large negative version gives a negative index
        // instead of overflowing.
        const long long index = static_cast<long long>(versions.size()) - 1 + version;
        return index >= 0 ? versions[size_t(index)] : nullptr;
    }
    const auto found = std::find_if(versions.begin(), versions.end(),
                                    [&](const FileSnapshot& snapshot) { return snapshot->version == version; });
    return found == versions.end() ? nullptr : *found;
}

// The snapshot shares ownership, so it stays valid and unchanged after the lock is released, even
// when the version is updated or removed.
FileSnapshot FileStore::find(std::string_view name, int version) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_files.find(name);
    return found == m_files.end() ? nullptr : pick(found->second, version);
}

platform::Result<int> FileStore::add(FileVersion version)
{
    std::lock_guard lock(m_lock);
    Versions& existing = m_files[version.attributes.name];
    // One above the newest, not the count: after 3 and 5 comes 6. When the newest has been
    // removed, its number is given out again.
    version.version = existing.empty() ? 1 : existing.back()->version + 1;
    if (auto saved = save(version); !saved) {
        // Looking the name up with [] has created an entry; if the save fails it must go again, or
        // names() would list a file without versions.
        if (existing.empty())
            m_files.erase(version.attributes.name);
        return saved.error();
    }
    // Taken before the move below, which gives the version away.
    const int number = version.version;
    existing.push_back(std::make_shared<const FileVersion>(std::move(version)));
    return number;
}

// Replaces the version with the same name and number. If it is no longer there nothing is written
// and the call still succeeds, so an update that arrives after a removal does not bring the file
// back.
platform::Result<void> FileStore::update(FileVersion version)
{
    std::lock_guard lock(m_lock);
    const auto found = m_files.find(version.attributes.name);
    if (found == m_files.end())
        return {};
    for (FileSnapshot& snapshot : found->second) {
        if (snapshot->version == version.version) {
            // Disk first, then memory; holders of the old snapshot keep the old content.
            HG_TRY(save(version));
            snapshot = std::make_shared<const FileVersion>(std::move(version));
            break;
        }
    }
    return {};
}

platform::Result<bool> FileStore::remove(std::string_view name, int version)
{
    std::lock_guard lock(m_lock);
    const auto found = m_files.find(name);
    if (found == m_files.end())
        return false;
    // A copy of the pointer, which keeps the version alive while its entry is erased and is what
    // erase compares with.
    const FileSnapshot target = pick(found->second, version);
    if (!target)
        return false;
    unlink(*target);
    std::erase(found->second, target);
    // A name without versions is dropped, so names() does not list it and the next add() starts
    // again at 1.
    if (found->second.empty())
        m_files.erase(found);
    return true;
}

std::vector<FileSnapshot> FileStore::all() const
{
    std::lock_guard lock(m_lock);
    std::vector<FileSnapshot> result;
    // Versions of one name stay next to each other, oldest first; listFiles relies on that. The
    // pointers are copied, not the files, so the lock is held briefly even for large contents.
    for (const auto& [name, versions] : m_files)
        result.insert(result.end(), versions.begin(), versions.end());
    return result;
}

std::vector<std::string> FileStore::names() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::string> result;
    for (const auto& [name, versions] : m_files)
        result.push_back(name);
    return result;
}

} // namespace qnsim
