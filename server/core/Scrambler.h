// The scrambler of stored passwords: a position-dependent shift of the printable characters (32 to 126), driven by
// a pseudo-random generator that starts from the same seed for every text. It keeps the length of the text and
// maps printable characters to printable ones; every other byte stays as it is.
//
// This only keeps passwords from being read at a glance in the registry; it is no encryption. The seed text is a
// setting of the installation (the key file scrambler.key in the installation folder, readable by its owner only),
// by default the built-in text.
//
// Threading: every call keeps its generator to itself; the process-wide key may be read from any thread.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace hgserver {

class ScramblerKey
{
public:
    //! Length of every seed text.
    static constexpr size_t SeedLength = 29;

    //! The built-in seed text.
    static ScramblerKey builtIn();
    //! A key from a seed text: 29 printable characters whose seed number keeps the generator in range.
    static platform::Result<ScramblerKey> fromText(std::string_view seedText);

    const std::string& text() const { return m_text; }
    int32_t seedNumber() const { return m_seed; }

private:
    ScramblerKey(std::string text, int32_t seed) : m_text(std::move(text)), m_seed(seed) {}

    std::string m_text;
    int32_t m_seed;
};

//! The seed number of a seed text.
int32_t ScramblerSeedHash(std::string_view text);
//! True when the first step of the generator's initialisation stays inside the signed 32-bit range for the seed.
bool seedKeepsGeneratorInRange(int32_t seed);

//! Scrambles the zero-terminated text in place.
void ScrambleText(char* text, const ScramblerKey& key);
//! Restores a text scrambled with the same key, in place.
void UnscrambleText(char* text, const ScramblerKey& key);
//! As above, with the process-wide key.
void ScrambleText(char* text);
void UnscrambleText(char* text);

//! Copies of a text scrambled or restored with the process-wide key; the text ends at its first NUL.
std::string scrambledText(std::string_view text);
std::string unscrambledText(std::string_view text);

//! The key file in the installation folder.
std::filesystem::path scramblerKeyPath();
//! Makes the key of the file the process-wide key; a missing file gives the built-in key. A file that others than
//! its owner may read, or whose seed text breaks the rules of ScramblerKey::fromText, is refused (the key stays).
platform::Result<void> loadScramblerKey(const std::filesystem::path& keyFile);
//! The process-wide key (the built-in one until a key file is loaded).
ScramblerKey currentScramblerKey();

} // namespace hgserver
