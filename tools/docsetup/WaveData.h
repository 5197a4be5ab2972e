// The disc menu's hover sound: TWaveData holds one sound in WAV form and is stored with its window as the binary
// property "Data" (a 32-bit little-endian length, then that many bytes; nothing at all for an empty sound).
// TWave is the component that owns one sound and plays it.
//
// Playing hands the bytes to the installed sound player (setSoundPlayer); without one a sound is silent.
//
// Threading: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace docsetup {

//! Plays a WAV sound from memory without waiting for its end; a new sound replaces the one playing.
using SoundPlayer = std::function<void(std::span<const std::uint8_t> wav)>;
//! Installs the player every sound plays through (an empty one: silence) and returns the one before.
SoundPlayer setSoundPlayer(SoundPlayer player);

//! The largest sound read from a stored "Data" property or a file.
inline constexpr std::uint32_t MaxWaveSize = 16u * 1024u * 1024u;

//! The persistent base: what the stored properties of a window need of a value.
class TPersistent
{
public:
    virtual ~TPersistent() = default;
    //! Copies this value into `dest`; false when this class does not know how.
    virtual bool AssignTo(TPersistent& dest) const;
    //! Names the binary properties the value is stored with.
    virtual void DefineProperties(std::vector<std::string>& names) const;
    //! Copies `source` (nullptr: nothing) into this value; false when neither class knows how.
    virtual bool Assign(const TPersistent* source);
};

class TWaveData : public TPersistent
{
public:
    TWaveData() = default;
    TWaveData(const TWaveData& other);
    TWaveData& operator=(const TWaveData& other);
    ~TWaveData() override = default;

    const std::uint8_t* Data() const { return m_data.data(); }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(m_data.size()); }

    void Clear();
    void SetData(std::uint32_t size, const std::uint8_t* bytes);
    bool IsEmpty() const { return m_data.empty(); }

    // In the order of the class's virtual slots (AssignTo is inherited).
    void DefineProperties(std::vector<std::string>& names) const override;
    bool Assign(const TPersistent* source) override;
    //! Reads the "Data" format. A length beyond the stream's end or above MaxWaveSize leaves the sound empty and
    //! reads no further than the length. False then.
    virtual bool ReadData(std::istream& stream);
    //! Writes the "Data" format; nothing for an empty sound.
    virtual void WriteData(std::ostream& stream) const;
    //! Clears, then reads the whole file (opened read-only) when it exists and is not above MaxWaveSize.
    virtual bool LoadFromFile(const std::string& fileName);
    //! Plays the sound when it is not empty, not waiting for its end.
    virtual void Play() const;

private:
    std::vector<std::uint8_t> m_data;
};

class TWave
{
public:
    const TWaveData& WaveData() const { return m_waveData; }
    //! Copies the sound.
    void setWaveData(const TWaveData& value) { m_waveData.Assign(&value); }
    TWaveData& waveData() { return m_waveData; }

    std::function<void()> OnPlay;

    //! Calls OnPlay when assigned, then plays the sound.
    void Play();

private:
    TWaveData m_waveData;
};

} // namespace docsetup
