// The simulator's frame code against frames spelled out by the test: the check code, the frames it builds (read
// back with the test's own reader) and the strict reading of the frames a client sends.
#include "sim/qnsim/Frames.h"
#include "sim/qnsim/CheckCode.h"
#include "sim/qnsim/tests/DataFrames.h"

#include <gtest/gtest.h>

#include <random>

using namespace qnsim;
using qnsim::test::bitwiseCheckCode;
using qnsim::test::makeFrame;
using qnsim::test::readFrame;
using qnsim::test::TestFrame;
using qnsim::test::TestRecord;

namespace {

// Runs records through the frame builder and reads the result with a separate reader, then turns
// the direction round and gives hand-made client frames to the parser. Whole frames are gathered
// by the helper, which puts the records in order and flushes with the last-frame mark; without
// that flush the final, partly filled frame would never come out. The layout must be the same on
// both sides, since size and check code type decide where the trailer lies. Segments that the
// parser finds in separate frames are put together by the joiner, and command records travel
// inside frames as records of their own type.
std::vector<std::string> framesOf(const FrameLayout& layout, const std::vector<std::string>& records,
                                  FrameFaults faults = {})
{
    std::vector<std::string> frames;
    FrameBuilder builder(
        layout,
        [&](std::string_view frame) {
            // The frame is copied out of the view at once, so the test does not depend on how long
            // the builder keeps the bytes.
            frames.emplace_back(frame);
            return true;
        },
        faults);
    for (const std::string& record : records)
        EXPECT_TRUE(builder.put(record));
    EXPECT_TRUE(builder.flush(FrameEnd::Last));
    return frames;
}

TEST(FramesTest, CheckCodesHaveTheirCheckValuesAndAgreeWithTheBitwiseDefinition)
{
    // Fixed values for a known text guard against the fast code and the test's bitwise code
    // sharing the same mistake, which comparing them with each other would not show.
    EXPECT_EQ(checkCode(CheckCodeType::Inverted, "123456789"), 0xAA3D04E6u);
    EXPECT_EQ(checkCode(CheckCodeType::Plain, "123456789"), 0xF222F1DAu);
    EXPECT_EQ(checkCode(CheckCodeType::None, "123456789"), 0u);
    // Without a check code there are no bytes for it either, and its value is 0.
    EXPECT_EQ(checkCodeWidth(CheckCodeType::None), 0u);
    EXPECT_EQ(checkCodeWidth(CheckCodeType::Inverted), 4u);
    // A type number that stands for none of the three gives no value instead of being cast to one.
    EXPECT_FALSE(checkCodeType(3));

    // The seed is fixed, so a failing run can be repeated with the same bytes.
    std::mt19937 random(7);
    std::string bytes(5000, '\0');
    for (char& c : bytes)
        c = char(random());
    for (const int type : {1, 2})
        EXPECT_EQ(checkCode(CheckCodeType(type), bytes), bitwiseCheckCode(type, bytes)) << "type " << type;
}

TEST(FramesTest, CheckCodesAgreeWithTheBitwiseDefinitionAtEveryLengthAndAlignment)
{
    // Long runs go 64 bytes a step, the rest eight bytes and single bytes: these lengths take each way and every
    // remainder on both sides of the switch, at every alignment of the first byte, and a whole largest frame.
    std::mt19937 random(13);
    // The 16 spare bytes let the longest span start at any offset used here and still fit; substr
    // would otherwise shorten it without a word.
    std::string buffer(frame::MaximumSize + 16, '\0');
    for (char& c : buffer)
        c = char(random());
    const std::string_view all = buffer;
    for (const int type : {1, 2}) {
        for (size_t length = 0; length <= 1100; ++length)
            for (size_t offset = 0; offset < 16; ++offset) {
                const std::string_view bytes = all.substr(offset, length);
                // Stops at the first difference, as one mistake would otherwise be reported
                // thousands of times.
                ASSERT_EQ(checkCode(CheckCodeType(type), bytes), bitwiseCheckCode(type, bytes))
                    << "type " << type << ", " << length << " bytes at " << offset;
            }
        for (const size_t offset : {0, 5, 8}) {
            // The code fills the last four bytes of a frame and does not cover itself, so a full
            // frame is checked over its size less 4.
            const std::string_view bytes = all.substr(offset, frame::MaximumSize - 4);
            EXPECT_EQ(checkCode(CheckCodeType(type), bytes), bitwiseCheckCode(type, bytes)) << "type " << type;
        }
    }
}

TEST(FramesTest, BuildsFramesWithSegmentsNumbersAndTheLastFrameMarked)
{
    // 384-byte frames hold 356 bytes of records: a 600-byte record spans three frames.
    const FrameLayout layout{384, CheckCodeType::Inverted};
    // The lengths give a record that fits, one that is split twice, one that follows a split and
    // an empty one, which still gets a header and a number.
    const std::vector<std::string> records = {std::string(100, 'a'), std::string(600, 'b'), std::string(10, 'c'), ""};
    const auto frames = framesOf(layout, records);
    ASSERT_EQ(frames.size(), 3u);

    struct Expected
    {
        uint32_t first;
        uint32_t last;
        uint32_t length;
        uint32_t flags;
        // 0x40 says that more of the record follows, 0x80 that this is a continuation, and 0x08
        // marks the last header in the frame.
        std::vector<std::pair<size_t, uint8_t>> records; // data length and flags of each record header
    };
    // The 356 bytes are 384 less 20 for the header and 8 for the trailer, and each segment costs 5
    // more. Frame 1 takes 5+100 and 5+246, frame 2 takes 5+351, and the 3 bytes left of the 600
    // open frame 3. Record 2 is therefore the last of frame 1, the whole of frame 2 and the first
    // of frame 3.
    const Expected expected[] = {
        {1, 2, 384, 0, {{100, 0x00}, {246, 0x40 | 0x08}}},
        {2, 2, 384, 0, {{351, 0xC0 | 0x08}}},
        {2, 4, 20 + 5 + 3 + 5 + 10 + 5 + 0 + 8, 0x80, {{3, 0x80}, {10, 0x00}, {0, 0x08}}},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        // The last frame uses 56 bytes but is still sent at full size; its length field tells how
        // much counts.
        ASSERT_EQ(frames[i].size(), 384u);
        const TestFrame frame = readFrame(frames[i], 1);
        EXPECT_EQ(frame.dspl, 25u);
        EXPECT_EQ(frame.comp, 0u);
        EXPECT_EQ(frame.type, 0u);
        EXPECT_EQ(frame.number, i + 1);
        EXPECT_EQ(frame.firstRecord, expected[i].first);
        EXPECT_EQ(frame.lastRecord, expected[i].last);
        EXPECT_EQ(frame.length, expected[i].length);
        EXPECT_EQ(frame.flags, expected[i].flags);
        EXPECT_TRUE(frame.checkCodeMatches);
        ASSERT_EQ(frame.records.size(), expected[i].records.size());
        for (size_t r = 0; r < frame.records.size(); ++r) {
            EXPECT_EQ(frame.records[r].data.size(), expected[i].records[r].first) << "record " << r;
            EXPECT_EQ(frame.records[r].flags, expected[i].records[r].second) << "record " << r;
            // Positions start from 0 again in each frame, unlike the record numbers.
            EXPECT_EQ(frame.records[r].position, r) << "record " << r;
        }
    }
    // The trailer past the last record is zero but for the check code.
    const TestFrame last = readFrame(frames[2], 1);
    // The trailer is 8 bytes, and the code takes the second four.
    EXPECT_EQ(std::string_view(frames[2]).substr(last.length - 8, 4), std::string(4, '\0'));
}

TEST(FramesTest, ManyRecordsComeBackWhole)
{
    std::mt19937 random(11);
    std::vector<std::string> records;
    for (int i = 0; i < 300; ++i)
        records.push_back(std::string(random() % 3000, char('A' + i % 26)));
    for (const int type : {0, 1, 2}) {
        SCOPED_TRACE("check code type " + std::to_string(type));
        const auto frames = framesOf(FrameLayout{4096, CheckCodeType(type)}, records);
        std::vector<std::string> joined;
        // Kept outside the loop over the frames, because a record may begin in one frame and end
        // in a later one.
        std::string pending;
        uint32_t number = 0;
        for (const std::string& block : frames) {
            const TestFrame frame = readFrame(block, type);
            EXPECT_EQ(frame.number, ++number);
            // With type 0 there is no code in the frame to compare.
            EXPECT_TRUE(type == 0 || frame.checkCodeMatches);
            for (const TestRecord& record : frame.records) {
                pending += record.data;
                // A segment without 0x40 completes its record, whether it is the whole of it or
                // the last piece.
                if ((record.flags & 0x40) == 0) {
                    joined.push_back(pending);
                    pending.clear();
                }
            }
        }
        EXPECT_EQ(joined, records);
        EXPECT_EQ(readFrame(frames.back(), type).flags, 0x80u);
    }
}

// Each fault is checked for what it changes and for what it must leave alone: the numbers and
// codes of all four frames are compared in every case.
TEST(FramesTest, FaultsChangeTheFramesAsAsked)
{
    const FrameLayout layout{384, CheckCodeType::Plain};
    const std::vector<std::string> records(8, std::string(150, 'x')); // four frames
    struct Case
    {
        const char* name;
        FrameFaults faults;
        std::vector<uint32_t> numbers;
        std::vector<bool> codesMatch;
        // Whether the final frame carries 0x80.
        bool lastFlag;
        // Whether the final frame's code fits once 0x80 is taken out of the flags, which tells a
        // flag set too late from a code that is simply wrong.
        bool lastMatchesWithoutFlag;
    };
    // The faults are, in order, the frame from which numbers are one too high, the frame with a
    // bad code, the last flag set after the code, and no last flag. For the first, 0 means none;
    // for the second an empty value means none and 0 means the last frame. Skipping from frame 3
    // gives 1, 2, 4, 5. With no last flag the code fits either way, as there is nothing to take
    // out.
    const Case cases[] = {
        {"none", {}, {1, 2, 3, 4}, {true, true, true, true}, true, false},
        {"number skipped from frame 3", {3, {}, false, false}, {1, 2, 4, 5}, {true, true, true, true}, true, false},
        {"bad check code in frame 2", {0, 2, false, false}, {1, 2, 3, 4}, {true, false, true, true}, true, false},
        {"bad check code in the last frame",
         {0, 0, false, false},
         {1, 2, 3, 4},
         {true, true, true, false},
         true,
         false},
        {"last flag set after the check code",
         {0, {}, true, false},
         {1, 2, 3, 4},
         {true, true, true, false},
         true,
         true},
        {"no last flag", {0, {}, false, true}, {1, 2, 3, 4}, {true, true, true, true}, false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto frames = framesOf(layout, records, test.faults);
        ASSERT_EQ(frames.size(), 4u);
        for (size_t i = 0; i < frames.size(); ++i) {
            const TestFrame frame = readFrame(frames[i], 2);
            EXPECT_EQ(frame.number, test.numbers[i]) << "frame " << i + 1;
            EXPECT_EQ(frame.checkCodeMatches, test.codesMatch[i]) << "frame " << i + 1;
        }
        const TestFrame last = readFrame(frames.back(), 2);
        EXPECT_EQ(last.flags == 0x80, test.lastFlag);
        EXPECT_EQ(last.checkCodeMatchesWithoutLast, test.lastMatchesWithoutFlag);
    }
}

TEST(FramesTest, CommandRecordsEndTheirFrameAndTakeNoPosition)
{
    const FrameLayout layout{1024, CheckCodeType::Inverted};
    std::vector<std::string> frames;
    FrameBuilder builder(layout, [&](std::string_view frame) {
        frames.emplace_back(frame);
        return true;
    });
    // The numbering need not begin at 1; a transfer that goes on from record 57 sets it before the
    // first put.
    builder.setNextRecord(57);
    ASSERT_TRUE(builder.put("record fifty-seven"));
    ASSERT_TRUE(builder.put(test::commandRecord(9), RecordType::Command));
    // Flush sends the frame without the last mark, which is why its flags are 0 below.
    ASSERT_TRUE(builder.flush(FrameEnd::Flush));
    ASSERT_EQ(frames.size(), 1u);
    const TestFrame frame = readFrame(frames[0], 1);
    EXPECT_EQ(frame.firstRecord, 57u);
    EXPECT_EQ(frame.lastRecord, 57u);
    // Header 20, the 18 bytes of text and the 348 of the command record with 5 each for their
    // headers, and the trailer of 8: 404 bytes.
    EXPECT_EQ(frame.length, 20u + 5 + 18 + 5 + 348 + 8);
    EXPECT_EQ(frame.flags, 0u);
    ASSERT_EQ(frame.records.size(), 2u);
    // 0x04 is the command type and 0x08 the last header of the frame.
    EXPECT_EQ(frame.records[1].flags, 0x04 | 0x08);
    EXPECT_EQ(frame.records[1].position, 1u);
    // The command record has an index in the frame but uses up no record number: the frame runs
    // from 57 to 57 and the next data record is 58.
    EXPECT_EQ(builder.nextRecord(), 58u);
}

TEST(FramesTest, ReadsAClientFrame)
{
    const FrameLayout layout{1024, CheckCodeType::Inverted};
    const std::string block = makeFrame(1024, 1, 3, 7, 8, {{"tail", 0x80, 0}, {"whole", 0x00, 1}, {"head", 0x40, 2}});
    auto parsed = parseFrame(block, layout);
    ASSERT_TRUE(parsed) << parsed.error().text;
    EXPECT_EQ(parsed->header.number, 3u);
    EXPECT_EQ(parsed->header.firstRecord, 7u);
    EXPECT_EQ(parsed->header.lastRecord, 8u);
    ASSERT_EQ(parsed->records.size(), 3u);
    EXPECT_EQ(parsed->records[1].data, "whole");
    EXPECT_TRUE(parsed->records[0].continuation());
    EXPECT_TRUE(parsed->records[2].moreFollows());
    // Each record takes 5 bytes and its data, so 4, 5 and 4 bytes end at 20+9+10+9=48, where the
    // trailer is not counted.
    EXPECT_EQ(parsed->usedEnd, 20u + 9 + 10 + 9);

    // A flushed frame may come as a block of its length in use.
    const std::string flushed = makeFrame(1024, 1, 1, 1, 1, {{"x", 0, 0}}, 0x80, true);
    // One record of a single byte: 20 for the header, 5+1 for the record and 8 for the trailer, so
    // 34 bytes are enough.
    EXPECT_TRUE(parseFrame(std::string_view(flushed).substr(0, 20 + 6 + 8), layout));
}

TEST(FramesTest, RefusesFramesAClientDoesNotWrite)
{
    // Header faults on frames with a check code; record faults on frames without one, so that the record walk is
    // what finds them.
    const std::string good = makeFrame(1024, 1, 1, 1, 1, {{"data", 0, 0}});
    const std::string plain = makeFrame(1024, 0, 1, 1, 1, {{"data", 0, 0}});
    // Takes the frame by value, so the good one stays whole for the next case. The check code is
    // not worked out again, which is what makes the changed byte at 30 a wrong code.
    const auto changed = [](std::string frame, size_t at, std::string_view bytes) {
        frame.replace(at, bytes.size(), bytes);
        return frame;
    };
    struct Case
    {
        const char* name;
        int checkType;
        std::string block;
        const char* error;
    };
    // Fields are little-endian: D0 07 at 16 is 2000, and E8 03 at 20 is a record of 1000 bytes
    // that would end at 1025. Offset 24 is the flags byte of the first record header, where 0x0A
    // is the last mark with type 2 and 0x18 the last mark with an unknown bit. The header cases
    // leave the old code in place and still report their own fault, so those fields are looked at
    // before the code. Offset 30 lies past the record's data, so the unused space is covered too.
    const Case cases[] = {
        {"short block", 1, good.substr(0, 30), "frame block of 30 bytes"},
        {"block of another size", 1, good.substr(0, 1000), "block of 1000 bytes"},
        {"length field past the block", 1, changed(good, 16, "\xD0\x07"), "length field 2000"},
        {"length field too small", 1, changed(good, 16, std::string("\x10\0", 2)), "length field 16"},
        {"Dspl", 1, changed(good, 0, "\x18"), "Dspl 24"},
        {"Comp", 1, changed(good, 2, "\x01"), "Comp, Type"},
        {"Type", 1, changed(good, 3, "\x01"), "Comp, Type"},
        {"unknown frame flag", 1, changed(good, 18, "\x01"), "Comp, Type"},
        {"check code", 1, changed(good, 30, "X"), "wrong check code"},
        {"check code of the other type", 2, good, "wrong check code"},
        {"trailer", 1, changed(good, 1024 - 8, "\x01"), "trailer not zero"},
        {"no header marked last", 0, changed(plain, 24, std::string(1, '\0')), "no record header marked last"},
        {"record past the data area", 0, changed(plain, 20, "\xE8\x03"), "record of 1000 bytes past the data area"},
        {"unknown record type", 0, changed(plain, 24, "\x0A"), "record type 2"},
        {"unknown record flag", 0, changed(plain, 24, "\x18"), "unknown record flags"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto parsed = parseFrame(test.block, FrameLayout{1024, CheckCodeType(test.checkType)});
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().text.find(test.error), std::string::npos) << parsed.error().text;
    }
}

TEST(FramesTest, JoinsSegmentsAndRefusesThemOutOfOrder)
{
    RecordJoiner joiner;
    const auto segment = [](std::string_view data, uint8_t flags) { return FrameRecord{0, flags, data}; };
    // There are two levels here: the call succeeds, but holds no record yet because more is to
    // follow.
    auto first = joiner.add(segment("ab", 0x40));
    ASSERT_TRUE(first);
    EXPECT_FALSE(*first);
    // 0xC0 is a middle piece: a continuation with more after it.
    ASSERT_TRUE(joiner.add(segment("cd", 0xC0)));
    auto last = joiner.add(segment("ef", 0x80));
    ASSERT_TRUE(last);
    ASSERT_TRUE(*last);
    EXPECT_EQ((*last)->data, "abcdef");
    EXPECT_FALSE(joiner.inRecord());

    // A continuation needs a beginning, and a new joiner has none.
    EXPECT_FALSE(RecordJoiner().add(segment("x", 0x80)));
    RecordJoiner unfinished;
    ASSERT_TRUE(unfinished.add(segment("x", 0x40)));
    // A whole record may not cut into one that is still open, or its first part would be lost
    // unnoticed.
    EXPECT_FALSE(unfinished.add(segment("y", 0x00)));
    RecordJoiner mixed;
    ASSERT_TRUE(mixed.add(segment("x", 0x40)));
    // The continuation is of type 3 while the record began as type 0; the pieces of one record
    // must agree on it.
    EXPECT_FALSE(mixed.add(segment("y", 0x80 | 0x03)));
}

TEST(FramesTest, CommandRecordsHaveTheirFixedLayout)
{
    CommandRecord answer;
    answer.id = 9;
    answer.status = 13842;
    answer.checkpoint = 12;
    // The fields left unset must come out as the test's own layout has them, byte for byte, with
    // no key name and no key.
    EXPECT_EQ(encodeCommandRecord(answer), test::commandRecord(9, {}, {}, 13842, 12));

    // The key may hold control bytes. The blank after \x01 also ends the escape, which would
    // otherwise take in the 2 as another digit.
    auto request = decodeCommandRecord(test::commandRecord(3, "PRIMARY", "K\x01 2"));
    ASSERT_TRUE(request) << request.error().text;
    EXPECT_EQ(request->id, 3);
    EXPECT_EQ(request->status, 13825u);
    EXPECT_EQ(request->keyName, "PRIMARY");
    EXPECT_EQ(request->key, "K\x01 2");
    EXPECT_EQ(request->checkpoint, 0u);

    // Each of these spoils one place in a record that is otherwise good: a 1 at offset 3, a letter
    // at offset 5, and 255 in five digits at offset 21, more than a key may have. The first in the
    // list below is one byte short of the 348.
    std::string noNul = test::commandRecord(1);
    noNul[3] = '1';
    std::string letter = test::commandRecord(1);
    letter[5] = 'x';
    std::string longKey = test::commandRecord(3, "K", "KEY");
    longKey.replace(21, 5, "00255");
    for (const std::string& bad : {test::commandRecord(1).substr(0, 347), noNul, letter, longKey})
        EXPECT_FALSE(decodeCommandRecord(bad));
}

} // namespace
