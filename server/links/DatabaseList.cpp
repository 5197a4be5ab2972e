// The storage-manager thread's list of the relational databases of its storage manager.
#include "server/core/ClientSession.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/links/AutoCommandReplies.h"
#include "server/links/QNMonitorThread.h"

#include <cstring>

namespace hgserver {

namespace {

constexpr int32_t LineBufferSize = 256;

} // namespace

// Runs on the worker thread, either for QDDBListEvent or from ConnectQN after an abnormal loss.
// The names are gathered in a local vector, then replace m_parms.DBNameList as a whole.
void QNMonitorThread::GetQDDBList()
{
    // The check works on a local copy, and just its QNF_DATASOURCE bit goes back to the shared
    // word, so bits that other threads change meanwhile are kept.
    uint32_t flags = Flags.load();
    CheckDataSource(flags, m_parms.DNSName);
    if (flags & QNF_DATASOURCE)
        setFlags(QNF_DATASOURCE);
    else
        clearFlags(QNF_DATASOURCE);

    auto& log = Logger();
    if (!hasFlags(QNF_DATASOURCE)) {
        log.LogColorMsg(LogColor::Yellow,
                        "Could not locate an ODBC driver for this Arkelon (ODBC DSN " + m_parms.DNSName + ")");
        return;
    }
    if (!hasFlags(QNF_CONNECTED))
        return;

    {
        // The list is read without DBListLock and put in place under it: a names request that stops waiting for a
        // slow list answers at once with the previous one instead of blocking until the command has ended.
        std::vector<std::string> names;
        const std::string command = "run " + m_parms.DBNScript;
        QnSciReply reply{};
        reply.Slots[SCI_SLOTS] = 6;
        char buffer[LineBufferSize] = {};
        int32_t code = m_context->qn->LQNSCI(&m_session, command.c_str(), buffer, LineBufferSize - 2, &reply);
        while (code == LQNRC_OK) {
            // The length stops at the first zero byte or at 255, so a line that fills the buffer
            // is still bounded.
            const std::string_view line(buffer, strnlen(buffer, LineBufferSize - 1));
            switch (classifyDatabaseLine(line)) {
            case DatabaseLine::Name:
                names.emplace_back(line);
                break;
            case DatabaseLine::TooLong:
                log.LogColorMsg(LogColor::Red, "Arkelon " + DisplayName +
                                                   " is sending an invalid QD data base name: '" + std::string(line) +
                                                   "'!");
                log.LogColorMsg(LogColor::Red, "   Entry discarded.");
                break;
            case DatabaseLine::Heading:
            case DatabaseLine::Empty:
                break;
            }
            // Tested after the line is handled, so a name that arrives together with the end mark
            // is kept.
            if (reply.Slots[SCI_END] != 0)
                break;
            // Without clearing, a short line could keep the tail of a longer one: "XY" written
            // over "ABCDEF" without a terminator would read as "XYCDEF".
            std::memset(buffer, 0, sizeof buffer);
            code = m_context->qn->LQNSCI(&m_session, "", buffer, LineBufferSize - 1, &reply);
        }
        // The loop ends with LQNRC_OK only at the end mark. Any other code adds the marker behind
        // the names read so far: two names and then a failure give three entries, a failed first
        // call gives the marker alone.
        if (code != LQNRC_OK)
            names.emplace_back(IncompleteListMarker);
        // Reached only when a complete reply held no usable name; databaseNames() then returns no
        // list rather than an empty one.
        if (names.empty()) {
            std::lock_guard guard(m_dbListLock);
            m_parms.DBNameList.reset();
        } else {
            // The names are logged before the move below, which gives up the vector's contents,
            // and before the lock is taken.
            if (ServerFlags.isSet(SF_DEBUG)) {
                log.LogColorMsg(LogColor::Green, " ");
                log.LogColorMsg(LogColor::Green, "Arkelon " + m_parms.Name + " reports the following QD databases:");
                for (const std::string& name : names)
                    log.LogColorMsg(LogColor::Green, "   " + name);
                log.LogColorMsg(LogColor::Green, " ");
            }
            std::lock_guard guard(m_dbListLock);
            m_parms.DBNameList = std::move(names);
        }
    }
    // The list lock is already released here, so a woken session can read the new list at once.
    SignalDBListWaiters();
}

void QNMonitorThread::SignalDBListWaiters()
{
    m_context->ClientThreadList.forEach([this](ClientSession& session) {
        if (session.attachedQN().get() == this && session.hasFlags(CF_DBLISTWAIT) && session.DBListEvent)
            session.DBListEvent->set();
    });
}

} // namespace hgserver
