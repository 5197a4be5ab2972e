/*
 * Finds a section by walking from the ELF header to the section header table, from there to the
 * table of section names, and then through the headers until a name matches. File reads at
 * explicit offsets, so no read depends on an earlier one's position, and Fields hides the byte
 * order and word size once the header has told them. Each size taken from the file is compared
 * with the file's length before it reaches File::read, which allocates that much at once. Every
 * failure ends in std::nullopt, without saying which step failed.
 */
#include "shell/shared/ElfSection.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hgshared {

namespace {

constexpr unsigned char ElfMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr int ElfClass32 = 1;
constexpr int ElfClass64 = 2;
constexpr int ElfDataLittle = 1;
constexpr int ElfDataBig = 2;
// A section of this type states a size but has no bytes in the file, so its offset and size must
// not be used for reading.
constexpr uint32_t SectionTypeNoBits = 8;
constexpr uint32_t SectionIndexExtended = 0xFFFF;
// More sections than any of our binaries has; bounds the header table read for a damaged file.
constexpr uint64_t MaxSectionCount = 1u << 20;
// 16 MiB; limits the memory used for names even when the file really is that large.
constexpr uint64_t MaxNameTableSize = 16u << 20;

class File
{
public:
    explicit File(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns the descriptor; a copy would close the same number a second time, perhaps
    // after it was given to another file.
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    std::optional<uint64_t> size() const
    {
        struct stat status
        {
        };
        // Only a regular file has a length that the later range checks can rely on; a directory or
        // a device gives nothing.
        if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode))
            return std::nullopt;
        return static_cast<uint64_t>(status.st_size);
    }

    //! Exactly `length` bytes at `offset`, or nothing.
    std::optional<std::vector<unsigned char>> read(uint64_t offset, uint64_t length) const
    {
        // The buffer is allocated before anything is read, so callers must have checked the
        // length. A length of 0 gives an empty vector, not std::nullopt.
        std::vector<unsigned char> bytes(length);
        size_t done = 0;
        while (done < length) {
            // pread may return fewer bytes than asked for, so the loop continues behind those
            // already stored.
            const ssize_t got = ::pread(m_fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            // 0 means the end of the file, for example when it was shortened after its size was
            // taken.
            if (got <= 0)
                return std::nullopt;
            done += static_cast<size_t>(got);
        }
        return bytes;
    }

private:
    int m_fd;
};

// Fields of the file in the file's own byte order and word size.
class Fields
{
public:
    Fields(bool bigEndian, bool wide) : m_bigEndian(bigEndian), m_wide(wide) {}

    bool wide() const { return m_wide; }

    // Collects the bytes from the most significant down: the little-endian bytes 34 12 (hex) are
    // read in the order 12, 34 and give 0x1234. There is no range check, so offset + width must
    // lie within the bytes, and width may be at most 8.
    uint64_t unsignedAt(const std::vector<unsigned char>& bytes, size_t offset, size_t width) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            const size_t index = m_bigEndian ? offset + i : offset + width - 1 - i;
            value = (value << 8) | bytes[index];
        }
        return value;
    }
    //! A word: 8 bytes in a 64-bit file, 4 in a 32-bit one.
    uint64_t wordAt(const std::vector<unsigned char>& bytes, size_t offset) const
    {
        return unsignedAt(bytes, offset, m_wide ? 8 : 4);
    }

private:
    bool m_bigEndian;
    bool m_wide;
};

struct SectionHeader
{
    // An offset into the name table, not the name itself.
    uint32_t name = 0;
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t link = 0;
};

// Needs a complete header at the offset; readElfSection ensures this by refusing entries shorter
// than 64 or 40 bytes.
SectionHeader sectionAt(const Fields& fields, const std::vector<unsigned char>& table, size_t offset)
{
    SectionHeader header;
    header.name = static_cast<uint32_t>(fields.unsignedAt(table, offset, 4));
    header.type = static_cast<uint32_t>(fields.unsignedAt(table, offset + 4, 4));
    // Flags and address come before these fields and are 8 bytes each in a 64-bit file but 4 in a
    // 32-bit one, which moves the offset field from 16 to 24.
    if (fields.wide()) {
        header.offset = fields.wordAt(table, offset + 24);
        header.size = fields.wordAt(table, offset + 32);
        header.link = static_cast<uint32_t>(fields.unsignedAt(table, offset + 40, 4));
    } else {
        header.offset = fields.wordAt(table, offset + 16);
        header.size = fields.wordAt(table, offset + 20);
        header.link = static_cast<uint32_t>(fields.unsignedAt(table, offset + 24, 4));
    }
    return header;
}

bool fitsIn(uint64_t offset, uint64_t size, uint64_t fileSize)
{
    // Subtracts instead of adding, because offset + size could wrap: offset 90 and size 2^64 - 1
    // would add up to 89 and pass for a file of 100 bytes. The first test keeps the subtraction
    // from going below zero.
    return offset <= fileSize && size <= fileSize - offset;
}

} // namespace

std::optional<std::vector<unsigned char>> readElfSection(const std::string& path, std::string_view name, size_t maxSize)
{
    File file(path);
    const auto fileSize = file.isOpen() ? file.size() : std::nullopt;
    // 64 bytes cover the larger, 64-bit file header, so one read serves both classes and all
    // header fields used below lie inside it.
    if (!fileSize || *fileSize < 64)
        return std::nullopt;
    const auto header = file.read(0, 64);
    if (!header || std::memcmp(header->data(), ElfMagic, sizeof ElfMagic) != 0)
        return std::nullopt;
    const int elfClass = (*header)[4];
    const int elfData = (*header)[5];
    if ((elfClass != ElfClass32 && elfClass != ElfClass64) || (elfData != ElfDataLittle && elfData != ElfDataBig))
        return std::nullopt;
    const Fields fields(elfData == ElfDataBig, elfClass == ElfClass64);

    const uint64_t tableOffset = fields.wordAt(*header, fields.wide() ? 0x28 : 0x20);
    const uint64_t entrySize = fields.unsignedAt(*header, fields.wide() ? 0x3A : 0x2E, 2);
    uint64_t sectionCount = fields.unsignedAt(*header, fields.wide() ? 0x3C : 0x30, 2);
    uint64_t nameSection = fields.unsignedAt(*header, fields.wide() ? 0x3E : 0x32, 2);
    // Offset 0 means that there is no section table. Longer entries than the known layout are
    // accepted, since the table is stepped through by entrySize.
    if (tableOffset == 0 || entrySize < (fields.wide() ? 64u : 40u) || !fitsIn(tableOffset, entrySize, *fileSize))
        return std::nullopt;

    // Section 0 carries the real count and name-table index when they do not fit the file header.
    const auto first = file.read(tableOffset, entrySize);
    if (!first)
        return std::nullopt;
    const SectionHeader zero = sectionAt(fields, *first, 0);
    if (sectionCount == 0)
        sectionCount = zero.size;
    if (nameSection == SectionIndexExtended)
        nameSection = zero.link;
    // The count is limited before it is multiplied: at most 2^20 entries of at most 65535 bytes
    // cannot overflow 64 bits.
    if (sectionCount == 0 || sectionCount > MaxSectionCount || nameSection >= sectionCount ||
        !fitsIn(tableOffset, sectionCount * entrySize, *fileSize))
        return std::nullopt;

    const auto table = file.read(tableOffset, sectionCount * entrySize);
    if (!table)
        return std::nullopt;
    const SectionHeader names = sectionAt(fields, *table, nameSection * entrySize);
    if (names.type == SectionTypeNoBits || names.size > MaxNameTableSize ||
        !fitsIn(names.offset, names.size, *fileSize))
        return std::nullopt;
    const auto nameTable = file.read(names.offset, names.size);
    if (!nameTable)
        return std::nullopt;

    // Entry 0 is reserved and names no section.
    for (uint64_t index = 1; index < sectionCount; ++index) {
        const SectionHeader section = sectionAt(fields, *table, index * entrySize);
        // A bad name offset skips only this section. The check also keeps the subtraction for room
        // from wrapping.
        if (section.name >= nameTable->size())
            continue;
        const char* start = reinterpret_cast<const char*>(nameTable->data()) + section.name;
        const size_t room = nameTable->size() - section.name;
        const std::string_view sectionName(start, ::strnlen(start, room));
        if (sectionName.size() == room || sectionName != name) // a name without its NUL is damaged
            continue;
        // A matching section that cannot be read ends the search; a later one of the same name is
        // not tried.
        if (section.type == SectionTypeNoBits || section.size > maxSize ||
            !fitsIn(section.offset, section.size, *fileSize))
            return std::nullopt;
        return file.read(section.offset, section.size);
    }
    return std::nullopt;
}

} // namespace hgshared
