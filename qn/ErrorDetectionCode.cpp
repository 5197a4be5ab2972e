#include "qn/ErrorDetectionCode.h"

#include <array>
#include <cstring>

namespace qn {

namespace {

constexpr uint32_t Polynomial32 = 0xA0100500;
constexpr uint32_t Polynomial16 = 0xA001;

// Eight tables, so that the 32-bit code takes eight bytes per step ("slicing"); table 0 alone is the classic
// byte-at-a-time table, which also finishes the bytes left over.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr uint32_t byteStep(uint32_t value, uint32_t polynomial)
{
    for (int bit = 0; bit < 8; ++bit)
        value = (value & 1) != 0 ? (value >> 1) ^ polynomial : value >> 1;
    return value;
}

Tables makeTables(uint32_t polynomial)
{
    Tables tables{};
    for (uint32_t index = 0; index < 256; ++index)
        tables[0][index] = byteStep(index, polynomial);
    for (size_t slice = 1; slice < tables.size(); ++slice)
        for (uint32_t index = 0; index < 256; ++index) {
            const uint32_t previous = tables[slice - 1][index];
            tables[slice][index] = (previous >> 8) ^ tables[0][previous & 0xFF];
        }
    return tables;
}

const Tables& tables32()
{
    static const Tables s_tables = makeTables(Polynomial32);
    return s_tables;
}

const std::array<uint32_t, 256>& table16()
{
    static const std::array<uint32_t, 256> s_table = makeTables(Polynomial16)[0];
    return s_table;
}

uint32_t update32(uint32_t value, std::span<const std::byte> bytes)
{
    const Tables& t = tables32();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t left = bytes.size();
    while (left >= 8) {
        const uint32_t low =
            value ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
        value = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
                t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
        data += 8;
        left -= 8;
    }
    for (; left > 0; --left, ++data)
        value = (value >> 8) ^ t[0][(value ^ *data) & 0xFF];
    return value;
}

} // namespace

std::optional<ErrorDetectionCode> ErrorDetectionCode::ofType(uint32_t type)
{
    if (type > 2)
        return std::nullopt;
    return ErrorDetectionCode(type);
}

uint32_t ErrorDetectionCode::begin() const
{
    return m_type == 1 ? 0xFFFFFFFF : 0;
}

uint32_t ErrorDetectionCode::update(uint32_t value, std::span<const std::byte> bytes) const
{
    if (m_type != 0)
        return update32(value, bytes);
    const std::array<uint32_t, 256>& table = table16();
    for (const std::byte b : bytes)
        value = (value >> 8) ^ table[(value ^ uint32_t(b)) & 0xFF];
    return value;
}

uint32_t ErrorDetectionCode::end(uint32_t value) const
{
    switch (m_type) {
    case 1:
        return value ^ 0xFFFFFFFF;
    case 2:
        return value;
    default:
        return value & 0xFFFF;
    }
}

} // namespace qn
