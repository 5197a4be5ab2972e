// The session's side of its file transfers: a type 7 starts a transfer thread, which gets that request and every
// later request of types 8 to 11.
#include "server/core/FileXferRecords.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerLog.h"
#include "server/sessions/TClientThread.h"
#include "server/sessions/TFXferThread.h"

namespace hgserver {

namespace {

constexpr int32_t TRANSFER_FAILED = 9999;

} // namespace

void TClientThread::QNCMFileXfer(std::span<const std::byte> record)
{
    std::erase_if(m_fxThreads, [](const auto& thread) { return thread->finished(); });
    if (m_fxThread && m_fxThread->finished())
        m_fxThread.reset();
    if (readHeader(record).MsgType == MT_FXOPEN) {
        startFileTransfer(record);
        return;
    }
    // Without a transfer the request gets nothing.
    if (m_fxThread)
        m_fxThread->QueueReceivedMsg(record);
}

void TClientThread::startFileTransfer(std::span<const std::byte> record)
{
    const TMsgHeader header = readHeader(record);
    const std::shared_ptr<TQNThread> qnThread = attachedQN();
    if (!qnThread) {
        auto reply = buildFileXferStatus(header, TRANSFER_FAILED, "No Arkelon is attached for file transfer.");
        SendResponse(reply, static_cast<int32_t>(reply.size()));
        return;
    }
    // A client that opens again without closing leaves its earlier transfer: that one ends and sends no more.
    if (m_fxThread) {
        m_fxThread->stop();
        m_fxThread.reset();
    }
    FileXferSignon signon{NetId, account(), m_password, qnThread->Name};
    auto thread = TFXferThread::create(m_context, weak_from_this(), std::move(signon));
    if (!thread)
        return;
    m_fxThreads.push_back(thread);
    m_fxThread = std::move(thread);
    m_fxThread->QueueReceivedMsg(record);
}

void TClientThread::endFileTransfers()
{
    for (const auto& thread : m_fxThreads)
        thread->stop();
    m_fxThreads.clear();
    m_fxThread.reset();
}

} // namespace hgserver
