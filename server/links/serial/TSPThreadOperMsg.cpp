// Operator messages on a serial console: the scan of each read and the push to the viewer sessions.
#include "server/links/serial/TSPThread.h"

#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"

#include <cstring>
#include <new>
#include <vector>

namespace hgserver {

// Takes each read that the port thread left in ReadBuffer through the scanner and turns every
// message the scanner reports into a push record for the viewer sessions. The scanner keeps its
// state between reads, so a message may be completed by a later call than the one that began it.
// The release is asked for anew on each check; without a release function it counts as 0, which
// means no scanning.
bool TSPThread::scansOperMsgs() const
{
    const int release = m_options.qnRelease ? m_options.qnRelease() : 0;
    return release >= 1 && release <= 4;
}

void TSPThread::ScanOperMsg()
{
    const auto chunk = std::span<const std::byte>(ReadBuffer).first(size_t(ReadLength));
    m_scanner.ScanOperMsg(chunk, [this](std::string_view text) {
        if (ServerFlags.isSet(SF_DETAILEDDEBUG)) {
            auto& log = Logger();
            log.LogColorMsg(LogColor::Grey, " ");
            log.LogColorMsg(LogColor::Grey, "Operator msg from port " + PortName + " (" + Parms->Description + ") on " +
                                                m_qnName + " (" + m_options.qnDnsName + "):");
            log.LogColorMsg(LogColor::Grey, "   '" + std::string(text) + "'");
            log.LogColorMsg(LogColor::Grey, " ");
        }
        SerialReadSendOperMsg(text);
    });
}

void TSPThread::SerialReadSendOperMsg(std::string_view text)
{
    std::vector<std::byte> record;
    try {
        // Zero filling leaves bytes 1 to 3 of the record at zero; the text starts at byte 5. When
        // memory runs out, only this message is lost and the scan goes on.
        record.assign(operMsgPushLength(text.size()), std::byte{0});
    } catch (const std::bad_alloc&) {
        Logger().LogAllocFailure("SerialReadSendOperMsg");
        return;
    }
    Logger().LogColorMsg(LogColor::Grey, "Processing serial operator message for all clients...");
    record[0] = std::byte{MT_PUSH};
    record[4] = std::byte{PUSH_OPERMSG};
    if (!text.empty())
        std::memcpy(record.data() + 5, text.data(), text.size());
    if (m_options.pushToViewers)
        m_options.pushToViewers(record);
}

} // namespace hgserver
