/*
 * Turns a key tree into the bytes of a save file and back. Encoding builds the body first, because
 * the header in front of it carries the body's length and CRC-32. Decoding compares magic,
 * version, length and checksum before it parses the body, and the parsed tree must end exactly at
 * the last byte. Writer and Reader visit the fields in the same order with no tags between them,
 * so a change to one needs the matching change in the other.
 */
#include "platform/RegistryFile.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform::detail {

namespace {

constexpr std::string_view Magic = "HGREGKEY";
constexpr uint32_t FormatVersion = 1;
// The magic takes 8 bytes and version, length and checksum 4 each: 8 + 12 = 20.
constexpr size_t HeaderSize = Magic.size() + 3 * sizeof(uint32_t);
static_assert(HeaderSize == 20);
// Deeper than any tree the suite writes; it keeps a crafted file from exhausting the stack.
constexpr int MaximumDepth = 512;

class Writer
{
public:
    void u8(uint8_t value) { m_bytes.push_back(char(value)); }
    void u32(uint32_t value)
    {
        // Low byte first whatever the machine's own order: 0x0102 becomes 02 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(char((value >> shift) & 0xFF));
    }
    void bytes(std::string_view data)
    {
        u32(uint32_t(data.size()));
        m_bytes.append(data);
    }
    // Writes depth-first. A node does not write its own name; the parent puts it in front of the
    // child. The name of the top node is therefore not saved, and it is empty after decoding.
    void node(const RegistryNode& node)
    {
        u32(uint32_t(node.values.size()));
        for (const auto& [name, value] : node.values) {
            bytes(name);
            u8(uint8_t(value.type));
            switch (value.type) {
            case ValueType::String:
                bytes(value.text);
                break;
            case ValueType::Dword:
                u32(value.number);
                break;
            case ValueType::Binary:
                bytes(std::string_view(reinterpret_cast<const char*>(value.bytes.data()), value.bytes.size()));
                break;
            }
        }
        u32(uint32_t(node.children.size()));
        for (const RegistryNode& child : node.children) {
            bytes(child.name);
            this->node(child);
        }
    }
    // Empties the writer, so it is the last call on it.
    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

bool equalNoCase(std::string_view left, std::string_view right)
{
    // With both ends given, texts of different length are unequal. The unsigned char parameters
    // matter, since tolower() is undefined for negative char values.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

// Every read is checked against what is left, so a short or lying file fails instead of reading past the end.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    bool u8(uint8_t& value)
    {
        if (m_bytes.empty())
            return false;
        value = uint8_t(m_bytes.front());
        m_bytes.remove_prefix(1);
        return true;
    }
    bool u32(uint32_t& value)
    {
        if (m_bytes.size() < 4)
            return false;
        value = 0;
        // The step through uint8_t keeps a signed char from spreading its sign: byte FF must add
        // 0xFF, not 0xFFFFFFFF.
        for (int index = 0; index < 4; ++index)
            value |= uint32_t(uint8_t(m_bytes[size_t(index)])) << (8 * index);
        m_bytes.remove_prefix(4);
        return true;
    }
    bool bytes(std::string& value)
    {
        uint32_t length = 0;
        // The length is compared with what remains before anything is allocated, so a short file
        // that claims 4 GB fails at once.
        if (!u32(length) || m_bytes.size() < length)
            return false;
        value.assign(m_bytes.substr(0, length));
        m_bytes.remove_prefix(length);
        return true;
    }
    bool value(RegistryValue& value)
    {
        uint8_t type = 0;
        if (!u8(type))
            return false;
        switch (ValueType(type)) {
        case ValueType::String:
            value.type = ValueType::String;
            return bytes(value.text);
        case ValueType::Dword:
            value.type = ValueType::Dword;
            return u32(value.number);
        case ValueType::Binary: {
            std::string data;
            if (!bytes(data))
                return false;
            value = RegistryValue::fromBinary(std::vector<uint8_t>(data.begin(), data.end()));
            return true;
        }
        }
        // A type byte that matches no case, such as 2, ends here and rejects the file.
        return false;
    }
    // On failure the node may be partly filled; decodeRegistryFile() then discards the whole tree.
    // The top has depth 0, so the deepest node accepted is at depth 512.
    bool node(RegistryNode& node, int depth)
    {
        if (depth > MaximumDepth)
            return false;
        uint32_t count = 0;
        if (!u32(count))
            return false;
        // The count reserves no memory. Each value takes at least 9 bytes (name length, type, a
        // 32-bit field), so too large a count runs out of input and fails.
        for (uint32_t index = 0; index < count; ++index) {
            std::string name;
            RegistryValue value;
            if (!bytes(name) || !this->value(value) || hasValue(node, name))
                return false;
            node.values.emplace_back(std::move(name), std::move(value));
        }
        if (!u32(count))
            return false;
        for (uint32_t index = 0; index < count; ++index) {
            RegistryNode child;
            // The name is compared with the siblings already added, so of two twins the second one
            // fails.
            if (!bytes(child.name) || !validKeyName(node, child.name) || !this->node(child, depth + 1))
                return false;
            node.children.push_back(std::move(child));
        }
        return true;
    }
    bool atEnd() const { return m_bytes.empty(); }

private:
    static bool hasValue(const RegistryNode& node, std::string_view name)
    {
        return std::any_of(node.values.begin(), node.values.end(),
                           [&](const auto& entry) { return equalNoCase(entry.first, name); });
    }
    // A name the registry could not hold (empty, a separator, a twin) marks the file as not ours.
    static bool validKeyName(const RegistryNode& parent, std::string_view name)
    {
        if (name.empty() || name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
            return false;
        return std::none_of(parent.children.begin(), parent.children.end(),
                            [&](const RegistryNode& sibling) { return equalNoCase(sibling.name, name); });
    }

    std::string_view m_bytes;
};

} // namespace

uint32_t crc32(std::string_view bytes)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> result{};
        for (uint32_t index = 0; index < 256; ++index) {
            uint32_t value = index;
            // Eight shifts, one per bit of the index. Index 128 reaches 1 after seven of them, and
            // the eighth makes the entry 0xEDB88320.
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            result[index] = value;
        }
        return result;
    }();
    // Starting from all ones makes leading zero bytes count. Empty input gives 0, as the final
    // inversion undoes the start value.
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ uint8_t(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string encodeRegistryFile(const RegistryNode& top)
{
    Writer body;
    body.node(top);
    const std::string payload = body.take();
    Writer header;
    std::string result(Magic);
    header.u32(FormatVersion);
    header.u32(uint32_t(payload.size()));
    header.u32(crc32(payload));
    return result + header.take() + payload;
}

std::optional<RegistryNode> decodeRegistryFile(std::string_view bytes)
{
    // The size test comes first because substr(HeaderSize) below would throw on a shorter text.
    if (bytes.size() < HeaderSize || bytes.substr(0, Magic.size()) != Magic)
        return std::nullopt;
    Reader header(bytes.substr(Magic.size(), HeaderSize - Magic.size()));
    uint32_t version = 0, length = 0, checksum = 0;
    if (!header.u32(version) || !header.u32(length) || !header.u32(checksum))
        return std::nullopt;
    const std::string_view payload = bytes.substr(HeaderSize);
    if (version != FormatVersion || payload.size() != length || crc32(payload) != checksum)
        return std::nullopt;
    RegistryNode top;
    Reader body(payload);
    // Bytes left over after the tree reject the file even when length and checksum agree.
    if (!body.node(top, 0) || !body.atEnd())
        return std::nullopt;
    return top;
}

} // namespace platform::detail
