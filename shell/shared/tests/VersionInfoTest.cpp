/*
 * Checks GetVersionInfo on two kinds of files: modules and the test program as the build made
 * them, and small ELF files put together here from encodeVersionRecord and makeImage, where a case
 * picks its own language, flags, type and strings. The strings, flags and type come from the
 * record inside the file, the date from the file's last write. The built modules are looked up
 * through HELMGATE_LIB, so that variable must name their folder unless the tests run in it.
 */
#include "shell/shared/VersionInfo.h"

#include "shell/shared/VersionRecord.h"
#include "shell/shared/tests/ElfImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using hgshared::GetVersionInfo;
using hgshared::TrecVersionInfo;
using hgshared::VersionRecordSource;
using hgshared::VersionString;

namespace {

std::string libraryPath(const std::string& name)
{
    const char* folder = std::getenv("HELMGATE_LIB");
    return std::string(folder ? folder : ".") + "/lib" + name + ".so";
}

// 2024-03-05 14:07:09 UTC; the test runs with TZ=UTC and LC_ALL=C.
constexpr time_t s_knownTime = 1709647629;
constexpr const char* s_knownTimeText = "03/05/24 14:07:09";

// Returns void because ASSERT_EQ needs that. A failed assertion leaves only this helper; the
// calling test runs on and then fails at its date check as well.
void setLastWrite(const std::string& path, time_t time)
{
    // The first entry is the access time, the second the modification time.
    const struct timespec times[2] = {{time, 0}, {time, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Works on a copy so that a test can change the time or the content without touching the build's
// own file. The file name is kept, and copy_file throws when the target exists, so a folder takes
// each source once.
std::string copyTo(const elftest::TempFolder& folder, const std::string& source)
{
    const auto target = folder.path() / std::filesystem::path(source).filename();
    std::filesystem::copy_file(source, target);
    return target.string();
}

//! GetVersionInfo of a small ELF file holding the record.
TrecVersionInfo readRecord(const VersionRecordSource& source, bool* found = nullptr)
{
    elftest::TempFolder folder;
    const auto record = hgshared::encodeVersionRecord(source);
    const auto path = folder.write("module.so", elftest::makeImage(record).bytes);
    TrecVersionInfo info;
    const bool ok = GetVersionInfo(path, info);
    // Callers that compare only fields leave found out; a failed read then shows up as a wrong
    // field.
    if (found)
        *found = ok;
    return info;
}

} // namespace

TEST(VersionInfo, BuiltModuleGivesTheRecordTheBuildWroteWithoutLoadingIt)
{
    elftest::TempFolder folder;
    const std::string path = copyTo(folder, libraryPath("hgshared_version_sample"));
    setLastWrite(path, s_knownTime);

    TrecVersionInfo info;
    ASSERT_TRUE(GetVersionInfo(path, info));
    EXPECT_EQ(info.CompanyName, "Quorvane");
    EXPECT_EQ(info.FileDescription, "Version record sample");
    EXPECT_EQ(info.FileVersion, "1.2.3.45");
    EXPECT_EQ(info.InternalName, "hgshared_version_sample");
    EXPECT_EQ(info.LegalCopyright, ""); // not given
    EXPECT_EQ(info.OriginalFilename, "libhgshared_version_sample.so");
    EXPECT_EQ(info.ProductName, "Helmgate \"Console\"");
    EXPECT_EQ(info.ProductVersion, "2.1");
    // The blank at the end is part of the expected text: Debug and PreRelease each bring one
    // along, while SpecialBuild does not.
    EXPECT_EQ(info.Flags, "Debug PreRelease ");
    EXPECT_EQ(info.FileType, "DLL");
    EXPECT_EQ(info.FileDate, s_knownTimeText);
    EXPECT_EQ(info.Build, "45");
}

TEST(VersionInfo, ForeignLanguageGivesNoStringsButFlagsTypeAndDate)
{
    elftest::TempFolder folder;
    const std::string path = copyTo(folder, libraryPath("hgshared_version_foreign"));
    setLastWrite(path, s_knownTime);
    TrecVersionInfo info;
    ASSERT_TRUE(GetVersionInfo(path, info));
    EXPECT_EQ(info.CompanyName, "");
    EXPECT_EQ(info.FileVersion, "");
    // Build is derived from FileVersion, so it is empty when the strings are not taken. The call
    // still succeeds, because flags and type do not depend on the language.
    EXPECT_EQ(info.Build, "");
    EXPECT_EQ(info.Flags, "Patched SpecialBuild");
    EXPECT_EQ(info.FileType, "UnknownType");
    EXPECT_EQ(info.FileDate, s_knownTimeText);
}

TEST(VersionInfo, ProgramReadsItsOwnFile)
{
    TrecVersionInfo info;
    // The link is resolved first, so GetVersionInfo gets the path of the real program file.
    ASSERT_TRUE(GetVersionInfo(std::filesystem::read_symlink("/proc/self/exe").string(), info));
    EXPECT_EQ(info.FileDescription, "Version test program");
    EXPECT_EQ(info.FileType, "Application");
    EXPECT_EQ(info.Build, "7");
    EXPECT_EQ(info.ProductVersion, "2.1.0"); // the project's version by default
    // The program's file keeps the time of its build, so no fixed text can be expected.
    EXPECT_FALSE(info.FileDate.empty());
}

TEST(VersionInfo, StrippedCopyKeepsItsRecord)
{
    elftest::TempFolder folder;
    const std::string path = copyTo(folder, libraryPath("hgshared_version_sample"));
    const std::string strip = HELMGATE_STRIP;
    if (strip.empty())
        GTEST_SKIP() << "no strip program";
    // The quotes keep a path with blanks as one argument for the shell that std::system starts.
    ASSERT_EQ(std::system((strip + " --strip-all '" + path + "'").c_str()), 0);
    TrecVersionInfo info;
    ASSERT_TRUE(GetVersionInfo(path, info));
    EXPECT_EQ(info.FileVersion, "1.2.3.45");
}

TEST(VersionInfo, FilesWithoutARecordGiveFalseAndAnEmptyRecord)
{
    elftest::TempFolder folder;
    const std::vector<unsigned char> notARecord = {'H', 'G', 'V', 'X', 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    // A record without strings that lacks just its last byte: even the smallest cut must be
    // noticed.
    auto cut = hgshared::encodeVersionRecord(VersionRecordSource{"040904E4", 0, 1, {}});
    cut.resize(cut.size() - 1);
    const std::string paths[] = {
        libraryPath("hgshared_version_none"),
        (folder.path() / "missing.so").string(),
        folder.write("wrong-magic.so", elftest::makeImage(notARecord).bytes),
        folder.write("cut-record.so", elftest::makeImage(cut).bytes),
    };
    for (const std::string& path : paths) {
        TrecVersionInfo info;
        // Filled beforehand to show that a failed call clears the caller's record. The date must
        // stay empty too, although the two files written here exist and have a last write time.
        info.Flags = "left over";
        EXPECT_FALSE(GetVersionInfo(path, info)) << path;
        EXPECT_EQ(info.Flags, "") << path;
        EXPECT_EQ(info.FileDate, "") << path;
    }
}

TEST(VersionInfo, BuildIsTheTextAfterTheLastFullStop)
{
    // Longer than the 99 characters that Build holds at most. Only Build is cut: FileVersion must
    // come back with all 152 characters, "1." and the 150 nines.
    const std::string longBuild(150, '9');
    const struct
    {
        std::string fileVersion;
        std::string build;
    } cases[] = {
        {"1.2.3.45", "45"}, {"12345", ""}, {".45", ""}, // the only full stop is the first character
        {"1.2.", ""},       {"a.b", "b"},  {"1." + longBuild, std::string(99, '9')},
    };
    for (const auto& c : cases) {
        const VersionString strings[] = {{"FileVersion", c.fileVersion}};
        const auto info = readRecord({"040904E4", 0, 1, strings});
        EXPECT_EQ(info.FileVersion, c.fileVersion);
        EXPECT_EQ(info.Build, c.build) << c.fileVersion;
    }
}

// The words come in alphabetical order, not in the order of the bits: 0x01 | 0x02 | 0x04 | 0x08 |
// 0x10 | 0x20 is 0x3F and gives all six. SpecialBuild is last and has no blank after it, so a text
// without it ends in a blank.
TEST(VersionInfo, FlagAndTypeWords)
{
    const struct
    {
        uint32_t flags;
        std::string words;
    } flagCases[] = {
        {0x00, ""},
        {0x01 | 0x02, "Debug PreRelease "},
        {0x20, "SpecialBuild"},
        {0x3F, "Debug InfoInferred Patched PreRelease PrivateBuild SpecialBuild"},
        {0x14, "InfoInferred Patched "},
        {0xFFFFFFC0, ""}, // bits without a word
    };
    for (const auto& c : flagCases)
        EXPECT_EQ(readRecord({"040904E4", c.flags, 1, {}}).Flags, c.words) << c.flags;

    // The index is the type number in the record. 6 is a gap between two known types and 8 lies
    // past the last one; both must give UnknownType like 0.
    const char* types[] = {"UnknownType", "Application", "DLL",       "DevDriver",  "Font",
                           "VirtualDev",  "UnknownType", "StaticLib", "UnknownType"};
    for (uint32_t type = 0; type < std::size(types); ++type)
        EXPECT_EQ(readRecord({"040904E4", 0, type, {}}).FileType, types[type]) << type;
}

TEST(VersionInfo, StringsComeOnlyFromTheUsEnglishTable)
{
    const VersionString strings[] = {{"CompanyName", "Quorvane"}, {"FileVersion", "2.0.1"}};
    // The table name is compared without regard to case, and both halves count: 040904B0 differs
    // in the second half, 040704E4 in the first, and neither gives strings.
    const struct
    {
        const char* language;
        bool found;
    } cases[] = {{"040904E4", true}, {"040904e4", true}, {"040904B0", false}, {"040704E4", false}};
    for (const auto& c : cases) {
        bool ok = false;
        const auto info = readRecord({c.language, 0x01, 2, strings}, &ok);
        EXPECT_TRUE(ok) << c.language;
        EXPECT_EQ(info.CompanyName, c.found ? "Quorvane" : "") << c.language;
        EXPECT_EQ(info.Build, c.found ? "1" : "") << c.language;
        EXPECT_EQ(info.Flags, "Debug ") << c.language;
        EXPECT_EQ(info.FileType, "DLL") << c.language;
    }
}

TEST(VersionInfo, ReadingAgainIntoTheSameRecordGivesTheSameRecord)
{
    elftest::TempFolder folder;
    TrecVersionInfo info;
    ASSERT_TRUE(GetVersionInfo(libraryPath("hgshared_version_sample"), info));
    const TrecVersionInfo first = info;
    // The record still holds the first result here. If words were appended to it, Flags would
    // become "Debug PreRelease Debug PreRelease ".
    ASSERT_TRUE(GetVersionInfo(libraryPath("hgshared_version_sample"), info));
    EXPECT_EQ(info.Flags, first.Flags);
    EXPECT_EQ(info.Flags, "Debug PreRelease ");
}
