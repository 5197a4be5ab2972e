/*
 * Builds the texts of a TrecVersionInfo from the version record inside an ELF file. GetVersionInfo
 * reads the section, decodes it, copies the strings of one language table and then derives the
 * remaining fields through the helpers above it. The build comes from the file version just
 * copied, the flag and type words from the record's numbers, and the date from the file system
 * rather than from the record.
 */
#include "shell/shared/VersionInfo.h"

#include "shell/shared/ElfSection.h"
#include "shell/shared/VersionRecord.h"

#include <array>
#include <ctime>
#include <fcntl.h>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace hgshared {

namespace {

// Longer build texts are cut to this many bytes without notice.
constexpr size_t MaxBuildLength = 99;

struct FlagWord
{
    uint32_t bit;
    const char* word;
};

// The order in which the words are written, which is not the order of the bits.
constexpr std::array<FlagWord, 6> s_flagWords = {{
    {VersionFlagDebug, "Debug "},
    {VersionFlagInfoInferred, "InfoInferred "},
    {VersionFlagPatched, "Patched "},
    {VersionFlagPreRelease, "PreRelease "},
    {VersionFlagPrivateBuild, "PrivateBuild "},
    {VersionFlagSpecialBuild, "SpecialBuild"},
}};

// Each word but the last carries its own trailing blank, so 0x05 gives "Debug Patched " with a
// blank at the end. Bits without an entry in the table add nothing.
std::string flagWords(uint32_t flags)
{
    std::string words;
    for (const FlagWord& flag : s_flagWords) {
        if (flags & flag.bit)
            words += flag.word;
    }
    return words;
}

std::string typeWord(uint32_t type)
{
    switch (type) {
    case VersionFileApplication:
        return "Application";
    case VersionFileDll:
        return "DLL";
    case VersionFileDevDriver:
        return "DevDriver";
    case VersionFileFont:
        return "Font";
    case VersionFileVirtualDev:
        return "VirtualDev";
    case VersionFileStaticLib:
        return "StaticLib";
    default:
        return "UnknownType";
    }
}

//! The text after the last "." when that full stop is not the first character.
std::string buildOf(const std::string& fileVersion)
{
    const size_t stop = fileVersion.rfind('.');
    if (stop == std::string::npos || stop == 0)
        return {};
    return fileVersion.substr(stop + 1, MaxBuildLength);
}

std::locale userLocale()
{
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        return std::locale::classic(); // the environment names a locale this system lacks
    }
}

//! The last-write time of the file as local date and time, empty when the file cannot be opened.
std::string lastWriteText(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat status
    {
    };
    // The result is kept so that the descriptor is closed before either way out.
    const bool known = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!known)
        return {};
    std::tm local{};
    if (!::localtime_r(&status.st_mtime, &local))
        return {};
    std::ostringstream text;
    // %x and %X take their format from the stream's locale, so it must be set before the time is
    // written.
    text.imbue(userLocale());
    text << std::put_time(&local, "%x %X");
    return text.str();
}

} // namespace

bool GetVersionInfo(const std::string& fileName, TrecVersionInfo& info)
{
    // Cleared first, so that both early returns leave no text of an earlier file behind.
    info = {};
    const auto block = readElfSection(fileName, VersionSectionName, MaxVersionRecordSize);
    if (!block)
        return false;
    const auto record = decodeVersionRecord(*block);
    if (!record)
        return false;

    const std::pair<std::string TrecVersionInfo::*, const char*> strings[] = {
        {&TrecVersionInfo::CompanyName, "CompanyName"},       {&TrecVersionInfo::FileDescription, "FileDescription"},
        {&TrecVersionInfo::FileVersion, "FileVersion"},       {&TrecVersionInfo::InternalName, "InternalName"},
        {&TrecVersionInfo::LegalCopyright, "LegalCopyright"}, {&TrecVersionInfo::OriginalFilename, "OriginalFilename"},
        {&TrecVersionInfo::ProductName, "ProductName"},       {&TrecVersionInfo::ProductVersion, "ProductVersion"},
    };
    // A string the record lacks leaves its field empty and is not a failure.
    for (const auto& [field, name] : strings) {
        if (auto value = record->find(VersionLanguage, name))
            info.*field = std::move(*value);
    }
    // Must follow the loop, which fills FileVersion.
    info.Build = buildOf(info.FileVersion);
    info.Flags = flagWords(record->fileFlags);
    info.FileType = typeWord(record->fileType);
    info.FileDate = lastWriteText(fileName);
    return true;
}

} // namespace hgshared
