// Data-link frames for the qnsim tests, written and read byte by byte from the frame layout, with the check code
// computed bit by bit from its definition: independent of the simulator's own frame code, so that a fault there
// cannot be cancelled by the same fault here.
//
//   header: Dspl u16 @0, Comp @2, Type @3, frame number u32 @4, first record u32 @8, last record u32 @12,
//           length u16 @16, flags @18 (0x80 last in file), reserved @19; records from 20: length u16, position
//           u16, flags (type in bits 0-2, 0x08 last header, 0x40 more follows, 0x80 continuation), data; the
//           trailer's last 4 bytes hold the check code of the bytes before them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim::test {

//! The reflected CRC of the data link, one bit at a time: type 1 (initial and final 0xFFFFFFFF) or 2 (0 and 0).
inline uint32_t bitwiseCheckCode(int type, std::string_view bytes)
{
    const uint32_t mask = type == 1 ? 0xFFFFFFFFu : 0;
    uint32_t value = mask;
    for (const char c : bytes) {
        value ^= uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) != 0 ? (value >> 1) ^ 0xA0100500u : value >> 1;
    }
    return value ^ mask;
}

inline void put16(std::string& bytes, size_t at, uint32_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

inline void put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

inline uint32_t get16(std::string_view bytes, size_t at)
{
    return uint8_t(bytes[at]) | (uint32_t(uint8_t(bytes[at + 1])) << 8);
}

inline uint32_t get32(std::string_view bytes, size_t at)
{
    return get16(bytes, at) | (get16(bytes, at + 2) << 16);
}

struct TestRecord
{
    std::string data;
    uint8_t flags = 0; //!< record type and segment flags; 0x08 is added to the last header by makeFrame
    uint16_t position = 0;
};

struct TestFrame
{
    uint32_t dspl = 0;
    uint32_t comp = 0;
    uint32_t type = 0;
    uint32_t number = 0;
    uint32_t firstRecord = 0;
    uint32_t lastRecord = 0;
    uint32_t length = 0;
    uint32_t flags = 0;
    std::vector<TestRecord> records;
    bool checkCodeMatches = false;            //!< as sent
    bool checkCodeMatchesWithoutLast = false; //!< with the last-in-file flag cleared
    size_t blockSize = 0;
};

//! One frame as a client writes it: full frame size; the length field is the frame size, or (flushed) the bytes
//! in use plus the 8-byte trailer.
inline std::string makeFrame(size_t frameSize, int checkType, uint32_t number, uint32_t firstRecord,
                             uint32_t lastRecord, const std::vector<TestRecord>& records, uint8_t flags = 0,
                             bool flushed = false)
{
    std::string frame(frameSize, '\0');
    size_t at = 20;
    for (size_t i = 0; i < records.size(); ++i) {
        const TestRecord& record = records[i];
        put16(frame, at, uint32_t(record.data.size()));
        put16(frame, at + 2, record.position);
        frame[at + 4] = char(record.flags | (i + 1 == records.size() ? 0x08 : 0));
        frame.replace(at + 5, record.data.size(), record.data);
        at += 5 + record.data.size();
    }
    const uint32_t length = flushed ? uint32_t(at + 8) : uint32_t(frameSize);
    put16(frame, 0, 25);
    put32(frame, 4, number);
    put32(frame, 8, firstRecord);
    put32(frame, 12, lastRecord);
    put16(frame, 16, length);
    frame[18] = char(flags);
    if (checkType != 0)
        put32(frame, length - 4, bitwiseCheckCode(checkType, std::string_view(frame).substr(0, length - 4)));
    return frame;
}

//! Reads a frame the simulator sent; records are walked up to the header marked last.
inline TestFrame readFrame(std::string_view block, int checkType)
{
    TestFrame frame;
    frame.blockSize = block.size();
    if (block.size() < 33)
        return frame;
    frame.dspl = get16(block, 0);
    frame.comp = uint8_t(block[2]);
    frame.type = uint8_t(block[3]);
    frame.number = get32(block, 4);
    frame.firstRecord = get32(block, 8);
    frame.lastRecord = get32(block, 12);
    frame.length = get16(block, 16);
    frame.flags = uint8_t(block[18]);
    if (frame.length > block.size() || frame.length < 33)
        return frame;
    if (checkType != 0) {
        const uint32_t sent = get32(block, frame.length - 4);
        std::string copy(block.substr(0, frame.length - 4));
        frame.checkCodeMatches = bitwiseCheckCode(checkType, copy) == sent;
        copy[18] = char(copy[18] & ~0x80);
        frame.checkCodeMatchesWithoutLast = bitwiseCheckCode(checkType, copy) == sent;
    }
    size_t at = 20;
    while (at + 5 <= frame.length - 8) {
        TestRecord record;
        const uint32_t length = get16(block, at);
        record.position = uint16_t(get16(block, at + 2));
        record.flags = uint8_t(block[at + 4]);
        record.data = std::string(block.substr(at + 5, length));
        frame.records.push_back(record);
        at += 5 + length;
        if ((record.flags & 0x08) != 0)
            break;
    }
    return frame;
}

//! A command record (348 bytes) as a client writes one: id, status 13825, key name and key, checkpoint 0.
inline std::string commandRecord(int id, std::string_view keyName = {}, std::string_view key = {},
                                 uint32_t status = 13825, uint32_t checkpoint = 0)
{
    const auto digits = [](uint64_t value, size_t count) {
        std::string text = std::to_string(value);
        return std::string(count - text.size(), '0') + text + std::string(1, '\0');
    };
    std::string record =
        digits(uint64_t(id), 3) + digits(status, 10) + digits(keyName.size(), 5) + digits(key.size(), 5);
    std::string name =
        keyName.empty() ? std::string(56, '\0') : std::string(keyName) + std::string(56 - keyName.size(), ' ');
    std::string value = key.empty() ? std::string(254, '\0') : std::string(key) + std::string(254 - key.size(), ' ');
    record += name + value + digits(checkpoint, 10);
    return record;
}

} // namespace qnsim::test
