/*
 * Checks the reversible scrambling of text, the seed texts that drive it and the key file that can
 * replace the built-in seed. Small helpers run the in-place functions on copies, so a test can
 * compare input with output. One test recomputes the key stream with its own arithmetic and holds
 * the scrambler's output against it. The key file test changes the key that scrambledText and
 * unscrambledText share, so its fixture puts the built-in one back.
 */
#include "ServerTestSupport.h"

#include "server/core/Scrambler.h"

#include <fstream>
#include <random>
#include <sys/stat.h>

using namespace hgserver;
using namespace hgserver::testing;

namespace {

std::string scramble(std::string text, const ScramblerKey& key)
{
    // The parameter is a copy, so scrambling in place leaves the caller's string alone. The
    // function gets no length, and std::string keeps a zero byte after its last character.
    ScrambleText(text.data(), key);
    return text;
}

std::string unscramble(std::string text, const ScramblerKey& key)
{
    UnscrambleText(text.data(), key);
    return text;
}

ScramblerKey customKey()
{
    auto key = ScramblerKey::fromText("Another seed of 29 characters");
    EXPECT_TRUE(key.ok());
    return key.value();
}

std::string allPrintable()
{
    std::string text;
    // Runs over the 95 printable characters. The counter stops at 127, the largest value a signed
    // char holds; a bound of 127 would never end there.
    for (char c = 32; c <= 126; ++c)
        text += c;
    return text;
}

//! A printable seed text whose seed number breaks the generator's range (a rare case, found by trying).
std::string rangeBreakingSeed()
{
    // The fixed seed makes the search repeatable with the same standard library.
    std::mt19937 random(29);
    std::uniform_int_distribution<int> printable(32, 126);
    for (int i = 0; i < 5'000'000; ++i) {
        std::string text(ScramblerKey::SeedLength, ' ');
        for (char& c : text)
            c = static_cast<char>(printable(random));
        if (!seedKeepsGeneratorInRange(ScramblerSeedHash(text)))
            return text;
    }
    // An empty result means the search failed; the seed text test catches that by checking the
    // size.
    return {};
}

void writeKeyFile(const std::filesystem::path& file, std::string_view text, mode_t mode)
{
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the mode changes and the loader reads the file.
    std::ofstream(file) << text << "\n";
    ::chmod(file.c_str(), mode);
}

} // namespace

TEST(Scrambler, RoundTripsWithTheBuiltInAndASetKey)
{
    const std::string texts[] = {
        "", "secret", allPrintable(), std::string(99, 'x'), "\x01\x02\x1f\x7f", "pass\x01word\xe9\xff end",
    };
    for (const ScramblerKey& key : {ScramblerKey::builtIn(), customKey()}) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            const std::string scrambled = scramble(text, key);
            EXPECT_EQ(unscramble(scrambled, key), text);
            ASSERT_EQ(scrambled.size(), text.size());
            for (size_t i = 0; i < text.size(); ++i) {
                // Bytes from 0x80 up are negative where char is signed and above 126 where it is
                // not, so they count as unprintable either way.
                const bool printable = text[i] >= 32 && text[i] <= 126;
                if (printable)
                    EXPECT_TRUE(scrambled[i] >= 32 && scrambled[i] <= 126) << "position " << i;
                else
                    EXPECT_EQ(scrambled[i], text[i]) << "position " << i;
            }
        }
    }
    EXPECT_NE(scramble("secret", ScramblerKey::builtIn()), scramble("secret", customKey()));
    EXPECT_NE(scramble("secret", ScramblerKey::builtIn()), "secret");
}

TEST(Scrambler, ShiftDependsOnlyOnThePositionAmongPrintableCharacters)
{
    const ScramblerKey key = ScramblerKey::builtIn();
    const std::string plain = scramble("AB", key);
    // The literal is split because \x01B would be read as one escape, 0x1B, and the B would be
    // lost.
    const std::string withControl = scramble("A\x01"
                                             "B",
                                             key);
    EXPECT_EQ(withControl[0], plain[0]);
    EXPECT_EQ(withControl[1], '\x01');
    EXPECT_EQ(withControl[2], plain[1]) << "a control character uses no draw";
    EXPECT_EQ(scramble("prefix-one", key).substr(0, 7), scramble("prefix-two", key).substr(0, 7));
    EXPECT_EQ(scramble("same", key), scramble("same", key));
}

// The generator always draws slot 0: the shifts are the value that the initialisation put into slot 0, then each
// value of the linear congruential sequence after the one the initialisation ended with.
TEST(Scrambler, KeyStreamIsTheSequenceThatTheStoredPasswordsDependOn)
{
    const ScramblerKey key = ScramblerKey::builtIn();
    int64_t seed = key.seedNumber();
    ASSERT_TRUE(seedKeepsGeneratorInRange(key.seedNumber()));
    // The sequence starts from the negated magnitude, so seeds 1000 and -1000 both start at 150889
    // + 1000 = 151889.
    if (seed > 0)
        seed = -seed;
    std::vector<int64_t> sequence{(150889 - seed) % 714025};
    for (int i = 0; i < 200; ++i)
        sequence.push_back((1366 * sequence.back() + 150889) % 714025);
    // sequence[1..97] fill the table, sequence[98] is left in y; the draws are sequence[1], then 99, 100, ...
    std::vector<int64_t> draws{sequence[1]};
    // Takes sequence[99] to sequence[158], which makes 61 draws together with the one from slot 0.
    for (int i = 99; i < 99 + 60; ++i)
        draws.push_back(sequence[i]);

    // A space has offset 0 in the printable range, so a scrambled space shows its shift directly
    // as shift + 32.
    std::string text(draws.size(), ' ');
    const std::string scrambled = scramble(text, key);
    for (size_t n = 0; n < draws.size(); ++n) {
        // The product is rounded to float before it is widened for the multiplication by 95. A
        // draw of 357012 gives about 0.4999996, then 47.49996, so k is 47 and the character is 79,
        // 'O'.
        const float r = static_cast<float>(draws[n]) * 1.400512e-6f;
        const int k = static_cast<int>(static_cast<double>(r) * 95);
        ASSERT_LT(k, 95);
        EXPECT_EQ(scrambled[n], static_cast<char>(k % 95 + 32)) << "draw " << n;
    }
}

TEST(Scrambler, SeedTextsAreCheckedAgainstTheGeneratorsRange)
{
    // The limit follows from 150889 + 2147332758 = 2147483647, the largest signed 32-bit value.
    // One more would overflow, whichever sign the seed has.
    EXPECT_TRUE(seedKeepsGeneratorInRange(2147332758));
    EXPECT_TRUE(seedKeepsGeneratorInRange(-2147332758));
    EXPECT_FALSE(seedKeepsGeneratorInRange(2147332759));
    EXPECT_FALSE(seedKeepsGeneratorInRange(-2147332759));
    EXPECT_FALSE(seedKeepsGeneratorInRange(INT32_MIN));

    EXPECT_TRUE(ScramblerKey::fromText("Another seed of 29 characters").ok());
    EXPECT_FALSE(ScramblerKey::fromText("Only 28 characters long.....").ok());
    EXPECT_FALSE(ScramblerKey::fromText("Thirty characters long .......").ok());
    // Cut to the right length of 29, so that the tab is the reason for the refusal.
    EXPECT_FALSE(ScramblerKey::fromText(std::string("Has a tab\tin it...............").substr(0, 29)).ok());

    const std::string breaking = rangeBreakingSeed();
    ASSERT_EQ(breaking.size(), ScramblerKey::SeedLength);
    const auto refused = ScramblerKey::fromText(breaking);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().text.find("range"), std::string::npos);
}

class ScramblerKeyFileTest : public ServerTest
{
protected:
    void TearDown() override
    {
        // The current key outlives a test, so loading a path without a file selects the built-in
        // seed again for the tests that follow.
        ASSERT_TRUE(loadScramblerKey(home() / "none").ok());
        ServerTest::TearDown();
    }
    std::filesystem::path keyFile() const { return home() / "scrambler.key"; }
};

TEST_F(ScramblerKeyFileTest, KeyFileReplacesTheBuiltInSeedAndBadFilesAreRefused)
{
    ASSERT_EQ(scramblerKeyPath(), keyFile());
    ASSERT_TRUE(loadScramblerKey(keyFile()).ok()) << "no file: the built-in seed";
    EXPECT_EQ(currentScramblerKey().text(), ScramblerKey::builtIn().text());
    const std::string builtInScrambled = scrambledText("password");

    writeKeyFile(keyFile(), "Another seed of 29 characters", 0600);
    ASSERT_TRUE(loadScramblerKey(keyFile()).ok());
    EXPECT_EQ(currentScramblerKey().text(), "Another seed of 29 characters");
    const std::string scrambled = scrambledText("password");
    EXPECT_NE(scrambled, builtInScrambled);
    EXPECT_EQ(unscrambledText(scrambled), "password");

    // This text has the right 29 characters, so the refusal comes from the file mode alone.
    writeKeyFile(keyFile(), "Yet another seed text of 29ch", 0644);
    EXPECT_FALSE(loadScramblerKey(keyFile()).ok()) << "others may read it";
    writeKeyFile(keyFile(), "short", 0600);
    EXPECT_FALSE(loadScramblerKey(keyFile()).ok());
    writeKeyFile(keyFile(), rangeBreakingSeed(), 0600);
    EXPECT_FALSE(loadScramblerKey(keyFile()).ok()) << "a seed that breaks the generator's range";
    EXPECT_EQ(currentScramblerKey().text(), "Another seed of 29 characters") << "a refused file changes nothing";
}
