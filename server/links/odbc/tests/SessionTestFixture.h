// The fixture of the session tests: a client session, a storage manager whose counter records every change, the
// client's session list, session threads that are joined at the end, and a SQLite database behind the data source.
#pragma once

#include "OdbcTestSupport.h"

#include "server/links/odbc/QDDBThread.h"
#include "server/links/odbc/QVRODBC.h"
#include "server/links/odbc/TQDThreadList.h"

namespace hgserver::testing {

//! QDSessionCount that keeps each change in order, so that a second count-off shows even where the count is 0.
class RecordingCounter final : public QDSessionCounter
{
public:
    void add() override
    {
        std::lock_guard guard(m_lock);
        m_count.add();
        m_changes.push_back(+1);
    }
    void subtract() override
    {
        std::lock_guard guard(m_lock);
        m_count.subtract();
        m_changes.push_back(-1);
    }
    int16_t value() const override { return m_count.value(); }
    std::vector<int> changes() const
    {
        std::lock_guard guard(m_lock);
        return m_changes;
    }

private:
    mutable std::mutex m_lock;
    AtomicQDSessionCounter m_count;
    std::vector<int> m_changes;
};

inline constexpr const char* SessionDatabase = "session.db";
inline constexpr const char* SessionPassword = "s3cr;t}pw";

class SessionTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        database.exec("CREATE TABLE t(id INTEGER, name VARCHAR(10), note TEXT)");
    }
    void TearDown() override
    {
        EXPECT_TRUE(sessions->endAll(std::chrono::milliseconds(10000)));
        threads.joinAll();
        ServerTest::TearDown();
    }

    //! Timing with an idle time-out that no test waits for, unless it asks for a shorter one.
    static QDTiming timing(std::chrono::milliseconds idleTimeout = std::chrono::milliseconds(600000))
    {
        return QDTiming{idleTimeout, std::chrono::milliseconds(1), std::chrono::milliseconds(0)};
    }

    std::shared_ptr<QDDBThread> start(QDTiming sessionTiming = timing(), std::string dnsName = OtherDSN,
                                      std::shared_ptr<FakeClient> forClient = nullptr)
    {
        QDDBThread::Setup setup;
        setup.client = forClient ? forClient : client;
        setup.sessions = sessions;
        setup.storageManager = QDStorageManager{"QN1", dnsName, "QN1 (dns=" + dnsName + ")", counter};
        setup.startThread = [this](std::function<void()> body) { return threads.start(std::move(body)); };
        setup.timing = sessionTiming;
        return QDDBThread::create(SessionDatabase, std::move(setup));
    }

    //! Connects the session; its token (0 when no reply came).
    int32_t connect(const std::shared_ptr<QDDBThread>& session, uint16_t formId = 0x21)
    {
        const size_t before = client->sent().size();
        EXPECT_TRUE(session->QueueRequest(client->record(connectRequest(formId, QD_OP_CONNECT, 0, SessionDatabase))));
        const auto sent = client->waitForSent(before + 1);
        if (sent.size() <= before || sent.back().size() != sizeof(TQDConnectRec))
            return 0;
        TQDConnectRec reply{};
        std::memcpy(&reply, sent.back().data(), sizeof reply);
        return reply.Token;
    }

    //! Sends an SQL request and waits for its replies up to the last piece or an error; the replies.
    std::vector<std::vector<std::byte>> query(const std::shared_ptr<QDDBThread>& session, std::string_view sql,
                                              int32_t kind = 0, int32_t rowLimit = 0, uint16_t formId = 0x31)
    {
        client->clearSent();
        TNetRecvRecord* record = client->record(sqlRequest(formId, kind, session->token(), rowLimit, sql));
        EXPECT_TRUE(session->QueueRequest(record));
        EXPECT_TRUE(client->waitForFreed(record)) << "the request was processed";
        return client->sent();
    }

    std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>(7, "admin", SessionPassword);
    std::shared_ptr<RecordingCounter> counter = std::make_shared<RecordingCounter>();
    std::shared_ptr<TQDThreadList> sessions = std::make_shared<TQDThreadList>();
    SQLiteFile database{SessionDatabase};
    JoiningThreads threads;
};

} // namespace hgserver::testing
