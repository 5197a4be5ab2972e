/*
 * Translates the packed little-endian administration records to structs and back. Field reads end
 * in byteAt or readText, which turn bytes past the end into 0 or an empty text, while the writers
 * check no bounds and rely on a buffer already sized by their caller. Tables pairing a position
 * with a member pointer drive both directions, so a listed field is read and written at the same
 * place. readConfigReply walks the header, then each entry followed by its ports, and
 * buildConfigUpdate lays the bytes down in that same order.
 */
#include "serveradmin/records/AdminRecords.h"

#include <algorithm>
#include <cstring>

namespace hgadmin {

namespace {

//! The byte at the position, 0 past the record's end.
uint8_t byteAt(std::span<const uint8_t> record, size_t offset)
{
    // Indexing a span is unchecked, so this test is what lets the numeric readers accept a short
    // record.
    return offset < record.size() ? record[offset] : 0;
}

// Assembles the bytes lowest first: 34 12 reads as 0x1234. A number cut off by the record's end
// keeps the bytes that arrived, so a lone 34 reads as 0x0034. The width must not exceed 4, the
// size of the result.
uint32_t readLittle(std::span<const uint8_t> record, size_t offset, size_t width)
{
    uint32_t value = 0;
    // Each byte is widened to uint32_t before the shift; left as a promoted int, the fourth byte
    // could be shifted into the sign bit.
    for (size_t i = 0; i < width; ++i)
        value |= uint32_t(byteAt(record, offset + i)) << (8 * i);
    return value;
}

// Stores the low bytes of the value, lowest first: 1233 (0x04D1) in width 2 becomes D1 04. The
// caller must make sure that offset + width lies inside the record.
void writeLittle(std::span<uint8_t> record, size_t offset, uint32_t value, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        record[offset + i] = uint8_t(value >> (8 * i));
}

// Header numbers: offset and member, in record order.
struct Int16Field
{
    size_t offset;
    int16_t AdminConfigHeader::*member;
};
// Used for both reading and writing. The last two rows matter only when reading: buildConfigUpdate
// overwrites bytes 34 to 37 after its loop.
constexpr std::array<Int16Field, 13> kHeaderNumbers{{
    {12, &AdminConfigHeader::BarCodeHeight},
    {14, &AdminConfigHeader::BarCodeWidth},
    {16, &AdminConfigHeader::BarCodeWeight},
    {18, &AdminConfigHeader::MaxClients},
    {20, &AdminConfigHeader::MaxMessageLength},
    {22, &AdminConfigHeader::ReadConstant},
    {24, &AdminConfigHeader::ReadMultiplier},
    {26, &AdminConfigHeader::WriteConstant},
    {28, &AdminConfigHeader::WriteMultiplier},
    {30, &AdminConfigHeader::ReadInterval},
    {32, &AdminConfigHeader::CloseLogAfter},
    {34, &AdminConfigHeader::QNCount},
    {36, &AdminConfigHeader::ClientCount},
}};

// Templated on the struct so that the header, entry and port tables can all be walked by the same
// kind of loop.
template <typename Record> struct TextMember
{
    TextField field;
    std::string Record::*member;
};

// The header texts that travel both ways; the host name and backup texts are read only.
constexpr std::array<TextMember<AdminConfigHeader>, 10> kHeaderTexts{{
    {kLogoPosition, &AdminConfigHeader::LogoPosition},
    {kPrinterPort, &AdminConfigHeader::PrinterPort},
    {kListenPort, &AdminConfigHeader::ListenPort},
    {kBarCodeFont, &AdminConfigHeader::BarCodeFont},
    {kLabelFont, &AdminConfigHeader::LabelFont},
    {kLogEditor, &AdminConfigHeader::LogEditor},
    {kLogFile, &AdminConfigHeader::LogFile},
    {kLogoFile, &AdminConfigHeader::LogoFile},
    {kPortLogDir, &AdminConfigHeader::PortLogDir},
    {kMinClientBuild, &AdminConfigHeader::MinClientBuild},
}};
// Kept out of kHeaderTexts because buildConfigUpdate walks that table; these fields therefore stay
// zero in an update.
constexpr std::array<TextMember<AdminConfigHeader>, 3> kHeaderReadOnlyTexts{{
    {kServerHost, &AdminConfigHeader::ServerHost},
    {kBackup1, &AdminConfigHeader::Backup1},
    {kBackup2, &AdminConfigHeader::Backup2},
}};

// The fields are contiguous except for bytes 290 to 292, between SQLHost and AltDNS, where Command
// and MaxQDRequests sit.
constexpr std::array<TextMember<AdminQNEntry>, 12> kQNTexts{{
    {kQNName, &AdminQNEntry::Name},
    {kQNDNSName, &AdminQNEntry::DNSName},
    {kQNIPPort, &AdminQNEntry::IPPort},
    {kQNALogPort, &AdminQNEntry::ALogPort},
    {kQNAccount, &AdminQNEntry::Account},
    {kQNPassword, &AdminQNEntry::Password},
    {kQNSQLAccount, &AdminQNEntry::SQLAccount},
    {kQNSQLPassword, &AdminQNEntry::SQLPassword},
    {kQNSQLDatabase, &AdminQNEntry::SQLDatabase},
    {kQNSQLHost, &AdminQNEntry::SQLHost},
    {kQNAltDNS, &AdminQNEntry::AltDNS},
    {kQNAltPort, &AdminQNEntry::AltPort},
}};

// The three texts fill bytes 0 to 48, directly before AutoStart at 49.
constexpr std::array<TextMember<AdminPortEntry>, 3> kPortTexts{{
    {kPortName, &AdminPortEntry::Port},
    {kPortDescription, &AdminPortEntry::Description},
    {kPortQNName, &AdminPortEntry::QNName},
}};

// Expects a slice of exactly one port entry; Baud takes its last four bytes, 65 to 68. Bytes 55 to
// 64 are not kept.
AdminPortEntry readPort(std::span<const uint8_t> entry)
{
    AdminPortEntry port;
    for (const auto& text : kPortTexts)
        port.*text.member = readText(entry, text.field);
    port.AutoStart = readInt16(entry, 49);
    port.Logging = readInt16(entry, 51);
    port.State = readInt16(entry, 53);
    port.Baud = readInt32(entry, 65);
    return port;
}

// Leaves Ports empty. The port count at offset 4 is read by readConfigReply, which checks it and
// appends the ports.
AdminQNEntry readQN(std::span<const uint8_t> entry)
{
    AdminQNEntry qn;
    qn.Flags = readUInt32(entry, 0);
    qn.Reconnect = readInt16(entry, 6);
    qn.Monitor = readInt16(entry, 8);
    qn.Statistics = readInt16(entry, 10);
    qn.ALogState = readInt16(entry, 12);
    for (const auto& text : kQNTexts)
        qn.*text.member = readText(entry, text.field);
    qn.Command = byteAt(entry, 290);
    qn.MaxQDRequests = readInt16(entry, 291);
    qn.AltPing = readInt16(entry, 367);
    return qn;
}

// State is not written, so bytes 53 and 54 keep the zeros of the new record.
void writePort(std::span<uint8_t> entry, const AdminPortEntry& port)
{
    for (const auto& text : kPortTexts)
        writeText(entry, text.field, port.*text.member);
    writeInt16(entry, 49, port.AutoStart);
    writeInt16(entry, 51, port.Logging);
    writeInt32(entry, 65, port.Baud);
}

void writeQN(std::span<uint8_t> entry, const AdminQNEntry& qn)
{
    writeLittle(entry, 0, qn.Flags, 4);
    // The count comes from the vector itself, so it matches the port entries that
    // buildConfigUpdate writes right after this one.
    writeInt16(entry, 4, int16_t(qn.Ports.size()));
    writeInt16(entry, 6, qn.Reconnect);
    writeInt16(entry, 8, qn.Monitor);
    writeInt16(entry, 10, qn.Statistics);
    for (const auto& text : kQNTexts)
        writeText(entry, text.field, qn.*text.member);
    entry[290] = qn.Command;
    writeInt16(entry, 291, qn.MaxQDRequests);
    writeInt16(entry, 367, qn.AltPing);
}

} // namespace

std::string readText(std::span<const uint8_t> record, TextField field)
{
    // Must come before the subtraction below, which is unsigned and would wrap for an offset past
    // the end.
    if (field.offset >= record.size())
        return {};
    // A field may be cut by the record's end: one at offset 8 with width 255 in a 20-byte record
    // has 12 bytes available.
    const size_t available = std::min(field.width, record.size() - field.offset);
    const auto* first = record.data() + field.offset;
    // Without a NUL the search returns its end, so a completely filled field yields all its bytes.
    const auto* end = std::find(first, first + available, uint8_t(0));
    return std::string(first, end);
}

// Cuts by bytes, not characters. A caller that needs a closing NUL passes a width one smaller than
// the field, as signonRequest does. The whole field must lie inside the record.
void writeText(std::span<uint8_t> record, TextField field, std::string_view text)
{
    const size_t length = std::min(text.size(), field.width);
    std::memcpy(record.data() + field.offset, text.data(), length);
    // Clears the rest of the field, so nothing of a longer earlier text remains behind a shorter
    // one.
    std::fill_n(record.data() + field.offset + length, field.width - length, uint8_t(0));
}

// The cast makes the upper half of the range negative: FE FF reads as -2.
int16_t readInt16(std::span<const uint8_t> record, size_t offset)
{
    return int16_t(readLittle(record, offset, 2));
}

int32_t readInt32(std::span<const uint8_t> record, size_t offset)
{
    return int32_t(readLittle(record, offset, 4));
}

uint32_t readUInt32(std::span<const uint8_t> record, size_t offset)
{
    return readLittle(record, offset, 4);
}

void writeInt16(std::span<uint8_t> record, size_t offset, int16_t value)
{
    writeLittle(record, offset, uint16_t(value), 2);
}

void writeInt32(std::span<uint8_t> record, size_t offset, int32_t value)
{
    writeLittle(record, offset, uint32_t(value), 4);
}

// Any failed check drops the whole result, so a caller never sees part of a configuration. Bytes
// after the last counted entry are ignored.
std::optional<AdminConfig> readConfigReply(std::span<const uint8_t> record)
{
    // Also makes the direct read of byte 1 valid and puts the starting position below within the
    // record.
    if (record.size() < kConfigHeaderSize || record.size() > kConfigMaxSize)
        return std::nullopt;
    AdminConfig config;
    config.Level = record[1];
    AdminConfigHeader& header = config.Header;
    header.ServerFlags = readUInt32(record, 4);
    header.MaxDebugLines = readInt32(record, 8);
    for (const auto& number : kHeaderNumbers)
        header.*number.member = readInt16(record, number.offset);
    for (const auto& text : kHeaderTexts)
        header.*text.member = readText(record, text.field);
    for (const auto& text : kHeaderReadOnlyTexts)
        header.*text.member = readText(record, text.field);
    // A negative count would merely skip the loop and pass for a configuration without entries.
    if (header.QNCount < 0)
        return std::nullopt;

    // Advances only over bytes already checked, so it never exceeds the record's size and the
    // subtractions below cannot wrap.
    size_t position = kConfigHeaderSize;
    for (int16_t i = 0; i < header.QNCount; ++i) {
        if (record.size() - position < kQNEntrySize)
            return std::nullopt;
        const auto entry = record.subspan(position, kQNEntrySize);
        AdminQNEntry qn = readQN(entry);
        const int16_t ports = readInt16(entry, 4);
        position += kQNEntrySize;
        // The division gives the number of whole port entries left: with 150 bytes remaining, 150
        // / 69 is 2, so a count of 3 is refused.
        if (ports < 0 || (record.size() - position) / kPortEntrySize < size_t(ports))
            return std::nullopt;
        for (int16_t p = 0; p < ports; ++p) {
            qn.Ports.push_back(readPort(record.subspan(position, kPortEntrySize)));
            position += kPortEntrySize;
        }
        config.Entries.push_back(std::move(qn));
    }
    return config;
}

Bytes buildConfigUpdate(const AdminConfig& config)
{
    // The ports are totalled first because the record is allocated once at its final length: 2
    // entries with 3 ports in all take 1233 + 746 + 207 = 2186 bytes.
    size_t ports = 0;
    for (const AdminQNEntry& qn : config.Entries)
        ports += qn.Ports.size();
    Bytes record(configLength(config.Entries.size(), ports), 0);
    record[0] = MT_ADMUPDATE;
    record[1] = ADMIN_CLIENT_LEVEL;
    const AdminConfigHeader& header = config.Header;
    writeLittle(record, 4, header.ServerFlags, 4);
    writeInt32(record, 8, header.MaxDebugLines);
    for (const auto& number : kHeaderNumbers)
        writeInt16(record, number.offset, header.*number.member);
    // Has to follow the loop, which has just written the header's own QNCount and ClientCount
    // here. Entries may have been added or removed since the reply was read, so the vector's size
    // counts.
    writeInt16(record, 34, int16_t(config.Entries.size()));
    writeInt16(record, 36, 0);
    for (const auto& text : kHeaderTexts)
        writeText(record, text.field, header.*text.member);

    // Advances by the same sizes that configLength added up, so the last slice ends exactly at the
    // record's end.
    size_t position = kConfigHeaderSize;
    for (const AdminQNEntry& qn : config.Entries) {
        writeQN(std::span(record).subspan(position, kQNEntrySize), qn);
        position += kQNEntrySize;
        for (const AdminPortEntry& port : qn.Ports) {
            writePort(std::span(record).subspan(position, kPortEntrySize), port);
            position += kPortEntrySize;
        }
    }
    return record;
}

AdminCallHome readCallHome(std::span<const uint8_t> record)
{
    AdminCallHome settings;
    settings.Enabled = readInt16(record, 6) != 0;
    settings.MailServer = readText(record, {10, 128});
    settings.MailUser = readText(record, {138, 128});
    const int16_t count = readInt16(record, 8);
    // A zero or negative count gives no recipients.
    for (int16_t i = 0; i < count && size_t(i) < kCallHomeRecipients; ++i) {
        // The first recipient follows MailUser (138 + 128 = 266); the eighth ends at 1290, the
        // full record size. An empty recipient is kept, unlike an empty name in readQNListNames.
        const size_t offset = 266 + 128 * size_t(i);
        if (offset >= record.size())
            break;
        settings.Recipients.push_back(readText(record, {offset, 128}));
    }
    return settings;
}

StatusRecord readStatus(std::span<const uint8_t> record)
{
    StatusRecord status;
    status.Code = readInt32(record, 4);
    status.Text = readText(record, {8, 255});
    return status;
}

std::optional<uint8_t> readSignonResult(std::span<const uint8_t> record)
{
    // Reading index 50 takes at least 51 bytes.
    if (record.size() <= 50)
        return std::nullopt;
    return record[50];
}

std::vector<std::string> readQNListNames(std::span<const uint8_t> record)
{
    std::vector<std::string> names;
    const int32_t count = readInt32(record, 28);
    for (int32_t i = 0; i < count && size_t(i) < kQNListMaxEntries; ++i) {
        // Entries are 15 bytes long with the name in the last 7: the second starts at 47 and its
        // name at 55.
        const size_t offset = 32 + 15 * size_t(i);
        if (offset + 8 >= record.size())
            break;
        std::string name = readText(record, {offset + 8, 7});
        // Because empty names are dropped, an index in the result need not be the entry's position
        // in the reply.
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace hgadmin
