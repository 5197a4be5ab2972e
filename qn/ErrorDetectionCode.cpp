#include "qn/ErrorDetectionCode.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

uint32_t updateSliced(uint32_t value, const unsigned char* data, size_t left)
{
    const Tables& t = tables32();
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

#if defined(__x86_64__)

// With carry-less multiplication the code takes 64 bytes per step, several times faster than the tables, which
// matters because every byte of a transfer passes through it. The bytes form four 128-bit lanes; a lane is carried
// 512 bits (four lanes) forward by multiplying its two halves by x^(512+64) and x^512 modulo the polynomial and
// adding the products to the bytes there, which leaves the whole congruent to the message. At the end the lanes
// are folded into one the same way 128 bits at a time, and the code of those 16 bytes, from 0, is the code of all
// that was folded. In the reflected bit order a 64 x 32-bit product lands 33 bits below the top of a lane, so each
// constant stands for the power of x 33 lower.
constexpr size_t FoldBlock = 64;
// Below this many bytes the fixed cost of the last folds outweighs the gain.
constexpr size_t FoldThreshold = 2 * FoldBlock;

//! x^n modulo the polynomial, as a reflected code register (bit 31 stands for x^0).
constexpr uint32_t powerOfX(unsigned n)
{
    uint32_t value = 0x80000000;
    for (; n > 0; --n)
        value = (value & 1) != 0 ? (value >> 1) ^ Polynomial32 : value >> 1;
    return value;
}

constexpr long long FoldBy512First = powerOfX(512 + 64 - 33);
constexpr long long FoldBy512Second = powerOfX(512 - 33);
constexpr long long FoldBy128First = powerOfX(128 + 64 - 33);
constexpr long long FoldBy128Second = powerOfX(128 - 33);

bool carrylessAvailable()
{
    static const bool s_available = __builtin_cpu_supports("pclmul");
    return s_available;
}

// The low half of a lane holds its first eight bytes, the higher powers of x; they take the larger constant.
__attribute__((target("pclmul"))) __m128i foldLane(__m128i lane, __m128i constants)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(lane, constants, 0x00), _mm_clmulepi64_si128(lane, constants, 0x11));
}

__attribute__((target("pclmul"))) __m128i loadLane(const unsigned char* data)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
}

//! The code register after the bytes, a whole number (at least one) of 64-byte blocks.
__attribute__((target("pclmul"))) uint32_t updateFolded(uint32_t value, const unsigned char* data, size_t size)
{
    const __m128i by512 = _mm_set_epi64x(FoldBy512Second, FoldBy512First);
    const __m128i by128 = _mm_set_epi64x(FoldBy128Second, FoldBy128First);
    // The register so far is added to the first four bytes, which then continue from 0.
    __m128i lane0 = _mm_xor_si128(loadLane(data), _mm_cvtsi32_si128(int(value)));
    __m128i lane1 = loadLane(data + 16);
    __m128i lane2 = loadLane(data + 32);
    __m128i lane3 = loadLane(data + 48);
    for (size_t at = FoldBlock; at < size; at += FoldBlock) {
        lane0 = _mm_xor_si128(foldLane(lane0, by512), loadLane(data + at));
        lane1 = _mm_xor_si128(foldLane(lane1, by512), loadLane(data + at + 16));
        lane2 = _mm_xor_si128(foldLane(lane2, by512), loadLane(data + at + 32));
        lane3 = _mm_xor_si128(foldLane(lane3, by512), loadLane(data + at + 48));
    }
    lane1 = _mm_xor_si128(lane1, foldLane(lane0, by128));
    lane2 = _mm_xor_si128(lane2, foldLane(lane1, by128));
    lane3 = _mm_xor_si128(lane3, foldLane(lane2, by128));
    unsigned char rest[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), lane3);
    return updateSliced(0, rest, sizeof rest);
}

#endif

uint32_t update32(uint32_t value, std::span<const std::byte> bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t left = bytes.size();
#if defined(__x86_64__)
    if (left >= FoldThreshold && carrylessAvailable()) {
        const size_t folded = left - left % FoldBlock;
        value = updateFolded(value, data, folded);
        data += folded;
        left -= folded;
    }
#endif
    return updateSliced(value, data, left);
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
