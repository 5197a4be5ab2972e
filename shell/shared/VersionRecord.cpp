/*
 * Decodes the bytes of a version record into a VersionRecord and looks up strings in it.
 * decodeVersionRecord pulls the fields in layout order through a Reader, whose span shrinks with
 * each successful read, so the order of the calls is the file format. A failed read yields
 * std::nullopt, and the decoder then gives up the whole record instead of returning a part of it.
 */
#include "shell/shared/VersionRecord.h"

#include <algorithm>
#include <cctype>

namespace hgshared {

namespace {

// Reads the record front to back; every read is checked against what is left.
class Reader
{
public:
    // Holds a view and no copy, so the bytes must outlive the reader.
    explicit Reader(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

    std::optional<uint32_t> u16()
    {
        if (m_bytes.size() < 2)
            return std::nullopt;
        // The low byte comes first: 0x34 0x12 reads as 0x1234, whatever the byte order of the
        // machine.
        const uint32_t value = m_bytes[0] | (m_bytes[1] << 8);
        m_bytes = m_bytes.subspan(2);
        return value;
    }

    std::optional<uint32_t> u32()
    {
        // When only the low half is present, it is consumed although the result is std::nullopt.
        const auto low = u16();
        const auto high = low ? u16() : std::nullopt;
        if (!high)
            return std::nullopt;
        return *low | (*high << 16);
    }

    std::optional<std::string> text(size_t length)
    {
        if (m_bytes.size() < length)
            return std::nullopt;
        std::string value(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(length));
        m_bytes = m_bytes.subspan(length);
        return value;
    }

    std::optional<std::string> sizedText()
    {
        // A length of 0 gives an empty text, which differs from the std::nullopt of a truncated
        // one.
        const auto length = u16();
        return length ? text(*length) : std::nullopt;
    }

private:
    std::span<const unsigned char> m_bytes;
};

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    // The unsigned char parameters matter: std::toupper is undefined for negative values other
    // than EOF.
    return std::ranges::equal(a, b,
                              [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

} // namespace

std::optional<std::string> VersionRecord::find(std::string_view language, std::string_view name) const
{
    for (const StringTable& table : tables) {
        if (!equalIgnoringCase(table.language, language))
            continue;
        // Names, unlike the language, must match in case. The first match wins, and a table
        // without the name lets the search go on to a later table of the same language.
        for (const auto& [key, value] : table.strings) {
            if (key == name)
                return value;
        }
    }
    return std::nullopt;
}

std::optional<VersionRecord> decodeVersionRecord(std::span<const unsigned char> bytes)
{
    Reader reader(bytes);
    const auto magic = reader.text(VersionRecordMagic.size());
    if (!magic || !std::ranges::equal(*magic, VersionRecordMagic,
                                      [](char c, unsigned char m) { return static_cast<unsigned char>(c) == m; }))
        return std::nullopt;
    const auto format = reader.u16();
    const auto tableCount = reader.u16();
    const auto flags = reader.u32();
    const auto type = reader.u32();
    // One check covers all the header reads above. A table count of 0 passes and gives a record
    // without tables.
    if (!format || !tableCount || !flags || !type || *format != VersionRecordFormat)
        return std::nullopt;

    VersionRecord record{*flags, *type, {}};
    for (uint32_t t = 0; t < *tableCount; ++t) {
        VersionRecord::StringTable table;
        const auto language = reader.text(VersionLanguageKeySize);
        const auto count = language ? reader.u16() : std::nullopt;
        if (!count)
            return std::nullopt;
        table.language = *language;
        // Nothing is reserved from the count, so a count of 65535 in a short block just ends at
        // the first read that fails.
        for (uint32_t s = 0; s < *count; ++s) {
            auto name = reader.sizedText();
            auto value = name ? reader.sizedText() : std::nullopt;
            if (!value)
                return std::nullopt;
            table.strings.emplace_back(std::move(*name), std::move(*value));
        }
        record.tables.push_back(std::move(table));
    }
    // Bytes left after the last table are ignored.
    return record;
}

} // namespace hgshared
