// Reassembles the frames of an nmMessage connection from whatever pieces the socket yields. It does no I/O: the
// reader asks it where the next bytes go (readBuffer(), never more than the current header or body still misses,
// so no byte of the next frame is taken early), reads into that span, and reports the count with commit().
//
// Rules: a header that does not begin with '*' is dropped whole and the next five bytes are read as a new header;
// a mixed-order length with 0xFF in an upper byte drops its frame (the body is read and thrown away); a length
// above the maximum ends the connection without allocating; when there is no memory for a record its body is read
// and thrown away, so the stream keeps its frame boundaries; a length of 0 ends the connection (it reads as a
// closed peer, and no sender of this library sends an empty message).
//
// Threading: one reader at a time; no locks.
#pragma once

#include "transport/FrameFormat.h"
#include "transport/ReceivedRecord.h"

#include <functional>
#include <memory>
#include <vector>

namespace transport {

enum class FrameEvent
{
    Incomplete, //!< more bytes are needed
    Delivered,  //!< a frame is complete: takeRecord()
    Discarded,  //!< a dropped frame's body has been read (nothing to deliver)
    BadHeader,  //!< five bytes without '*' were dropped
    NoMemory,   //!< no record for the announced length; its body will be skipped
    TooLong,    //!< the announced length is above the maximum: the connection must end
    EmptyFrame, //!< the announced length is 0: the connection must end
};

class FrameReader
{
public:
    using Allocate = std::function<std::unique_ptr<ReceivedRecord>(uint32_t length)>;

    //! Without an allocate function each record is allocated afresh.
    FrameReader(LengthOrder order, uint32_t maxLength, Allocate allocate = {});

    //! Where the next received bytes go; empty once the stream has ended (TooLong, EmptyFrame).
    std::span<std::byte> readBuffer();
    //! count (> 0, at most readBuffer().size()) bytes were written at readBuffer().
    FrameEvent commit(size_t count);
    //! The record completed by the last commit that returned Delivered.
    std::unique_ptr<ReceivedRecord> takeRecord();

    bool ended() const { return m_ended; }
    //! Copies input through readBuffer()/commit(), calling onEvent for every event other than Incomplete; stops
    //! early when the stream ends. Returns the bytes taken.
    size_t feed(std::span<const std::byte> input, const std::function<void(FrameEvent)>& onEvent);

private:
    FrameEvent headerComplete();
    FrameEvent bodyComplete();

    const LengthOrder m_order;
    const uint32_t m_maxLength;
    Allocate m_allocate;

    FrameHeader m_header{};
    size_t m_headerLeft = FrameHeaderSize; // header bytes still missing; 0 while a body is read
    uint32_t m_bodyLeft = 0;               // body bytes still missing
    bool m_dropFrame = false;              // the body goes to m_scratch and is thrown away
    bool m_ended = false;
    std::unique_ptr<ReceivedRecord> m_record; // the frame being filled
    std::unique_ptr<ReceivedRecord> m_completed;
    std::vector<std::byte> m_scratch; // room for discarded bodies, made on first use
};

} // namespace transport
