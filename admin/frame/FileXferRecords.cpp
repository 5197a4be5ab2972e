/*
 * Packs file-transfer requests into byte buffers and unpacks the server's status and data replies.
 * Requests are copied out as they lie in memory, so the struct layouts are the wire format. The
 * readers answer std::nullopt for a record of the wrong type or too short for its fixed fields.
 */
#include "admin/frame/FileXferRecords.h"

#include <algorithm>
#include <cstring>

namespace arkadmin {

namespace {

// The name has to be shorter than the field, so that the zeroed record leaves a NUL behind it: 56
// characters fit FileName[57], while 57 leave it empty.
template <size_t N> void putName(char (&field)[N], std::string_view name)
{
    if (!name.empty() && name.size() < N)
        std::memcpy(field, name.data(), name.size());
}

int32_t flag(bool on)
{
    return on ? 1 : 0;
}

bool writesToStorageManager(XferAccess access)
{
    return access == XferAccess::SequentialFromPC || access == XferAccess::VRAMFromPC;
}

template <typename Record> Bytes bytesOf(const Record& record)
{
    Bytes bytes(sizeof(Record));
    std::memcpy(bytes.data(), &record, sizeof(Record));
    return bytes;
}

// Shared by read requests and written records: Value is the number of records in the one and the
// number of data bytes in the other.
struct TFileXferCtlRec
{
    TMsgHeader Header;
    int32_t Value;
};
static_assert(sizeof(TFileXferCtlRec) == 8);

} // namespace

Bytes buildFileXferOpen(uint16_t formId, const XferOpenFields& fields)
{
    TFileXferOpenRec record{};
    record.Header = TMsgHeader{MT_FXOPEN, 0, formId};
    record.Access = int32_t(fields.access);
    putName(record.FileName, fields.fileName);
    putName(record.Group, fields.group);
    putName(record.VSet, fields.vset);
    putName(record.FSet, fields.fset);
    // An open that reads from the storage manager ends here with its version; one that writes
    // leaves Version at 0 and fills the attributes below.
    if (!writesToStorageManager(fields.access)) {
        record.Version = fields.version;
        return bytesOf(record);
    }
    if (fields.access == XferAccess::SequentialFromPC) {
        record.SeqSizeEstimate = fields.sizeEstimate;
        record.SeqMaxRecordLength = fields.maxRecordLength;
    } else {
        record.VRAMSizeEstimate = fields.sizeEstimate;
        record.VRAMASCIIFormat = flag(fields.ascii);
    }
    record.Transportable = flag(fields.transportable);
    record.ASCIIFormat = flag(fields.ascii);
    record.FixedLength = flag(fields.fixedLength);
    record.ANSIControl = flag(fields.ansiControl);
    record.MachineControl = flag(fields.machineControl);
    record.KeepLocked = flag(fields.keepLocked);
    record.CreateOnlyNew = flag(fields.createOnlyNew);
    return bytesOf(record);
}

Bytes buildFileXferRead(uint16_t formId, int32_t records)
{
    return bytesOf(TFileXferCtlRec{TMsgHeader{MT_FXREAD, 0, formId}, records});
}

Bytes buildFileXferWrite(uint16_t formId, std::span<const std::byte> data)
{
    const TFileXferCtlRec control{TMsgHeader{MT_FXWRITE, 0, formId}, int32_t(data.size())};
    Bytes bytes(sizeof(control) + data.size());
    std::memcpy(bytes.data(), &control, sizeof(control));
    // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!data.empty())
        std::memcpy(bytes.data() + sizeof(control), data.data(), data.size());
    return bytes;
}

Bytes buildFileXferControl(uint16_t formId, uint8_t type)
{
    return bytesOf(TMsgHeader{type, 0, formId});
}

std::optional<XferStatus> readFileXferStatus(std::span<const uint8_t> message)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    const std::optional<int32_t> code = readInt32(message, kStatusCodeOffset);
    if (!header || header->MsgType != MT_STATUS || !code)
        return std::nullopt;
    XferStatus status{*code, {}};
    // Without this test the subtraction below could wrap. A 300-byte message gives at most 263 - 8
    // = 255 bytes of text.
    if (message.size() > kXferStatusTextOffset) {
        const auto text =
            message.subspan(kXferStatusTextOffset, std::min(message.size(), kXferStatusLength) - kXferStatusTextOffset);
        const auto end = std::find(text.begin(), text.end(), uint8_t(0));
        status.text.assign(text.begin(), end);
    }
    return status;
}

std::optional<XferData> readFileXferData(std::span<const uint8_t> message)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    const std::optional<int32_t> count = readInt32(message, 8);
    if (!header || header->MsgType != MT_FXREAD || !count || message.size() < kXferDataOffset)
        return std::nullopt;
    // The length test above has to come first, as this unsigned subtraction would wrap for a
    // shorter message. With 112 bytes received, counts 0 to 100 pass and 101 is refused.
    if (*count < 0 || size_t(*count) > message.size() - kXferDataOffset)
        return std::nullopt;
    // The data is a view into the message, valid only as long as the caller's buffer.
    return XferData{header->Sequence, message.subspan(kXferDataOffset, size_t(*count))};
}

} // namespace arkadmin
