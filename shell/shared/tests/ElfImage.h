// Small ELF files for the tests of the section reader: a header, a section-name table and one section with the
// given contents, in either word size and byte order. The offsets of the fields are kept, so that a test can
// damage one of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace elftest {

struct Shape
{
    bool wide = true;
    bool bigEndian = false;
    std::string sectionName = ".hgversion";
};

struct Image
{
    std::vector<unsigned char> bytes;
    Shape shape;
    size_t tableOffset = 0; //!< where the section headers begin
    size_t entrySize = 0;   //!< size of one section header
    size_t contentOffset = 0;

    void put(size_t offset, uint64_t value, size_t width)
    {
        for (size_t i = 0; i < width; ++i) {
            const size_t shift = 8 * (shape.bigEndian ? width - 1 - i : i);
            bytes.at(offset + i) = static_cast<unsigned char>((value >> shift) & 0xFF);
        }
    }
    void putWord(size_t offset, uint64_t value) { put(offset, value, shape.wide ? 8 : 4); }

    size_t headerShoff() const { return shape.wide ? 0x28 : 0x20; }
    size_t headerShnum() const { return shape.wide ? 0x3C : 0x30; }
    size_t headerShstrndx() const { return shape.wide ? 0x3E : 0x32; }
    //! Offset of a field of section header `index`: "offset" or "size" or "name".
    size_t sectionOffsetField(size_t index) const { return tableOffset + index * entrySize + (shape.wide ? 24 : 16); }
    size_t sectionSizeField(size_t index) const { return tableOffset + index * entrySize + (shape.wide ? 32 : 20); }
    size_t sectionNameField(size_t index) const { return tableOffset + index * entrySize; }
};

inline Image makeImage(std::span<const unsigned char> content, Shape shape = {})
{
    Image image;
    image.shape = shape;
    const std::string names = std::string("\0.shstrtab\0", 11) + shape.sectionName + '\0';
    const size_t namesOffset = 64;
    image.contentOffset = namesOffset + names.size();
    image.tableOffset = (image.contentOffset + content.size() + 7) / 8 * 8;
    image.entrySize = shape.wide ? 64 : 40;
    image.bytes.assign(image.tableOffset + 3 * image.entrySize, 0);

    const unsigned char ident[] = {0x7F,
                                   'E',
                                   'L',
                                   'F',
                                   static_cast<unsigned char>(shape.wide ? 2 : 1),
                                   static_cast<unsigned char>(shape.bigEndian ? 2 : 1),
                                   1};
    std::copy(std::begin(ident), std::end(ident), image.bytes.begin());
    image.put(16, 3, 2); // shared object
    image.put(20, 1, 4);
    image.putWord(image.headerShoff(), image.tableOffset);
    image.put(shape.wide ? 0x34 : 0x28, shape.wide ? 64 : 52, 2);
    image.put(shape.wide ? 0x3A : 0x2E, image.entrySize, 2);
    image.put(image.headerShnum(), 3, 2);
    image.put(image.headerShstrndx(), 1, 2);
    std::copy(names.begin(), names.end(), image.bytes.begin() + namesOffset);
    std::copy(content.begin(), content.end(), image.bytes.begin() + image.contentOffset);

    const auto section = [&](size_t index, uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
        const size_t at = image.tableOffset + index * image.entrySize;
        image.put(at, name, 4);
        image.put(at + 4, type, 4);
        image.putWord(at + (shape.wide ? 24 : 16), offset);
        image.putWord(at + (shape.wide ? 32 : 20), size);
    };
    section(1, 1, 3 /* string table */, namesOffset, names.size());
    section(2, 11, 1 /* data */, image.contentOffset, content.size());
    return image;
}

//! A folder of its own for one test, removed with it.
class TempFolder
{
public:
    TempFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("hgshared-test-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++)))
    {
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }

    std::string write(const std::string& name, std::span<const unsigned char> bytes) const
    {
        const auto path = m_path / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::filesystem::path path() const { return m_path; }

private:
    static inline int s_next = 0;
    std::filesystem::path m_path;
};

} // namespace elftest
