// Two storage managers monitored at once by the whole server in the test's process, over a scripted library per
// storage manager: both push their documents; losing one tells only its own sessions, calls home once however
// many sessions report the loss, and leaves the other's sessions working; its return is reported with the time
// it was down. The identity replies are read whole, so a reply cut short never leaks into the next command.
#include "server/links/AutoCommandReplies.h"
#include "server/links/QNMonitorThread.h"
#include "server/tests/ServerHarness.h"

#include <fstream>
#include <map>
#include <stdexcept>

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

//! Routes every call to the scripted library of the storage manager that the handle signed on to.
class RoutedQn final : public QnApi
{
public:
    explicit RoutedQn(std::map<std::string, std::shared_ptr<ScriptedQn>> libraries) : m_libraries(std::move(libraries))
    {
    }

    int32_t LQNCON(QnHandle* handle, int32_t keep, const char* account, const char* password,
                   const char* qnName) override
    {
        auto library = m_libraries.at(upperText(qnName));
        {
            std::lock_guard guard(m_lock);
            m_routes[handle] = library;
        }
        return library->LQNCON(handle, keep, account, password, qnName);
    }
    int32_t LQNDIS(QnHandle* handle) override { return route(handle).LQNDIS(handle); }
    int32_t LQNSCI(QnHandle* handle, const char* text, char* buffer, int32_t size, QnSciReply* reply) override
    {
        return route(handle).LQNSCI(handle, text, buffer, size, reply);
    }
    int32_t LQNAB(QnHandle* handle) override { return route(handle).LQNAB(handle); }
    int32_t LQNMSG(QnHandle* handle, char* buffer, int32_t size, int32_t* length) override
    {
        return route(handle).LQNMSG(handle, buffer, size, length);
    }

private:
    ScriptedQn& route(QnHandle* handle)
    {
        std::lock_guard guard(m_lock);
        auto it = m_routes.find(handle);
        return it != m_routes.end() ? *it->second : *m_libraries.begin()->second;
    }

    const std::map<std::string, std::shared_ptr<ScriptedQn>> m_libraries;
    std::mutex m_lock;
    std::map<const QnHandle*, std::shared_ptr<ScriptedQn>> m_routes;
};

const char* const AutomaticCommands[] = {"sh dev *",
                                         "mon /all /int=0 /xml",
                                         "sh sys release",
                                         "sh sys site_id",
                                         "service tp ! sh cat $HOME//CHCONFIG",
                                         "service tp ! sh hostname"};

void scriptSite(ScriptedQn& library, const std::string& site)
{
    library.script("sh dev *", {{"DEVICE=TAPE1 STATUS=ONLINE MODE=(AUTO) MEDIA=(LTO)", "Total of 1 device"}});
    library.script("mon /all /int=0 /xml",
                   {{"<?xml version=\"1.0\" ?>", "<MONITOR doctype=\"mon\">", "<HGSUSE/>", "</MONITOR>"}});
    library.script("sh sys release", {{"Release = \"5.1\""}});
    library.script("sh sys site_id", {{"Site id = \"" + site + "\""}});
    // The contact information is the third line; the lines after it must not reach the next command.
    library.script("service tp ! sh cat $HOME//CHCONFIG",
                   {{"# contact", "#", "Desk of " + site, "line four", "line five"}});
    library.script("service tp ! sh hostname", {{"host-" + site}});
    library.script("SHOW TIME", {{"21-DEC-2026 10:00:00"}});
}

void loseSite(ScriptedQn& library)
{
    library.setSignonStatus(LQNRC_QN_NOT_ACTIVE);
    for (const char* command : AutomaticCommands) {
        CommandScript lost;
        lost.failWith = LQNRC_SESSION_ENDED;
        library.script(command, lost);
    }
}

bool isDevicePush(const hgconsole::Record& record)
{
    if (record.size() < 6 || record[0] != std::byte{MT_PUSH} || record[4] != std::byte{PUSH_DEVSTATUS})
        return false;
    return std::string(reinterpret_cast<const char*>(record.data()) + 5).find("<DEVID>TAPE1</DEVID>") !=
           std::string::npos;
}

bool isLossNotice(const hgconsole::Record& record)
{
    return record.size() >= 8 && record[0] == std::byte{MT_STATUS} &&
           readRecord<TStatusRec>(record).Code == SC_QN_DISCONNECTED;
}

class TwoStorageManagers : public ServerHarness
{
protected:
    void SetUp() override
    {
        ServerHarness::SetUp();
        scriptSite(*m_qn1, "S1");
        scriptSite(*m_qn2, "S2");
        for (const char* name : {"QN1", "QN2"}) {
            const std::string key = serverKey(std::string("QNList\\") + name);
            registry->writeString(key, "DNSName", "127.0.0.1");
            registry->writeString(key, "DAZEVPort", "1200");
            registry->writeString(key, "Account", "MONITOR");
            registry->writeString(key, "Password", "monpw");
            registry->writeString(key, "MonitorInterval", "1");
            registry->writeString(key, "DevStatsInterval", "1");
            registry->writeString(key, "ReconnectInterval", "0");
        }
    }

    void start()
    {
        auto library = std::make_shared<RoutedQn>(
            std::map<std::string, std::shared_ptr<ScriptedQn>>{{"QN1", m_qn1}, {"QN2", m_qn2}});
        startListening(fastTiming(), library, qnMonitorThreadStarter([this](const CallHomeNotice& notice) {
                           std::lock_guard guard(m_noticesLock);
                           m_notices.push_back(notice);
                       }));
        ASSERT_TRUE(signedOn({"QN1", "QN2"}));
    }

    bool connected(const std::string& name) const
    {
        auto thread = context->QNThreadList.findByName(name);
        return thread && thread->hasFlags(QNF_CONNECTED);
    }
    //! The monitor thread by that name. A missing one (or one of another kind) ends the test as a failure, where
    //! the null pointer would take the whole test program down with it.
    std::shared_ptr<QNMonitorThread> thread(const std::string& name) const
    {
        auto found = std::dynamic_pointer_cast<QNMonitorThread>(context->QNThreadList.findByName(name));
        if (!found)
            throw std::logic_error("no monitor thread named " + name);
        return found;
    }

    std::unique_ptr<hgconsole::ConsoleTestClient> signedOnTo(const std::string& qnName)
    {
        auto client = connect();
        if (!client)
            return nullptr;
        if (signOn(*client, 1, qnName) != SIGNON_OK) {
            ADD_FAILURE() << "no sign-on to " << qnName;
            return nullptr;
        }
        return client;
    }

    //! The next record of that type; pushes and others meanwhile are passed over (a push carries the session's
    //! current request id, so it cannot be told from a reply by its tag).
    static std::optional<hgconsole::Record> receiveOfType(hgconsole::ConsoleTestClient& client, uint8_t type)
    {
        std::optional<hgconsole::Record> found;
        receiveUntil(client, [&](const hgconsole::Record& record) {
            if (record.empty() || record[0] != std::byte{type})
                return false;
            found = record;
            return true;
        });
        return found;
    }

    static int signOn(hgconsole::ConsoleTestClient& client, uint16_t formId, const std::string& qnName)
    {
        client.sendSignon(formId, "ADMIN", "secret", qnName);
        const auto reply = receiveOfType(client, MT_SIGNON);
        return reply ? readRecord<TSignonRec>(*reply).Op : -1;
    }

    size_t redCount(const std::string& text) const
    {
        const auto red = log.texts(LogColor::Red);
        return static_cast<size_t>(std::count(red.begin(), red.end(), text));
    }

    static bool receiveUntil(hgconsole::ConsoleTestClient& client,
                             const std::function<bool(const hgconsole::Record&)>& wanted,
                             std::chrono::milliseconds timeout = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            auto record = client.receiveRecord(50ms);
            if (record && wanted(*record))
                return true;
        }
        return false;
    }

    std::vector<CallHomeNotice> notices(CallHomeNotice::Kind kind)
    {
        std::lock_guard guard(m_noticesLock);
        std::vector<CallHomeNotice> found;
        for (const auto& notice : m_notices)
            if (notice.kind == kind)
                found.push_back(notice);
        return found;
    }

    std::shared_ptr<ScriptedQn> m_qn1 = std::make_shared<ScriptedQn>();
    std::shared_ptr<ScriptedQn> m_qn2 = std::make_shared<ScriptedQn>();
    std::mutex m_noticesLock;
    std::vector<CallHomeNotice> m_notices;
};

TEST_F(TwoStorageManagers, LosingOneLeavesTheOtherAlone)
{
    start();
    auto first = signedOnTo("QN1");
    auto second = signedOnTo("QN2");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(receiveUntil(*first, isDevicePush));
    EXPECT_TRUE(receiveUntil(*second, isDevicePush));

    // The identity was read whole: the contact reply's last lines did not become the host name.
    ASSERT_TRUE(waitUntil([&] { return !thread("QN1")->hostName().empty(); }));
    EXPECT_EQ(thread("QN1")->siteId(), "S1");
    EXPECT_EQ(thread("QN1")->contactInfo(), "Desk of S1");
    EXPECT_EQ(thread("QN1")->hostName(), "host-S1");
    EXPECT_EQ(thread("QN2")->Release.load(), 5);

    loseSite(*m_qn2);
    ASSERT_TRUE(receiveUntil(*second, isLossNotice)) << "QN2's session was not told";
    EXPECT_TRUE(log.has(LogColor::Red, "Arkelon QN2 (dns=127.0.0.1) has disconnected (abnormally)."));
    // The session's own next command finds the storage manager down too: it is logged again, mailed once.
    second->sendCommand(5, "SHOW TIME");
    ASSERT_TRUE(waitUntil([&] { return redCount("Arkelon QN2 (dns=127.0.0.1) has disconnected (abnormally).") >= 2; }));
    ASSERT_EQ(notices(CallHomeNotice::Kind::Disconnected).size(), 1u);
    EXPECT_EQ(notices(CallHomeNotice::Kind::Disconnected)[0].displayName, "QN2 (dns=127.0.0.1)");
    EXPECT_EQ(notices(CallHomeNotice::Kind::Disconnected)[0].siteId, "S2");

    // QN1's session goes on: pushes keep coming, its commands run, no notice reached it.
    bool noticed = false;
    EXPECT_TRUE(receiveUntil(*first, [&](const hgconsole::Record& record) {
        noticed = noticed || isLossNotice(record);
        return isDevicePush(record);
    }));
    first->sendCommand(6, "SHOW TIME");
    const auto time = receiveOfType(*first, MT_COMMAND);
    ASSERT_TRUE(time);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(time->data()), time->size()).find("21-DEC-2026 10:00:00"),
              std::string::npos);
    EXPECT_FALSE(noticed);
    EXPECT_TRUE(connected("QN1"));

    // QN2 returns: the thread signs on again at a tick, reports the down time and the client can sign on again.
    m_qn2->setSignonStatus(0);
    scriptSite(*m_qn2, "S2");
    ASSERT_TRUE(waitUntil([&] { return connected("QN2"); }));
    ASSERT_TRUE(waitUntil([&] { return notices(CallHomeNotice::Kind::Reconnected).size() == 1; }));
    EXPECT_TRUE(notices(CallHomeNotice::Kind::Reconnected)[0].downTime.starts_with("0 days, 0 hours, 0 minutes, "));
    EXPECT_TRUE(waitUntil([&] { return !thread("QN2")->hasFlags(QNF_DOWN); }));
    // The identity commands run after the notice: the count rises by three once they are read again.
    EXPECT_TRUE(waitUntil([&] { return thread("QN2")->CommandCount.load() >= 3u; }));
    EXPECT_EQ(thread("QN2")->CommandCount.load(), 3u);
    EXPECT_EQ(signOn(*second, 7, "QN2"), SIGNON_OK);
    EXPECT_TRUE(receiveUntil(*second, isDevicePush));
}

} // namespace

namespace {

//! A system data source named like the storage managers' DNS name, so that their database lists are read. Set for
//! the whole program: the driver manager keeps what it read of its files.
class OdbcFiles final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::ofstream(m_folder.path() / "odbcinst.ini") << "[SQLite3 test]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/"
                                                           "libsqlite3odbc.so\nDontDLClose=1\n";
        std::ofstream(m_folder.path() / "odbc.ini") << "[127.0.0.1]\nDriver=SQLite3 test\n";
        ::setenv("ODBCSYSINI", m_folder.path().c_str(), 1);
    }

private:
    TempFolder m_folder;
};
[[maybe_unused]] ::testing::Environment* const s_odbcFiles = ::testing::AddGlobalTestEnvironment(new OdbcFiles);

TEST_F(TwoStorageManagers, DatabaseListKeepsNamesAndMarksABrokenReply)
{
    // The line longer than the line buffer breaks the reply off.
    m_qn1->script("run DBNLIST", {{"Directory of *.DBS:", "ARKDB1", std::string(33, 'X'), std::string(32, 'N'),
                                   std::string(300, 'Y')}});
    m_qn2->script("run DBNLIST", {{"TESTDB"}});
    start();

    ASSERT_TRUE(waitUntil([&] { return thread("QN1")->databaseNames() && thread("QN2")->databaseNames(); }))
        << ::testing::PrintToString(log.texts(LogColor::Yellow));
    EXPECT_EQ(*thread("QN1")->databaseNames(),
              (std::vector<std::string>{"ARKDB1", std::string(32, 'N'), "IncompleteList"}));
    EXPECT_EQ(*thread("QN2")->databaseNames(), std::vector<std::string>{"TESTDB"});
    EXPECT_TRUE(log.has(LogColor::Red, "Arkelon QN1 (dns=127.0.0.1) is sending an invalid QD data base name: '" +
                                           std::string(33, 'X') + "'!"));
    EXPECT_TRUE(log.has(LogColor::Red, "   Entry discarded."));
    EXPECT_TRUE(thread("QN1")->isListedDatabase("arkdb1"));
    EXPECT_FALSE(thread("QN1")->isListedDatabase("IncompleteList"));
    EXPECT_FALSE(thread("QN1")->isListedDatabase("TESTDB"));
}

} // namespace
