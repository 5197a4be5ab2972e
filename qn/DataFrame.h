// The frames of a data link: fixed-size blocks that carry a file's records, each with a 20-byte header, record
// headers each followed by its data, and an 8-byte trailer that ends with the error-detection code. All numbers
// are little-endian.
//
//   header   0 Dspl (offset of the first record's data)   2 Comp   3 Type (the code is checked only when 0)
//            4 frame number   8 first record   12 last record (with data)   16 length in use, trailer included
//            18 flags (0x80 last in file)   19 reserved
//   record   0 data length   2 position in the frame (data records from 0; the segments of a record share it,
//            command records do not count)   4 flags: bits 0-2 the record type, 0x08 the frame's last record
//            header, 0x40 more segments follow, 0x80 continues an earlier segment
//
// FrameWriter puts record segments into an output frame and finishes it for sending; FrameReader checks a received
// frame and walks its records. Neither does any I/O; both work on frame buffers that their owner keeps.
//
// Threading: plain values, used by one data task.
#pragma once

#include "qn/ErrorDetectionCode.h"
#include "qn/Status.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qn {

namespace frame {
//! The header and record-header sizes of every frame the library builds.
inline constexpr int32_t HeaderSize = 20;
inline constexpr int32_t RecordHeaderSize = 5;
inline constexpr int32_t TrailerSize = 8;
//! The frame size of every file the library writes, and the largest block of a link.
inline constexpr int32_t LibraryFrameSize = 31744;
inline constexpr uint8_t LastInFile = 0x80;
} // namespace frame

//! Record types of the record header's flag bits 0 to 2.
namespace recordtype {
inline constexpr uint8_t Data = 0;
inline constexpr uint8_t Key = 3;
inline constexpr uint8_t Command = 4;
} // namespace recordtype

namespace recordflag {
inline constexpr uint8_t TypeMask = 0x07;
inline constexpr uint8_t LastHeader = 0x08;
inline constexpr uint8_t MoreFollows = 0x40;
inline constexpr uint8_t Continuation = 0x80;
} // namespace recordflag

// Frame errors (their texts go to the user's messages).
inline constexpr Status FrameNoLastInFile = 0x8895;    //!< XID197E: the input ended without a last-in-file frame
inline constexpr Status FrameAfterLastInFile = 0x8896; //!< XID198E
inline constexpr Status FrameWrongNumber = 0x8898;     //!< XID200E
inline constexpr Status FrameWrongRecord = 0x889A;     //!< XID202E
inline constexpr Status FrameBadCode = 0x4897;         //!< XID199I: the error-detection code does not match

struct FrameHeader
{
    uint16_t dspl = 0;
    uint8_t comp = 0;
    uint8_t type = 0;
    uint32_t number = 0;
    uint32_t firstRecord = 0;
    uint32_t lastRecord = 0;
    uint16_t length = 0;
    uint8_t flags = 0;
    uint8_t reserved = 0;

    bool lastInFile() const { return (flags & frame::LastInFile) != 0; }
};

//! Reads the 20 header bytes (the span must hold them).
FrameHeader readFrameHeader(std::span<const std::byte> frame);
void writeFrameHeader(std::span<std::byte> frame, const FrameHeader& header);

//! The frame parameters of one transfer (IDFPAR): the negotiated sizes and the error-detection code.
struct FrameParameters
{
    int32_t frameSize = frame::LibraryFrameSize;
    int32_t frameHeaderSize = frame::HeaderSize;
    int32_t recordHeaderSize = frame::RecordHeaderSize;
    int32_t maximumRecordSize = 0; //!< 0: not given
    //! A segment is started in an output frame only when more than this many data bytes are left.
    int32_t minimumFree = 0;
    std::optional<ErrorDetectionCode> edc; //!< none: the link carries no code
    //! Input only: frame and record numbers are checked (sequential transfers) or followed (VRAM transfers).
    bool checks = true;

    //! The parameters of a transfer; nullopt when the sizes cannot describe a frame that this library can read
    //! (frame larger than a link block, header sizes smaller than the fields they hold) or the EDC type is unknown.
    static std::optional<FrameParameters> make(int32_t frameSize, int32_t frameHeaderSize, int32_t recordHeaderSize,
                                               int32_t maximumRecordSize, uint32_t edcType, bool edcInUse, bool checks);
};

//! How a frame is finished.
enum class FrameEnd
{
    Full,  //!< the length field gives the whole frame
    Flush, //!< the length field gives the bytes in use and the trailer (a frame sent ahead of a command record)
    Last,  //!< as Flush, with the last-in-file flag (the final frame of the output)
};

//! Puts segments into one output frame at a time. Frame and record numbers run on from frame to frame.
class FrameWriter
{
public:
    explicit FrameWriter(const FrameParameters& parameters) : m_parameters(parameters) {}

    //! The numbers the next frame and the next record get (1 at the start of a transfer).
    void setCounters(uint32_t frameNumber, uint32_t recordNumber);
    uint32_t nextFrameNumber() const { return m_frameNumber; }
    uint32_t nextRecordNumber() const { return m_recordNumber; }

    //! Starts filling a frame buffer (of the frame size).
    void begin(std::span<std::byte> buffer);
    bool hasFrame() const { return !m_buffer.empty(); }
    //! No record has been put into the frame in hand.
    bool empty() const { return m_lastHeader == 0; }
    //! Bytes a segment's data may take in the frame in hand.
    int32_t room() const;
    //! A new segment may start in the frame in hand: more than the minimum free space is left.
    bool segmentFits() const { return room() > m_parameters.minimumFree; }

    //! Puts one segment of the record in hand (its length at most room()): flags 0, MoreFollows, MoreFollows |
    //! Continuation or Continuation. A data record whose last segment this is counts as put. A command record
    //! that starts its frame may give the frame its record number.
    void putSegment(std::span<const std::byte> data, uint8_t type, uint8_t segmentFlags,
                    std::optional<uint32_t> recordNumber = std::nullopt);
    //! Finishes the frame in hand for sending: the last record header marked, the header, the trailer and the
    //! code. Returns the length field; the buffer is let go of (the frame number moves on).
    int32_t finish(FrameEnd end);

private:
    const FrameParameters& m_parameters;
    std::span<std::byte> m_buffer;
    int32_t m_cursor = 0;
    int32_t m_lastHeader = 0; // offset of the last record header put, 0 when none
    uint16_t m_position = 0;
    uint32_t m_firstRecord = 0;
    uint32_t m_lastRecord = 0;
    uint32_t m_frameNumber = 1;
    uint32_t m_recordNumber = 1;
};

//! One segment of a received frame.
struct Segment
{
    std::span<const std::byte> data;
    uint8_t flags = 0;
    uint32_t recordNumber = 0;

    uint8_t type() const { return flags & recordflag::TypeMask; }
    bool moreFollows() const { return (flags & recordflag::MoreFollows) != 0; }
    bool continuation() const { return (flags & recordflag::Continuation) != 0; }
};

//! Why a frame was refused: its status and the text for the user (empty for none).
struct FrameFault
{
    Status status = 0;
    std::string text;
};

//! Checks received frames against the transfer's counters and walks their records.
class FrameReader
{
public:
    explicit FrameReader(const FrameParameters& parameters) : m_parameters(parameters) {}

    //! The counters the first frame is checked against.
    void setCounters(uint32_t frameNumber, uint32_t recordNumber);

    enum class Verdict
    {
        Accepted,
        Dropped, //!< too short to hold a record: ignored
        Refused, //!< a frame error (fault() says which); the transfer ends
    };
    //! Checks a frame of which bytesRead bytes were received and, when it is accepted, makes it the frame whose
    //! records next() gives. The frame's length field counts only as far as the bytes read. corrected is set
    //! when the code matched only with the last-in-file bit the other way.
    Verdict accept(std::span<const std::byte> frame, bool& corrected);
    const FrameFault& fault() const { return m_fault; }
    //! The next segment of the accepted frame; false at the frame's end (a refused position sets fault()).
    bool next(Segment& segment);
    bool refused() const { return m_fault.status != 0; }
    //! The input has ended: a frame error when frames came, numbers are checked, and none was last in file.
    Status endOfInput();

    bool lastInFileSeen() const { return m_lastInFileSeen; }
    const FrameHeader& header() const { return m_header; }

private:
    Verdict refuse(Status status, std::string text);
    bool codeMatches(std::span<const std::byte> frame, int32_t length, uint8_t flags) const;

    const FrameParameters& m_parameters;
    FrameFault m_fault;
    FrameHeader m_header;
    std::span<const std::byte> m_frame;
    int32_t m_dataEnd = 0;
    int32_t m_cursor = 0; // next record header, 0 when the frame has ended
    bool m_first = true;  // the next header is the frame's first
    uint16_t m_position = 0;
    uint32_t m_expectedFrame = 1;
    uint32_t m_expectedRecord = 1;
    bool m_framesArrived = false;
    bool m_lastInFileSeen = false;
};

} // namespace qn
