// The server's side of a file transfer as the tests script it: status records and data records, built by hand
// with the server's layout (a status of 263 bytes, a data record of 12 + its bytes).
#pragma once

#include "admin/frame/FileXferRecords.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace arkadmin::testing {

inline Bytes xferStatus(uint16_t tag, int32_t code, std::string_view text = {})
{
    Bytes record(kXferStatusLength, 0);
    record[0] = MT_STATUS;
    std::memcpy(record.data() + 2, &tag, 2);
    std::memcpy(record.data() + 4, &code, 4);
    std::copy_n(text.begin(), std::min(text.size(), size_t(254)), record.begin() + 8);
    return record;
}

inline Bytes xferPiece(uint16_t tag, uint8_t sequence, std::string_view data,
                       std::optional<int32_t> count = std::nullopt)
{
    Bytes record(kXferDataOffset, 0);
    record[0] = MT_FXREAD;
    record[1] = sequence;
    std::memcpy(record.data() + 2, &tag, 2);
    const int32_t value = count.value_or(int32_t(data.size()));
    std::memcpy(record.data() + 8, &value, 4);
    record.insert(record.end(), data.begin(), data.end());
    return record;
}

inline int32_t int32At(const Bytes& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

} // namespace arkadmin::testing
