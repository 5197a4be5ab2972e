// Feeds arbitrary blocks to the frame reader as a storage manager's frames: whatever the header and record lengths
// say, every segment it gives must lie inside the bytes received and inside the frame's length in use. The first
// bytes choose the frame parameters (header sizes, code type, checks), so that every path of the checks is reached;
// the records of an accepted frame also go through the command-record decoder.
#include "qn/CommandRecord.h"
#include "qn/DataFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint32_t edcType = data[0] % 3;
    const bool checks = (data[0] & 0x10) != 0;
    const int32_t frameHeader = 20 + data[1] % 8;
    const int32_t recordHeader = 5 + data[2] % 4;
    const auto parameters = qn::FrameParameters::make(qn::frame::LibraryFrameSize, frameHeader, recordHeader, 0,
                                                      edcType, edcType != 0, checks);
    if (!parameters)
        std::abort();
    qn::FrameReader reader(*parameters);
    const auto bytes = std::as_bytes(std::span(data + 3, size - 3));
    // The same bytes twice: the second time against the counters the first one left.
    for (int pass = 0; pass < 2; ++pass) {
        bool corrected = false;
        if (reader.accept(bytes, corrected) != qn::FrameReader::Verdict::Accepted)
            continue;
        const size_t inUse = std::min<size_t>(reader.header().length, bytes.size());
        qn::Segment segment;
        int count = 0;
        while (reader.next(segment)) {
            const std::byte* begin = segment.data.data();
            if (begin < bytes.data() || begin + segment.data.size() > bytes.data() + inUse)
                std::abort();
            if (segment.type() == qn::recordtype::Command)
                (void)qn::decodeCommandAnswer(segment.data);
            if (++count > 32768)
                std::abort(); // every header moves the walk on
        }
    }
    (void)reader.endOfInput();
    return 0;
}
