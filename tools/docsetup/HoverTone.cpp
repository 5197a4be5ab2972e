/*
 * Builds a complete WAV file in memory, a 44-byte header followed by 7500 samples of a fading 880
 * Hz sine. The put helpers append the low byte first whatever the host's byte order, as the format
 * demands. The header fields must keep their order, and the sizes in them all derive from the two
 * sample constants.
 */
#include "tools/docsetup/HoverTone.h"

#include <cmath>
#include <numbers>

namespace docsetup {

namespace {

constexpr std::uint32_t SampleRate = 22050;
constexpr std::uint32_t SampleCount = 7500; // a third of a second: 15000 bytes of samples
constexpr double ToneHz = 880.0;

void put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, static_cast<std::uint16_t>(value & 0xffff));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

// Takes a four-letter literal; its fifth char, the terminating zero, is not written.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

std::vector<std::uint8_t> makeHoverTone()
{
    constexpr std::uint32_t dataBytes = SampleCount * 2;
    std::vector<std::uint8_t> wav;
    wav.reserve(44 + dataBytes);
    putTag(wav, "RIFF");
    // The RIFF size leaves out its own tag and length field: 15044 bytes in all, less 8, gives
    // 15036.
    put32(wav, 36 + dataBytes);
    putTag(wav, "WAVE");
    putTag(wav, "fmt ");
    put32(wav, 16);             // format chunk size
    put16(wav, 1);              // PCM
    put16(wav, 1);              // mono
    put32(wav, SampleRate);     // samples per second
    put32(wav, SampleRate * 2); // bytes per second
    put16(wav, 2);              // block alignment
    put16(wav, 16);             // bits per sample
    putTag(wav, "data");
    put32(wav, dataBytes);
    for (std::uint32_t i = 0; i < SampleCount; ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        const double fade = 1.0 - static_cast<double>(i) / SampleCount;
        // The squared fade falls from 1 to almost 0, so the tone ends without a click. The peak is
        // about 0.3 * 32767 = 9830, well inside 16 bits.
        const double sample = 0.3 * fade * fade * std::sin(2.0 * std::numbers::pi * ToneHz * t);
        put16(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample * 32767.0))));
    }
    return wav;
}

} // namespace docsetup
