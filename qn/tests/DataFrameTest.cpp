// The frames of the data link: the error-detection codes, records put into frames and taken out again across
// frames, and the checks a received frame must pass.
#include "qn/DataFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace qn;

namespace {

std::span<const std::byte> bytesOf(std::string_view text)
{
    return std::as_bytes(std::span(text.data(), text.size()));
}

std::string textOf(std::span<const std::byte> bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

FrameParameters parameters(int32_t frameSize, uint32_t edcType, bool checks = true)
{
    auto made =
        FrameParameters::make(frameSize, frame::HeaderSize, frame::RecordHeaderSize, 0, edcType, edcType != 0, checks);
    EXPECT_TRUE(made);
    return *made;
}

// Puts records into frames as the data task does, each frame finished Full when the next segment needs one, the
// last one as Last; gives the frames.
class Writer
{
public:
    explicit Writer(const FrameParameters& p) : m_parameters(p), m_writer(m_parameters) {}

    void put(std::string_view record)
    {
        std::span<const std::byte> data = bytesOf(record);
        bool first = true;
        do {
            if (!m_writer.hasFrame())
                begin();
            if (!m_writer.segmentFits()) {
                finish(FrameEnd::Full);
                begin();
            }
            const size_t take = std::min(data.size(), size_t(m_writer.room()));
            uint8_t flags = first ? 0 : recordflag::Continuation;
            if (take < data.size())
                flags |= recordflag::MoreFollows;
            m_writer.putSegment(data.first(take), recordtype::Data, flags);
            data = data.subspan(take);
            first = false;
            if ((flags & recordflag::MoreFollows) != 0)
                finish(FrameEnd::Full);
        } while (!data.empty());
    }
    std::vector<std::vector<std::byte>> end()
    {
        if (m_writer.hasFrame() && !m_writer.empty())
            finish(FrameEnd::Last);
        return m_frames;
    }

private:
    void begin()
    {
        m_buffer.assign(size_t(m_parameters.frameSize), std::byte{0x55});
        m_writer.begin(m_buffer);
    }
    void finish(FrameEnd end)
    {
        m_lengths.push_back(m_writer.finish(end));
        m_frames.push_back(m_buffer);
    }

    FrameParameters m_parameters;
    FrameWriter m_writer;
    std::vector<std::byte> m_buffer;

public:
    std::vector<std::vector<std::byte>> m_frames;
    std::vector<int32_t> m_lengths;
};

// Reads the records back out of frames, joining segments.
struct ReadBack
{
    std::vector<std::string> records;
    std::vector<uint32_t> numbers;
    FrameReader::Verdict verdict = FrameReader::Verdict::Accepted;
    Status fault = 0;
};

ReadBack readBack(const FrameParameters& p, const std::vector<std::vector<std::byte>>& frames)
{
    ReadBack result;
    FrameReader reader(p);
    std::string pending;
    for (const auto& frame : frames) {
        bool corrected = false;
        result.verdict = reader.accept(frame, corrected);
        if (result.verdict != FrameReader::Verdict::Accepted) {
            result.fault = reader.fault().status;
            return result;
        }
        Segment segment;
        while (reader.next(segment)) {
            if (!segment.continuation())
                result.numbers.push_back(segment.recordNumber);
            pending += textOf(segment.data);
            if (!segment.moreFollows()) {
                result.records.push_back(pending);
                pending.clear();
            }
        }
        if (reader.refused()) {
            result.fault = reader.fault().status;
            return result;
        }
    }
    result.fault = reader.endOfInput();
    return result;
}

void setU32(std::vector<std::byte>& frame, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        frame[offset + i] = std::byte((value >> (8 * i)) & 0xFF);
}

// Recomputes the code of a frame after a test changed it (the code sits at the end of its length in use).
void reseal(const FrameParameters& p, std::vector<std::byte>& frame)
{
    const FrameHeader header = readFrameHeader(frame);
    const size_t width = p.edc->width();
    const uint32_t code = p.edc->compute(std::span(frame).first(header.length - width));
    for (size_t i = 0; i < width; ++i)
        frame[header.length - width + i] = std::byte((code >> (8 * i)) & 0xFF);
}

} // namespace

TEST(ErrorDetectionCode, CheckValuesOfTheThreeTypes)
{
    const struct
    {
        uint32_t type;
        uint32_t check;
        size_t width;
    } cases[] = {{1, 0xAA3D04E6, 4}, {2, 0xF222F1DA, 4}, {0, 0xBB3D, 2}};
    for (const auto& c : cases) {
        const auto edc = ErrorDetectionCode::ofType(c.type);
        ASSERT_TRUE(edc);
        EXPECT_EQ(edc->compute(bytesOf("123456789")), c.check) << "type " << c.type;
        EXPECT_EQ(edc->width(), c.width);
    }
    EXPECT_FALSE(ErrorDetectionCode::ofType(3));
}

TEST(ErrorDetectionCode, PiecesGiveTheCodeOfTheWhole)
{
    // The eight-byte steps and the single bytes after them must agree at every split.
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += char('A' + i % 26);
    const auto edc = ErrorDetectionCode::ofType(1);
    const uint32_t whole = edc->compute(bytesOf(text));
    for (size_t split = 0; split <= text.size(); split += 7) {
        uint32_t value = edc->update(edc->begin(), bytesOf(std::string_view(text).substr(0, split)));
        value = edc->update(value, bytesOf(std::string_view(text).substr(split)));
        EXPECT_EQ(edc->end(value), whole) << split;
    }
}

TEST(ErrorDetectionCode, AgreesWithTheBitwiseDefinitionAtEveryLengthAndAlignment)
{
    // The register after the bytes, one bit at a time as the polynomial defines it.
    const auto bitwise = [](uint32_t value, std::span<const std::byte> bytes) {
        for (const std::byte b : bytes) {
            value ^= uint32_t(b);
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) != 0 ? (value >> 1) ^ 0xA0100500u : value >> 1;
        }
        return value;
    };
    std::mt19937 random(11);
    std::vector<std::byte> buffer(frame::LibraryFrameSize + 16);
    for (std::byte& b : buffer)
        b = std::byte(random());

    // Long runs go 64 bytes a step and the rest eight bytes and single bytes: these lengths take each way and
    // every remainder on both sides of the switch, at every alignment and from arbitrary registers (a received
    // frame is checked in pieces).
    const auto edc = ErrorDetectionCode::ofType(2);
    for (size_t length = 0; length <= 1100; ++length)
        for (size_t offset = 0; offset < 16; ++offset) {
            const uint32_t start = uint32_t(random());
            const auto bytes = std::span<const std::byte>(buffer).subspan(offset, length);
            ASSERT_EQ(edc->update(start, bytes), bitwise(start, bytes)) << length << " bytes at " << offset;
        }

    // Whole frames of the largest size with both 32-bit types.
    for (const uint32_t type : {1u, 2u}) {
        const uint32_t mask = type == 1 ? 0xFFFFFFFF : 0;
        const auto typed = ErrorDetectionCode::ofType(type);
        for (const size_t offset : {0, 5, 8}) {
            const auto bytes = std::span<const std::byte>(buffer).subspan(offset, frame::LibraryFrameSize - 4);
            EXPECT_EQ(typed->compute(bytes), bitwise(mask, bytes) ^ mask) << "type " << type << " at " << offset;
        }
    }
}

TEST(DataFrame, HeaderAndTrailerOfAFrameTheLibraryBuilds)
{
    const FrameParameters p = parameters(400, 1);
    Writer writer(p);
    writer.put("first");
    writer.put("second");
    const auto frames = writer.end();
    ASSERT_EQ(frames.size(), 1u);
    const auto& frame = frames[0];
    const FrameHeader header = readFrameHeader(frame);
    EXPECT_EQ(header.dspl, 25);
    EXPECT_EQ(header.number, 1u);
    EXPECT_EQ(header.firstRecord, 1u);
    EXPECT_EQ(header.lastRecord, 2u);
    EXPECT_EQ(header.flags, frame::LastInFile);
    // The last frame carries the bytes in use and the trailer: two records of 5 + 5 and 5 + 6 bytes.
    EXPECT_EQ(header.length, 20 + 10 + 11 + 8);
    // Record headers: length, position, flags; the second is the frame's last.
    EXPECT_EQ(uint8_t(frame[20]), 5);
    EXPECT_EQ(uint8_t(frame[22]), 0);
    EXPECT_EQ(uint8_t(frame[24]), 0);
    EXPECT_EQ(uint8_t(frame[30]), 6);
    EXPECT_EQ(uint8_t(frame[32]), 1);
    EXPECT_EQ(uint8_t(frame[34]), recordflag::LastHeader);
    // The trailer: zero bytes, the code in its last four, least significant first.
    for (size_t i = 41; i < 45; ++i)
        EXPECT_EQ(uint8_t(frame[i]), 0) << i;
    const uint32_t code = p.edc->compute(std::span(frame).first(45));
    EXPECT_EQ(uint8_t(frame[45]), code & 0xFF);
    EXPECT_EQ(uint8_t(frame[48]), code >> 24);
    // Nothing of the buffer's earlier content stays behind the trailer.
    for (size_t i = 49; i < frame.size(); ++i)
        ASSERT_EQ(uint8_t(frame[i]), 0) << i;
}

TEST(DataFrame, RecordsAcrossFramesComeBackWhole)
{
    for (const uint32_t edcType : {0u, 1u, 2u}) {
        const FrameParameters p = parameters(frame::LibraryFrameSize, edcType);
        Writer writer(p);
        std::vector<std::string> records;
        for (int i = 0; i < 40; ++i) {
            // Short and long records, some longer than a frame.
            const size_t length = i % 7 == 0 ? 40000 + size_t(i) : i % 3 == 0 ? 0 : size_t(97 * i);
            std::string record(length, char('a' + i % 26));
            if (!record.empty())
                record[0] = char('0' + i % 10);
            records.push_back(record);
            writer.put(record);
        }
        const auto frames = writer.end();
        EXPECT_GT(frames.size(), 5u);
        for (size_t i = 0; i + 1 < frames.size(); ++i)
            EXPECT_EQ(readFrameHeader(frames[i]).length, frame::LibraryFrameSize) << i;
        const ReadBack back = readBack(p, frames);
        EXPECT_EQ(back.fault, 0);
        EXPECT_EQ(back.records, records) << "EDC type " << edcType;
        for (size_t i = 0; i < back.numbers.size(); ++i)
            EXPECT_EQ(back.numbers[i], i + 1);
    }
}

TEST(DataFrame, ASegmentStartsOnlyWhenMoreThanTheMinimumFreeSpaceIsLeft)
{
    const FrameParameters p = parameters(frame::LibraryFrameSize, 1);
    EXPECT_EQ(p.minimumFree, 63);
    const int32_t dataEnd = frame::LibraryFrameSize - frame::TrailerSize;
    const struct
    {
        int32_t left; // data bytes left after the first record
        bool sameFrame;
    } cases[] = {{64, true}, {63, false}};
    for (const auto& c : cases) {
        Writer writer(p);
        // The first record leaves room for a segment header and c.left data bytes.
        writer.put(std::string(size_t(dataEnd - 20 - 5 - 5 - c.left), 'x'));
        writer.put(std::string(200, 'y'));
        const auto frames = writer.end();
        ASSERT_EQ(frames.size(), 2u);
        const uint8_t flags = uint8_t(frames[0][size_t(dataEnd - c.left - 5) + 4]);
        if (c.sameFrame) {
            EXPECT_EQ(flags, recordflag::MoreFollows | recordflag::LastHeader) << c.left;
            EXPECT_EQ(uint8_t(frames[1][24]), recordflag::Continuation | recordflag::LastHeader);
            EXPECT_EQ(readFrameHeader(frames[1]).firstRecord, 2u);
        } else {
            EXPECT_EQ(readFrameHeader(frames[0]).lastRecord, 1u) << c.left;
            EXPECT_EQ(uint8_t(frames[1][24]), recordflag::LastHeader);
        }
        EXPECT_EQ(readBack(p, frames).records.size(), 2u);
    }
}

TEST(DataFrame, ChecksOfReceivedFrames)
{
    const FrameParameters p = parameters(512, 1);
    const auto build = [&] {
        Writer writer(p);
        for (int i = 0; i < 12; ++i)
            writer.put(std::string(100, char('a' + i)));
        return writer.end();
    };
    const auto original = build();
    ASSERT_GE(original.size(), 3u);

    struct Case
    {
        const char* name;
        void (*change)(const FrameParameters&, std::vector<std::vector<std::byte>>&);
        FrameReader::Verdict verdict;
        Status fault;
        bool vramAccepts;
    };
    const Case cases[] = {
        {"frame number one too high",
         [](const FrameParameters& q, auto& frames) {
             setU32(frames[1], 4, 3);
             reseal(q, frames[1]);
         },
         FrameReader::Verdict::Refused, FrameWrongNumber, true},
        {"first record out of order",
         [](const FrameParameters& q, auto& frames) {
             setU32(frames[1], 8, 99);
             reseal(q, frames[1]);
         },
         FrameReader::Verdict::Refused, FrameWrongRecord, true},
        {"a frame after the last in file",
         [](const FrameParameters& q, auto& frames) {
             frames[0][18] = std::byte(frame::LastInFile);
             reseal(q, frames[0]);
         },
         FrameReader::Verdict::Refused, FrameAfterLastInFile, true},
        {"wrong code", [](const FrameParameters&, auto& frames) { frames[1][40] ^= std::byte{1}; },
         FrameReader::Verdict::Refused, FrameBadCode, false},
        {"wrong code also with the last-in-file bit the other way",
         [](const FrameParameters&, auto& frames) {
             frames.back()[frames.back().size() - 1] ^= std::byte{1};
             const size_t length = readFrameHeader(frames.back()).length;
             frames.back()[length - 1] ^= std::byte{0x10};
         },
         FrameReader::Verdict::Refused, FrameBadCode, false},
        {"last-in-file bit set after the code",
         [](const FrameParameters& q, auto& frames) {
             frames.back()[18] = std::byte{0};
             reseal(q, frames.back());
             frames.back()[18] = std::byte(frame::LastInFile);
         },
         FrameReader::Verdict::Accepted, 0, true},
        {"code not checked when Type is not 0",
         [](const FrameParameters&, auto& frames) {
             frames[1][3] = std::byte{1};
             frames[1][40] ^= std::byte{1};
         },
         FrameReader::Verdict::Accepted, 0, true},
        {"no last-in-file frame",
         [](const FrameParameters& q, auto& frames) {
             frames.back()[18] = std::byte{0};
             reseal(q, frames.back());
         },
         FrameReader::Verdict::Accepted, FrameNoLastInFile, true},
    };
    for (const Case& c : cases) {
        auto frames = original;
        c.change(p, frames);
        const ReadBack sequential = readBack(p, frames);
        EXPECT_EQ(sequential.fault, c.fault) << c.name;
        if (c.verdict == FrameReader::Verdict::Refused) {
            EXPECT_EQ(sequential.verdict, c.verdict) << c.name;
        }
        // A VRAM transfer follows the numbers it receives and checks only the code.
        const FrameParameters vram = parameters(512, 1, false);
        const ReadBack followed = readBack(vram, frames);
        EXPECT_EQ(followed.fault == 0, c.vramAccepts) << c.name;
    }
}

TEST(DataFrame, PeerLengthsAreBoundedByTheBytesRead)
{
    const FrameParameters p = parameters(512, 0);
    Writer writer(p);
    writer.put("alpha");
    writer.put("beta");
    auto frames = writer.end();
    auto& frame = frames[0];
    // A record length that points past the data, and a length field larger than the block.
    frame[30] = std::byte{0xFF};
    frame[31] = std::byte{0x7F};
    frame[16] = std::byte{0xFF};
    frame[17] = std::byte{0xFF};
    FrameReader reader(p);
    bool corrected = false;
    std::vector<std::byte> block(frame.begin(), frame.begin() + 60);
    ASSERT_EQ(reader.accept(block, corrected), FrameReader::Verdict::Accepted);
    Segment segment;
    ASSERT_TRUE(reader.next(segment));
    EXPECT_EQ(textOf(segment.data), "alpha");
    EXPECT_FALSE(reader.next(segment)) << "the second record would lie past the bytes read";

    // Too short to hold a record: dropped.
    EXPECT_EQ(reader.accept(std::span(frame).first(24), corrected), FrameReader::Verdict::Dropped);
}

TEST(DataFrame, ParametersOfThePeerMustDescribeAReadableFrame)
{
    EXPECT_TRUE(FrameParameters::make(31744, 20, 5, 0, 1, true, true));
    EXPECT_FALSE(FrameParameters::make(31745, 20, 5, 0, 1, true, true));
    EXPECT_FALSE(FrameParameters::make(31744, 19, 5, 0, 1, true, true));
    EXPECT_FALSE(FrameParameters::make(31744, 20, 4, 0, 1, true, true));
    EXPECT_FALSE(FrameParameters::make(33, 20, 5, 0, 1, true, true));
    EXPECT_FALSE(FrameParameters::make(31744, 20, 5, 0, 7, true, true));
    // The minimum free space: a 500th of the frame, not more than the largest record.
    EXPECT_EQ(FrameParameters::make(31744, 20, 5, 40, 1, true, true)->minimumFree, 40);
}
