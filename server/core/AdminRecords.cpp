/*
 * Converts the administration records between packed bytes and C++ values, and formats the times
 * shown beside them. Parsing walks a record front to back, checking at each step that enough bytes
 * remain before it copies the next structure out; building appends the same structures in the same
 * order, so the two mirror each other. The configuration is nested: a head, then each
 * storage-manager entry followed directly by its own ports. The functions share no state.
 */
#include "server/core/AdminRecords.h"

#include <cstdio>
#include <cstring>

namespace hgserver {

namespace {

constexpr const char* WeekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Copies the object's memory as it stands, so Record must be a packed, trivially copyable type
// whose layout is the wire layout.
template <typename Record> void appendRecord(std::vector<std::byte>& bytes, const Record& record)
{
    const auto* first = reinterpret_cast<const std::byte*>(&record);
    bytes.insert(bytes.end(), first, first + sizeof record);
}

// Uses memcpy because a record may start at an odd offset. The caller must already have checked
// that offset plus the record's size lies within bytes.
template <typename Record> Record recordAt(std::span<const std::byte> bytes, size_t offset)
{
    Record record{};
    std::memcpy(&record, bytes.data() + offset, sizeof record);
    return record;
}

} // namespace

std::string loginTimeText(const std::tm& local)
{
    // Fields out of range fall back to the first name, which keeps the table index within bounds.
    const int weekday = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
    const int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
    // Hours 0 and 12 both show as 12 and hour 14 as 2; the AM or PM at the end of the text tells
    // them apart.
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d %s", WeekdayNames[weekday], MonthNames[month],
                  local.tm_mday, hour, local.tm_min, local.tm_sec, local.tm_year + 1900,
                  local.tm_hour >= 12 ? "PM" : "AM");
    return text;
}

std::string upTimeText(int64_t seconds)
{
    return seconds < 0 ? std::string("invalid") : durationText(seconds);
}

std::string durationText(int64_t seconds)
{
    // Each unit is taken from what the larger ones leave: 93784 seconds is 1 day with 7384 left,
    // then 2 hours with 184 left, then 3 minutes and 4 seconds.
    const int64_t days = seconds / 86400;
    const int64_t hours = (seconds - days * 86400) / 3600;
    const int64_t minutes = (seconds - days * 86400 - hours * 3600) / 60;
    const int64_t rest = seconds - days * 86400 - hours * 3600 - minutes * 60;
    return std::to_string(days) + " days, " + std::to_string(hours) + " hours, " + std::to_string(minutes) +
           " minutes, " + std::to_string(rest) + " seconds";
}

std::optional<AdminConfig> parseAdminConfig(std::span<const std::byte> record)
{
    // With at least a whole head present, offset starts no larger than the size, so the unsigned
    // subtractions below cannot wrap.
    if (record.size() < sizeof(TAdminConfigRec))
        return std::nullopt;
    AdminConfig config;
    config.head = recordAt<TAdminConfigRec>(record, 0);
    if (config.head.QNCount < 0)
        return std::nullopt;
    size_t offset = sizeof(TAdminConfigRec);
    for (int16_t index = 0; index < config.head.QNCount; ++index) {
        if (record.size() - offset < sizeof(TAdminQNRec))
            return std::nullopt;
        AdminQNEntry entry;
        entry.qn = recordAt<TAdminQNRec>(record, offset);
        offset += sizeof(TAdminQNRec);
        // The sign is tested before the cast, which would turn a negative count into a huge one.
        // Dividing the remaining bytes avoids a multiplication: 200 bytes left hold two ports of
        // 69 bytes, so a PortCount of 3 is refused before any port is read.
        if (entry.qn.PortCount < 0 ||
            (record.size() - offset) / sizeof(TAdminPortRec) < static_cast<size_t>(entry.qn.PortCount))
            return std::nullopt;
        for (int16_t port = 0; port < entry.qn.PortCount; ++port) {
            entry.ports.push_back(recordAt<TAdminPortRec>(record, offset));
            offset += sizeof(TAdminPortRec);
        }
        config.entries.push_back(std::move(entry));
    }
    return config;
}

std::vector<std::byte> buildAdminConfig(const AdminConfig& config)
{
    // The head and each entry are copied so that the counts can be set from the vectors; whatever
    // counts the caller left in config are not used.
    TAdminConfigRec head = config.head;
    head.QNCount = static_cast<int16_t>(config.entries.size());
    std::vector<std::byte> bytes;
    appendRecord(bytes, head);
    for (const AdminQNEntry& entry : config.entries) {
        TAdminQNRec qn = entry.qn;
        qn.PortCount = static_cast<int16_t>(entry.ports.size());
        appendRecord(bytes, qn);
        for (const TAdminPortRec& port : entry.ports)
            appendRecord(bytes, port);
    }
    return bytes;
}

std::vector<std::byte> buildAdminHeaderRequest(uint8_t msgType, uint16_t formId, uint8_t level)
{
    const TMsgHeader header{msgType, level, formId};
    return recordBytes(header, sizeof header);
}

std::vector<std::byte> buildCallHomeRequest(uint16_t formId, uint16_t op, const CallHomeValues& values,
                                            std::optional<int16_t> recipientCount)
{
    TAdminCallHomeRec record{};
    record.Header = {MT_ADMCALLHOME, ADMIN_CLIENT_LEVEL, formId};
    record.Op = op;
    record.Enabled = values.enabled ? 1 : 0;
    // The record has room for 8 addresses: of ten recipients the first eight are placed, and
    // RecipientCount becomes 8 unless the caller gives a count, which is sent unchanged even if it
    // differs.
    const size_t placed = std::min(values.recipients.size(), CALLHOME_RECIPIENTS_MAX);
    record.RecipientCount = recipientCount.value_or(static_cast<int16_t>(placed));
    setFieldText(record.MailHost, values.mailHost);
    setFieldText(record.MailUser, values.mailUser);
    for (size_t index = 0; index < placed; ++index)
        setFieldText(record.Recipients[index], values.recipients[index]);
    return recordBytes(record, sizeof record);
}

CallHomeValues parseCallHome(std::span<const std::byte> record)
{
    const auto callHome = readRecord<TAdminCallHomeRec>(record);
    CallHomeValues values;
    values.enabled = callHome.Enabled == 1;
    values.mailHost = std::string(fieldText(callHome.MailHost));
    values.mailUser = std::string(fieldText(callHome.MailUser));
    // The count comes from the record and is forced into 0 to 8 before it bounds the loop over the
    // fixed array: -1 reads no recipients and 20 reads eight.
    const auto count = std::clamp<int16_t>(callHome.RecipientCount, 0, CALLHOME_RECIPIENTS_MAX);
    for (int16_t index = 0; index < count; ++index)
        values.recipients.emplace_back(fieldText(callHome.Recipients[index]));
    return values;
}

std::optional<AdminDebugLine> parseAdminDebug(std::span<const std::byte> record)
{
    const auto head = readRecord<TAdminDebugHead>(record);
    // The size test stands first so that the subtraction after it cannot wrap. TextLength must fit
    // in the bytes behind the head; the closing NUL is not required.
    if (record.size() < sizeof head || head.Header.MsgType != MT_ADMDEBUG ||
        record.size() - sizeof head < static_cast<size_t>(head.TextLength))
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(record.data() + sizeof head);
    // The length is passed explicitly, so the text ends at TextLength and not at the first NUL.
    return AdminDebugLine{head.Colour, std::string(text, head.TextLength)};
}

} // namespace hgserver
