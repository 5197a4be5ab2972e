// Data-link frames as the simulated storage manager writes and reads them. A frame is one block of exactly the
// frame size: a 20-byte header, record headers each followed by its data, and an 8-byte trailer that ends with the
// check code. All numbers are little-endian.
//
//   header   0 Dspl (u16: offset of the first record's data)   2 Comp (0)   3 Type (0)   4 frame number (u32)
//            8 first record (u32)   12 last record (u32)   16 length in use, trailer included (u16)   18 flags
//            (0x80 last in file)   19 reserved (0)
//   record   0 data length (u16)   2 position in the frame (u16)   4 flags: bits 0-2 the record type, 0x08 the
//            frame's last record header, 0x40 more segments follow, 0x80 continues an earlier segment
//
// FrameBuilder turns records into frames (splitting a record over frames where it does not fit); parseFrame reads
// one received frame strictly, so that a client's frame of the wrong form shows as a violation; RecordJoiner puts
// the segments of a record back together across frames. Command records (record type 4) have a fixed layout of
// 348 ASCII bytes, read and written by the CommandRecord functions.
//
// Threading: plain values; one transfer thread uses each builder and joiner.
#pragma once

#include "platform/Result.h"
#include "sim/qnsim/CheckCode.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

namespace frame {
inline constexpr size_t HeaderSize = 20;
inline constexpr size_t RecordHeaderSize = 5;
inline constexpr size_t TrailerSize = 8;
//! The largest frame (and data-link block) a client reads or writes.
inline constexpr size_t MaximumSize = 31744;
//! The smallest frame size a fixture may choose: room for a command record with its headers.
inline constexpr size_t MinimumSize = 384;
inline constexpr uint8_t LastInFile = 0x80;
} // namespace frame

//! Record types of the record header's flag bits 0 to 2.
enum class RecordType : uint8_t
{
    Data = 0,
    Key = 3,
    Command = 4,
};

namespace recordflag {
inline constexpr uint8_t TypeMask = 0x07;
inline constexpr uint8_t LastHeader = 0x08;
inline constexpr uint8_t MoreFollows = 0x40;
inline constexpr uint8_t Continuation = 0x80;
} // namespace recordflag

struct FrameLayout
{
    size_t frameSize = frame::MaximumSize;
    CheckCodeType checkCode = CheckCodeType::Inverted;
    //! A segment is started in a frame only when more than this many bytes are left (beside its record header).
    size_t minimumFree() const { return frameSize / 500; }
    size_t dataEnd() const { return frameSize - frame::TrailerSize; }
};

//! Faults the simulator can put into the frames it sends, to provoke the client's checks.
struct FrameFaults
{
    uint32_t numberSkipFrom = 0;        //!< from this frame on (1 = the first), frame numbers are one too high
    std::optional<uint32_t> badCheckAt; //!< this frame (1 = the first; 0 = the last in file) has a wrong check code
    bool lastFlagAfterCheck = false;    //!< the last frame's check code is computed before its last-in-file flag
    bool noLastFlag = false;            //!< the last frame goes without the last-in-file flag
};

//! How a frame is queued.
enum class FrameEnd
{
    Full,  //!< the length field gives the whole frame
    Flush, //!< the length field gives the bytes in use and the trailer
    Last,  //!< as Flush, with the last-in-file flag
};

class FrameBuilder
{
public:
    //! Takes each finished frame (exactly the frame size); false stops the builder (the link failed).
    using Sink = std::function<bool(std::string_view frame)>;

    FrameBuilder(FrameLayout layout, Sink sink, FrameFaults faults = {});

    //! The record number the next record gets (records are numbered on from it).
    void setNextRecord(uint32_t number) { m_nextRecord = number; }
    uint32_t nextRecord() const { return m_nextRecord; }

    //! Puts one record, in segments over as many frames as it needs. Command records do not take a record number.
    bool put(std::string_view data, RecordType type = RecordType::Data);
    //! Queues the frame in hand when it holds a record. A Last end with no record in hand queues nothing.
    bool flush(FrameEnd end);

    uint32_t framesSent() const { return m_framesSent; }

private:
    bool startFrameIfNeeded(size_t wanted);
    bool queue(FrameEnd end);
    void writeHeader(FrameEnd end, bool lastInFile);

    FrameLayout m_layout;
    Sink m_sink;
    FrameFaults m_faults;
    std::string m_frame;        // the frame in hand, always frameSize bytes
    size_t m_cursor = 0;        // where the next record header goes
    size_t m_lastHeader = 0;    // offset of the last record header put, 0 when none
    uint16_t m_position = 0;    // position of the next data record in the frame
    uint32_t m_firstRecord = 0; // of the frame in hand
    uint32_t m_lastRecord = 0;  // last record with data in the frame in hand
    uint32_t m_nextRecord = 1;  // the number of the next record put
    uint32_t m_frameNumber = 1; // the number the next frame queued gets
    uint32_t m_framesSent = 0;
};

struct FrameHeader
{
    uint16_t dataOffset = 0;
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

struct FrameRecord
{
    uint16_t position = 0;
    uint8_t flags = 0;
    std::string_view data; //!< points into the frame given to parseFrame

    RecordType type() const { return RecordType(flags & recordflag::TypeMask); }
    bool moreFollows() const { return (flags & recordflag::MoreFollows) != 0; }
    bool continuation() const { return (flags & recordflag::Continuation) != 0; }
};

struct ParsedFrame
{
    FrameHeader header;
    std::vector<FrameRecord> records;
    size_t usedEnd = 0; //!< the offset just past the last record's data
};

//! Reads one frame a client sent, with every check of its form: block and length fields, Dspl, Comp, Type, the
//! trailer and check code, the record headers (known types and flags, inside the data area, the last one marked).
//! The error text says what is wrong.
platform::Result<ParsedFrame> parseFrame(std::string_view block, const FrameLayout& layout);

//! Joins the segments of records across frames.
class RecordJoiner
{
public:
    struct Record
    {
        RecordType type = RecordType::Data;
        std::string data;
    };
    //! A whole record when the segment completes one; an error when the segment does not fit what came before.
    platform::Result<std::optional<Record>> add(const FrameRecord& segment);
    bool inRecord() const { return m_inRecord; }

private:
    bool m_inRecord = false;
    Record m_pending;
};

//! A command record: the VRAM requests of a client and the storage manager's answers, inside the data stream.
struct CommandRecord
{
    static constexpr size_t Size = 348;
    static constexpr size_t KeyNameWidth = 56;
    static constexpr size_t KeyValueWidth = 254;
    //! The id of every answer.
    static constexpr int AnswerId = 9;

    int id = 0;
    uint32_t status = 0; //!< as on the wire: 13825 for success (and in every request)
    std::string keyName; //!< without its blank padding
    std::string key;
    uint32_t checkpoint = 0;
};

std::string encodeCommandRecord(const CommandRecord& record);
//! Reads a command record a client sent: the fixed-width fields must be digits with their NUL, the lengths within
//! their fields.
platform::Result<CommandRecord> decodeCommandRecord(std::string_view bytes);

} // namespace qnsim
