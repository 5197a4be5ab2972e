// The administration requests through the whole server over loopback: the reads, the refusal when no host may
// administer, the wait of a configuration request behind an update, and an update round trip with serial consoles
// on pseudo-terminals.
#include "ServerHarness.h"
#include "server/core/AdminAccess.h"
#include "server/core/AdminRecords.h"
#include "server/core/SerialPortList.h"
#include "server/core/ServerUtilities.h"
#include "server/links/serial/PortLogFile.h"
#include "server/links/serial/TSPThread.h"
#include "server/links/serial/tests/SerialTestSupport.h"
#include "server/sessions/PortRequestRecords.h"

#include <fstream>
#include <sstream>

namespace hgserver::testing {
namespace {

using hgconsole::ConsoleTestClient;

// How long a test listens for something that must not arrive. Such a check always uses up the
// whole 300 ms when it passes, and it shows only that nothing came within that time.
constexpr auto Quiet = std::chrono::milliseconds(300);

// Takes the next reply as the answer, so the session should have no other request outstanding. A
// missing reply, another message type and a record that does not parse all give nullopt.
std::optional<AdminConfig> readConfig(ConsoleTestClient& client)
{
    client.sendAdminRequest(MT_ADMCONFIG, 0);
    auto reply = client.receiveReply();
    if (!reply || reply->type != MT_ADMCONFIG)
        return std::nullopt;
    // at() throws on a reply without pieces, so the plain pieces[0] further down is known to
    // exist.
    auto config = parseAdminConfig(reply->pieces.at(0));
    if (!config)
        return std::nullopt;
    size_t ports = 0;
    for (const auto& entry : config->entries)
        ports += entry.ports.size();
    // The length depends on both counts: two storage managers with one port each must give
    // adminConfigLength(2, 2). A mismatch marks the test as failed but still returns the
    // configuration.
    EXPECT_EQ(reply->pieces[0].size(), adminConfigLength(config->entries.size(), ports));
    return config;
}

class AdministrationTest : public ServerHarness
{
};

TEST_F(AdministrationTest, ReadsOverLoopback)
{
    startServer();
    auto admin = connect();
    auto user = signedOnClient();
    ASSERT_TRUE(admin && user);

    const auto config = readConfig(*admin);
    ASSERT_TRUE(config);
    ASSERT_EQ(config->entries.size(), 1u);
    EXPECT_EQ(fieldText(config->entries[0].qn.Name), "QN1");
    EXPECT_EQ(fieldText(config->entries[0].qn.Password), "");
    // Both sessions count, the administrator's and the signed-on user's. The unary plus yields a
    // temporary value, so the macro does not bind a reference to the record's field.
    EXPECT_EQ(+config->head.ClientCount, 2);
    EXPECT_NE(fieldText(config->head.ServerHostName), "");

    // From its first configuration request on, the session receives the log lines; others do not.
    server->adminLogSink().sendToAdminSessions(LogColor::Red, "a line for the administrators");
    const auto line = admin->receiveRecord();
    ASSERT_TRUE(line);
    const auto parsed = parseAdminDebug(*line);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->text, "a line for the administrators");
    EXPECT_FALSE(user->receiveRecord(Quiet).has_value());

    // Administration replies carry the session's current request tag, as every fresh reply does.
    admin->sendAdminRequest(MT_ADMSTATS, 5);
    // Both requests go out before either reply is read.
    admin->sendAdminRequest(MT_ADMSTATS, 6);
    const auto first = admin->receiveReply();
    const auto second = admin->receiveReply();
    ASSERT_TRUE(first && second);
    // The first reply is itself counted by the time the second is built, for example 10 and then
    // 11. Any other message counted between the two would break the equality.
    EXPECT_EQ(readRecord<TAdminStatsRec>(second->pieces[0]).ClientMsgsSent,
              readRecord<TAdminStatsRec>(first->pieces[0]).ClientMsgsSent + 1);

    admin->sendAdminRequest(MT_ADMENTRY, 7);
    const auto list = admin->receiveReply();
    ASSERT_TRUE(list);
    const auto& record = list->pieces[0];
    const auto clients = readRecord<TAdminClientListRec>(record);
    ASSERT_EQ(+clients.Count, 2);
    // The record's length follows its count: six bytes ahead of the entries, then just the two
    // entries in use.
    EXPECT_EQ(record.size(), 6 + 2 * sizeof(TAdminClientRec));
    // Keyed by account, so that the test does not depend on the order in which the sessions are
    // listed.
    std::map<std::string, std::string> qnByAccount;
    for (int index = 0; index < 2; ++index) {
        qnByAccount[std::string(fieldText(clients.Entries[index].Account))] =
            std::string(fieldText(clients.Entries[index].QNName));
        EXPECT_EQ(fieldText(clients.Entries[index].LoginTimeText).size(), 27u);
    }
    // Two sessions under one account would collapse into a single key. The size is checked before
    // the lookup below, because operator[] would add a missing "ADMIN" and hide its absence from
    // the count.
    ASSERT_EQ(qnByAccount.size(), 2u);
    EXPECT_EQ(qnByAccount["ADMIN"], "QN1");
    // "HGAdmin" sorts after "ADMIN", so the last key of the map is the administration session
    // whatever follows the prefix.
    EXPECT_TRUE(qnByAccount.rbegin()->first.starts_with("HGAdmin")) << "the administration session is renamed";
}

TEST_F(AdministrationTest, NoAdministrationHostRefusesLoopback)
{
    // Written before the start, so that the server already runs with this host list when the
    // client connects.
    registry->writeString(serverKey(), AdminHostsValue, "");
    startServer();
    auto client = connect();
    ASSERT_TRUE(client);
    // Drops the lines of the start, so that the counts at the end cover just the requests below.
    log.clear();
    for (uint8_t type : {MT_ADMCONFIG, MT_ADMSTATS, MT_ADMENTRY}) {
        // A different tag for each type ties every refusal to its own request; a status that
        // carried the tag of an earlier request would fail.
        client->sendAdminRequest(type, 40 + type);
        const auto record = client->receiveRecord();
        ASSERT_TRUE(record);
        EXPECT_EQ(readHeader(*record).MsgType, MT_STATUS);
        EXPECT_EQ(readHeader(*record).FormId, 40 + type);
        EXPECT_EQ(+readRecord<TStatusRec>(*record).Code, SC_NOT_AUTHORISED);
    }
    // A refusal does not end the session: another kind of request still gets its answer. Reading
    // that answer also leaves the queue empty for the silence check that follows.
    client->sendCallHome(9, 1);
    ASSERT_TRUE(client->receiveRecord());
    // The refused configuration request must not have enrolled this session for the log lines.
    server->adminLogSink().sendToAdminSessions(LogColor::Red, "not for this session");
    EXPECT_FALSE(client->receiveRecord(Quiet).has_value());

    // Three requests were refused, but the session leaves one red line and one event, not three.
    size_t refusals = 0;
    for (const std::string& text : log.texts(LogColor::Red))
        refusals += text.find("Administration request refused") != std::string::npos;
    EXPECT_EQ(refusals, 1u);
    size_t events = 0;
    for (const auto& event : log.events())
        events += event.second.find("Administration request refused") != std::string::npos;
    EXPECT_EQ(events, 1u);
}

TEST_F(AdministrationTest, ConfigurationRequestWaitsOutAnUpdate)
{
    startServer();
    auto admin = connect();
    ASSERT_TRUE(admin);
    ServerFlags.set(SF_CONFIGUPDATE); // as while another session's update is applied
    admin->sendAdminRequest(MT_ADMCONFIG, 0);
    // EXPECT rather than ASSERT, so that a failure here still reaches the line that clears the
    // flag.
    EXPECT_FALSE(admin->receiveReply(Quiet).has_value());
    ServerFlags.clear(SF_CONFIGUPDATE);
    // The request is not sent again; this reply answers the one that was held back.
    const auto reply = admin->receiveReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, MT_ADMCONFIG);
}

// QN1 with a running console COM1, QN2 with COM3; the update changes QN1, adds COM2 and leaves QN2 out.
class AdminUpdateTest : public ServerHarness
{
protected:
    // Lays out devices and settings without starting the server, so that the test starts it with
    // everything in place.
    void SetUp() override
    {
        ServerHarness::SetUp();
        // The server looks for its devices in one folder, so the other two consoles are linked
        // into the first one's under the names the settings use.
        std::filesystem::create_symlink(console2.peer().slavePath(), std::filesystem::path(console1.folder()) / "COM2");
        std::filesystem::create_symlink(console3.peer().slavePath(), std::filesystem::path(console1.folder()) / "COM3");
        registry->writeString(serverKey(), "PortDeviceDir", console1.folder());
        logFolder = home() / "portlogs";
        std::filesystem::create_directories(logFolder);
        registry->writeString(serverKey(), "PortLogDir", logFolder.string());
        // The update below never mentions this value; it is here to show that a rewritten entry
        // keeps it.
        registry->writeString(serverKey("QNList\\QN1"), "DBNScript", "MYDBN");
        registry->writeString(serverKey("QNList\\QN1\\SerialPorts"), "COM1", "Console 1,9600");
        const std::string qn2 = serverKey("QNList\\QN2");
        registry->writeString(qn2, "DNSName", "127.0.0.1");
        registry->writeString(qn2, "DAZEVPort", "1201");
        registry->writeString(qn2, "Account", "MONITOR");
        registry->writeString(qn2, "Password", "monpw");
        registry->writeString(qn2, "ReconnectInterval", "0");
        registry->writeString(qn2 + "\\SerialPorts", "COM3", "Console 3,9600");
    }

    // Gives null while the port is not configured or its thread does not exist, which lets callers
    // poll it. The result owns a share of the thread object and keeps it alive after the thread
    // has ended.
    std::shared_ptr<TSPThread> port(const std::string& wanted) const
    {
        std::shared_ptr<TSPThread> found;
        SPParmsList().forEach([&](const std::string& name, TSPParms& parms) {
            if (name == wanted && !found)
                found = parms.Thread.lock();
        });
        return found;
    }
    // An empty result can mean no ports or no answer.
    std::vector<std::string> listedPorts(ConsoleTestClient& client)
    {
        client.send(buildPortListRequest(90));
        const auto record = client.receiveRecord();
        std::vector<std::string> descriptions;
        if (!record)
            return descriptions;
        const auto list = readRecord<TCommListRec>(*record);
        // Bounded by the array as well as by the received count, so a wrong count cannot read past
        // the entries.
        for (uint32_t i = 0; i < list.Count && i < COMMLIST_MAX_ENTRIES; ++i)
            descriptions.emplace_back(fieldText(list.Entries[i].Description));
        return descriptions;
    }
    // ASSERT needs a function that returns void. A failure leaves just this helper, and the
    // calling test carries on.
    void update(ConsoleTestClient& admin, const AdminConfig& config) { ASSERT_EQ(admin.sendConfigUpdate(config), 0); }

    LinkedConsole console1{"COM1"};
    LinkedConsole console2{"COM2x"};
    LinkedConsole console3{"COM3x"};
    std::filesystem::path logFolder;
};

TEST_F(AdminUpdateTest, RoundTrip)
{
    startServer();
    ASSERT_TRUE(signedOn({"QN1", "QN2"}));
    ASSERT_TRUE(waitUntil([&] { return port("COM1") && port("COM3"); }));
    // Held for later: com1 to prove that the same thread object still serves the port, com3 to
    // read its flags once its storage manager is gone.
    const auto com1 = port("COM1");
    const auto com3 = port("COM3");
    auto admin = connect();
    ASSERT_TRUE(admin);

    auto config = readConfig(*admin);
    ASSERT_TRUE(config);
    ASSERT_EQ(config->entries.size(), 2u);
    AdminQNEntry qn1 = config->entries[0];
    ASSERT_EQ(fieldText(qn1.qn.Name), "QN1");
    ASSERT_EQ(qn1.ports.size(), 1u);
    qn1.qn.MaxQDSessions = 9;
    qn1.qn.Command = QNCM_UPDATE;
    qn1.ports[0].Logged = 1;
    qn1.ports[0].Baud = 19200;
    TAdminPortRec added{};
    setFieldText(added.PortName, "COM2");
    setFieldText(added.Description, "Console 2");
    added.Baud = 9600;
    qn1.ports.push_back(added);
    // The update carries the complete list, so sending QN1 alone is what removes QN2.
    config->entries = {qn1};

    // The log file is named after the port's description and storage manager, not after COM1.
    const std::string logFile = portLogFileName(folderWithSeparator(logFolder.string()), "Console 1", "QN1");
    std::ofstream(logFile).close();
    update(*admin, *config);

    ASSERT_TRUE(waitUntil([&] { return log.hasText("Signaling Arkelon QN1 to re-read the registry."); }));
    auto qn1Thread = context->QNThreadList.findByName("QN1");
    ASSERT_TRUE(qn1Thread);
    // The log line announces only the signal; the thread rereads the registry in its own time, so
    // the new limit is polled.
    EXPECT_TRUE(waitUntil([&] { return qn1Thread->qdDefinition().MaxQDSessions == 9; }));
    EXPECT_EQ(registry->subkeyNames(serverKey("QNList")), std::vector<std::string>{"QN1"});
    EXPECT_EQ(registry->readString(serverKey("QNList\\QN1"), "DBNScript").valueOr(""), "MYDBN");
    // Baud 19200 and Logged 1 from the record become the second and third parts of the stored
    // text.
    EXPECT_EQ(registry->readString(serverKey("QNList\\QN1\\SerialPorts"), "COM1").valueOr(""),
              "Console 1,19200,logged");

    // The running port is logged at once and keeps its line; the new port runs and is listed.
    ASSERT_TRUE(console1.peer().write("LOGGED LINE\r\n"));
    EXPECT_TRUE(waitUntil([&] {
        // Opened afresh at each poll, so that text written since the last look is seen.
        std::ifstream in(logFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str().find("LOGGED LINE") != std::string::npos;
    }));
    EXPECT_EQ(port("COM1"), com1) << "the running port is not restarted";
    EXPECT_TRUE(waitUntil([&] { return port("COM2") != nullptr; }));
    auto user = signedOnClient();
    ASSERT_TRUE(user);
    const auto ports = listedPorts(*user);
    EXPECT_NE(std::find(ports.begin(), ports.end(), "Console 2"), ports.end());

    // QN2 is no longer defined: its thread ends, and its console with it.
    EXPECT_TRUE(waitUntil([&] { return log.hasText("Disconnecting from Arkelon QN2 (127.0.0.1)"); }));
    EXPECT_TRUE(waitUntil([&] { return !context->QNThreadList.findByName("QN2"); }));
    EXPECT_TRUE(waitUntil([&] { return (com3->Flags.load() & SPF_RUNNING) == 0; }));

    // Stopped, then started again: the new thread signs on with the stored password.
    config = readConfig(*admin);
    ASSERT_TRUE(config);
    ASSERT_EQ(config->entries.size(), 1u);
    config->entries[0].qn.Command = QNCM_STOPQN;
    update(*admin, *config);
    // The old thread must have left the list before the start is requested, or the two could
    // overlap. The entry itself stays in the configuration, so a stopped storage manager remains
    // defined.
    ASSERT_TRUE(waitUntil([&] { return !context->QNThreadList.findByName("QN1"); }));
    config->entries[0].qn.Command = QNCM_STARTQN;
    update(*admin, *config);
    EXPECT_TRUE(waitUntil([&] { return log.hasText("Attempting to start connection to Arkelon QN1"); }));
    EXPECT_TRUE(signedOn({"QN1"}));
}

} // namespace
} // namespace hgserver::testing
