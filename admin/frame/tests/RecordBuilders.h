// Hand-built records as the console server sends them: the header, little-endian numbers and SQL reply pieces.
// No test framework, so that benchmarks build their replies with the same code as the tests.
#pragma once

#include "admin/frame/ConsoleRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arkadmin::testing {

inline Bytes header(uint8_t type, uint16_t formId, uint8_t sequence = 0)
{
    return {type, sequence, uint8_t(formId & 0xFF), uint8_t(formId >> 8)};
}

inline void appendInt32(Bytes& record, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        record.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

//! A label job's answer as the console server sends it: 76 bytes, the tape state at byte 12, the job's result at 21.
inline Bytes labelCompletion(uint16_t formId, uint8_t tape, uint8_t printer)
{
    Bytes record = header(MT_PRNLABEL, formId);
    record.resize(76, 0);
    record[kPrnLabelTapeStatusOffset] = tape;
    record[kPrnLabelPrinterStatusOffset] = printer;
    return record;
}

//! An SQL reply piece: the error, the column count, on a first or only piece the column names, then the values.
inline Bytes sqlResult(uint16_t formId, uint8_t sequence, int32_t columns, const std::vector<std::string>& names,
                       const std::vector<std::string>& values, int32_t error = 0)
{
    Bytes record = header(MT_QDREQUEST, formId, sequence);
    appendInt32(record, error);
    appendInt32(record, 0);
    appendInt32(record, columns);
    int32_t number = 0;
    for (const std::string& name : names) {
        appendInt32(record, ++number);
        appendInt32(record, 1);
        appendInt32(record, 10);
        record.insert(record.end(), name.begin(), name.end());
        record.push_back(0);
    }
    size_t index = 0; // values row by row: each names its column, 1 to the count
    for (const std::string& value : values) {
        appendInt32(record, columns > 0 ? int32_t(index++ % size_t(columns)) + 1 : 1);
        appendInt32(record, 1);
        appendInt32(record, int32_t(value.size() + 1));
        record.insert(record.end(), value.begin(), value.end());
        record.push_back(0);
    }
    return record;
}

} // namespace arkadmin::testing
