/*
 * Writes real files in a fresh TempFolder and judges them from outside, by content, permission
 * bits, error code and the number of folder entries. The count exposes a leftover temporary
 * without the tests having to know its name.
 */
#include "platform/AtomicWrite.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string contentOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t entriesIn(const std::filesystem::path& folder)
{
    return size_t(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

} // namespace

// The steps build on each other: the file made by the first write is replaced by the second and
// must survive the refused third.
TEST(AtomicWrite, WritesReplacesAndRefusesWithTheGivenMode)
{
    TempFolder folder;
    const auto file = folder / "data.csv";
    ASSERT_TRUE(platform::writeFileAtomically(file, "first\r\n", 0640, platform::ExistingFile::Replace).ok());
    EXPECT_EQ(contentOf(file), "first\r\n");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    ASSERT_TRUE(platform::writeFileAtomically(file, "second", 0644, platform::ExistingFile::Replace).ok());
    EXPECT_EQ(contentOf(file), "second");

    const auto refused = platform::writeFileAtomically(file, "third", 0644, platform::ExistingFile::Refuse);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, EEXIST);
    EXPECT_EQ(contentOf(file), "second");
    EXPECT_EQ(entriesIn(folder.path()), 1u) << "no temporary is left behind";
}

TEST(AtomicWrite, AFailedWriteLeavesNoPartialFileAndKeepsWhatWasThere)
{
    TempFolder folder;
    // A folder in the file's place makes the final rename fail after the bytes were written.
    const auto blocked = folder / "blocked";
    std::filesystem::create_directory(blocked);
    // A file inside the folder shows whether the failed write emptied or replaced it.
    std::ofstream(blocked / "earlier") << "kept";
    EXPECT_FALSE(platform::writeFileAtomically(blocked, "new", 0644, platform::ExistingFile::Replace).ok());
    EXPECT_EQ(contentOf(blocked / "earlier"), "kept");
    EXPECT_EQ(entriesIn(folder.path()), 1u) << "no temporary is left behind";

    // The parent folder does not exist here, and the write must fail without creating it.
    EXPECT_FALSE(
        platform::writeFileAtomically(folder / "missing" / "x.csv", "y", 0644, platform::ExistingFile::Replace).ok());
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}
