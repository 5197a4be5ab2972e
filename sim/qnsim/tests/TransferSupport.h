// Helpers of the transfer tests: message fields, the blocks of a data link, and the reading of a sequential
// transfer's frames as a client checks them (numbers, record numbers, positions, lengths, check codes).
#pragma once

#include "sim/qnsim/tests/DataFrames.h"
#include "sim/qnsim/tests/RawClient.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qnsim::test {

//! The fields of a message block, the number first.
inline std::vector<std::string> fieldsOf(const std::optional<std::string>& block)
{
    std::vector<std::string> fields;
    if (!block)
        return fields;
    size_t start = 0;
    while (start < block->size()) {
        const size_t end = block->find('\0', start);
        fields.push_back(block->substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

struct DataBlocks
{
    std::vector<std::string> frames; //!< every block before the end-of-data block
    bool endOfData = false;          //!< the empty block came
};

//! Reads a data link's blocks up to the empty block, or until the simulator closes it.
inline DataBlocks readDataBlocks(RawClient& link)
{
    DataBlocks blocks;
    while (auto block = link.readBlock()) {
        if (block->empty()) {
            blocks.endOfData = true;
            break;
        }
        blocks.frames.push_back(std::move(*block));
    }
    return blocks;
}

//! The records of a sequential transfer, each frame checked as a client with checks on checks it.
inline std::vector<std::string> sequentialRecords(const std::vector<std::string>& frames, size_t frameSize,
                                                  int checkType)
{
    std::vector<std::string> records;
    std::string pending;
    bool inRecord = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(frames[i].size(), frameSize);
        const TestFrame frame = readFrame(frames[i], checkType);
        const bool last = i + 1 == frames.size();
        EXPECT_EQ(frame.dspl, 25u);
        EXPECT_EQ(frame.number, i + 1);
        EXPECT_EQ(frame.firstRecord, records.size() + 1);
        EXPECT_EQ(frame.flags, last ? 0x80u : 0u);
        EXPECT_TRUE(checkType == 0 || frame.checkCodeMatches);
        size_t used = 20;
        for (size_t r = 0; r < frame.records.size(); ++r) {
            const TestRecord& record = frame.records[r];
            EXPECT_EQ(record.position, r);
            EXPECT_EQ(record.flags & 0x07, 0);
            EXPECT_EQ((record.flags & 0x08) != 0, r + 1 == frame.records.size());
            EXPECT_EQ((record.flags & 0x80) != 0, inRecord) << "record " << r;
            pending += record.data;
            inRecord = (record.flags & 0x40) != 0;
            if (!inRecord) {
                records.push_back(std::move(pending));
                pending.clear();
            }
            used += 5 + record.data.size();
        }
        EXPECT_EQ(frame.lastRecord, records.size() + (inRecord ? 1 : 0));
        EXPECT_EQ(frame.length, last ? used + 8 : frameSize);
    }
    EXPECT_FALSE(inRecord);
    return records;
}

//! The generated record of a fixture's "records" step, spelled out here on its own.
inline std::string expectedRecord(uint32_t number, size_t length)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08u", number);
    std::string record = digits;
    while (record.size() < length)
        record.push_back(char('A' + (record.size() - 8) % 26));
    record.resize(length);
    return record;
}

//! The records of a VRAM answer frame: the data records and the answering command record's id and status.
struct VramAnswer
{
    std::vector<std::string> data;
    std::string id;
    std::string status;
    std::string checkpoint;
    uint32_t firstRecord = 0;
    uint32_t number = 0;
};

inline VramAnswer readVramAnswer(RawClient& link, size_t frameSize, int checkType)
{
    VramAnswer answer;
    std::string pending;
    while (auto block = link.readBlock()) {
        EXPECT_EQ(block->size(), frameSize);
        const TestFrame frame = readFrame(*block, checkType);
        EXPECT_TRUE(checkType == 0 || frame.checkCodeMatches);
        EXPECT_EQ(frame.flags, 0u);
        if (answer.number == 0) {
            answer.number = frame.number;
            answer.firstRecord = frame.firstRecord;
        }
        for (const TestRecord& record : frame.records) {
            if ((record.flags & 0x07) == 4) {
                EXPECT_EQ(record.data.size(), 348u);
                answer.id = record.data.substr(0, 3);
                answer.status = record.data.substr(4, 10);
                answer.checkpoint = record.data.substr(337, 10);
                return answer;
            }
            pending += record.data;
            if ((record.flags & 0x40) == 0) {
                answer.data.push_back(std::move(pending));
                pending.clear();
            }
        }
    }
    ADD_FAILURE() << "the data link ended before the answering command record";
    return answer;
}

} // namespace qnsim::test
