// A console client for tests and simulators: one connection to a console server through the message transport,
// records sent as the clients send them, and the server's records received one by one or assembled into replies.
//
// It is not a console: it keeps no session state beyond the open replies and leaves every decision to its caller.
//
// Threading: one thread uses a client; the transport's threads only hand it notifications.
#pragma once

#include "platform/Result.h"
#include "server/core/AdminRecords.h"
#include "server/core/FileXferRecords.h"
#include "server/testclient/ReplyAssembler.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hgconsole {

class ConsoleTestClient
{
public:
    using Timeout = std::chrono::milliseconds;
    static constexpr Timeout DefaultTimeout{10000};

    //! Connects to the server at host:port and waits at most timeout until the connection is up.
    static platform::Result<std::unique_ptr<ConsoleTestClient>> connect(const std::string& host, uint16_t port,
                                                                        Timeout timeout = DefaultTimeout);
    //! Ends the connection.
    ~ConsoleTestClient();
    ConsoleTestClient(const ConsoleTestClient&) = delete;
    ConsoleTestClient& operator=(const ConsoleTestClient&) = delete;

    int16_t netId() const { return m_netId; }

    //! Hands one record to the transport: 0 when queued, else the transport's result.
    int16_t send(std::span<const std::byte> record);

    //! The next record from the server; std::nullopt after the time-out or when the connection has closed and
    //! nothing is left.
    std::optional<Record> receiveRecord(Timeout timeout = DefaultTimeout);
    //! The next complete reply, whatever its tag.
    std::optional<Reply> receiveReply(Timeout timeout = DefaultTimeout);
    //! The next complete reply with that FormId; other complete replies are kept for later calls.
    std::optional<Reply> receiveReply(uint16_t formId, Timeout timeout = DefaultTimeout);

    //! Waits at most timeout until the server has closed the connection.
    bool waitClosed(Timeout timeout = DefaultTimeout);
    bool closed() const;

    // Requests as the clients send them; each returns the transport's result.
    int16_t sendSignon(uint16_t formId, std::string_view account, std::string_view password, std::string_view qnName);
    int16_t sendSignoff(uint16_t formId);
    int16_t sendCommand(uint16_t formId, std::string_view text, int32_t code = 0);
    int16_t sendCancel();
    //! A storage-manager list request: the shell's 4 bytes without a level, else 8 bytes with it.
    int16_t sendQNList(uint16_t formId, std::optional<int32_t> clientLevel = std::nullopt);
    //! An administration request that is the header alone: the configuration (32), a restore (33 with FormId
    //! 0xFFFF or 0xFFFE), the statistics (34) or the client list (35).
    int16_t sendAdminRequest(uint8_t msgType, uint16_t formId, uint8_t level = hgserver::ADMIN_CLIENT_LEVEL);
    //! A configuration update (type 33) built from its parts.
    int16_t sendConfigUpdate(const hgserver::AdminConfig& config, uint8_t level = hgserver::ADMIN_CLIENT_LEVEL);
    //! A call-home read (op 1) or store (op 0).
    int16_t sendCallHome(uint16_t formId, uint16_t op, const hgserver::CallHomeValues& values = {});
    //! A label request (77 bytes); a text beginning with "TB" is a printer status query.
    int16_t sendLabelRequest(uint16_t formId, std::string_view labelText);
    //! File transfer: the open (type 7), a read of some records (8), a write of one record (9, Count the data's
    //! length unless given), and the close (10) or abort (11).
    int16_t sendFileXferOpen(uint16_t formId, const hgserver::FileXferOpenValues& values);
    int16_t sendFileXferRead(uint16_t formId, int32_t recordsWanted);
    int16_t sendFileXferWrite(uint16_t formId, std::span<const std::byte> data,
                              std::optional<int32_t> count = std::nullopt);
    int16_t sendFileXferControl(uint8_t msgType, uint16_t formId);

private:
    struct Notification
    {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };

    ConsoleTestClient();
    //! Takes the next notification within the deadline: records go to m_records, statuses to the state.
    bool pump(std::chrono::steady_clock::time_point deadline);
    void deliver(uint32_t message, uintptr_t wParam, intptr_t lParam);

    uint32_t m_window = 0;
    int16_t m_netId = -1;
    int16_t m_lastStatus = 0;
    bool m_closed = false;
    std::deque<Record> m_records;
    std::deque<Reply> m_replies;
    ReplyAssembler m_assembler;

    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<Notification> m_inbox; // guarded by m_lock
};

} // namespace hgconsole
