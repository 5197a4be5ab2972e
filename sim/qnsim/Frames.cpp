/*
 * Packs records into fixed-size transfer frames and takes such frames apart again. The builder
 * appends record segments to one frame buffer and passes it to the sink when the next record needs
 * a new frame or a flush asks for it, so the final frame goes out only after a flush. In the other
 * direction parseFrame checks a received block and lists its segments, and the joiner, fed those
 * in order, puts split records together. Command records travel as ordinary segments whose payload
 * is a fixed layout of digit and text fields. Integers in frames are little-endian, and a refused
 * block or record comes back as an error text.
 */
#include "sim/qnsim/Frames.h"

#include <algorithm>
#include <cstring>

namespace qnsim {

namespace {

void putU16(std::string& bytes, size_t offset, uint16_t value)
{
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8);
}

// Lowest byte first: 513 (0x0201) is stored as 01 02 00 00, which getU32 turns back into 513.
void putU32(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

uint16_t getU16(std::string_view bytes, size_t offset)
{
    // The casts to uint8_t matter where char is signed: a byte 0xFF would otherwise widen to -1
    // and spoil the other half.
    return uint16_t(uint8_t(bytes[offset]) | (uint8_t(bytes[offset + 1]) << 8));
}

uint32_t getU32(std::string_view bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[offset + i]);
    return value;
}

platform::Error frameError(std::string text)
{
    return platform::Error{0, std::move(text)};
}

// Fixed-width decimal with its NUL, as the command record's numeric fields are written.
void putDigits(std::string& bytes, size_t offset, size_t width, uint64_t value)
{
    std::string digits = std::to_string(value);
    // The last byte of the field is for the NUL, so a width of 4 holds three digits: 7 becomes
    // "007", and 12345 keeps only its low digits, "345".
    const size_t count = width - 1;
    if (digits.size() > count)
        digits = digits.substr(digits.size() - count);
    std::memcpy(&bytes[offset], (std::string(count - digits.size(), '0') + digits).data(), count);
    bytes[offset + count] = '\0';
}

// Strict counterpart of putDigits: blanks, signs or a missing NUL give nullopt instead of a
// guessed number. The field must lie inside the bytes, which decodeCommandRecord ensures by
// checking the total size first.
std::optional<uint64_t> getDigits(std::string_view bytes, size_t offset, size_t width)
{
    const std::string_view field = bytes.substr(offset, width);
    if (field.back() != '\0')
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : field.substr(0, width - 1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    return value;
}

} // namespace

FrameBuilder::FrameBuilder(FrameLayout layout, Sink sink, FrameFaults faults)
    : m_layout(layout), m_sink(std::move(sink)), m_faults(faults), m_frame(layout.frameSize, '\0'),
      m_cursor(frame::HeaderSize)
{
}

// Closes the current frame when the next segment would not fit usefully. A frame still without
// records is accepted whatever its room, since sending it would gain nothing and queue() ignores
// it anyway. False means the sink refused the frame.
bool FrameBuilder::startFrameIfNeeded(size_t wanted)
{
    // A segment needs its header and at least one byte of data beyond the minimum free space; a command record
    // must fit whole.
    const size_t free = m_layout.dataEnd() - m_cursor;
    const size_t needed = frame::RecordHeaderSize + std::max(wanted, std::max<size_t>(m_layout.minimumFree(), 1));
    if (free >= needed || m_cursor == frame::HeaderSize)
        return true;
    return queue(FrameEnd::Full);
}

// Writes one record, split over as many frames as it needs. The loop body runs at least once, so
// an empty record still gets a header. On return the buffer holds at least the record's final
// segment unsent, which leaves flush() a frame to mark as the last.
bool FrameBuilder::put(std::string_view data, RecordType type)
{
    const bool command = type == RecordType::Command;
    const uint32_t number = m_nextRecord;
    size_t offset = 0;
    bool first = true;
    do {
        if (!startFrameIfNeeded(command ? data.size() : 0))
            return false;
        const size_t room = m_layout.dataEnd() - m_cursor - frame::RecordHeaderSize;
        // With 100 bytes of room in each frame, a record of 250 bytes becomes segments of 100, 100
        // and 50: the first has MoreFollows, the second both flags, the third only Continuation.
        const size_t take = std::min(room, data.size() - offset);
        uint8_t flags = uint8_t(type);
        if (!first)
            flags |= recordflag::Continuation;
        if (offset + take < data.size())
            flags |= recordflag::MoreFollows;
        // The first segment in a frame sets both ends of its record range. A continued record
        // keeps its number here, because m_nextRecord advances only after its last segment.
        if (m_cursor == frame::HeaderSize) {
            m_firstRecord = number;
            m_lastRecord = number;
        }
        // A command record has no number of its own, so it must not extend the range the frame
        // header announces.
        if (!command)
            m_lastRecord = number;
        putU16(m_frame, m_cursor, uint16_t(take));
        putU16(m_frame, m_cursor + 2, m_position);
        m_frame[m_cursor + 4] = char(flags);
        std::memcpy(&m_frame[m_cursor + frame::RecordHeaderSize], data.data() + offset, take);
        m_lastHeader = m_cursor;
        m_cursor += frame::RecordHeaderSize + take;
        offset += take;
        first = false;
        // A segment with more to follow has used up the data area, so the frame goes out at once
        // and the next segment starts in a fresh one.
        if ((flags & recordflag::MoreFollows) != 0 && !queue(FrameEnd::Full))
            return false;
    } while (offset < data.size());
    if (!command) {
        ++m_position;
        ++m_nextRecord;
    }
    return true;
}

bool FrameBuilder::flush(FrameEnd end)
{
    return queue(end);
}

// Fills in the header and then the check code. The order counts: the code covers every byte before
// itself, header included, so the length, numbers and flags have to be in place first.
void FrameBuilder::writeHeader(FrameEnd end, bool lastInFile)
{
    // A full frame declares the whole frame size; one ended early declares only its records plus
    // the trailer, which then follows directly after the last record.
    const uint16_t length = uint16_t(end == FrameEnd::Full ? m_layout.frameSize : m_cursor + frame::TrailerSize);
    const uint32_t index = m_framesSent + 1;
    const bool skipped = m_faults.numberSkipFrom != 0 && index >= m_faults.numberSkipFrom;
    putU16(m_frame, 0, uint16_t(frame::HeaderSize + frame::RecordHeaderSize));
    m_frame[2] = 0;
    m_frame[3] = 0;
    putU32(m_frame, 4, m_frameNumber + (skipped ? 1 : 0));
    putU32(m_frame, 8, m_firstRecord);
    putU32(m_frame, 12, m_lastRecord);
    putU16(m_frame, 16, length);
    m_frame[18] = char(lastInFile && !m_faults.lastFlagAfterCheck ? frame::LastInFile : 0);
    m_frame[19] = 0;

    const size_t width = checkCodeWidth(m_layout.checkCode);
    if (width > 0) {
        uint32_t code = checkCode(m_layout.checkCode, std::string_view(m_frame).substr(0, length - width));
        // Frames are counted from 1 here, which leaves 0 free to mean the frame that ends with
        // FrameEnd::Last.
        const bool bad = m_faults.badCheckAt &&
                         (*m_faults.badCheckAt == index || (*m_faults.badCheckAt == 0 && end == FrameEnd::Last));
        if (bad)
            code ^= 0x5A5A5A5A;
        putU32(m_frame, length - width, code);
    }
    // Repeats the flag for the lastFlagAfterCheck fault: there the code was computed over a zero
    // flag byte, so it no longer matches the frame as sent. Without that fault the byte already
    // has this value.
    if (lastInFile)
        m_frame[18] = char(frame::LastInFile);
}

bool FrameBuilder::queue(FrameEnd end)
{
    if (m_cursor == frame::HeaderSize)
        return true; // a frame with no record is never sent
    // Only when the frame closes is it known which record is its last. The parser relies on this
    // bit to stop; OR-ing it in keeps the type and segment flags already stored.
    m_frame[m_lastHeader + 4] = char(m_frame[m_lastHeader + 4] | recordflag::LastHeader);
    // What the records left unused, trailer included, is zero; the header is written whole and the records
    // overwrite the previous frame's, so only this rest needs clearing.
    std::fill(m_frame.begin() + std::ptrdiff_t(m_cursor), m_frame.end(), '\0');
    writeHeader(end, end == FrameEnd::Last && !m_faults.noLastFlag);
    // The sink gets the whole buffer even when the frame is shorter; the length field tells how
    // much of it counts.
    if (!m_sink(m_frame))
        return false;
    ++m_framesSent;
    ++m_frameNumber;
    m_cursor = frame::HeaderSize;
    m_lastHeader = 0;
    // Positions count within a frame, so a record continued in the next frame has position 0
    // there.
    m_position = 0;
    return true;
}

platform::Result<ParsedFrame> parseFrame(std::string_view block, const FrameLayout& layout)
{
    // Room for one empty record at least, in line with the builder, which sends no frame without
    // records. The check also keeps the fixed header reads below within the block.
    constexpr size_t Smallest = frame::HeaderSize + frame::RecordHeaderSize + frame::TrailerSize;
    if (block.size() < Smallest)
        return frameError("frame block of " + std::to_string(block.size()) + " bytes");
    ParsedFrame parsed;
    FrameHeader& header = parsed.header;
    header.dataOffset = getU16(block, 0);
    header.comp = uint8_t(block[2]);
    header.type = uint8_t(block[3]);
    header.number = getU32(block, 4);
    header.firstRecord = getU32(block, 8);
    header.lastRecord = getU32(block, 12);
    header.length = getU16(block, 16);
    header.flags = uint8_t(block[18]);
    header.reserved = uint8_t(block[19]);
    const std::string frameText = "frame " + std::to_string(header.number) + ": ";

    if (header.length < Smallest || header.length > layout.frameSize || header.length > block.size())
        return frameError(frameText + "length field " + std::to_string(header.length) + " in a block of " +
                          std::to_string(block.size()) + " bytes");
    // Two forms are accepted: a block padded to the full frame size, or one cut to exactly the
    // declared length.
    if (block.size() != layout.frameSize && block.size() != header.length)
        return frameError(frameText + "block of " + std::to_string(block.size()) + " bytes, frame size " +
                          std::to_string(layout.frameSize));
    if (header.dataOffset != frame::HeaderSize + frame::RecordHeaderSize)
        return frameError(frameText + "Dspl " + std::to_string(header.dataOffset));
    if (header.comp != 0 || header.type != 0 || header.reserved != 0 || (header.flags & ~frame::LastInFile) != 0)
        return frameError(frameText + "Comp, Type, flags or reserved byte not as a client writes them");

    const size_t width = checkCodeWidth(layout.checkCode);
    // The trailer is found from the declared length, not the block size. Its check code, if any,
    // takes the last bytes, and those before it must be zero.
    const size_t trailer = header.length - frame::TrailerSize;
    const std::string_view zeros = block.substr(trailer, frame::TrailerSize - width);
    if (std::any_of(zeros.begin(), zeros.end(), [](char c) { return c != '\0'; }))
        return frameError(frameText + "trailer not zero");
    if (width > 0) {
        const uint32_t expected = checkCode(layout.checkCode, block.substr(0, header.length - width));
        const uint32_t received = getU32(block, header.length - width);
        if (expected != received)
            return frameError(frameText + "wrong check code");
    }

    size_t cursor = frame::HeaderSize;
    // Each turn moves on by at least a record header, so the walk ends either at the record marked
    // last or with an error on reaching the trailer.
    for (;;) {
        if (cursor + frame::RecordHeaderSize > trailer)
            return frameError(frameText + "no record header marked last");
        FrameRecord record;
        const uint16_t length = getU16(block, cursor);
        record.position = getU16(block, cursor + 2);
        record.flags = uint8_t(block[cursor + 4]);
        const size_t dataStart = cursor + frame::RecordHeaderSize;
        if (dataStart + length > trailer)
            return frameError(frameText + "record of " + std::to_string(length) + " bytes past the data area");
        const RecordType type = record.type();
        if (type != RecordType::Data && type != RecordType::Key && type != RecordType::Command)
            return frameError(frameText + "record type " + std::to_string(int(type)));
        if ((record.flags & 0x30) != 0)
            return frameError(frameText + "unknown record flags");
        record.data = block.substr(dataStart, length);
        parsed.records.push_back(record);
        cursor = dataStart + length;
        if ((record.flags & recordflag::LastHeader) != 0)
            break;
    }
    parsed.usedEnd = cursor;
    return parsed;
}

// Returns a record once its last segment arrives and an empty optional while more are due.
// Segments of different records cannot be interleaved: between a first segment and its end, only
// continuations of the same type are accepted.
platform::Result<std::optional<RecordJoiner::Record>> RecordJoiner::add(const FrameRecord& segment)
{
    if (segment.continuation()) {
        if (!m_inRecord)
            return frameError("a continued segment without its first segment");
        if (segment.type() != m_pending.type)
            return frameError("a continued segment of another record type");
        m_pending.data.append(segment.data);
        if (segment.moreFollows())
            return std::optional<Record>();
        m_inRecord = false;
        return std::optional<Record>(std::move(m_pending));
    }
    if (m_inRecord)
        return frameError("a new record while the segments of another are unfinished");
    Record record{segment.type(), std::string(segment.data)};
    if (segment.moreFollows()) {
        m_pending = std::move(record);
        m_inRecord = true;
        return std::optional<Record>();
    }
    return std::optional<Record>(std::move(record));
}

std::string encodeCommandRecord(const CommandRecord& record)
{
    std::string bytes(CommandRecord::Size, '\0');
    putDigits(bytes, 0, 4, uint64_t(record.id));
    putDigits(bytes, 4, 11, record.status);
    const std::string_view keyName = std::string_view(record.keyName).substr(0, CommandRecord::KeyNameWidth);
    const std::string_view key = std::string_view(record.key).substr(0, CommandRecord::KeyValueWidth);
    putDigits(bytes, 15, 6, keyName.size());
    putDigits(bytes, 21, 6, key.size());
    // An empty name or key leaves its field all NUL; otherwise the text is padded with blanks, and
    // the length field holds the size before padding.
    if (!keyName.empty()) {
        std::memset(&bytes[27], ' ', CommandRecord::KeyNameWidth);
        std::memcpy(&bytes[27], keyName.data(), keyName.size());
    }
    if (!key.empty()) {
        std::memset(&bytes[83], ' ', CommandRecord::KeyValueWidth);
        std::memcpy(&bytes[83], key.data(), key.size());
    }
    putDigits(bytes, 337, 11, record.checkpoint);
    return bytes;
}

platform::Result<CommandRecord> decodeCommandRecord(std::string_view bytes)
{
    if (bytes.size() != CommandRecord::Size)
        return frameError("command record of " + std::to_string(bytes.size()) + " bytes");
    const auto id = getDigits(bytes, 0, 4);
    const auto status = getDigits(bytes, 4, 11);
    const auto keyNameLength = getDigits(bytes, 15, 6);
    const auto keyLength = getDigits(bytes, 21, 6);
    const auto checkpoint = getDigits(bytes, 337, 11);
    if (!id || !status || !keyNameLength || !keyLength || !checkpoint)
        return frameError("command record with a numeric field that is not fixed-width digits");
    // Five digits could claim up to 99999 bytes; this limit keeps the texts from running into the
    // fields after them.
    if (*keyNameLength > CommandRecord::KeyNameWidth || *keyLength > CommandRecord::KeyValueWidth)
        return frameError("command record key lengths " + std::to_string(*keyNameLength) + " and " +
                          std::to_string(*keyLength));
    CommandRecord record;
    record.id = int(*id);
    record.status = uint32_t(*status);
    std::string_view keyName = bytes.substr(27, *keyNameLength);
    // Trailing blanks are dropped from the name only. In the key they may be part of the value, so
    // it is taken at its stated length.
    while (keyName.ends_with(' '))
        keyName.remove_suffix(1);
    record.keyName = std::string(keyName);
    record.key = std::string(bytes.substr(83, *keyLength));
    record.checkpoint = uint32_t(*checkpoint);
    return record;
}

} // namespace qnsim
