// An arbitrary message as the shell delivers it to the plug-in: its route, and every reader the route may hand
// it to (header, integers and texts at their offsets, the storage-manager and port lists, the start-up replies'
// texts, the port records). The readers take the bytes as delivered; none may read past their end.
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/ReplyRouting.h"
#include "admin/frame/StartupReplies.h"

#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the delivered length, so that a read past the end is one past the allocation.
    const std::vector<uint8_t> bytes(data, data + size);
    const std::span<const uint8_t> message(bytes);

    for (uint32_t session : {7u, 8u})
        (void)arkadmin::routeMessage(message, session, 7, 0x1234);
    (void)arkadmin::readHeader(message);
    for (size_t offset : {size_t(4), size_t(8), size_t(12), size_t(50), size - (size > 0 ? 1 : 0), size})
        (void)arkadmin::readInt32(message, offset);
    const std::string text = arkadmin::replyText(message);
    (void)arkadmin::readText(message, 51);

    const arkadmin::QNList list = arkadmin::readQNList(message);
    (void)arkadmin::findQNEntry(list, "ARK1");
    (void)arkadmin::readCommList(message);
    (void)arkadmin::portAttached(message);
    unsigned sum = 0;
    for (uint8_t byte : arkadmin::portData(message))
        sum += byte;
    (void)sum;

    (void)arkadmin::parseQNRelease(text);
    if (const std::optional<std::string> release = arkadmin::qdReleaseText(text))
        (void)arkadmin::splitQDRelease(*release);
    (void)arkadmin::parseRplList(text);
    return 0;
}
