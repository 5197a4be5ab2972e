/*
 * Requests are assembled by writing fields at byte offsets into a vector allocated at its final
 * size, and replies are read back by the same offsets. The put helpers do no bounds checks, so
 * each builder must size its record before calling them, and the bytes it leaves unwritten serve
 * as padding and closing NULs. Sign-on is the exception: it fills a packed struct and copies it
 * whole. On the receiving side, portData relies on readInt32 for its length check.
 */
#include "admin/frame/ConsoleRecords.h"

#include <algorithm>
#include <cstring>

namespace arkadmin {

namespace {

void putHeader(Bytes& record, uint8_t type, uint16_t formId)
{
    record[0] = type;
    record[1] = 0;
    record[2] = uint8_t(formId & 0xFF);
    record[3] = uint8_t(formId >> 8);
}

// The cast to unsigned gives negative codes their two's complement bytes: -2 is stored as FE FF FF
// FF. The record must already reach offset + 4.
void putInt32(Bytes& record, size_t offset, int32_t value)
{
    const auto bits = uint32_t(value);
    for (size_t i = 0; i < 4; ++i)
        record[offset + i] = uint8_t(bits >> (8 * i));
}

// Writes no NUL of its own; the caller leaves a zero byte after the text.
void putText(Bytes& record, size_t offset, std::string_view text)
{
    std::copy(text.begin(), text.end(), record.begin() + std::ptrdiff_t(offset));
}

// A text field of N bytes holds at most N-1 characters and a NUL.
template <size_t N> void putField(char (&field)[N], std::string_view text)
{
    // The last byte is never written, so the caller's zero-initialised struct supplies the NUL:
    // Account, 13 bytes, keeps 12 characters.
    const size_t count = std::min(text.size(), N - 1);
    if (count > 0) // an empty view may have no data at all
        std::memcpy(field, text.data(), count);
}

} // namespace

Bytes buildCommandRequest(uint16_t formId, int32_t code, std::string_view text)
{
    // The extra byte is the NUL, which the length field counts too: a text of 5 characters gives
    // an 18-byte record with length 6.
    Bytes record(kCommandTextOffset + text.size() + 1, 0);
    putHeader(record, MT_COMMAND, formId);
    putInt32(record, kStatusCodeOffset, code);
    putInt32(record, kCommandTextLengthOffset, int32_t(text.size() + 1));
    putText(record, kCommandTextOffset, text);
    return record;
}

Bytes buildPrnLabelRecord(uint16_t formId, std::string_view volumeId)
{
    Bytes record(kPrnLabelLength, 0);
    putHeader(record, MT_PRNLABEL, formId);
    // 40 characters from byte 36 end at byte 75, which leaves byte 76, the last of the record, as
    // the NUL.
    putText(record, kPrnLabelTextOffset, volumeId.substr(0, kPrnLabelMaxText));
    return record;
}

PrnLabelStatus readPrnLabelStatus(std::span<const uint8_t> message)
{
    PrnLabelStatus status;
    // The comparison is strict because the offset is an index: a 13-byte message yields the tape
    // status, while printer keeps its 0.
    if (message.size() > kPrnLabelTapeStatusOffset)
        status.tape = message[kPrnLabelTapeStatusOffset];
    if (message.size() > kPrnLabelPrinterStatusOffset)
        status.printer = message[kPrnLabelPrinterStatusOffset];
    return status;
}

Bytes buildStatusRequest(uint16_t formId, int32_t code)
{
    // As long as a command request with an empty text, but the length field stays 0 here where
    // buildCommandRequest would write 1.
    Bytes record(kStatusRequestLength, 0);
    putHeader(record, MT_COMMAND, formId);
    putInt32(record, kStatusCodeOffset, code);
    return record;
}

Bytes buildSQLRequest(uint16_t formId, int32_t kind, int32_t connectionId, int32_t rowLimit, std::string_view sql)
{
    // This layout has no length field for the statement, so the NUL is what marks its end.
    Bytes record(kSQLTextOffset + sql.size() + 1, 0);
    putHeader(record, MT_QDREQUEST, formId);
    putInt32(record, 4, kind);
    putInt32(record, 8, connectionId);
    putInt32(record, 12, rowLimit);
    putText(record, kSQLTextOffset, sql);
    return record;
}

Bytes buildSignonRecord(uint16_t formId, std::string_view account, std::string_view password, uint8_t op,
                        std::string_view qnName)
{
    TSignonRec signon{};
    signon.Header = {MT_SIGNON, 0, formId};
    putField(signon.Account, account);
    putField(signon.Password, password);
    signon.Op = op;
    putField(signon.QNName, qnName);
    Bytes record(sizeof signon);
    std::memcpy(record.data(), &signon, sizeof signon);
    // Clears only the local copy. The returned record still holds the password, so wiping it after
    // use falls to the caller.
    wipe({reinterpret_cast<uint8_t*>(&signon), sizeof signon});
    return record;
}

void wipe(std::span<uint8_t> bytes) noexcept
{
    // Plain writes to a buffer that is not read again may be dropped as dead stores; volatile
    // forces each one.
    volatile uint8_t* cursor = bytes.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        cursor[i] = 0;
}

std::optional<TMsgHeader> readHeader(std::span<const uint8_t> message)
{
    if (message.size() < sizeof(TMsgHeader))
        return std::nullopt;
    return TMsgHeader{message[0], message[1], uint16_t(message[2] | message[3] << 8)};
}

std::optional<int32_t> readInt32(std::span<const uint8_t> message, size_t offset)
{
    // Subtracting after the first test avoids a sum that could wrap for a huge offset. With 10
    // bytes and offset 8, only 2 remain, so the result is absent.
    if (offset > message.size() || message.size() - offset < 4)
        return std::nullopt;
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits |= uint32_t(message[offset + i]) << (8 * i);
    return int32_t(bits);
}

std::string readText(std::span<const uint8_t> message, size_t offset)
{
    if (offset >= message.size())
        return {};
    const auto text = message.subspan(offset);
    // Without a NUL, find returns the end and the text is the whole remainder.
    const auto end = std::find(text.begin(), text.end(), uint8_t(0));
    return std::string(reinterpret_cast<const char*>(text.data()), size_t(end - text.begin()));
}

Bytes buildPortAttachRecord(uint16_t formId, int32_t portHandle, uint8_t op)
{
    Bytes record(sizeof(TPortAttachRec), 0);
    putHeader(record, MT_PORTATTACH, formId);
    putInt32(record, offsetof(TPortAttachRec, PortHandle), portHandle);
    record[offsetof(TPortAttachRec, Op)] = op;
    return record;
}

Bytes buildPortKeysRecord(uint16_t formId, int32_t portHandle, std::string_view keys)
{
    // Cut before the record is sized, so that Count and the bytes that follow agree: 300 keys
    // become Count 255 in a record of 267 bytes.
    keys = keys.substr(0, kMaxPortKeys);
    Bytes record(sizeof(TPortDataRec) + keys.size(), 0);
    putHeader(record, MT_PORTDATA, formId);
    putInt32(record, offsetof(TPortDataRec, PortHandle), portHandle);
    putInt32(record, offsetof(TPortDataRec, Count), int32_t(keys.size()));
    putText(record, sizeof(TPortDataRec), keys);
    return record;
}

bool portAttached(std::span<const uint8_t> message)
{
    return message.size() >= sizeof(TPortAttachRec) && message[offsetof(TPortAttachRec, Op)] == PA_ATTACHED;
}

std::span<const uint8_t> portData(std::span<const uint8_t> message)
{
    const std::optional<int32_t> count = readInt32(message, offsetof(TPortDataRec, Count));
    // A negative count has to be refused before the conversion to size_t below, which would turn
    // it into a huge number.
    if (!count || *count <= 0)
        return {};
    // This cannot wrap: Count was read from bytes 8 to 11, so the message has at least 12. A Count
    // of 100 in a 20-byte message gives 8 bytes. The result is a view into the message and is
    // valid only as long as its buffer.
    const size_t delivered = message.size() - sizeof(TPortDataRec);
    return message.subspan(sizeof(TPortDataRec), std::min(size_t(*count), delivered));
}

} // namespace arkadmin
