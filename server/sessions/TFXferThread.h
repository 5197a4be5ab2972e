// TFXferThread: one file transfer of a client session. The session creates it for an open request (type 7) and
// hands it that request and every later read, write, close and abort (types 8 to 11); the thread signs on to the
// session's storage manager with a storage-manager session of its own, opens the file, carries out the requests one
// at a time on its own thread, answers each through the session, and signs off when the transfer has ended.
//
// The thread holds the session weakly and keeps its own copies of what it needs of it (NetId, account, password,
// the storage manager's name): once the session has stopped it (the session ended, or the client opened again),
// nothing more is sent.
//
// Threading: the session's thread calls create, QueueReceivedMsg and stop; everything else runs on the transfer's
// own thread. The queue is guarded by its lock.
#pragma once

#include "platform/Event.h"
#include "server/core/QnApi.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

struct ServerContext;
class ClientSession;
struct TMsgHeader;

// Flags
inline constexpr uint32_t FXF_SIGNEDON = 0x01;   //!< the transfer's own session is signed on
inline constexpr uint32_t FXF_TEXTMODE = 0x02;   //!< reads append CR LF to every record
inline constexpr uint32_t FXF_SEQUENTIAL = 0x04; //!< the file was opened sequentially

//! The largest record length an open may report: above it (or below 0) the transfer refuses to read.
inline constexpr int32_t FX_MAX_RECORD_LENGTH = 16000000;

//! What the transfer needs of its session, copied when it is created.
struct FileXferSignon
{
    int16_t netId = 0;
    std::string account;
    std::string password;
    std::string qnName; //!< the storage manager the session is signed on to
};

class TFXferThread : public std::enable_shared_from_this<TFXferThread>
{
public:
    //! A transfer for the session, started on the server's worker threads. Null when its thread could not be
    //! started (the client has been answered).
    static std::shared_ptr<TFXferThread> create(const std::shared_ptr<ServerContext>& context,
                                                std::weak_ptr<ClientSession> session, FileXferSignon signon);
    ~TFXferThread();
    TFXferThread(const TFXferThread&) = delete;
    TFXferThread& operator=(const TFXferThread&) = delete;

    //! Takes a copy of a request of types 7 to 11.
    void QueueReceivedMsg(std::span<const std::byte> record);
    //! Detaches the transfer from its session and ends it after the request it is handling: nothing more is sent.
    void stop();
    //! True once the transfer's thread has ended (it has signed off).
    bool finished() const { return m_finished.load(); }

    const std::string LogPrefix; //!< "FT" + NetId + ": "

private:
    TFXferThread(const std::shared_ptr<ServerContext>& context, std::weak_ptr<ClientSession> session,
                 FileXferSignon signon);

    void run();
    void Execute();
    //! The end of the transfer: signs off, which also closes a file left open.
    void Finish();
    void ProcessMsg();
    int32_t FileXferLogon();
    void FileXferOpen();
    void FileXferRead();
    void FileXferWrite();
    void FileXferClose(bool abort);
    void FileXferAbort();
    void SendError(std::string_view text, int32_t code);
    bool CheckRC(int32_t code);
    void GetMessages(QnHandle* handle);

    //! Makes the read buffer at the first read; false when the transfer cannot read (answered).
    bool prepareReadBuffer();
    void sendPiece(uint8_t sequence, std::span<const std::byte> data);
    void sendStatus(int32_t code, std::string_view text);
    //! Sends a record through the session unless the transfer was stopped or the session has ended.
    void send(std::span<std::byte> record);
    void endTransfer();
    bool stopped() const { return m_stopped.load(); }
    TMsgHeader requestHeader() const;

    const std::shared_ptr<ServerContext> m_context;
    const std::weak_ptr<ClientSession> m_session;
    FileXferSignon m_signon; // the password is wiped once signed on

    // The transfer's own thread only.
    QnHandle m_fileHandle;
    QnHandle m_qnSession;
    uint32_t m_flags = 0;
    int32_t m_recordLength = 0;
    uint16_t m_formId = 0;
    std::vector<std::byte> m_currentRequest;
    std::string m_errorText;
    std::vector<std::byte> m_readBuffer;
    std::vector<std::byte> m_piece; // the data record being sent, its storage kept from piece to piece
    bool m_terminate = false;

    platform::Event m_msgReadyEvent{platform::ResetMode::Auto};
    platform::Event m_stopEvent{platform::ResetMode::Auto};
    std::mutex m_queueLock;
    std::deque<std::vector<std::byte>> m_queue; // guarded by m_queueLock
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_finished{false};
};

} // namespace hgserver
