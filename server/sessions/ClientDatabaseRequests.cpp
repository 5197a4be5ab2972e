// The session's relational-database requests: the names of its storage manager's databases, connect and
// disconnect, SQL requests and cancels, handed to the session's database sessions (QDDBThread) by their token.
//
// A token is looked up only among this client's own sessions, so another client's token finds nothing. A session
// found by its token is held while it is used, so it cannot go away under the handler even when it ends meanwhile.
#include "server/core/ConsoleProtocol.h"
#include "server/core/DataSourceList.h"
#include "server/core/QNDefinition.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/TQNThread.h"
#include "server/links/odbc/QDDBThread.h"
#include "server/links/odbc/QDRecords.h"
#include "server/links/odbc/TQDThreadList.h"
#include "server/sessions/ClientDatabaseLink.h"
#include "server/sessions/TClientThread.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

namespace hgserver {

namespace {

//! The token of a type-66 or type-67 request (offset 8 in both); 0, which names no session, when it is short.
int32_t requestToken(std::span<const std::byte> record)
{
    int32_t token = 0;
    if (record.size() >= offsetof(TQDCancelRec, Token) + sizeof token)
        std::memcpy(&token, record.data() + offsetof(TQDCancelRec, Token), sizeof token);
    return token;
}

//! True when the name is one of the storage manager's databases exactly as listed. The marker of a list that
//! broke off is no database.
bool isDatabaseOf(const TQNThread& thread, std::string_view name)
{
    if (name == IncompleteListMarker)
        return false;
    const auto names = thread.databaseNames();
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

std::vector<std::byte> buildNamesReply(int32_t status, const std::vector<std::string>& names)
{
    std::vector<std::byte> reply(sizeof(TQDNamesRec) + names.size() * sizeof(TQDNameEntry), std::byte{0});
    TQDNamesRec head{};
    head.Header = TMsgHeader{MT_QDNAMES, 0, 0}; // the session puts in the request's FormId
    head.Status = status;
    head.Count = static_cast<int32_t>(names.size());
    std::memcpy(reply.data(), &head, sizeof head);
    for (size_t i = 0; i < names.size(); ++i) {
        TQDNameEntry entry{};
        setFieldText(entry.Name, names[i]);
        std::memcpy(reply.data() + sizeof head + i * sizeof entry, &entry, sizeof entry);
    }
    return reply;
}

} // namespace

bool TClientThread::databaseRequestsAllowed() const
{
    return hasFlags(CF_CONNECTED) && hasFlags(CF_SIGNEDON) && !ServerFlags.isSet(SF_STOPPING);
}

void TClientThread::QNCMDBNames()
{
    try {
        const auto thread = attachedQN();
        if (!databaseRequestsAllowed() || !thread)
            return;
        DSNList().GetODBCDataSources();

        // The waiting flag is set before the storage-manager thread is asked, so a list finished after that point
        // always wakes the session; a wake-up left over from an earlier request that stopped waiting is dropped.
        DBListEvent->reset();
        setFlags(CF_DBLISTWAIT);
        if (thread->QDDBListEvent)
            thread->QDDBListEvent->set();
        platform::Event* const events[] = {DBListEvent.get(), &m_terminateSignal};
        platform::waitAny(events, m_context->timing.dbListWait);
        clearFlags(CF_DBLISTWAIT);

        if (!databaseRequestsAllowed())
            return;
        const int32_t status = thread->hasFlags(QNF_DATASOURCE) ? 0 : QD_NAMES_NO_DATASOURCE;
        const auto names = thread->databaseNames();
        std::vector<std::byte> reply;
        try {
            reply = buildNamesReply(status, names.value_or(std::vector<std::string>{}));
        } catch (const std::bad_alloc&) {
            Logger().LogAllocFailure("QNCMDBNames");
            return;
        }
        SendResponse(reply, static_cast<int32_t>(reply.size()));
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Client request failed due to exception in QNCMDBNames");
    }
}

bool TClientThread::QNCMDBConnect(std::span<const std::byte> record)
{
    try {
        const auto thread = attachedQN();
        if (!databaseRequestsAllowed() || !thread)
            return false;
        const auto request = readRecord<TQDConnectRec>(record);
        const std::string database(fieldText(request.Database));

        if (request.Operation != QD_OP_CONNECT) {
            const auto session = FindQDDBThread(request.Token);
            if (!session) {
                Logger().LogMsg(LogPrefix + "Invalid Token found for QD Database disconnect request.  db=" + database);
                return false;
            }
            return queueDatabaseRequest(*session, record);
        }

        const TQNThread::QDDefinition definition = thread->qdDefinition();
        if (thread->QDSessionCount.load() >= definition.MaxQDSessions) {
            QNCMDBConnectError("Too many RelAdmin users are connected to Arkelon " + thread->Name +
                                   ", please try again later.",
                               request.Header);
            return false;
        }
        if (!isDatabaseOf(*thread, database)) {
            QNCMDBConnectError("Logic error - couldn't find database named " + database, request.Header);
            return false;
        }

        std::shared_ptr<QDDBThread> session;
        try {
            QDDBThread::Setup setup;
            setup.client =
                std::make_shared<ClientDatabaseLink>(weak_from_this(), m_context->net, NetId, account(), m_password);
            setup.sessions = m_qdThreadList;
            setup.storageManager = QDStorageManager{thread->Name, definition.DNSName, thread->DisplayName,
                                                    std::make_shared<StorageManagerSessionCount>(thread)};
            // The server's end waits for the session threads; the context is held weakly, since the sessions live
            // in the threads that the context keeps.
            setup.startThread = [weakContext = std::weak_ptr<ServerContext>(m_context)](std::function<void()> body) {
                const auto context = weakContext.lock();
                return context && context->workers.start(std::move(body));
            };
            const Timing& timing = m_context->timing;
            setup.timing = QDTiming{timing.qdIdleTimeout, timing.qdRetry, timing.qdStartPause};
            session = QDDBThread::create(database, std::move(setup));
        } catch (const std::bad_alloc&) {
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Could not allocate memory.  Function terminated (13)");
            Logger().LogAllocFailure("ClientConstructor13");
            return false;
        }
        // A session that could not start answers nothing: the client is told here, so no connect goes unanswered.
        if (!session) {
            QNCMDBConnectError("Could not start a QD database session for database " + database, request.Header);
            return false;
        }
        pause(m_context->timing.qdStartPause);
        if (!queueDatabaseRequest(*session, record)) {
            QNCMDBConnectError("Could not start a QD database session for database " + database, request.Header);
            return false;
        }
        return true;
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Client request failed due to exception in QNCMDBConnect");
        return false;
    }
}

bool TClientThread::QNCMDBRequest(std::span<const std::byte> record)
{
    if (!databaseRequestsAllowed())
        return false;
    const int32_t token = requestToken(record);
    std::shared_ptr<QDDBThread> session;
    try {
        session = FindQDDBThread(token);
    } catch (const std::exception& failure) {
        const std::string text =
            LogPrefix +
            "The following exception occurred trying to locate an QDDB thread for this client :" + failure.what() +
            " (iToken was " + std::to_string(token) + ")";
        Logger().LogColorMsg(LogColor::Red, text);
        Logger().LogEvent(EVENT_EXCEPTION, text);
        return false;
    }
    if (!session) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Unable to locate QDDB Thread pointer. (1)");
        return false;
    }
    try {
        if (queueDatabaseRequest(*session, record))
            return true;
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Unable to locate QDDB Thread pointer. (1)");
        return false;
    } catch (const std::exception& failure) {
        const std::string text =
            LogPrefix +
            "The following exception occurred trying to queue a QDDB msg for this client :" + failure.what();
        Logger().LogColorMsg(LogColor::Red, text);
        Logger().LogEvent(EVENT_EXCEPTION, text);
        return false;
    }
}

void TClientThread::QNCMDBCancel(std::span<const std::byte> record)
{
    if (!databaseRequestsAllowed())
        return;
    try {
        const auto session = FindQDDBThread(requestToken(record));
        if (!session) {
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Unable to locate QDDB Thread pointer. (2)");
            return;
        }
        // Only the connection is closed (after the running statement, when one runs); the session stays and
        // reconnects on its next SQL request.
        session->Disconnect();
    } catch (const std::exception& failure) {
        const std::string text =
            LogPrefix + "The following exception occurred while trying to cancel an QDDB request for this client :" +
            failure.what();
        Logger().LogColorMsg(LogColor::Red, text);
        Logger().LogEvent(EVENT_EXCEPTION, text);
    }
}

std::shared_ptr<QDDBThread> TClientThread::FindQDDBThread(int32_t token) const
{
    return m_qdThreadList->FindQDDBThread(token);
}

void TClientThread::QNCMDBConnectError(std::string text, const TMsgHeader& request)
{
    try {
        if (text.empty())
            text = "Unknown error";
        Logger().LogColorMsg(LogColor::Red, LogPrefix + text);
        Logger().LogEvent(EVENT_ERROR, text);
        std::vector<std::byte> reply = buildQDErrorRec(request, QD_ERROR_INTERNAL, text);
        SendResponse(reply, static_cast<int32_t>(reply.size()));
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Client request failed due to exception in QNCMDBConnectError");
    }
}

bool TClientThread::queueDatabaseRequest(QDDBThread& session, std::span<const std::byte> record)
{
    // The session's own copy: the session queue's record was returned to the transport when it was received.
    const auto link = std::dynamic_pointer_cast<ClientDatabaseLink>(session.client());
    if (!link)
        return false;
    TNetRecvRecord* held = link->holdRecord(record);
    if (session.QueueRequest(held))
        return true;
    link->FreeRecv(held);
    return false;
}

void TClientThread::endDatabaseSessions()
{
    try {
        if (!m_qdThreadList->endAll(m_context->timing.workerJoin))
            Logger().LogColorMsg(LogColor::Yellow, LogPrefix + "A QD database session did not end in time.");
    } catch (...) {
        Logger().LogMsg(LogPrefix + "Ending the QD database sessions failed.");
    }
}

} // namespace hgserver
