/*
 * Packs records into numbered frames and unpacks received ones, with optional checks of sequence
 * and error detection code. A writer goes through begin, putSegment as long as room allows, and
 * finish, which seals the frame and returns its length; its frame and record counters carry on
 * into the next frame. A reader takes a frame with accept and then hands out its segments through
 * next until that returns false; endOfInput closes the sequence. The writer lays frames out with
 * the library's own header sizes, while the reader steps by the sizes in its parameters.
 */
#include "qn/DataFrame.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

namespace qn {

namespace {

constexpr int32_t FrameSizePerMinimumFree = 500;

// Numbers in a frame are little-endian whatever the host's byte order: the bytes 34 12 (hex) give
// 0x1234. The caller must make sure that the bytes exist.
uint16_t getU16(std::span<const std::byte> bytes, size_t offset)
{
    return uint16_t(uint16_t(bytes[offset]) | uint16_t(bytes[offset + 1]) << 8);
}

uint32_t getU32(std::span<const std::byte> bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

void putU16(std::span<std::byte> bytes, size_t offset, uint16_t value)
{
    bytes[offset] = std::byte(value & 0xFF);
    bytes[offset + 1] = std::byte(value >> 8);
}

void putU32(std::span<std::byte> bytes, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = std::byte((value >> (8 * i)) & 0xFF);
}

// The format must take exactly two long values. Text beyond 159 characters is cut off.
std::string formatted(const char* format, long first, long second)
{
    char text[160];
    std::snprintf(text, sizeof text, format, first, second);
    return text;
}

} // namespace

FrameHeader readFrameHeader(std::span<const std::byte> frame)
{
    FrameHeader header;
    header.dspl = getU16(frame, 0);
    header.comp = uint8_t(frame[2]);
    header.type = uint8_t(frame[3]);
    header.number = getU32(frame, 4);
    header.firstRecord = getU32(frame, 8);
    header.lastRecord = getU32(frame, 12);
    header.length = getU16(frame, 16);
    header.flags = uint8_t(frame[18]);
    header.reserved = uint8_t(frame[19]);
    return header;
}

void writeFrameHeader(std::span<std::byte> frame, const FrameHeader& header)
{
    putU16(frame, 0, header.dspl);
    frame[2] = std::byte(header.comp);
    frame[3] = std::byte(header.type);
    putU32(frame, 4, header.number);
    putU32(frame, 8, header.firstRecord);
    putU32(frame, 12, header.lastRecord);
    putU16(frame, 16, header.length);
    frame[18] = std::byte(header.flags);
    frame[19] = std::byte(header.reserved);
}

// Gives no parameters when the sizes cannot work or the code type is unknown, so the reader and
// writer can rely on the sizes without testing them again.
std::optional<FrameParameters> FrameParameters::make(int32_t frameSize, int32_t frameHeaderSize,
                                                     int32_t recordHeaderSize, int32_t maximumRecordSize,
                                                     uint32_t edcType, bool edcInUse, bool checks)
{
    // The headers must hold the fields this library reads, and a frame must have room for one byte of data.
    if (frameHeaderSize < frame::HeaderSize || recordHeaderSize < frame::RecordHeaderSize ||
        frameSize > frame::LibraryFrameSize || frameSize <= frameHeaderSize + recordHeaderSize + frame::TrailerSize ||
        frameSize <= frame::HeaderSize + frame::RecordHeaderSize + frame::TrailerSize)
        return std::nullopt;
    FrameParameters parameters;
    parameters.frameSize = frameSize;
    parameters.frameHeaderSize = frameHeaderSize;
    parameters.recordHeaderSize = recordHeaderSize;
    parameters.maximumRecordSize = std::max(maximumRecordSize, 0);
    // Whole division: a frame size of 1800 gives 3, and one below 500 gives 0. A known maximum
    // record size caps the result, so with records of at most 2 bytes the 3 becomes 2. A maximum
    // of 0 sets no cap.
    parameters.minimumFree = frameSize / FrameSizePerMinimumFree;
    if (parameters.maximumRecordSize > 0)
        parameters.minimumFree = std::min(parameters.minimumFree, parameters.maximumRecordSize);
    if (edcInUse) {
        parameters.edc = ErrorDetectionCode::ofType(edcType);
        if (!parameters.edc)
            return std::nullopt;
    }
    parameters.checks = checks;
    return parameters;
}

void FrameWriter::setCounters(uint32_t frameNumber, uint32_t recordNumber)
{
    m_frameNumber = frameNumber;
    m_recordNumber = recordNumber;
}

// The buffer must stay valid until finish, because segments are written straight into it. The
// cursor starts behind the space for the frame header, which finish fills in last, when the length
// and record range are known.
void FrameWriter::begin(std::span<std::byte> buffer)
{
    assert(buffer.size() >= size_t(m_parameters.frameSize));
    m_buffer = buffer.first(size_t(m_parameters.frameSize));
    m_cursor = frame::HeaderSize;
    m_lastHeader = 0;
    m_position = 0;
    m_firstRecord = m_recordNumber;
    m_lastRecord = m_recordNumber;
}

// Counts the data bytes that one more segment can hold after its own record header, with the
// trailer kept free. Zero also means that no frame is open.
int32_t FrameWriter::room() const
{
    if (m_buffer.empty())
        return 0;
    return std::max(m_parameters.frameSize - frame::TrailerSize - m_cursor - frame::RecordHeaderSize, 0);
}

// The data must fit in room(); a longer record is split by the caller, with MoreFollows set on all
// pieces but the last. The optional record number matters only for the first segment of a frame,
// where it replaces the running counter in the frame header.
void FrameWriter::putSegment(std::span<const std::byte> data, uint8_t type, uint8_t segmentFlags,
                             std::optional<uint32_t> recordNumber)
{
    assert(!m_buffer.empty() && int32_t(data.size()) <= room());
    if (m_lastHeader == 0) {
        m_firstRecord = recordNumber.value_or(m_recordNumber);
        m_lastRecord = m_firstRecord;
    }
    putU16(m_buffer, size_t(m_cursor), uint16_t(data.size()));
    putU16(m_buffer, size_t(m_cursor) + 2, m_position);
    m_buffer[size_t(m_cursor) + 4] = std::byte(uint8_t(type & recordflag::TypeMask) | segmentFlags);
    if (!data.empty())
        std::memcpy(m_buffer.data() + m_cursor + frame::RecordHeaderSize, data.data(), data.size());
    // Remembered so that finish can mark this record header as the last one, which is not known
    // until the frame is closed.
    m_lastHeader = m_cursor;
    m_cursor += frame::RecordHeaderSize + int32_t(data.size());
    // Commands take no record number, so position and counter stay as they are.
    if (type == recordtype::Command)
        return;
    m_lastRecord = m_recordNumber;
    // A key record belongs to the data record that follows it.
    if (type == recordtype::Data && (segmentFlags & recordflag::MoreFollows) == 0) {
        ++m_position;
        ++m_recordNumber;
    }
}

// Needs at least one segment in the frame. Afterwards the writer holds no buffer, and begin must
// be called before the next segment.
int32_t FrameWriter::finish(FrameEnd end)
{
    assert(!m_buffer.empty() && m_lastHeader != 0);
    m_buffer[size_t(m_lastHeader) + 4] |= std::byte(recordflag::LastHeader);
    const int32_t length = end == FrameEnd::Full ? m_parameters.frameSize : m_cursor + frame::TrailerSize;
    // The unused rest of the frame, trailer included, is zero.
    std::fill(m_buffer.begin() + m_cursor, m_buffer.end(), std::byte{0});
    FrameHeader header;
    header.dspl = uint16_t(frame::HeaderSize + frame::RecordHeaderSize);
    header.number = m_frameNumber++;
    header.firstRecord = m_firstRecord;
    header.lastRecord = m_lastRecord;
    header.length = uint16_t(length);
    header.flags = end == FrameEnd::Last ? frame::LastInFile : 0;
    // Written before the code is computed, because the code covers the header with its final
    // length and flags.
    writeFrameHeader(m_buffer, header);
    if (m_parameters.edc) {
        // The code takes the last bytes of the frame, low byte first, and covers all that lies
        // before it. With a width of 2 and a length of 100, it covers bytes 0 to 97 and is stored
        // in 98 and 99.
        const size_t width = m_parameters.edc->width();
        const uint32_t code = m_parameters.edc->compute(m_buffer.first(size_t(length) - width));
        for (size_t i = 0; i < width; ++i)
            m_buffer[size_t(length) - width + i] = std::byte((code >> (8 * i)) & 0xFF);
    }
    m_buffer = {};
    m_cursor = 0;
    m_lastHeader = 0;
    m_position = 0;
    return length;
}

void FrameReader::setCounters(uint32_t frameNumber, uint32_t recordNumber)
{
    m_expectedFrame = frameNumber;
    m_expectedRecord = recordNumber;
}

// The fault stays set and accept does not clear it, so next gives no more segments after a
// refusal.
FrameReader::Verdict FrameReader::refuse(Status status, std::string text)
{
    m_fault = FrameFault{status, std::move(text)};
    m_cursor = 0;
    return Verdict::Refused;
}

bool FrameReader::codeMatches(std::span<const std::byte> frame, int32_t length, uint8_t flags) const
{
    const ErrorDetectionCode& edc = *m_parameters.edc;
    const size_t width = edc.width();
    const size_t covered = size_t(length) - width;
    uint32_t received = 0;
    for (size_t i = 0; i < width; ++i)
        received |= uint32_t(frame[covered + i]) << (8 * i);
    // The flags byte (offset 18) as given, the rest as received.
    constexpr size_t FlagsOffset = 18;
    const std::byte flagsByte{flags};
    // The code is computed in three parts so that one flags byte can be swapped without copying
    // the frame. For 98 covered bytes these are 18 bytes, the given flags byte and the remaining
    // 79.
    uint32_t value = edc.update(edc.begin(), frame.first(FlagsOffset));
    value = edc.update(value, std::span(&flagsByte, 1));
    value = edc.update(value, frame.subspan(FlagsOffset + 1, covered - FlagsOffset - 1));
    return edc.end(value) == received;
}

// A dropped frame is too short to be read and changes neither the counters nor the fault; a
// refused one records a fault. With checks on, the segments of a frame must be read out with next
// before the following frame is accepted, because next is what moves the expected record number
// on.
FrameReader::Verdict FrameReader::accept(std::span<const std::byte> frame, bool& corrected)
{
    corrected = false;
    m_cursor = 0;
    const int32_t smallest = m_parameters.frameHeaderSize + m_parameters.recordHeaderSize;
    if (int32_t(frame.size()) < smallest)
        return Verdict::Dropped;
    m_header = readFrameHeader(frame);
    // The length in the header is not allowed to reach past the bytes that were received.
    const int32_t length = std::min(int32_t(m_header.length), int32_t(frame.size()));
    if (length < smallest + frame::TrailerSize)
        return Verdict::Dropped;

    if (m_parameters.checks) {
        if (m_lastInFileSeen)
            return refuse(FrameAfterLastInFile, "XID198E Frame from QN has unexpected last-in-file flag.");
        if (m_header.number != m_expectedFrame)
            return refuse(FrameWrongNumber,
                          formatted("XID200E Frame from QN has incorrect Frame Number; %ld was expected, %ld received.",
                                    long(m_expectedFrame), long(m_header.number)));
        if (m_header.firstRecord != m_expectedRecord)
            return refuse(
                FrameWrongRecord,
                formatted("XID202E Frame from QN has incorrect Record Number; %ld was expected, %ld received.",
                          long(m_expectedRecord), long(m_header.firstRecord)));
    }
    if (m_parameters.edc && m_header.type == 0 && !codeMatches(frame, length, m_header.flags)) {
        // A sender may have set the last-in-file bit after computing the code: try the bit the other way.
        if (!codeMatches(frame, length, uint8_t(m_header.flags ^ frame::LastInFile)))
            return refuse(FrameBadCode, "XID199I Frame from QN has incorrect Error Detection Code value.");
        corrected = true;
    }

    m_framesArrived = true;
    // Taken from the received number rather than counted up, so the reader follows the sender when
    // checks are off.
    m_expectedFrame = m_header.number + 1;
    m_lastInFileSeen = m_lastInFileSeen || m_header.lastInFile();
    m_frame = frame;
    m_dataEnd = length - frame::TrailerSize;
    m_cursor = m_parameters.frameHeaderSize;
    m_first = true;
    m_position = 0;
    return Verdict::Accepted;
}

bool FrameReader::next(Segment& segment)
{
    if (m_cursor == 0 || m_fault.status != 0)
        return false;
    if (m_cursor + m_parameters.recordHeaderSize > m_dataEnd) {
        m_cursor = 0;
        return false;
    }
    const uint16_t length = getU16(m_frame, size_t(m_cursor));
    const uint16_t position = getU16(m_frame, size_t(m_cursor) + 2);
    const uint8_t flags = uint8_t(m_frame[size_t(m_cursor) + 4]);
    // Only the first segment of a frame may have a gap between its record header and its data;
    // Dspl tells where that data starts. Later data follows its record header directly.
    int32_t dataStart = m_cursor + m_parameters.recordHeaderSize;
    if (m_first)
        dataStart = m_header.dspl;
    // Past the end of the data (or a Dspl before the first record header): the frame ends here.
    if (dataStart < m_cursor + m_parameters.recordHeaderSize || dataStart + int32_t(length) > m_dataEnd) {
        m_cursor = 0;
        return false;
    }
    const uint8_t type = flags & recordflag::TypeMask;
    const bool counts = type == recordtype::Data;
    // Positions restart at 0 in each frame and must rise by one per completed data record. Other
    // record types are not compared.
    if (m_parameters.checks && counts && position != m_position) {
        refuse(FrameWrongRecord,
               formatted("XID202E Frame from QN has incorrect Record Number; %ld was expected, %ld received.",
                         long(m_header.firstRecord + m_position), long(m_header.firstRecord + position)));
        return false;
    }
    segment.data = m_frame.subspan(size_t(dataStart), length);
    segment.flags = flags;
    segment.recordNumber = m_header.firstRecord + position;
    if (counts) {
        const bool more = (flags & recordflag::MoreFollows) != 0;
        if (!more)
            ++m_position;
        // In a frame that starts at record 10, a segment at position 2 is record 12. The next
        // frame must then start at 13, or at 12 again when more of the record follows.
        m_expectedRecord = segment.recordNumber + (more ? 0 : 1);
    }
    m_first = false;
    // A cursor of 0 means there is nothing left to read; it cannot be a real offset because the
    // frame header lies there.
    m_cursor = (flags & recordflag::LastHeader) != 0 ? 0 : dataStart + int32_t(length);
    return true;
}

// Input without a single accepted frame is not an error here. The missing last-in-file flag is
// reported only with checks on.
Status FrameReader::endOfInput()
{
    if (!m_parameters.checks || !m_framesArrived || m_lastInFileSeen)
        return 0;
    refuse(FrameNoLastInFile, "XID197E Last Frame from QN not marked last-in-file.");
    return FrameNoLastInFile;
}

} // namespace qn
