/*
 * Reads performance and VSET access files, both little-endian. Open takes the layout from the
 * header and, for a performance file, computes where each measure's array lies and loads record 0.
 * LoadRecord then fills Values through MeasureValue, SetLibrary and SetDevice, which decode the
 * one buffered record. VSET files skip that buffer: ReadVSETRecord hands out records from a block
 * read ahead.
 */
#include "reports/ZLMFile.h"

#include <algorithm>
#include <cctype>

namespace arkeo {

namespace {

int32_t le16(const uint8_t* bytes)
{
    // The cast through int16_t keeps the sign: bytes FF FF give -1, not 65535.
    return int16_t(uint16_t(bytes[0] | bytes[1] << 8));
}

int32_t le32(const uint8_t* bytes)
{
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

bool endsWithNoCase(const std::string& text, std::string_view tail)
{
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.begin(), tail.end(), text.end() - std::ptrdiff_t(tail.size()), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
}

} // namespace

TZLMFile::TZLMFile(std::string fileName) : FileName(std::move(fileName)) {}

bool TZLMFile::isPerformanceFile() const
{
    return endsWithNoCase(FileName, ".PDF");
}

bool TZLMFile::Open()
{
    Close();
    // Every early return below leaves the reader in this state: not opened and at the end.
    EndOfFile = true;
    Opened = false;
    m_file.reset(std::fopen(FileName.c_str(), "rb"));
    if (!m_file || std::fseek(m_file.get(), 0, SEEK_END) != 0) {
        m_file.reset();
        return false;
    }
    FileSize = std::ftell(m_file.get());
    std::rewind(m_file.get());
    uint8_t header[4] = {};
    if (FileSize < 1 || std::fread(header, 1, 1, m_file.get()) != 1) {
        m_file.reset();
        return false;
    }
    Version = header[0];
    LibMeasureCount = 4;
    DevMeasureCount = 2;
    // Version 1 has only the version byte as header, so its 6 libraries and 6 drives are fixed
    // here; other versions store both counts in a 4-byte header.
    if (Version == 1) {
        Libraries = 6;
        Devices = 6;
        HeaderSize = 1;
    } else {
        if (FileSize < 4 || std::fread(header + 1, 1, 3, m_file.get()) != 3) {
            m_file.reset();
            return false;
        }
        Libraries = header[1];
        Devices = header[2];
        HeaderSize = 4;
        LibMeasureCount = libMeasureCount(Version);
        DevMeasureCount = devMeasureCount(Version);
    }
    // The header has just been consumed, so reading record 0 needs no seek.
    m_position = HeaderSize;
    CurrentLibrary = 0;
    CurrentDevice = 0;
    // No record is loaded yet; otherwise LoadRecord(0) could take its shortcut and keep values
    // from an earlier opening.
    CurrentRecord = -1;
    EndOfFile = false;
    // Must be set before LoadRecord, because SetLibrary and SetDevice do nothing while it is
    // false.
    Opened = true;
    if (isPerformanceFile()) {
        RecordSize = perfRecordSize(Version, Libraries, Devices);
        LibOffsets.fill(0);
        DevOffsets.fill(0);
        // The library arrays follow the common part, then come the device arrays, with 2 bytes per
        // value. With 6 libraries, 6 drives and 4 library measures, the library arrays start 0,
        // 12, 24 and 36 bytes past the common part, and the device arrays at 48 and 120. Offsets
        // left at 0 mark measures this version doesn't carry.
        LibOffsets[0] = CommonRecordSize;
        for (int32_t k = 1; k < LibMeasureCount; ++k)
            LibOffsets[size_t(k)] = LibOffsets[size_t(k - 1)] + 2 * Libraries;
        DevOffsets[0] = LibOffsets[size_t(LibMeasureCount - 1)] + 2 * Libraries;
        for (int32_t k = 1; k < DevMeasureCount; ++k)
            DevOffsets[size_t(k)] = DevOffsets[size_t(k - 1)] + 2 * Libraries * Devices;
        m_record.assign(size_t(RecordSize), 0);
        // A file without a whole first record still opens, with EndOfFile set.
        LoadRecord(0);
        computeZone();
    }
    return true;
}

void TZLMFile::computeZone()
{
    // The second modulo brings times before 1970 into 0 to 86399: -3600 becomes 82800, hour 23.
    const int64_t secondOfDay = ((int64_t(Time) % 86400) + 86400) % 86400;
    const int32_t hour = int32_t(secondOfDay / 3600);
    // Record 0 starts at the storage manager's midnight, so its UTC hour gives the offset: hour 5
    // means -5, hour 20 means +4, and hour 12 counts as -12.
    ZoneOffset = hour > 12 ? 24 - hour : -hour;
}

int32_t TZLMFile::ReadRecord(int32_t n)
{
    if (!m_file || m_record.empty())
        return 0;
    const int64_t position = int64_t(n) * RecordSize + HeaderSize;
    if (n < 0 || position >= FileSize) {
        EndOfFile = true;
        return 0;
    }
    EndOfFile = false;
    // Sequential reads skip the seek. After a failed seek or a short read the position is -1,
    // which matches no record and forces a seek next time.
    if (position != m_position && std::fseek(m_file.get(), long(position), SEEK_SET) != 0) {
        m_position = -1;
        return 0;
    }
    ++RecordReads;
    const size_t got = std::fread(m_record.data(), 1, m_record.size(), m_file.get());
    m_position = got == m_record.size() ? position + RecordSize : -1;
    return got == m_record.size() ? RecordSize : 0;
}

void TZLMFile::LoadRecord(int32_t n)
{
    // Already loaded: only the end mark, perhaps set by a failed load since, has to be cleared.
    if (n == CurrentRecord && n >= 0) {
        EndOfFile = false;
        return;
    }
    if (ReadRecord(n) == 0) {
        // A record not read whole is one the caller must not use: the earlier values stay.
        EndOfFile = true;
        return;
    }
    CurrentRecord = n;
    Time = le32(m_record.data());
    DateTime = UnixToDateTime(Time);
    for (int32_t m = 1; m <= CommonCount; ++m)
        Values[size_t(m)] = MeasureValue(m);
    // The chosen library and drive carry over to the new record. The library goes first, as
    // SetDevice locates its cells by CurrentLibrary.
    SetLibrary(CurrentLibrary);
    SetDevice(CurrentDevice);
}

int32_t TZLMFile::read16(int64_t offset) const
{
    if (offset < 0 || offset + 2 > int64_t(m_record.size()))
        return 0;
    return le16(m_record.data() + offset);
}

int32_t TZLMFile::read32(int64_t offset) const
{
    if (offset < 0 || offset + 4 > int64_t(m_record.size()))
        return 0;
    return le32(m_record.data() + offset);
}

int32_t TZLMFile::MeasureValueAt(int32_t m, int32_t l) const
{
    const TUserMeasure* measure = userMeasure(m);
    if (!measure || measure->Kind != KindLibrary)
        return 0;
    const int32_t offset = LibOffsets[size_t(m - FirstLibMeasure)];
    if (offset == 0 || l < 0 || l >= Libraries)
        return 0;
    return read16(int64_t(offset) + 2 * int64_t(l));
}

int32_t TZLMFile::MeasureValue(int32_t m) const
{
    const TUserMeasure* measure = userMeasure(m);
    if (!measure)
        return 0;
    if (measure->Kind == KindLibrary) {
        const int32_t offset = LibOffsets[size_t(m - FirstLibMeasure)];
        if (offset == 0 || CurrentLibrary >= Libraries)
            return 0;
        return read16(int64_t(offset) + 2 * int64_t(CurrentLibrary));
    }
    if (measure->Kind == KindDevice) {
        const int32_t offset = DevOffsets[size_t(m - FirstDevMeasure)];
        if (offset == 0 || CurrentLibrary >= Libraries || CurrentDevice >= Devices)
            return 0;
        // Drives are stored library by library: with 6 drives each, library 2 and drive 3 lie 2 *
        // (2 * 6 + 3) = 30 bytes into the array.
        return read16(int64_t(offset) + 2 * (int64_t(CurrentLibrary) * Devices + CurrentDevice));
    }
    return measure->Size == Size16 ? read16(measure->Offset) : read32(measure->Offset);
}

// A number outside the file's libraries keeps the current selection but zeroes the library values.
// Device values aren't refreshed here, so call SetDevice after changing the library.
void TZLMFile::SetLibrary(int32_t l)
{
    if (!Opened)
        return;
    const bool inside = l >= 0 && l < Libraries;
    if (inside)
        CurrentLibrary = l;
    // The arrays the version carries come first; the others read 0.
    for (int32_t k = 0; k < MaxLibMeasures; ++k)
        Values[size_t(FirstLibMeasure + k)] =
            inside && LibOffsets[size_t(k)] != 0 ? read16(int64_t(LibOffsets[size_t(k)]) + 2 * int64_t(l)) : 0;
}

void TZLMFile::SetDevice(int32_t d)
{
    if (!Opened)
        return;
    const bool inside = d >= 0 && d < Devices && CurrentLibrary < Libraries;
    if (d >= 0 && d < Devices)
        CurrentDevice = d;
    // May be out of range for a bad drive number, but is used only when `inside` holds.
    const int64_t cell = 2 * (int64_t(CurrentLibrary) * Devices + d);
    for (int32_t k = 0; k < MaxDevMeasures; ++k)
        Values[size_t(FirstDevMeasure + k)] =
            inside && DevOffsets[size_t(k)] != 0 ? read16(int64_t(DevOffsets[size_t(k)]) + cell) : 0;
}

int32_t TZLMFile::ReadVSETRecord(uint8_t (&buffer)[VSETRecordSize])
{
    if (!m_file)
        return 0;
    // Refills only when less than one whole record is left, so most calls need no file access.
    if (m_block.size() - m_blockAt < size_t(VSETRecordSize)) {
        // Read on in blocks, keeping a part of a record left from the last block.
        std::vector<uint8_t> rest(m_block.begin() + std::ptrdiff_t(m_blockAt), m_block.end());
        m_block.resize(64 * 1024);
        std::copy(rest.begin(), rest.end(), m_block.begin());
        const size_t got = std::fread(m_block.data() + rest.size(), 1, m_block.size() - rest.size(), m_file.get());
        // Shrinks the block to the bytes really held, so a short read can't pass off filler as
        // records. A tail shorter than a record counts as the end.
        m_block.resize(rest.size() + got);
        m_blockAt = 0;
        if (m_block.size() < size_t(VSETRecordSize)) {
            EndOfFile = true;
            return 0;
        }
    }
    std::copy_n(m_block.data() + m_blockAt, VSETRecordSize, buffer);
    m_blockAt += VSETRecordSize;
    ++RecordReads;
    return VSETRecordSize;
}

void TZLMFile::Close()
{
    m_file.reset();
    m_record.clear();
    m_record.shrink_to_fit();
    m_block.clear();
    m_block.shrink_to_fit();
    m_blockAt = 0;
    m_position = -1;
}

TVSETAccess decodeVSETRecord(const uint8_t (&buffer)[VSETRecordSize])
{
    // The time fills bytes 0 to 3 and the index word bytes 4 and 5; the last two are not used. A
    // word of 0x8005 gives index 5 with Read true.
    const auto word = uint16_t(buffer[4] | buffer[5] << 8);
    return {le32(buffer), word & 0x7FFF, (word & 0x8000) != 0};
}

} // namespace arkeo
