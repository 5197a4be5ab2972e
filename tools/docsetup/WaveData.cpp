/*
 * Stores, copies and plays one sound held as bytes in memory. ReadData and LoadFromFile both empty
 * the sound first, check the size, read into a local buffer and take it over only when the read
 * succeeded, so a failure leaves an empty sound and not a partial one. Copying goes through
 * Assign, which falls back on the source's AssignTo for a class it does not know. Play passes the
 * bytes to one player shared by the whole program.
 */
#include "tools/docsetup/WaveData.h"

#include <array>
#include <fstream>
#include <utility>

namespace docsetup {

namespace {

// Holds the one player, empty until setSoundPlayer is called. Being local to the function, it is
// constructed at first use, even if that happens during static initialisation.
SoundPlayer& installedPlayer()
{
    static SoundPlayer player;
    return player;
}

//! Bytes left from the stream's position to its end; -1 when the stream cannot tell.
std::streamoff bytesLeft(std::istream& stream)
{
    const std::streampos here = stream.tellg();
    if (here < 0)
        return -1;
    stream.seekg(0, std::ios::end);
    const std::streampos end = stream.tellg();
    // The position is put back before the checks, since the callers read on from it.
    stream.seekg(here);
    if (end < 0 || !stream)
        return -1;
    return end - here;
}

} // namespace

SoundPlayer setSoundPlayer(SoundPlayer player)
{
    // Returning the previous player lets a caller restore it later.
    return std::exchange(installedPlayer(), std::move(player));
}

bool TPersistent::AssignTo(TPersistent& /*dest*/) const
{
    // The base copies into nothing; this false ends the chain when neither class can handle the
    // other.
    return false;
}

void TPersistent::DefineProperties(std::vector<std::string>& /*names*/) const {}

bool TPersistent::Assign(const TPersistent* source)
{
    // The class library's rule: the source may know how to copy itself into this class.
    return source && source->AssignTo(*this);
}

TWaveData::TWaveData(const TWaveData& other) : TPersistent(other), m_data(other.m_data) {}

TWaveData& TWaveData::operator=(const TWaveData& other)
{
    Assign(&other);
    return *this;
}

void TWaveData::Clear()
{
    // clear() alone keeps the capacity, which may be up to 16 MiB after a load.
    m_data.clear();
    m_data.shrink_to_fit();
}

void TWaveData::SetData(std::uint32_t size, const std::uint8_t* bytes)
{
    // `bytes` must not point into this sound's own data, as that is dropped before the copy. Size
    // 0 or a null pointer leaves the sound empty.
    Clear();
    if (size > 0 && bytes)
        m_data.assign(bytes, bytes + size);
}

void TWaveData::DefineProperties(std::vector<std::string>& names) const
{
    TPersistent::DefineProperties(names);
    // Matches WriteData: an empty sound has no property to name and writes no bytes.
    if (!IsEmpty())
        names.emplace_back("Data");
}

bool TWaveData::Assign(const TPersistent* source)
{
    // Assigning nothing counts as success and empties the sound.
    if (!source) {
        Clear();
        return true;
    }
    if (const auto* wave = dynamic_cast<const TWaveData*>(source)) {
        if (wave != this)
            m_data = wave->m_data;
        return true;
    }
    // For a source of another class the base asks that source to copy itself into this object.
    return TPersistent::Assign(source);
}

bool TWaveData::ReadData(std::istream& stream)
{
    Clear();
    std::array<char, 4> prefix{};
    if (!stream.read(prefix.data(), prefix.size()))
        return false;
    // The low byte comes first: C4 3A 00 00 is 196 + 58 * 256 = 15044. The casts to uint8_t matter
    // because char may be signed, and C4 would otherwise extend into the upper bits.
    const std::uint32_t size = static_cast<std::uint8_t>(prefix[0]) |
                               (static_cast<std::uint32_t>(static_cast<std::uint8_t>(prefix[1])) << 8) |
                               (static_cast<std::uint32_t>(static_cast<std::uint8_t>(prefix[2])) << 16) |
                               (static_cast<std::uint32_t>(static_cast<std::uint8_t>(prefix[3])) << 24);
    if (size == 0)
        return true;
    // A length the stream cannot hold, or one far beyond any sound of the menu, is a damaged property: nothing is
    // allocated for it and nothing is read past the end.
    const std::streamoff left = bytesLeft(stream);
    // `left` is tested for being negative before the cast, which would turn -1 into a huge value
    // that passes the comparison.
    if (size > MaxWaveSize || left < 0 || static_cast<std::uint64_t>(left) < size)
        return false;
    std::vector<std::uint8_t> bytes(size);
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return false;
    m_data = std::move(bytes);
    return true;
}

void TWaveData::WriteData(std::ostream& stream) const
{
    if (IsEmpty())
        return;
    const std::uint32_t size = Size();
    const std::array<char, 4> prefix{static_cast<char>(size & 0xff), static_cast<char>((size >> 8) & 0xff),
                                     static_cast<char>((size >> 16) & 0xff), static_cast<char>((size >> 24) & 0xff)};
    stream.write(prefix.data(), prefix.size());
    stream.write(reinterpret_cast<const char*>(m_data.data()), static_cast<std::streamsize>(size));
}

bool TWaveData::LoadFromFile(const std::string& fileName)
{
    Clear();
    std::ifstream file(fileName, std::ios::binary | std::ios::in);
    if (!file)
        return false;
    const std::streamoff size = bytesLeft(file);
    if (size < 0 || static_cast<std::uint64_t>(size) > MaxWaveSize)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and succeeds with an empty sound.
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return false;
    m_data = std::move(bytes);
    return true;
}

void TWaveData::Play() const
{
    if (IsEmpty())
        return;
    // The span refers to m_data without a copy, so it is valid only until the sound changes or is
    // destroyed.
    if (const SoundPlayer& player = installedPlayer())
        player(std::span<const std::uint8_t>(m_data));
}

void TWave::Play()
{
    // Runs before the sound, even when that is empty, so the handler can still replace the sound
    // through waveData().
    if (OnPlay)
        OnPlay();
    m_waveData.Play();
}

} // namespace docsetup
