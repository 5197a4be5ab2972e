// The hover sound's store: the "Data" format both ways, its limits on damaged streams, copying and playing.
#include "tools/docsetup/WaveData.h"
#include "tools/docsetup/HoverTone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace docsetup {
namespace {

// Checks the sound store by comparing plain strings: small helpers turn a string into a sound, a
// sound back into a string, and a sound into the bytes that WriteData produces. The length prefix
// is built here by hand, lowest byte first, so the stored layout is checked independently of the
// code that writes it. Further tests cover copying, loading a file and playing. The player is
// shared by the process, so the test that replaces it puts the former one back.
std::string lengthPrefix(std::uint32_t size)
{
    return {static_cast<char>(size & 0xff), static_cast<char>((size >> 8) & 0xff),
            static_cast<char>((size >> 16) & 0xff), static_cast<char>((size >> 24) & 0xff)};
}

TWaveData waveOf(const std::string& bytes)
{
    TWaveData wave;
    wave.SetData(static_cast<std::uint32_t>(bytes.size()), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    return wave;
}

// Uses pointer and size, so a zero byte inside the sound is kept and does not end the string.
std::string bytesOf(const TWaveData& wave)
{
    return {reinterpret_cast<const char*>(wave.Data()), wave.Size()};
}

std::string written(const TWaveData& wave)
{
    std::ostringstream stream;
    wave.WriteData(stream);
    return stream.str();
}

TEST(WaveDataTest, WriteDataAndReadDataRoundTrip)
{
    const std::vector<std::uint8_t> tone = makeHoverTone();
    const std::string toneBytes(tone.begin(), tone.end());
    // The sounds include a zero byte, bytes above 127 and a length that needs more than one prefix
    // byte: 300 is 0x12c and is stored as 2c 01 00 00.
    for (const std::string& sound :
         {std::string("x"), std::string("\0\xff\x01", 3), std::string(300, '\x80'), toneBytes}) {
        SCOPED_TRACE(sound.size());
        const std::string stored = written(waveOf(sound));
        EXPECT_EQ(stored, lengthPrefix(static_cast<std::uint32_t>(sound.size())) + sound);
        // With more text behind the sound, a read that takes the rest of the stream and ignores
        // the stored length would be noticed.
        std::istringstream stream(stored + "next property");
        TWaveData read;
        EXPECT_TRUE(read.ReadData(stream));
        EXPECT_EQ(bytesOf(read), sound);
        // The stream stands just behind the sound, where the next property begins.
        EXPECT_EQ(static_cast<std::streamoff>(stream.tellg()), static_cast<std::streamoff>(stored.size()));
    }
}

TEST(WaveDataTest, AnEmptySoundWritesNothingAndAZeroLengthReadsEmpty)
{
    EXPECT_EQ(written(TWaveData{}), "");
    EXPECT_EQ(written(waveOf("")), "");
    std::vector<std::string> properties;
    TWaveData{}.DefineProperties(properties);
    EXPECT_TRUE(properties.empty());
    waveOf("a").DefineProperties(properties);
    EXPECT_EQ(properties, std::vector<std::string>{"Data"});

    // Holds a sound beforehand, so the zero length must replace it and not merely leave an empty
    // one as it was.
    TWaveData read = waveOf("old");
    std::istringstream stream(lengthPrefix(0));
    EXPECT_TRUE(read.ReadData(stream));
    EXPECT_TRUE(read.IsEmpty());
}

TEST(WaveDataTest, DamagedStreamsLeaveTheSoundEmptyAndReadNothingPastTheEnd)
{
    struct Case
    {
        const char* what;
        std::string stream;
    };
    // The third stream promises 5 bytes and holds 4. The last one holds all the bytes it promises,
    // so only the size limit can refuse it.
    const std::vector<Case> cases{
        {"no length", ""},
        {"a cut length", std::string("\x05\x00", 2)},
        {"one byte short", lengthPrefix(5) + "abcd"},
        {"a length far beyond the stream", lengthPrefix(0xffffffffu) + "abc"},
        {"above the limit though present", lengthPrefix(MaxWaveSize + 1) + std::string(MaxWaveSize + 1, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed read must also drop the earlier sound, which an empty start value could not
        // show.
        TWaveData wave = waveOf("kept before");
        std::istringstream stream(c.stream);
        EXPECT_FALSE(wave.ReadData(stream));
        EXPECT_TRUE(wave.IsEmpty());
        EXPECT_EQ(wave.Size(), 0u);
    }
    // The limit itself is still a sound.
    TWaveData largest;
    std::istringstream stream(lengthPrefix(MaxWaveSize) + std::string(MaxWaveSize, 'b'));
    EXPECT_TRUE(largest.ReadData(stream));
    EXPECT_EQ(largest.Size(), MaxWaveSize);
}

TEST(WaveDataTest, SetDataClearAndAssignCopyTheBytes)
{
    TWaveData wave = waveOf("abc");
    // The size alone decides: with 0 the sound becomes empty although the pointer is valid.
    wave.SetData(0, reinterpret_cast<const std::uint8_t*>("zz"));
    EXPECT_TRUE(wave.IsEmpty());

    TWaveData source = waveOf("sound");
    TWaveData copy;
    EXPECT_TRUE(copy.Assign(&source));
    // Clearing the source shows that the copy has bytes of its own.
    source.Clear();
    EXPECT_EQ(bytesOf(copy), "sound");
    EXPECT_TRUE(copy.Assign(nullptr));
    EXPECT_TRUE(copy.IsEmpty());

    // Something the class does not know is refused and changes nothing.
    struct Foreign : TPersistent
    {
    } foreign;
    TWaveData kept = waveOf("kept");
    EXPECT_FALSE(kept.Assign(&foreign));
    EXPECT_EQ(bytesOf(kept), "kept");

    TWave component;
    TWaveData value = waveOf("tone");
    component.setWaveData(value);
    value.Clear();
    EXPECT_EQ(bytesOf(component.WaveData()), "tone");
}

TEST(WaveDataTest, LoadFromFileReadsAReadOnlyFileWhole)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wavedata-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "tone.wav";
    {
        std::ofstream out(file, std::ios::binary);
        // The length 6 is given because the text holds a zero byte, at which it would otherwise
        // end.
        out << std::string("RIFF\0\x01", 6);
    }
    ::chmod(file.c_str(), 0400);
    TWaveData wave;
    // The file's mode grants its owner reading only, so loading must not ask for write access.
    EXPECT_TRUE(wave.LoadFromFile(file.string()));
    EXPECT_EQ(bytesOf(wave), std::string("RIFF\0\x01", 6));

    // Loads into the sound filled above: a missing file empties it and does not leave the old
    // bytes.
    EXPECT_FALSE(wave.LoadFromFile((folder / "missing.wav").string()));
    EXPECT_TRUE(wave.IsEmpty());
    std::filesystem::remove_all(folder);
}

TEST(WaveDataTest, PlayCallsOnPlayFirstAndPlaysOnlyASound)
{
    std::vector<std::string> calls;
    const SoundPlayer before = setSoundPlayer([&calls](std::span<const std::uint8_t> wav) {
        calls.push_back("play " + std::string(wav.begin(), wav.end()));
    });
    TWave wave;
    wave.OnPlay = [&calls] { calls.push_back("OnPlay"); };
    wave.Play(); // empty: the event only
    wave.setWaveData(waveOf("beep"));
    wave.Play();
    setSoundPlayer({});
    wave.Play(); // no player: silent
    setSoundPlayer(before);
    // Three calls of Play give three events, but only the second had both a sound and a player,
    // and there the event comes first.
    EXPECT_EQ(calls, (std::vector<std::string>{"OnPlay", "OnPlay", "play beep", "OnPlay"}));
}

TEST(WaveDataTest, TheHoverToneIsAWavOfAbout15KB)
{
    const std::vector<std::uint8_t> tone = makeHoverTone();
    // Fatal, because the checks below read the first twelve bytes.
    ASSERT_GE(tone.size(), 44u);
    EXPECT_EQ(std::string(tone.begin(), tone.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(tone.begin() + 8, tone.begin() + 12), "WAVE");
    EXPECT_GT(tone.size(), 14000u);
    EXPECT_LT(tone.size(), 16000u);
}

} // namespace
} // namespace docsetup
