/*
 * Builds and parses the packed file-transfer records by copying whole structs to and from bytes,
 * so the struct layout is the wire format. Records of variable length are a fixed head followed
 * directly by the payload. The parsers check the length and the type byte before they read
 * further, and return std::nullopt on a mismatch.
 */
#include "server/core/FileXferRecords.h"

#include <algorithm>
#include <cstring>

namespace hgserver {

namespace {

// N is deduced from both arguments, so an array of the wrong length does not compile.
template <size_t N> void setOptions(TCountedOptions<N>& options, const std::array<int32_t, N>& values)
{
    options.Count = static_cast<int32_t>(N);
    std::copy(values.begin(), values.end(), options.Values);
}

void setNameTriple(char (&field)[27], const std::array<std::string, 3>& names)
{
    std::memset(field, 0, sizeof field);
    // The slots start at bytes 0, 9 and 18. Copying at most 8 bytes into the zeroed field leaves a
    // NUL after each name; a ten-character name loses its last two characters.
    for (size_t i = 0; i < names.size(); ++i)
        std::memcpy(field + 9 * i, names[i].data(), std::min<size_t>(names[i].size(), 8));
}

} // namespace

std::vector<std::byte> buildFileXferStatus(const TMsgHeader& request, int32_t code, std::string_view text)
{
    TFileXferStatusRec reply{};
    // The whole request header is copied and only its type replaced, so the requester can match
    // the reply by the remaining fields.
    reply.Header = request;
    reply.Header.MsgType = MT_STATUS;
    reply.Code = code;
    setFieldText(reply.Text, text);
    return recordBytes(reply, sizeof reply);
}

std::vector<std::byte> buildFileXferData(uint16_t formId, uint8_t sequence, std::span<const std::byte> data)
{
    std::vector<std::byte> record;
    fillFileXferData(record, formId, sequence, data);
    return record;
}

void fillFileXferData(std::vector<std::byte>& record, uint16_t formId, uint8_t sequence,
                      std::span<const std::byte> data)
{
    // Bytes beyond FX_PIECE_BYTES are dropped without notice, so the caller must split longer
    // records. A full piece makes 12 + 16372 = 16384 bytes.
    const size_t count = std::min(data.size(), FX_PIECE_BYTES);
    TFileXferDataRec head{};
    head.Header = {MT_FXREAD, sequence, formId};
    head.Count = static_cast<int32_t>(count);
    // Resizing keeps the capacity of a longer earlier piece, and the two copies below overwrite
    // each byte that remains.
    record.resize(sizeof head + count);
    std::memcpy(record.data(), &head, sizeof head);
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (count > 0)
        std::memcpy(record.data() + sizeof head, data.data(), count);
}

std::vector<std::byte> buildFileXferOpen(uint16_t formId, const FileXferOpenValues& values)
{
    TFileXferOpenRec open{};
    open.Header = {MT_FXOPEN, 0, formId};
    open.Access = values.access;
    setFieldText(open.FileName, values.fileName);
    setFieldText(open.Group, values.group);
    open.FileVersion = values.fileVersion;
    setFieldText(open.VSet, values.volumeSet);
    setFieldText(open.FSet, values.fileSet);
    setOptions(open.SeqOptionsA, values.seqOptionsA);
    setOptions(open.CreateOptions, values.createOptions);
    setOptions(open.VramOptions, values.vramOptions);
    setOptions(open.SeqOptionsB, values.seqOptionsB);
    setNameTriple(open.FilePasswords, values.filePasswords);
    setNameTriple(open.GroupPasswords, values.groupPasswords);
    return recordBytes(open, sizeof open);
}

std::vector<std::byte> buildFileXferRead(uint16_t formId, int32_t recordsWanted)
{
    const TFileXferCtlRec request{{MT_FXREAD, 0, formId}, recordsWanted};
    return recordBytes(request, sizeof request);
}

std::vector<std::byte> buildFileXferWrite(uint16_t formId, std::span<const std::byte> data,
                                          std::optional<int32_t> count)
{
    // A given count changes only the Count field; the data is appended in full, so the two can
    // disagree.
    const TFileXferWriteHead head{{MT_FXWRITE, 0, formId}, count.value_or(static_cast<int32_t>(data.size()))};
    std::vector<std::byte> record(sizeof head + data.size());
    std::memcpy(record.data(), &head, sizeof head);
    if (!data.empty())
        std::memcpy(record.data() + sizeof head, data.data(), data.size());
    return record;
}

std::vector<std::byte> buildFileXferControl(uint8_t msgType, uint16_t formId)
{
    const TMsgHeader header{msgType, 0, formId};
    return recordBytes(header, sizeof header);
}

std::optional<FileXferStatus> parseFileXferStatus(std::span<const std::byte> record)
{
    // The eight bytes before Text are enough, so a status cut short within its text is still
    // accepted. The size test must come first because record[0] needs at least one byte.
    if (record.size() < offsetof(TFileXferStatusRec, Text) || std::to_integer<uint8_t>(record[0]) != MT_STATUS)
        return std::nullopt;
    const auto reply = readRecord<TFileXferStatusRec>(record);
    return FileXferStatus{reply.Header, reply.Code, std::string(fieldText(reply.Text))};
}

std::optional<FileXferData> parseFileXferData(std::span<const std::byte> record)
{
    if (record.size() < FX_DATA_HEADER_BYTES || std::to_integer<uint8_t>(record[0]) != MT_FXREAD)
        return std::nullopt;
    const auto head = readRecord<TFileXferDataRec>(record);
    FileXferData data{head.Header, head.Count, {}};
    const size_t available = record.size() - FX_DATA_HEADER_BYTES;
    // The sign is checked before the cast, since -1 would turn into a huge size. If Count is 100
    // but the record has 52 bytes, 40 follow the head and 40 are kept, while the count field still
    // reports 100.
    const size_t count = head.Count > 0 ? std::min(available, static_cast<size_t>(head.Count)) : 0;
    data.data.assign(record.begin() + FX_DATA_HEADER_BYTES,
                     record.begin() + static_cast<std::ptrdiff_t>(FX_DATA_HEADER_BYTES + count));
    return data;
}

} // namespace hgserver
