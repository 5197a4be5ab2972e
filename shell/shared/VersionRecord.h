// The version record: the version information that the build writes into each program and shared library (see
// helmgate_version_record in VersionRecord.cmake) and that GetVersionInfo reads back from the file without
// loading it. It lives in the ELF section ".hgversion". Layout, little-endian:
//
//   offset 0   4 bytes  magic "HGVR"
//          4   u16      format, 1
//          6   u16      number of string tables
//          8   u32      file flags (VersionFlag bits)
//         12   u32      file type (VersionFileType)
//         16   string tables, each: 8 ASCII characters naming language and code page ("040904E4"), u16 number
//              of strings, then per string: u16 name length, the name, u16 value length, the value (UTF-8)
//
// The encoder is constexpr, so that the generated source of a binary holds the record as a constant array; a
// limit broken there is a compile error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hgshared {

inline constexpr std::string_view VersionSectionName = ".hgversion";
inline constexpr std::array<unsigned char, 4> VersionRecordMagic = {'H', 'G', 'V', 'R'};
inline constexpr uint16_t VersionRecordFormat = 1;
inline constexpr size_t VersionRecordHeaderSize = 16;
inline constexpr size_t VersionLanguageKeySize = 8;
//! Larger sections are not taken for a version record.
inline constexpr size_t MaxVersionRecordSize = 64 * 1024;

//! File flag bits.
enum VersionFlag : uint32_t
{
    VersionFlagDebug = 0x01,
    VersionFlagPreRelease = 0x02,
    VersionFlagPatched = 0x04,
    VersionFlagPrivateBuild = 0x08,
    VersionFlagInfoInferred = 0x10,
    VersionFlagSpecialBuild = 0x20,
};

//! File type numbers.
enum VersionFileType : uint32_t
{
    VersionFileApplication = 1,
    VersionFileDll = 2,
    VersionFileDevDriver = 3,
    VersionFileFont = 4,
    VersionFileVirtualDev = 5,
    VersionFileStaticLib = 7,
};

struct VersionString
{
    std::string_view name;
    std::string_view value;
};

//! What the encoder writes: one string table.
struct VersionRecordSource
{
    std::string_view language; //!< 8 characters, e.g. "040904E4"
    uint32_t fileFlags = 0;
    uint32_t fileType = 0;
    std::span<const VersionString> strings;
};

namespace detail {

constexpr void checkVersionText(std::string_view text)
{
    if (text.size() > 0xFFFF)
        throw std::invalid_argument("a version string is longer than 65535 bytes");
}

constexpr unsigned char* putU16(unsigned char* out, size_t value)
{
    *out++ = static_cast<unsigned char>(value & 0xFF);
    *out++ = static_cast<unsigned char>((value >> 8) & 0xFF);
    return out;
}

constexpr unsigned char* putU32(unsigned char* out, uint32_t value)
{
    out = putU16(out, value & 0xFFFF);
    return putU16(out, value >> 16);
}

constexpr unsigned char* putText(unsigned char* out, std::string_view text)
{
    for (char c : text)
        *out++ = static_cast<unsigned char>(c);
    return out;
}

} // namespace detail

constexpr size_t encodedSize(const VersionRecordSource& source)
{
    if (source.language.size() != VersionLanguageKeySize)
        throw std::invalid_argument("the language key of a version record has 8 characters");
    if (source.strings.size() > 0xFFFF)
        throw std::invalid_argument("a version record holds at most 65535 strings");
    size_t size = VersionRecordHeaderSize + VersionLanguageKeySize + 2;
    for (const VersionString& string : source.strings) {
        detail::checkVersionText(string.name);
        detail::checkVersionText(string.value);
        size += 4 + string.name.size() + string.value.size();
    }
    return size;
}

//! Writes the record into `out`, which holds encodedSize(source) bytes.
constexpr void encodeVersionRecord(const VersionRecordSource& source, unsigned char* out)
{
    encodedSize(source); // checks the limits
    out = detail::putText(out, std::string_view("HGVR"));
    out = detail::putU16(out, VersionRecordFormat);
    out = detail::putU16(out, 1);
    out = detail::putU32(out, source.fileFlags);
    out = detail::putU32(out, source.fileType);
    out = detail::putText(out, source.language);
    out = detail::putU16(out, source.strings.size());
    for (const VersionString& string : source.strings) {
        out = detail::putU16(out, string.name.size());
        out = detail::putText(out, string.name);
        out = detail::putU16(out, string.value.size());
        out = detail::putText(out, string.value);
    }
}

//! The record as a constant array: `encodeVersionRecord<encodedSize(source)>(source)`.
template <size_t Size> constexpr std::array<unsigned char, Size> encodeVersionRecord(const VersionRecordSource& source)
{
    std::array<unsigned char, Size> bytes{};
    encodeVersionRecord(source, bytes.data());
    return bytes;
}

inline std::vector<unsigned char> encodeVersionRecord(const VersionRecordSource& source)
{
    std::vector<unsigned char> bytes(encodedSize(source));
    encodeVersionRecord(source, bytes.data());
    return bytes;
}

//! A record read back.
struct VersionRecord
{
    struct StringTable
    {
        std::string language;
        std::vector<std::pair<std::string, std::string>> strings;
    };

    uint32_t fileFlags = 0;
    uint32_t fileType = 0;
    std::vector<StringTable> tables;

    //! The value of a string of the table of that language (compared without letter case), if present.
    std::optional<std::string> find(std::string_view language, std::string_view name) const;
};

//! Reads a record; std::nullopt when the bytes are none or do not hold one whole.
std::optional<VersionRecord> decodeVersionRecord(std::span<const unsigned char> bytes);

} // namespace hgshared
