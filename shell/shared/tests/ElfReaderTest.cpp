/*
 * Checks readElfSection on small ELF images that are built in memory and written to a temporary
 * folder. One test reads a section back in all four combinations of word size and byte order. The
 * other starts from a good image, breaks it in one place per case and expects an empty result,
 * then tries paths that hold no ELF image. An exception would fail the tests too, so bad input has
 * to end in an empty result.
 */
#include "shell/shared/ElfSection.h"

#include "shell/shared/tests/ElfImage.h"

#include <gtest/gtest.h>

#include <functional>

using hgshared::readElfSection;

namespace {

// The zero byte after "record" makes sure the section is handled as raw bytes: a reader that
// stopped at a NUL would return 6 bytes instead of 10.
const std::vector<unsigned char> s_content = {'r', 'e', 'c', 'o', 'r', 'd', 0, 1, 2, 3};

} // namespace

TEST(ElfSection, FindsTheSectionInEveryWordSizeAndByteOrder)
{
    elftest::TempFolder folder;
    for (bool wide : {true, false}) {
        for (bool bigEndian : {false, true}) {
            const auto image = elftest::makeImage(s_content, {wide, bigEndian});
            const auto path = folder.write("image", image.bytes);
            const auto section = readElfSection(path, ".hgversion", 1024);
            ASSERT_TRUE(section) << "wide " << wide << " big-endian " << bigEndian;
            EXPECT_EQ(*section, s_content);
            EXPECT_FALSE(readElfSection(path, ".hgversio", 1024)); // names match whole
            // The limit is 9 for a section of 10 bytes. Content over the limit is refused as a
            // whole, not cut to fit.
            EXPECT_FALSE(readElfSection(path, ".hgversion", s_content.size() - 1));
        }
    }
}

TEST(ElfSection, DamagedOrForeignFilesGiveNothing)
{
    using Damage = std::function<void(elftest::Image&)>;
    struct Case
    {
        const char* what;
        Damage damage;
    };
    // Section 1 is the name table and section 2 the one looked for. The overflow cases use values
    // near the top of 64 bits, where a check that adds first would wrap: 0xFFFFFFFFFFFFFFF0 + 16
    // gives 0, which looks like an offset inside the file.
    const Case cases[] = {
        {"truncated header", [](auto& image) { image.bytes.resize(40); }},
        {"no magic", [](auto& image) { image.bytes[1] = 'X'; }},
        {"unknown word size", [](auto& image) { image.bytes[4] = 3; }},
        {"unknown byte order", [](auto& image) { image.bytes[5] = 0; }},
        {"table beyond the end", [](auto& image) { image.putWord(image.headerShoff(), image.bytes.size()); }},
        {"table offset overflows", [](auto& image) { image.putWord(image.headerShoff(), 0xFFFFFFFFFFFFFFF0ull); }},
        {"more sections than the file holds", [](auto& image) { image.put(image.headerShnum(), 0xFFF0, 2); }},
        {"name table index out of range", [](auto& image) { image.put(image.headerShstrndx(), 7, 2); }},
        {"section beyond the end", [](auto& image) { image.putWord(image.sectionOffsetField(2), 1u << 30); }},
        {"section size beyond the end", [](auto& image) { image.putWord(image.sectionSizeField(2), 1u << 30); }},
        {"section size overflows",
         [](auto& image) { image.putWord(image.sectionSizeField(2), 0xFFFFFFFFFFFFFFFFull); }},
        {"name beyond the name table", [](auto& image) { image.put(image.sectionNameField(2), 5000, 4); }},
        {"name table cut before the name's end", [](auto& image) { image.putWord(image.sectionSizeField(1), 15); }},
        {"no sections", [](auto& image) { image.putWord(image.headerShoff(), 0); }},
    };
    elftest::TempFolder folder;
    for (const Case& c : cases) {
        // Each case gets a fresh image, so one damage cannot hide behind another.
        auto image = elftest::makeImage(s_content);
        c.damage(image);
        EXPECT_FALSE(readElfSection(folder.write("damaged", image.bytes), ".hgversion", 1024)) << c.what;
    }
    EXPECT_FALSE(readElfSection((folder.path() / "missing").string(), ".hgversion", 1024));
    EXPECT_FALSE(readElfSection(folder.path().string(), ".hgversion", 1024)) << "a folder";
    // The text is longer than the 64 bytes of the largest ELF header, so a check of the length
    // alone would let it through.
    const std::string text = "#!/bin/sh\necho this is no ELF file, but long enough to hold a header of one......\n";
    EXPECT_FALSE(
        readElfSection(folder.write("script", {reinterpret_cast<const unsigned char*>(text.data()), text.size()}),
                       ".hgversion", 1024));
}
