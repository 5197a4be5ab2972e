#include "sim/qnsim/CheckCode.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

//! The register after the bytes, eight at a time through the tables.
uint32_t slicedRegister(uint32_t value, const char* cursor, size_t left)
{
    const Tables& t = tables();
    for (; left >= 8; left -= 8, cursor += 8) {
        const uint32_t low = littleEndian32(cursor) ^ value;
        const uint32_t high = littleEndian32(cursor + 4);
        value = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
                t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; left > 0; --left, ++cursor)
        value = (value >> 8) ^ t[0][(value ^ uint8_t(*cursor)) & 0xFF];
    return value;
}

#if defined(__x86_64__)

// Where the processor multiplies without carries, 64 bytes go in per step: four 128-bit lanes, each moved four
// lanes on by multiplying its halves with x^576 and x^512 modulo the polynomial (products that land 33 bits below
// a lane's top in the reflected order, hence the powers 33 lower), then folded into one lane, whose 16 bytes
// have the code of everything folded. Several times the speed of the tables, which otherwise bound a transfer.
// The client library has a code of its own; the simulator keeps this one apart so that a fault in either shows
// against the other instead of cancelling out.
constexpr size_t LaneBytes = 16;
constexpr size_t StepBytes = 4 * LaneBytes;
// Shorter runs gain too little to pay for the final folds.
constexpr size_t FoldedMinimum = 2 * StepBytes;

constexpr uint32_t xToThe(unsigned power)
{
    uint32_t value = 0x80000000; // x^0: the reflected register's top bit stands lowest
    while (power-- > 0)
        value = (value & 1) != 0 ? (value >> 1) ^ ReflectedPolynomial : value >> 1;
    return value;
}

// The powers for a lane's first and second halves, for four lanes on and for one.
constexpr long long FourLanesFirst = xToThe(512 + 64 - 33);
constexpr long long FourLanesSecond = xToThe(512 - 33);
constexpr long long OneLaneFirst = xToThe(128 + 64 - 33);
constexpr long long OneLaneSecond = xToThe(128 - 33);

bool canMultiplyWithoutCarries()
{
    static const bool s_can = __builtin_cpu_supports("pclmul");
    return s_can;
}

// Lane bits 0-63 hold the lane's first bytes (the higher powers): they meet the constant's low half.
__attribute__((target("pclmul"))) __m128i advance(__m128i lane, __m128i powers)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(lane, powers, 0x00), _mm_clmulepi64_si128(lane, powers, 0x11));
}

__attribute__((target("pclmul"))) __m128i lane(const char* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

//! The register after a whole number of 64-byte steps.
__attribute__((target("pclmul"))) uint32_t foldedRegister(uint32_t value, const char* cursor, size_t steps)
{
    const __m128i fourLanes = _mm_set_epi64x(FourLanesSecond, FourLanesFirst);
    const __m128i oneLane = _mm_set_epi64x(OneLaneSecond, OneLaneFirst);
    __m128i lanes[4];
    for (size_t i = 0; i < 4; ++i)
        lanes[i] = lane(cursor + i * LaneBytes);
    lanes[0] = _mm_xor_si128(lanes[0], _mm_cvtsi32_si128(int(value))); // the register so far meets the first bytes
    for (size_t step = 1; step < steps; ++step) {
        cursor += StepBytes;
        for (size_t i = 0; i < 4; ++i)
            lanes[i] = _mm_xor_si128(advance(lanes[i], fourLanes), lane(cursor + i * LaneBytes));
    }
    for (size_t i = 1; i < 4; ++i)
        lanes[i] = _mm_xor_si128(lanes[i], advance(lanes[i - 1], oneLane));
    char last[LaneBytes];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), lanes[3]);
    return slicedRegister(0, last, LaneBytes);
}

#endif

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
    uint32_t value = mask;
#if defined(__x86_64__)
    if (bytes.size() >= FoldedMinimum && canMultiplyWithoutCarries()) {
        const size_t steps = bytes.size() / StepBytes;
        value = foldedRegister(value, bytes.data(), steps);
        bytes.remove_prefix(steps * StepBytes);
    }
#endif
    return slicedRegister(value, bytes.data(), bytes.size()) ^ mask;
}

} // namespace qnsim
