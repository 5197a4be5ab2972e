#include "sim/qnsim/CheckCode.h"

#include <array>

namespace qnsim {

namespace {

constexpr uint32_t ReflectedPolynomial = 0xA0100500;

// Eight tables, so that eight bytes are folded in at once: table 0 is the byte-wise table, table k the effect of a
// byte followed by k zero bytes. A 64 MB transfer spends most of its time here otherwise.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

Tables makeTables()
{
    Tables tables{};
    for (uint32_t index = 0; index < 256; ++index) {
        uint32_t value = index;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) != 0 ? (value >> 1) ^ ReflectedPolynomial : value >> 1;
        tables[0][index] = value;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (uint32_t index = 0; index < 256; ++index)
            tables[k][index] = (tables[k - 1][index] >> 8) ^ tables[0][tables[k - 1][index] & 0xFF];
    return tables;
}

const Tables& tables()
{
    static const Tables s_tables = makeTables();
    return s_tables;
}

uint32_t littleEndian32(const char* bytes)
{
    return uint32_t(uint8_t(bytes[0])) | (uint32_t(uint8_t(bytes[1])) << 8) | (uint32_t(uint8_t(bytes[2])) << 16) |
           (uint32_t(uint8_t(bytes[3])) << 24);
}

} // namespace

std::optional<CheckCodeType> checkCodeType(long long number)
{
    switch (number) {
    case 0:
        return CheckCodeType::None;
    case 1:
        return CheckCodeType::Inverted;
    case 2:
        return CheckCodeType::Plain;
    default:
        return std::nullopt;
    }
}

size_t checkCodeWidth(CheckCodeType type)
{
    return type == CheckCodeType::None ? 0 : 4;
}

uint32_t checkCode(CheckCodeType type, std::string_view bytes)
{
    if (type == CheckCodeType::None)
        return 0;
    const uint32_t mask = type == CheckCodeType::Inverted ? 0xFFFFFFFF : 0;
    const Tables& t = tables();
    uint32_t value = mask;
    const char* cursor = bytes.data();
    size_t left = bytes.size();
    for (; left >= 8; left -= 8, cursor += 8) {
        const uint32_t low = littleEndian32(cursor) ^ value;
        const uint32_t high = littleEndian32(cursor + 4);
        value = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
                t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; left > 0; --left, ++cursor)
        value = (value >> 8) ^ t[0][(value ^ uint8_t(*cursor)) & 0xFF];
    return value ^ mask;
}

} // namespace qnsim
