/*
 * Turns raw monitor records into structures: server statistics, the list of connected clients and
 * single debug lines. Each reader takes its fields from fixed offsets, starting at byte 4 of the
 * record, and returns a new value. No state is shared, so the readers can be called in any order.
 */
#include "serveradmin/records/AdminMonitorRecords.h"

#include <algorithm>

namespace hgadmin {

namespace {

// The cast keeps large counts positive: a signed -1 becomes 65535.
uint16_t readUInt16(std::span<const uint8_t> record, size_t offset)
{
    return uint16_t(readInt16(record, offset));
}

} // namespace

AdminStats readStats(std::span<const uint8_t> record)
{
    AdminStats stats;
    stats.PeakClients = readUInt16(record, 4);
    stats.ClientCount = readUInt16(record, 6);
    stats.QNsUp = readUInt16(record, 8);
    stats.QNsFailed = readUInt16(record, 10);
    stats.PortsUp = readUInt16(record, 12);
    stats.PortsFailed = readUInt16(record, 14);
    stats.LogFileSize = readUInt32(record, 16);
    stats.ClientMsgsSent = readUInt32(record, 20);
    stats.ClientSentKB = readUInt32(record, 24);
    stats.ClientMsgsReceived = readUInt32(record, 28);
    stats.ClientReceivedKB = readUInt32(record, 32);
    stats.ClientMsgsFailed = readUInt32(record, 36);
    stats.QNReceivedKB = readUInt32(record, 40);
    stats.QNSentKB = readUInt32(record, 44);
    stats.QNMsgsSent = readUInt32(record, 48);
    stats.QNMsgsReceived = readUInt32(record, 52);
    // Text fields are given as offset and width and follow each other without gaps: 56 + 255 =
    // 311, 311 + 255 = 566.
    stats.ServerBuild = readText(record, {56, 255});
    stats.NetBanner = readText(record, {311, 255});
    stats.QNInterfaceBuild = readText(record, {566, 255});
    stats.ALogVersion = readText(record, {821, 255});
    stats.UpTime = readText(record, {1076, 80});
    return stats;
}

std::vector<AdminClient> readClientList(std::span<const uint8_t> record)
{
    std::vector<AdminClient> clients;
    // Without this test the unsigned subtraction below would wrap round to a huge size.
    if (record.size() < kClientListHeaderSize)
        return clients;
    const size_t whole = (record.size() - kClientListHeaderSize) / kClientEntrySize;
    // The count in the record is limited to the entries that fit: 5 announced with room for 3
    // gives 3.
    const size_t count = std::min<size_t>(readUInt16(record, 4), whole);
    for (size_t k = 0; k < count; ++k) {
        const auto entry = record.subspan(kClientListHeaderSize + kClientEntrySize * k, kClientEntrySize);
        AdminClient client;
        client.NetId = readUInt16(entry, 0);
        client.SentKB = readUInt32(entry, 10);
        client.ReceivedKB = readUInt32(entry, 14);
        client.MsgsSent = readUInt32(entry, 18);
        client.MsgsReceived = readUInt32(entry, 22);
        client.SendFailures = readUInt32(entry, 26);
        client.Account = readText(entry, {30, 13});
        client.LogonTime = readText(entry, {43, 80});
        client.QNName = readText(entry, {123, 7});
        // The slots follow the name directly (123 + 7 = 130), 21 bytes each, so slot 1 starts at
        // 151.
        for (size_t slot = 0; slot < kClientPortSlots; ++slot)
            client.Ports[slot] = readText(entry, {130 + 21 * slot, 21});
        clients.push_back(std::move(client));
    }
    return clients;
}

AdminDebugLine readDebugLine(std::span<const uint8_t> record)
{
    AdminDebugLine line;
    line.Colour = readUInt32(record, 4);
    const uint32_t length = readUInt32(record, 8);
    // The length comes from the record itself, so it is capped before it is used as a field width.
    line.Text = readText(record, {12, std::min<size_t>(length, kDebugLineMaxLength)});
    return line;
}

} // namespace hgadmin
