// The hover sound of the disc menu: a short tone we generate ourselves, as a WAV file in memory.
#pragma once

#include <cstdint>
#include <vector>

namespace docsetup {

//! A mono 16-bit PCM WAV of a short, softly fading tone (about 15 KB).
std::vector<std::uint8_t> makeHoverTone();

} // namespace docsetup
