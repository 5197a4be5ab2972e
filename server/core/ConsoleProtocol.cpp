/*
 * Builds and reads the console protocol's records and answers per-type questions about requests,
 * such as length limits and form tags. The builders fill a zeroed record, or a copy of the request
 * for a sign-on reply, and recordBytes then cuts it to the length to be sent. Texts that are too
 * long are shortened without an error. The readers take the text that follows a record's fixed
 * part, and splitReplyLines breaks a command reply's text into lines.
 */
#include "server/core/ConsoleProtocol.h"

namespace hgserver {

namespace {

// Copies at most capacity bytes of the text; returns the count copied.
size_t copyText(char* field, size_t capacity, std::string_view text)
{
    // No NUL is written here. Callers that send one pass a capacity one below the field size, so
    // that a zero byte of the record remains after the text.
    const size_t count = std::min(text.size(), capacity);
    if (count > 0)
        std::memcpy(field, text.data(), count);
    return count;
}

} // namespace

int32_t maxRequestLength(uint8_t msgType)
{
    switch (msgType) {
    case MT_PORTDATA:
        return MAX_PORTDATA_LENGTH;
    case MT_FXOPEN:
    case MT_FXREAD:
    case MT_FXWRITE:
    case MT_FXCLOSE:
    case MT_FXABORT:
        return MAX_FILEXFER_LENGTH;
    case MT_QDREQUEST:
        return MAX_QDREQUEST_LENGTH;
    case MT_ADMUPDATE:
        return MAX_ADMUPDATE_LENGTH;
    default:
        return MAX_REQUEST_LENGTH;
    }
}

bool exceedsLengthLimit(uint8_t msgType, int32_t length)
{
    // The limit itself is still accepted: for MT_PORTDATA a length of 267 passes and 268 is
    // refused. A negative length never exceeds it.
    return length > maxRequestLength(msgType);
}

bool setsCurrentFormId(uint8_t msgType)
{
    // The range covers types 1 to 12, so it takes in the port and file-transfer requests too. A
    // cancel (type 0) falls outside it and leaves the current tag as it was.
    return (msgType >= MT_SIGNON && msgType <= MT_QNLIST) || msgType == MT_QDNAMES || msgType == MT_QDCANCEL;
}

void applyFormIdRule(std::span<std::byte> record, uint16_t currentFormId)
{
    if (record.size() < sizeof(TMsgHeader))
        return;
    TMsgHeader header = readHeader(record);
    // A tag already set is kept, so a reply built with its request's FormId is not redirected to a
    // newer request.
    if (header.FormId != 0)
        return;
    header.FormId = currentFormId;
    std::memcpy(record.data(), &header, sizeof header);
}

std::vector<std::byte> buildStatusRec(const TMsgHeader& request, int32_t code, std::string_view text)
{
    TStatusRec record{};
    record.Header = request;
    record.Header.MsgType = MT_STATUS;
    record.Code = code;
    const size_t count = copyText(record.Text, STATUS_TEXT_MAX, text);
    // Only the used part of Text is sent: "Command aborted" has 15 characters, giving a record of
    // 8 + 15 = 23 bytes.
    return recordBytes(record, offsetof(TStatusRec, Text) + count);
}

std::vector<std::byte> buildSignonReply(const TSignonRec& request, uint8_t result)
{
    TSignonRec record = request;
    record.Header.MsgType = MT_SIGNON;
    record.Header.Sequence = 0;
    record.Op = result;
    return recordBytes(record, sizeof record);
}

std::vector<std::byte> buildCommandReply(uint16_t formId, uint8_t sequence, std::string_view text)
{
    TCommandReplyRec record{};
    record.Header = TMsgHeader{MT_COMMAND, sequence, formId};
    const size_t count = copyText(record.Text, COMMAND_TEXT_SIZE - 1, text);
    // The extra byte is the NUL, already zero from the record's initialisation. An empty text
    // therefore still gives 13 bytes.
    return recordBytes(record, offsetof(TCommandReplyRec, Text) + count + 1);
}

std::vector<std::byte> buildNoticeRec(std::string_view text)
{
    TNoticeRec record{};
    record.Header.MsgType = MT_NOTICE;
    setFieldText(record.Text, text);
    return recordBytes(record, sizeof record);
}

std::vector<std::byte> buildQNListReply(std::string_view minClientBuildNumber,
                                        std::span<const QNListEntryValue> entries)
{
    TQNListRec record{};
    record.Header.MsgType = MT_QNLIST;
    record.ServerLevel = SERVER_IFACE_LEVEL;
    setFieldText(record.MinClientBuildNumber, minClientBuildNumber);
    // Entries beyond the sixteenth are dropped, which keeps the loop inside the fixed array and
    // Count in step with the entries sent.
    const size_t count = std::min(entries.size(), QNLIST_MAX_ENTRIES);
    record.Count = static_cast<int32_t>(count);
    for (size_t i = 0; i < count; ++i) {
        TQNListEntry& entry = record.Entries[i];
        if (entries[i].name.empty())
            continue; // a storage manager that is stopping keeps its place as an all-zero entry
        entry.Up = entries[i].up ? 1 : 0;
        entry.SerialPorts = entries[i].serialPorts;
        setFieldText(entry.Name, entries[i].name);
    }
    // Skipped entries still count towards the length, so positions match the caller's list. Two
    // entries give 32 + 2 * 15 = 62 bytes.
    return recordBytes(record, offsetof(TQNListRec, Entries) + count * sizeof(TQNListEntry));
}

std::vector<std::byte> buildCancelRec()
{
    return recordBytes(TCancelRec{}, sizeof(TCancelRec));
}

std::vector<std::byte> buildSignonRequest(uint16_t formId, std::string_view account, std::string_view password,
                                          uint8_t op, std::string_view qnName)
{
    TSignonRec record{};
    record.Header = TMsgHeader{MT_SIGNON, 0, formId};
    setFieldText(record.Account, account);
    setFieldText(record.Password, password);
    record.Op = op;
    setFieldText(record.QNName, qnName);
    return recordBytes(record, sizeof record);
}

std::vector<std::byte> buildCommandRequest(uint16_t formId, int32_t code, std::string_view text)
{
    TCommandRec record{};
    record.Header = TMsgHeader{MT_COMMAND, 0, formId};
    record.Code = code;
    const size_t count = copyText(record.Text, COMMAND_TEXT_SIZE - 1, text);
    // Taken from the count after cutting, plus the NUL, so it agrees with the bytes really sent.
    record.TextLength = static_cast<int32_t>(count + 1);
    return recordBytes(record, offsetof(TCommandRec, Text) + count + 1);
}

std::vector<std::byte> buildQNListRequest(uint16_t formId, std::optional<int32_t> clientLevel, size_t paddedLength)
{
    TQNListRequestRec record{};
    record.Header = TMsgHeader{MT_QNLIST, 0, formId};
    record.ClientLevel = clientLevel.value_or(0);
    // Leaving the level out shortens the record to its header, so the receiver reads the level as
    // 0. Padding only ever lengthens: a paddedLength of 0 or below the natural size changes
    // nothing.
    std::vector<std::byte> bytes = recordBytes(record, clientLevel ? sizeof record : sizeof(TMsgHeader));
    if (bytes.size() < paddedLength)
        bytes.resize(paddedLength, std::byte{0});
    return bytes;
}

std::string statusText(std::span<const std::byte> record)
{
    constexpr size_t textOffset = offsetof(TStatusRec, Text);
    if (record.size() <= textOffset)
        return {};
    const auto text = record.subspan(textOffset);
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::string commandReplyText(std::span<const std::byte> record)
{
    constexpr size_t textOffset = offsetof(TCommandReplyRec, Text);
    if (record.size() <= textOffset)
        return {};
    const auto text = record.subspan(textOffset);
    const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    // When no NUL is found, find returns npos and substr keeps the whole rest.
    return std::string(view.substr(0, view.find('\0')));
}

std::vector<std::string> splitReplyLines(std::string_view text)
{
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    for (;;) {
        // Traced on the text "one \two " (ending in a blank): the separator is at 3, so "one" is
        // stored and 5 characters are dropped. "two " has no separator, loses its blank and
        // becomes the last line. A blank and backslash inside a line's own text would split it as
        // well.
        const size_t separator = text.find(" \\");
        if (separator == std::string_view::npos)
            break;
        lines.emplace_back(text.substr(0, separator));
        text.remove_prefix(separator + 2);
    }
    // The last line's backslash became the NUL, so only its blank is left.
    if (text.ends_with(' '))
        text.remove_suffix(1);
    // Stored even when nothing is left, so a text that ends with the separator yields an empty
    // last line.
    lines.emplace_back(text);
    return lines;
}

} // namespace hgserver
