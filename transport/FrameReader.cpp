/*
 * Cuts a byte stream into frames, with its position held in two counters: while m_headerLeft is
 * above 0 a header is being filled, otherwise m_bodyLeft counts the body down. readBuffer() picks
 * the destination from that state, and commit() advances it and calls headerComplete() or
 * bodyComplete() when a counter reaches 0. A delivered record must be fetched with takeRecord()
 * before the next one completes and replaces it.
 */
#include "transport/FrameReader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace transport {

namespace {

// Discarded bodies are read in pieces of this size; a dropped mixed-order frame is at most 65535 bytes.
constexpr size_t ScratchSize = 16 * 1024;

} // namespace

FrameReader::FrameReader(LengthOrder order, uint32_t maxLength, Allocate allocate)
    : m_order(order), m_maxLength(maxLength), m_allocate(std::move(allocate))
{
    if (!m_allocate)
        m_allocate = [](uint32_t length) { return ReceivedRecord::create(length); };
}

std::span<std::byte> FrameReader::readBuffer()
{
    if (m_ended)
        return {};
    if (m_headerLeft > 0)
        return std::span(m_header).subspan(FrameHeaderSize - m_headerLeft);
    if (m_dropFrame) {
        if (m_scratch.empty())
            m_scratch.resize(ScratchSize);
        // Each piece overwrites the one before; a dropped body of 40000 bytes needs at least three
        // reads, 16384, 16384 and 7232.
        return std::span(m_scratch).first(std::min<size_t>(m_bodyLeft, m_scratch.size()));
    }
    return m_record->unfilled();
}

FrameEvent FrameReader::commit(size_t count)
{
    assert(count > 0 && count <= readBuffer().size());
    if (m_headerLeft > 0) {
        m_headerLeft -= count;
        return m_headerLeft > 0 ? FrameEvent::Incomplete : headerComplete();
    }
    m_bodyLeft -= uint32_t(count);
    if (!m_dropFrame)
        m_record->filled(count);
    return m_bodyLeft > 0 ? FrameEvent::Incomplete : bodyComplete();
}

FrameEvent FrameReader::headerComplete()
{
    if (m_header[0] != FrameMarker) {
        m_headerLeft = FrameHeaderSize;
        return FrameEvent::BadHeader;
    }
    const DecodedLength decoded = decodeFrameLength(std::span(m_header).subspan<1, 4>(), m_order);
    // Tested before the drop flag: a dropped frame whose low half is 0 has no body bytes, so no
    // commit() could ever complete it.
    if (decoded.length == 0) {
        m_ended = true;
        return FrameEvent::EmptyFrame;
    }
    m_bodyLeft = decoded.length;
    // The maximum is not applied to a dropped frame, as its body goes through the scratch buffer
    // and needs no record.
    if (decoded.drop) {
        m_dropFrame = true;
        return FrameEvent::Incomplete;
    }
    if (decoded.length > m_maxLength) {
        m_ended = true;
        return FrameEvent::TooLong;
    }
    m_record = m_allocate(decoded.length);
    // m_bodyLeft is already set, so the body is still counted off and a Discarded event follows
    // this NoMemory.
    if (!m_record) {
        m_dropFrame = true;
        return FrameEvent::NoMemory;
    }
    return FrameEvent::Incomplete;
}

FrameEvent FrameReader::bodyComplete()
{
    m_headerLeft = FrameHeaderSize;
    if (m_dropFrame) {
        m_dropFrame = false;
        return FrameEvent::Discarded;
    }
    m_completed = std::move(m_record);
    return FrameEvent::Delivered;
}

std::unique_ptr<ReceivedRecord> FrameReader::takeRecord()
{
    return std::move(m_completed);
}

size_t FrameReader::feed(std::span<const std::byte> input, const std::function<void(FrameEvent)>& onEvent)
{
    size_t taken = 0;
    while (taken < input.size() && !m_ended) {
        const std::span<std::byte> target = readBuffer();
        const size_t count = std::min(target.size(), input.size() - taken);
        std::memcpy(target.data(), input.data() + taken, count);
        taken += count;
        const FrameEvent event = commit(count);
        if (event != FrameEvent::Incomplete)
            onEvent(event);
    }
    return taken;
}

} // namespace transport
