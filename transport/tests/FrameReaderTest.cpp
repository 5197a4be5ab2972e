/*
 * Drives the frame reader with complete, cut-up and malformed byte streams and checks the events
 * it reports, the bodies it hands over and whether it considers the stream ended. Most tests build
 * a stream by joining frames and raw bytes, push it through the feed helpers in pieces of a chosen
 * size and compare the collected result. The piece size must not influence that result. One test
 * works on the reader's own buffer instead, and one replaces its allocation function to simulate a
 * lack of memory.
 */
#include "transport/FrameReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace transport;

namespace {

std::vector<std::byte> bytes(std::initializer_list<uint8_t> values)
{
    std::vector<std::byte> result;
    for (uint8_t v : values)
        result.push_back(std::byte(v));
    return result;
}

std::vector<std::byte> text(const std::string& s)
{
    std::vector<std::byte> result;
    for (char c : s)
        result.push_back(std::byte(c));
    return result;
}

// Builds the header with the production encoder, so malformed headers have to be written out as
// raw bytes instead.
std::vector<std::byte> frame(const std::string& body, LengthOrder order = LengthOrder::Mixed)
{
    const FrameHeader header = encodeFrameHeader(uint32_t(body.size()), order);
    std::vector<std::byte> result(header.begin(), header.end());
    const auto tail = text(body);
    result.insert(result.end(), tail.begin(), tail.end());
    return result;
}

// Takes the left side by value, so a chain of + keeps appending to one temporary while named
// streams stay unchanged.
std::vector<std::byte> operator+(std::vector<std::byte> a, const std::vector<std::byte>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Feeds the stream in pieces of the given size and records what the reader reports.
struct FedStream
{
    std::vector<FrameEvent> events;
    std::vector<std::string> delivered;
    bool ended = false;
};

// Stops as soon as the reader has ended, so bytes after a fatal header are not offered in later
// pieces. The reader belongs to the caller, which lets a test supply one with its own allocator.
FedStream feed(FrameReader& reader, const std::vector<std::byte>& stream, size_t pieceSize)
{
    FedStream run;
    for (size_t offset = 0; offset < stream.size() && !reader.ended(); offset += pieceSize) {
        // The last piece is cut to what is left: 12 bytes in pieces of 5 go in as 5, 5 and 2.
        const auto piece = std::span(stream).subspan(offset, std::min(pieceSize, stream.size() - offset));
        reader.feed(piece, [&](FrameEvent event) {
            run.events.push_back(event);
            // The record is taken inside the callback because one piece can hold several frames,
            // and each has to be collected before the next is parsed.
            if (event == FrameEvent::Delivered) {
                auto record = reader.takeRecord();
                run.delivered.emplace_back(record->record()->Data, size_t(record->record()->Length));
            }
        });
    }
    run.ended = reader.ended();
    return run;
}

// With the default piece size of 1 MiB, the streams used here go in as a single piece.
FedStream feed(const std::vector<std::byte>& stream, size_t pieceSize = 1 << 20, uint32_t maxLength = 1 << 20,
               LengthOrder order = LengthOrder::Mixed)
{
    FrameReader reader(order, maxLength);
    return feed(reader, stream, pieceSize);
}

} // namespace

TEST(FrameReader, DeliversFramesWhateverThePieces)
{
    // 70000 is 0x11170, so the middle frame needs the upper half of the length: its header is 2A
    // 11 70 00 01.
    const auto stream = frame("first") + frame(std::string(70000, 'x')) + frame("z");
    // Size 1 splits every header and size 5 equals the header length, while the largest puts all
    // three frames into one call.
    for (size_t pieceSize : {size_t(1), size_t(3), size_t(5), size_t(4096), size_t(1 << 20)}) {
        SCOPED_TRACE(pieceSize);
        const FedStream run = feed(stream, pieceSize);
        ASSERT_EQ(run.delivered.size(), 3u);
        EXPECT_EQ(run.delivered[0], "first");
        EXPECT_EQ(run.delivered[1], std::string(70000, 'x'));
        EXPECT_EQ(run.delivered[2], "z");
        EXPECT_FALSE(run.ended);
    }
}

TEST(FrameReader, ReadsOnlyTheMissingBytesOfHeaderAndBody)
{
    FrameReader reader(LengthOrder::Network, 100);
    // An empty reader asks for the whole header; after two bytes it asks for the other three. The
    // last 3 is the body length of "abc", no longer a rest of the header.
    EXPECT_EQ(reader.readBuffer().size(), 5u);
    const auto stream = frame("abc", LengthOrder::Network);
    std::copy_n(stream.begin(), 2, reader.readBuffer().begin());
    EXPECT_EQ(reader.commit(2), FrameEvent::Incomplete);
    EXPECT_EQ(reader.readBuffer().size(), 3u);
    std::copy_n(stream.begin() + 2, 3, reader.readBuffer().begin());
    EXPECT_EQ(reader.commit(3), FrameEvent::Incomplete);
    EXPECT_EQ(reader.readBuffer().size(), 3u);
}

TEST(FrameReader, MalformedStreams)
{
    struct Case
    {
        const char* name;
        std::vector<std::byte> stream;
        std::vector<FrameEvent> events;
        std::vector<std::string> delivered;
        bool ended;
    };
    // A bad header costs exactly five bytes, even with a '*' among them. The over-long case
    // decodes to 0x10000001, far above the limit of 1 << 20. In the partial case one of 16 body
    // bytes arrives, which yields no event and leaves the stream open.
    const Case cases[] = {
        {"bad header then a good frame",
         text("ABCDE") + frame("ok"),
         {FrameEvent::BadHeader, FrameEvent::Delivered},
         {"ok"},
         false},
        {"no resynchronising on '*'",
         text("AB*CD") + frame("ok"),
         {FrameEvent::BadHeader, FrameEvent::Delivered},
         {"ok"},
         false},
        {"0xFF in byte 3 drops 16 bytes",
         bytes({0x2A, 0x00, 0x10, 0xFF, 0x00}) + text(std::string(16, 'd')) + frame("next"),
         {FrameEvent::Discarded, FrameEvent::Delivered},
         {"next"},
         false},
        {"0xFF in byte 4 drops the low half",
         bytes({0x2A, 0x00, 0x02, 0x00, 0xFF}) + text("dd") + frame("n"),
         {FrameEvent::Discarded, FrameEvent::Delivered},
         {"n"},
         false},
        {"length 0 ends the stream", bytes({0x2A, 0, 0, 0, 0}) + frame("never"), {FrameEvent::EmptyFrame}, {}, true},
        {"dropped frame of length 0 ends the stream",
         bytes({0x2A, 0, 0, 0xFF, 0xFF}),
         {FrameEvent::EmptyFrame},
         {},
         true},
        {"length above the maximum ends the stream",
         bytes({0x2A, 0x00, 0x01, 0x10, 0x00}) + frame("never"),
         {FrameEvent::TooLong},
         {},
         true},
        {"partial frame delivers nothing",
         frame("complete") + bytes({0x2A, 0x00, 0x10, 0x00, 0x00, 'p'}),
         {FrameEvent::Delivered},
         {"complete"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t pieceSize : {size_t(1), size_t(7), size_t(1 << 20)}) {
            const FedStream run = feed(c.stream, pieceSize, 1 << 20);
            EXPECT_EQ(run.events, c.events);
            EXPECT_EQ(run.delivered, c.delivered);
            EXPECT_EQ(run.ended, c.ended);
        }
    }
}

TEST(FrameReader, MaximumLengthIsAllowedOneMoreIsNot)
{
    const FedStream atMaximum = feed(frame(std::string(1000, 'm')), 1 << 20, 1000);
    EXPECT_EQ(atMaximum.delivered.size(), 1u);
    const FedStream above = feed(frame(std::string(1001, 'm')), 1 << 20, 1000);
    // The header alone settles this: TooLong is the sole event and the body is not reported as
    // discarded.
    EXPECT_EQ(above.events, std::vector<FrameEvent>{FrameEvent::TooLong});
}

TEST(FrameReader, NoMemorySkipsTheBodyAndKeepsFrameBoundaries)
{
    int allocations = 0;
    // The first allocation fails and later ones succeed, so the reader has to recover within the
    // same stream.
    FrameReader reader(LengthOrder::Mixed, 1 << 20, [&](uint32_t length) -> std::unique_ptr<ReceivedRecord> {
        if (++allocations == 1)
            return nullptr;
        return ReceivedRecord::create(length);
    });
    // The lost body holds what looks like a frame: it must not be taken for one.
    const FedStream run = feed(reader, frame(std::string("*\x00\x02\x00\x00xx", 7)) + frame("kept"), 3);
    // NoMemory reports the failed allocation, Discarded the end of the skipped seven-byte body.
    // Had the reader parsed that body, its inner two-byte frame "xx" would show up as delivered.
    EXPECT_EQ(run.events,
              (std::vector<FrameEvent>{FrameEvent::NoMemory, FrameEvent::Discarded, FrameEvent::Delivered}));
    EXPECT_EQ(run.delivered, std::vector<std::string>{"kept"});
}
