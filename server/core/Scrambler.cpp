/*
 * Scrambles and unscrambles texts by shifting each printable character by an amount drawn from a
 * seeded number generator. A seed text is hashed to a seed number, and transform starts a fresh
 * Generator from it for every call, so both directions draw the same shifts. The process-wide key
 * is built in until loadScramblerKey replaces it from a file; keyLock guards it, and users work on
 * a copy. Texts already stored depend on the exact arithmetic, so a change to a constant, a
 * rounding or the order of draws makes them unreadable.
 */
#include "server/core/Scrambler.h"

#include "platform/InstallFolder.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace hgserver {

namespace {

constexpr std::string_view BuiltInSeed = "Helmgate server scrambler key";
static_assert(BuiltInSeed.size() == ScramblerKey::SeedLength);

constexpr int32_t M = 714025;
constexpr int32_t IA = 1366;
constexpr int32_t IC = 150889;
constexpr int TableSize = 97;
constexpr int32_t Modulus = 95; // printable characters 32 to 126
// The bit pattern is asserted because another rounding of this factor could change shifts. The
// largest y, 714024, gives about 0.9999992, so the product stays below 1.
constexpr float Scale = 1.400512e-6f;
static_assert(std::bit_cast<uint32_t>(Scale) == 0x35BBF93A);

// The largest seed magnitude for which IC - (-|seed|) still fits a signed 32-bit number.
constexpr int64_t LargestSeedMagnitude = INT32_MAX - IC;

// Subtracts modulo 2^32: signed overflow is undefined in C++, so the work is done on unsigned
// numbers and converted back.
int32_t wrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t wrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// One generator run: its state lives for one scramble or unscramble call.
struct Generator
{
    int32_t idum = 0;
    int32_t y = 0;
    int32_t table[TableSize] = {};

    explicit Generator(int32_t seed)
    {
        idum = seed;
        fill();
    }

    // For a value from 0 to 714024 the product is at most 975356784, so nothing wraps and the
    // result is again within 0 to 714024.
    int32_t step(int32_t value) const { return (wrapMul(IA, value) + IC) % M; }

    void fill()
    {
        // The seed is made negative so that the subtraction below adds its magnitude: 5 and -5
        // both become 150889 + 5 = 150894. Seeds of equal magnitude therefore give the same
        // shifts.
        if (idum > 0)
            idum = -idum;
        idum = wrapSub(IC, idum) % M;
        for (int32_t& slot : table) {
            idum = step(idum);
            slot = idum;
        }
        idum = step(idum);
        y = idum;
    }

    float next()
    {
        // The divisor makes the quotient 0 or negative for every y the generator produces, so slot 0 is always
        // the one drawn; the stored format depends on exactly this sequence.
        int32_t j = wrapMul(97, y) / -6871;
        j = std::clamp(j, 0, TableSize - 1);
        // The first draw returns the first value that fill stored; each later draw returns the
        // value that the draw before it put into the slot.
        y = table[j];
        const float r = static_cast<float>(y) * Scale;
        idum = step(idum);
        table[j] = idum;
        return r;
    }

    // Gives a shift from 0 to 94, cut down and not rounded: y = 71402 gives about 0.0999994, times
    // 95 is 9.49994, so the shift is 9. The multiplication is done in double, where it is exact.
    int32_t nextShift() { return static_cast<int32_t>(static_cast<double>(next()) * Modulus); }
};

enum class Direction
{
    Scramble,
    Unscramble,
};

void transform(char* text, const ScramblerKey& key, Direction direction)
{
    if (!text)
        return;
    // The shifts restart with each call, so a text must be unscrambled from its beginning and in
    // one piece, as it was scrambled.
    Generator generator(key.seedNumber());
    for (char* at = text; *at != '\0'; ++at) {
        const int32_t c = static_cast<signed char>(*at);
        // Other characters stay as they are and use up no shift. Bytes from 128 up are negative as
        // signed char and fall under the first test. A shifted character stays within 32 to 126,
        // so both directions skip the same positions and no NUL can appear inside the text.
        if (c < 32 || c > 126)
            continue;
        const int32_t k = generator.nextShift();
        // With k = 70, 'A' (65) becomes (70 + 33) % 95 + 32 = 40, which is '('; back again, (95 +
        // 8 - 70) % 95 + 32 = 65. The added 95 keeps the left side of % from going negative when k
        // is larger than c - 32.
        const int32_t shifted =
            direction == Direction::Scramble ? (k + c - 32) % Modulus + 32 : (Modulus + c - 32 - k) % Modulus + 32;
        *at = static_cast<char>(shifted);
    }
}

std::string transformCopy(std::string_view text, Direction direction)
{
    // transform stops at the first NUL, so the copy ends there too; otherwise unprocessed
    // characters would follow the result.
    std::string copy(text.substr(0, text.find('\0')));
    transform(copy.data(), currentScramblerKey(), direction);
    return copy;
}

std::mutex& keyLock()
{
    static std::mutex lock;
    return lock;
}

// The returned reference may be used only while keyLock is held.
ScramblerKey& processKey()
{
    static ScramblerKey key = ScramblerKey::builtIn();
    return key;
}

platform::Result<std::string> readKeyFile(const std::filesystem::path& keyFile)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const int fd = ::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return platform::Error::fromErrno(errno, "The scrambler key file '" + keyFile.string() + "' cannot be read");
    struct stat status = {};
    std::string text;
    // The checks use the open descriptor, so they apply to the very file that is read next. Any
    // permission bit for group or others refuses it: 0600 and 0400 pass, 0640 does not.
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077) == 0;
    if (ok) {
        char buffer[256];
        ssize_t count;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 4096)
            text.append(buffer, static_cast<size_t>(count));
        ok = count >= 0;
    }
    ::close(fd);
    if (!ok)
        return platform::Error{EACCES, "The scrambler key file '" + keyFile.string() +
                                           "' must be a file that only its owner can read (mode 0600)."};
    // Lets a key file end in a line break, which would otherwise count towards the 29 characters.
    // Trailing blanks are kept as part of the seed.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

ScramblerKey ScramblerKey::builtIn()
{
    return ScramblerKey(std::string(BuiltInSeed), ScramblerSeedHash(BuiltInSeed));
}

platform::Result<ScramblerKey> ScramblerKey::fromText(std::string_view seedText)
{
    if (seedText.size() != SeedLength)
        return platform::Error{EINVAL, "The scrambler seed text must have 29 characters."};
    for (char c : seedText) {
        if (c < 32 || c > 126)
            return platform::Error{EINVAL, "The scrambler seed text may hold printable characters only."};
    }
    const int32_t seed = ScramblerSeedHash(seedText);
    if (!seedKeepsGeneratorInRange(seed))
        return platform::Error{ERANGE, "The scrambler seed text gives a seed number outside the generator's range."};
    return ScramblerKey(std::string(seedText), seed);
}

int32_t ScramblerSeedHash(std::string_view text)
{
    int32_t h = 0;
    for (char c : text) {
        if (c == '\0')
            break;
        // Each step doubles h and mixes in the next character by exclusive or. For "AB", h is 65,
        // then 66 ^ 130 = 192, and the result is 192 * 192 - 31 = 36833.
        h = static_cast<int32_t>(static_cast<signed char>(c)) ^ wrapMul(2, h);
    }
    return wrapSub(wrapMul(h, h), 31);
}

bool seedKeepsGeneratorInRange(int32_t seed)
{
    // Widened before the sign change, because the magnitude of INT32_MIN does not fit in 32 bits.
    const int64_t magnitude = seed < 0 ? -static_cast<int64_t>(seed) : seed;
    return magnitude <= LargestSeedMagnitude;
}

void ScrambleText(char* text, const ScramblerKey& key)
{
    transform(text, key, Direction::Scramble);
}

void UnscrambleText(char* text, const ScramblerKey& key)
{
    transform(text, key, Direction::Unscramble);
}

void ScrambleText(char* text)
{
    transform(text, currentScramblerKey(), Direction::Scramble);
}

void UnscrambleText(char* text)
{
    transform(text, currentScramblerKey(), Direction::Unscramble);
}

std::string scrambledText(std::string_view text)
{
    return transformCopy(text, Direction::Scramble);
}

std::string unscrambledText(std::string_view text)
{
    return transformCopy(text, Direction::Unscramble);
}

std::filesystem::path scramblerKeyPath()
{
    return platform::installationFolder() / "scrambler.key";
}

platform::Result<void> loadScramblerKey(const std::filesystem::path& keyFile)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a link with a missing target counts as present
    // and is refused by readKeyFile instead of selecting the built-in key.
    if (!std::filesystem::exists(std::filesystem::symlink_status(keyFile, error))) {
        std::lock_guard guard(keyLock());
        processKey() = ScramblerKey::builtIn();
        return {};
    }
    auto text = readKeyFile(keyFile);
    if (!text)
        return text.error();
    auto key = ScramblerKey::fromText(text.value());
    if (!key)
        return platform::Error{key.error().code,
                               "The scrambler key file '" + keyFile.string() + "' is refused: " + key.error().text};
    // The lock is taken only once the new key is complete; a file that is refused leaves the key
    // in force unchanged.
    std::lock_guard guard(keyLock());
    processKey() = std::move(key.value());
    return {};
}

// Returns a copy, so a key loaded meanwhile does not affect a text that is being transformed.
ScramblerKey currentScramblerKey()
{
    std::lock_guard guard(keyLock());
    return processKey();
}

} // namespace hgserver
