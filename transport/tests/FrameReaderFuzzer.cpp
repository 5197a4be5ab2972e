// libFuzzer target for the frame reassembly: arbitrary bytes, cut into pieces of arbitrary sizes, in either byte
// order and with a small maximum length. The reader must never crash, never ask for more than a frame still misses,
// and deliver exactly what a plain reference parser of the whole stream finds.

#include "transport/FrameReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace transport;

namespace {

// The frame rules written out once more, independently, over the complete stream.
std::vector<std::string> referenceFrames(const uint8_t* stream, size_t size, bool network, uint32_t maxLength)
{
    std::vector<std::string> frames;
    size_t pos = 0;
    while (size - pos >= 5) {
        const uint8_t* h = stream + pos;
        pos += 5;
        if (h[0] != '*')
            continue;
        uint32_t length = 0;
        bool drop = false;
        if (network) {
            length = uint32_t(h[1]) << 24 | uint32_t(h[2]) << 16 | uint32_t(h[3]) << 8 | h[4];
        } else {
            length = uint32_t(h[1]) << 8 | h[2];
            drop = h[3] == 0xFF || h[4] == 0xFF;
            if (!drop)
                length |= uint32_t(h[3]) << 24 | uint32_t(h[4]) << 16;
        }
        if (length == 0 || (!drop && length > maxLength))
            break; // the connection ends
        if (size - pos < length)
            break; // incomplete
        if (!drop)
            frames.emplace_back(reinterpret_cast<const char*>(stream + pos), length);
        pos += length;
    }
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the byte order and the piece size, the second the maximum length.
    const bool network = (data[0] & 0x80) != 0;
    const size_t pieceSize = size_t(data[0] & 0x7F) + 1;
    const uint32_t maxLength = uint32_t(data[1]) * 64 + 1;
    const uint8_t* stream = data + 2;
    const size_t length = size - 2;

    FrameReader reader(network ? LengthOrder::Network : LengthOrder::Mixed, maxLength);
    std::vector<std::string> delivered;
    size_t offset = 0;
    while (offset < length && !reader.ended()) {
        const std::span<std::byte> target = reader.readBuffer();
        // A dropped frame is at most 65535 bytes; a kept one at most the maximum.
        if (target.empty() || target.size() > std::max<size_t>(maxLength, 65535))
            std::abort();
        const size_t count = std::min({target.size(), pieceSize, length - offset});
        std::memcpy(target.data(), stream + offset, count);
        offset += count;
        if (reader.commit(count) == FrameEvent::Delivered) {
            auto record = reader.takeRecord();
            delivered.emplace_back(record->record()->Data, size_t(record->record()->Length));
        }
    }
    if (delivered != referenceFrames(stream, length, network, maxLength))
        std::abort();
    return 0;
}
