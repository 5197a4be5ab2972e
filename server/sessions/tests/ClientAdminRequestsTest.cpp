// The administration requests of one session, driven without a thread or a network: who may send them, and what
// the configuration, statistics, client list and call-home replies hold.
#include "SessionFixture.h"

#include "server/core/AdminAccess.h"
#include "server/core/AdminRecords.h"
#include "server/core/CallHomeSettings.h"
#include "server/core/DefaultConfig.h"
#include "server/core/QNDefinition.h"
#include "server/core/RegistryValues.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerSettings.h"

#include <gtest/gtest.h>

namespace hgserver::testing {
namespace {

// Addresses here are numbers with the first octet in the highest byte, so 0x7F000001 is 127.0.0.1.
constexpr uint32_t Loopback = 0x7F000001;
constexpr uint32_t Remote = 0x0A010203;  // 10.1.2.3
constexpr uint32_t Arrival = 0x0A000001; // 10.0.0.1

// Tests write AdminHosts or AdminAccounts to the registry first and then call reconnect, because
// the rules are read there; a value written afterwards has no effect on them until the next
// reconnect.
class AdminRequestsTest : public SessionTest
{
protected:
    //! A new session whose connection comes from peer and arrived on local, under the stored access rules.
    void reconnect(uint32_t peer, uint32_t local = Arrival)
    {
        // The addresses are in place before the session exists, so it finds them whenever it asks
        // where its connection comes from.
        net->setAddresses(peer, local);
        context->identity.setStart(std::time(nullptr), home().string());
        context->adminAccess.load(*registry);
        // The new session replaces the old one under the same NetId, so a grant that an earlier
        // session obtained does not carry over. The log is not cleared here, and its lines add up
        // across reconnects.
        session = TClientThread::createUnthreaded(context, SessionNetId);
        net->clear();
    }
    //! The records sent since the last clear, then clears them.
    std::vector<FakeNet::Record> take()
    {
        auto records = sent();
        net->clear();
        return records;
    }
    // Filters without clearing, unlike take: a second call sees the same records again, and
    // records of other types sent in between do not disturb the count.
    std::vector<FakeNet::Record> of(uint8_t type)
    {
        std::vector<FakeNet::Record> matching;
        for (auto& record : sent())
            if (headerOf(record).MsgType == type)
                matching.push_back(record);
        return matching;
    }
    // Writes a definition to the registry without starting a thread for it. Ports are named ttyS0,
    // ttyS1 and so on, each with a value such as "Console 0,9600,logged": description, baud rate
    // and logging.
    void defineQN(const std::string& name, int ports, bool withAccount = true)
    {
        const std::string key = serverKey("QNList\\" + name);
        registry->writeString(key, "DNSName", "host-" + name);
        registry->writeString(key, "DAZEVPort", "1200");
        if (withAccount)
            registry->writeString(key, "Account", "MONITOR");
        // Both passwords are written even when the account is left out, so that every definition
        // has something the configuration reply must leave blank.
        registry->writeString(key, "Password", "monpw");
        registry->writeString(key + "\\ActLog", "Password", "alogpw");
        for (int port = 0; port < ports; ++port)
            registry->writeString(key + "\\SerialPorts", "ttyS" + std::to_string(port),
                                  "Console " + std::to_string(port) + ",9600,logged");
    }
};

TEST(AdminAccessRules, HostsAndAccountsAsListed)
{
    RecordingLog log;
    // Parsing reports a bad entry through the installed logger, so the recording one must be in
    // place first. It is a local object, hence the previous logger is put back before the test
    // ends.
    ServerLog* previous = installLogger(&log);
    struct Case
    {
        const char* hosts;
        uint32_t peer;
        uint32_t local;
        bool allowed;
    };
    // The entries are trimmed and "local" matches in any letter case. An entry that is no address
    // is skipped without spoiling the others: "not-an-address,LOCAL" still admits loopback.
    const Case cases[] = {
        {"local", Loopback, Arrival, true},   // loopback
        {"local", 0x7F0000FE, Arrival, true}, // anywhere in 127/8
        {"local", Arrival, Arrival, true},    // the address the connection arrived on
        {"local", Remote, Arrival, false},    // another host
        {"10.1.2.3", Remote, Arrival, true},  // listed
        {" 10.9.9.9 , 10.1.2.3 ", Remote, Arrival, true},
        {"10.9.9.9", Remote, Arrival, false},   // unlisted
        {"10.9.9.9", Loopback, Arrival, false}, // loopback only with "local"
        {"", Loopback, Arrival, false},         // empty admits no one
        {"not-an-address,LOCAL", Loopback, Arrival, true},
    };
    for (const Case& test : cases) {
        const AdminAccessRules rules = parseAdminAccess(test.hosts, "");
        EXPECT_EQ(isAdminHost(rules, test.peer, test.local), test.allowed) << "'" << test.hosts << "'";
    }
    // Ten lists are parsed and one of them has a bad entry, so a second yellow line would mean
    // that an empty list or a plain refusal is logged too.
    EXPECT_EQ(log.texts(LogColor::Yellow).size(), 1u) << "the bad entry is logged once";

    // Names are trimmed and compared as a whole without regard to case: "ops" admits "Ops" but not
    // "OPERATOR". An empty name, which is what a viewer signs on with, matches nothing, and an
    // empty list admits nobody.
    const AdminAccessRules rules = parseAdminAccess("local", "Admin, ops ");
    EXPECT_TRUE(isAdminAccount(rules, "ADMIN"));
    EXPECT_TRUE(isAdminAccount(rules, "Ops"));
    EXPECT_FALSE(isAdminAccount(rules, "OPERATOR"));
    EXPECT_FALSE(isAdminAccount(rules, ""));
    EXPECT_FALSE(isAdminAccount(parseAdminAccess("local", ""), "ADMIN"));
    installLogger(previous);
}

TEST(AdminRecordTexts, LoginTimeAndUpTime)
{
    struct Case
    {
        int hour;
        int minute;
        const char* text;
    };
    // The hour is shown on a 12-hour clock: 0 becomes 12 AM, 12 stays 12 PM and 14 becomes 02 PM.
    const Case cases[] = {
        {0, 10, "Wed Jan 02 12:10:00 1980 AM"},
        {12, 30, "Wed Jan 02 12:30:00 1980 PM"},
        {14, 3, "Wed Jan 02 02:03:00 1980 PM"},
        {11, 59, "Wed Jan 02 11:59:00 1980 AM"},
    };
    for (const Case& test : cases) {
        std::tm local{};
        // tm_year counts from 1900, so 80 gives 1980. The weekday is set by hand because nothing
        // here normalises the structure.
        local.tm_year = 80;
        local.tm_mon = 0;
        local.tm_mday = 2;
        local.tm_wday = 3;
        local.tm_hour = test.hour;
        local.tm_min = test.minute;
        EXPECT_EQ(loginTimeText(local), test.text);
        EXPECT_EQ(loginTimeText(local).size(), 27u);
    }
    // The sum is 93784 seconds. Units keep their plural even for one, and a negative time has a
    // text of its own.
    EXPECT_EQ(upTimeText(86400 + 2 * 3600 + 3 * 60 + 4), "1 days, 2 hours, 3 minutes, 4 seconds");
    EXPECT_EQ(upTimeText(0), "0 days, 0 hours, 0 minutes, 0 seconds");
    EXPECT_EQ(upTimeText(-1), "invalid");
}

TEST_F(AdminRequestsTest, RemotePeerGetsOnlyTheRefusal)
{
    reconnect(Remote);
    // Each request has a different FormId, so that the check below proves that the refusal echoes
    // the one it answers.
    const std::vector<std::vector<std::byte>> requests = {
        buildAdminHeaderRequest(MT_ADMCONFIG, 11),
        buildAdminHeaderRequest(MT_ADMUPDATE, RESTORE_BACKUP1_FORMID),
        buildAdminHeaderRequest(MT_ADMSTATS, 13),
        buildAdminHeaderRequest(MT_ADMENTRY, 14),
        buildCallHomeRequest(15, 1),
    };
    for (const auto& request : requests) {
        handle(request);
        const auto records = take();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(headerOf(records[0]).MsgType, MT_STATUS);
        EXPECT_EQ(headerOf(records[0]).FormId, readHeader(request).FormId);
        // The + turns the record's field into a plain value; EXPECT_EQ takes its arguments by
        // reference, which a field of a packed record may not allow.
        EXPECT_EQ(+readRecord<TStatusRec>(records[0]).Code, SC_NOT_AUTHORISED);
        EXPECT_EQ(statusText(records[0]), SC_NOT_AUTHORISED_TEXT);
    }
    // A refused request must leave the session as it was: an accepted configuration request would
    // have set CF_ADMIN and renamed the account.
    EXPECT_FALSE(session->hasFlags(CF_ADMIN));
    EXPECT_EQ(session->account(), LoggingOnAccount);
    // Five requests were refused, yet there is one log line and one event, which names the peer's
    // address. A client that keeps asking does not fill the log.
    EXPECT_EQ(log.texts(LogColor::Red).size(), 1u) << "only the first refusal is logged";
    ASSERT_EQ(log.events().size(), 1u);
    EXPECT_NE(log.events()[0].second.find("10.1.2.3"), std::string::npos);
}

// This test leaves out reconnect on purpose, since that would load the rules. In their initial
// state they must refuse even loopback.
TEST_F(AdminRequestsTest, NoOneMayAdministerBeforeTheRulesAreRead)
{
    // The fixture's session: loopback, but the server has not read AdminHosts yet.
    handle(buildAdminHeaderRequest(MT_ADMSTATS, 4));
    const auto records = take();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(+readRecord<TStatusRec>(records[0]).Code, SC_NOT_AUTHORISED);
}

TEST_F(AdminRequestsTest, EmptyAdminHostsRefusesLoopback)
{
    // An empty value is not the same as a missing one: empty admits nobody, while a missing value
    // is read as "local", as the next test shows.
    registry->writeString(serverKey(), AdminHostsValue, "");
    reconnect(Loopback, Loopback);
    handle(buildAdminHeaderRequest(MT_ADMCONFIG, 0));
    const auto records = take();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(+readRecord<TStatusRec>(records[0]).Code, SC_NOT_AUTHORISED);
}

TEST_F(AdminRequestsTest, MissingAdminHostsReadsAsLocalAndIsWritten)
{
    reconnect(Loopback, Loopback);
    // Loading the rules also writes the default back, so the setting can be seen and edited in the
    // registry afterwards.
    EXPECT_EQ(registry->readString(serverKey(), AdminHostsValue).valueOr(""), "local");
    handle(buildAdminHeaderRequest(MT_ADMSTATS, 3));
    ASSERT_EQ(of(MT_ADMSTATS).size(), 1u);
}

TEST_F(AdminRequestsTest, OnlyAnAcceptedSignonWithAnAdminAccountAuthorises)
{
    // AdminHosts is left out and so reads as "local", which does not cover the remote peer used
    // below. Whatever is granted here therefore comes from the account alone.
    registry->writeString(serverKey(), AdminAccountsValue, "admin,ops");
    qn->addAccount("ADMIN", "secret");
    qn->addAccount("OTHER", "pw");

    struct Case
    {
        const char* name;
        std::function<void()> signOn;
        bool authorised;
    };
    const Case cases[] = {
        {"listed account accepted", [&] { signOn("admin", "secret"); }, true},
        {"viewer", [&] { signOn("", ""); }, false},
        {"listed account refused", [&] { signOn("ADMIN", "wrong"); }, false},
        {"unlisted account accepted", [&] { signOn("OTHER", "pw"); }, false},
        {"storage manager down",
         [&] {
             // The flag is cleared just for this sign-on and set again, because the sign-on after
             // the loop needs a connected storage manager.
             qn1->clearFlags(QNF_CONNECTED);
             signOn("ADMIN", "secret");
             qn1->setFlags(QNF_CONNECTED);
         },
         false},
    };
    for (const Case& test : cases) {
        // Each case gets a new session, since a grant lasts as long as its session and would make
        // the following cases pass.
        reconnect(Remote);
        test.signOn();
        net->clear();
        handle(buildAdminHeaderRequest(MT_ADMSTATS, 9));
        const auto records = take();
        ASSERT_EQ(records.size(), 1u) << test.name;
        EXPECT_EQ(headerOf(records[0]).MsgType, test.authorised ? MT_ADMSTATS : MT_STATUS) << test.name;
    }

    // The grant is kept: the configuration request's rename and a lost storage manager do not clear it.
    reconnect(Remote);
    // The configuration request gives the session the name "HGAdmin" plus its NetId, which is not
    // in AdminAccounts. The statistics request still succeeds, so the grant must be remembered
    // rather than looked up again by name.
    signOn("ADMIN", "secret");
    handle(buildAdminHeaderRequest(MT_ADMCONFIG, 0));
    qn1->ProcQNDisconnect();
    net->clear();
    handle(buildAdminHeaderRequest(MT_ADMSTATS, 9));
    ASSERT_EQ(of(MT_ADMSTATS).size(), 1u);
}

TEST_F(AdminRequestsTest, ConfigurationReplyHoldsNoPasswords)
{
    // QN1 has a thread object in the fixture and QN2 has none, so the reply must combine live
    // state with registry values. The definition whose name starts with '*' is left out, which
    // makes the count 2.
    defineQN("QN1", 3);
    defineQN("QN2", 0, false); // invalid without an account, and without a thread
    registry->writeString(serverKey("QNList\\*OFF"), "DNSName", "disabled");
    // These are set on the live object and not in the registry; finding them in the reply shows
    // where release and flags come from.
    qn1->Release.store(4);
    qn1->setFlags(QNF_ALOGUP);
    reconnect(Loopback, Loopback);
    handle(buildAdminHeaderRequest(MT_ADMCONFIG, 0));

    const auto replies = of(MT_ADMCONFIG);
    ASSERT_EQ(replies.size(), 1u);
    // The length is checked as a number because a layout change shared by the builder and the
    // parser would still parse.
    ASSERT_EQ(replies[0].size(), 2186u);
    EXPECT_EQ(readHeader(replies[0]).Sequence, SERVER_IFACE_LEVEL);
    const auto config = parseAdminConfig(replies[0]);
    ASSERT_TRUE(config);
    EXPECT_EQ(+config->head.QNCount, 2);
    EXPECT_EQ(+config->head.ServerFlags, ServerFlags.value());
    EXPECT_EQ(std::string(fieldText(config->head.Backup1Date)), "File not found");
    ASSERT_EQ(config->entries.size(), 2u);

    const auto& qn1Entry = config->entries[0];
    EXPECT_EQ(std::string(fieldText(qn1Entry.qn.Name)), "QN1");
    EXPECT_EQ(+qn1Entry.qn.Release, 4);
    EXPECT_TRUE((qn1Entry.qn.Flags & QNF_CONNECTED) != 0);
    EXPECT_TRUE((qn1Entry.qn.Flags & QNF_ALOGUP) != 0);
    EXPECT_EQ(std::string(fieldText(qn1Entry.qn.Account)), "MONITOR");
    ASSERT_EQ(qn1Entry.ports.size(), 3u) << "ports without a thread are shown from the registry";
    EXPECT_EQ(std::string(fieldText(qn1Entry.ports[0].Description)), "Console 0");
    EXPECT_EQ(+qn1Entry.ports[0].PortState, 1);
    EXPECT_EQ(+qn1Entry.ports[0].Logged, 1);
    EXPECT_EQ(+qn1Entry.ports[0].Baud, 9600u);

    const auto& qn2Entry = config->entries[1];
    EXPECT_EQ(+qn2Entry.qn.Release, RELEASE_NO_THREAD);
    // The mask removes the three flags that a definition without a thread may show. Anything left,
    // such as QNF_CONNECTED, would claim a state that no thread reported.
    EXPECT_EQ(qn2Entry.qn.Flags & ~(QNF_PRIMARY | QNF_CATCHUP | QNF_SQLSUPPORT), 0u);
    EXPECT_EQ(std::string(fieldText(qn2Entry.qn.ALogPort)), "0");
    // Blank fields prove something here because defineQN stored "monpw" and "alogpw" for both
    // definitions.
    for (const auto& entry : config->entries) {
        EXPECT_EQ(fieldText(entry.qn.Password), "");
        EXPECT_EQ(fieldText(entry.qn.ALogPassword), "");
        EXPECT_EQ(fieldText(entry.qn.ALogAccount), "");
    }
    EXPECT_TRUE(session->hasFlags(CF_ADMIN));
    EXPECT_EQ(session->account(), "HGAdmin" + std::to_string(SessionNetId));
}

// Only the replies are checked: FormId 2 on a configuration request and 1 on a statistics request
// each still bring one reply of their own type.
TEST_F(AdminRequestsTest, RestartAndLogEmptyingRequestsAreAnsweredLikeThePlainOnes)
{
    reconnect(Loopback, Loopback);
    handle(buildAdminHeaderRequest(MT_ADMCONFIG, 2));
    handle(buildAdminHeaderRequest(MT_ADMSTATS, 1));
    EXPECT_EQ(of(MT_ADMCONFIG).size(), 1u);
    EXPECT_EQ(of(MT_ADMSTATS).size(), 1u);
}

TEST_F(AdminRequestsTest, StatisticsCountTheirReplies)
{
    reconnect(Loopback, Loopback);
    handle(buildAdminHeaderRequest(MT_ADMSTATS, 1));
    handle(buildAdminHeaderRequest(MT_ADMSTATS, 2));
    const auto replies = of(MT_ADMSTATS);
    ASSERT_EQ(replies.size(), 2u);
    ASSERT_EQ(replies[0].size(), 1156u);
    const auto first = readRecord<TAdminStatsRec>(replies[0]);
    const auto second = readRecord<TAdminStatsRec>(replies[1]);
    // The first reply is itself a message sent, so the second count is one higher. The difference
    // is compared because the starting value does not matter.
    EXPECT_EQ(+second.ClientMsgsSent, first.ClientMsgsSent + 1);
    EXPECT_EQ(+first.QNsUp, 1);
    EXPECT_EQ(std::string(fieldText(first.ALogVersion)), "Version Unknown");
    EXPECT_EQ(std::string(fieldText(first.Reserved)), "No longer used");
    EXPECT_TRUE(std::string(fieldText(first.BuildText)).starts_with("Build: "));
    EXPECT_TRUE(std::string(fieldText(first.UpTime)).ends_with(" seconds"));
}

TEST_F(AdminRequestsTest, DebugLineRecord)
{
    reconnect(Loopback, Loopback);
    session->HGAdminDebugMsg(LogColor::Red, std::string(20, 'x'));
    const auto records = of(MT_ADMDEBUG);
    ASSERT_EQ(records.size(), 1u);
    // The 20 characters of text leave 13 bytes for the rest of the record.
    EXPECT_EQ(records[0].size(), 33u);
    const auto line = parseAdminDebug(records[0]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->colour, LogColor::Red);
    EXPECT_EQ(line->text, std::string(20, 'x'));
}

TEST_F(AdminRequestsTest, CallHomeStoreAndRead)
{
    // The support address is set outside the session and the registry, so it outlives both and is
    // emptied again at the end of the test.
    setSupportRecipient("support@example.test");
    reconnect(Loopback, Loopback);
    CallHomeValues values;
    values.enabled = true;
    values.mailHost = "mail.example.test";
    values.mailUser = "hgserver@example.test";
    // The blank entry in the middle is dropped when storing: two addresses remain, and the support
    // address goes in front of them, which makes three.
    values.recipients = {"ops@example.test", "", "night@example.test"};
    handle(buildCallHomeRequest(1, 0, values));
    EXPECT_TRUE(sent().empty()) << "a store has no reply";
    EXPECT_TRUE(ServerFlags.isSet(SF_CALLHOME));

    const auto names = registry->valueNames(serverKey("CallHome\\Recipients"));
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "support@example.test");

    // The second argument chooses the direction: 0 stores the values and 1 reads them back.
    handle(buildCallHomeRequest(2, 1));
    const auto replies = take();
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].size(), 1290u);
    EXPECT_EQ(readHeader(replies[0]).Sequence, SERVER_IFACE_LEVEL);
    const CallHomeValues read = parseCallHome(replies[0]);
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.mailHost, "mail.example.test");
    EXPECT_EQ(read.mailUser, "hgserver@example.test");
    EXPECT_EQ(read.recipients,
              (std::vector<std::string>{"support@example.test", "ops@example.test", "night@example.test"}));

    // Enabled 2 switches the mail off; no recipients leaves only the support address.
    values.recipients.clear();
    handle(buildCallHomeRequest(3, 0, values));
    auto off = buildCallHomeRequest(3, 0, values);
    // Byte 6 is the record's enabled field. It is patched by hand because the builder takes a bool
    // and cannot express the value 2.
    off[6] = std::byte{2};
    handle(off);
    EXPECT_FALSE(ServerFlags.isSet(SF_CALLHOME));
    // A store replaces the recipient list instead of adding to it, so the two earlier addresses
    // are gone.
    EXPECT_EQ(registry->valueNames(serverKey("CallHome\\Recipients")),
              std::vector<std::string>{"support@example.test"});
    EXPECT_EQ(registry->readString(serverKey(), "CallHome").valueOr(""), "No");
    setSupportRecipient({});
}

TEST_F(AdminRequestsTest, CallHomeReadGivesAtMostEight)
{
    reconnect(Loopback, Loopback);
    for (int index = 0; index < 10; ++index)
        registry->writeString(serverKey("CallHome\\Recipients"), "r" + std::to_string(index) + "@example.test", "x");
    // The starred name must not take one of the eight places; r7 in the last place shows that r0
    // to r7 filled them.
    registry->writeString(serverKey("CallHome\\Recipients"), "*off@example.test", "x");
    handle(buildCallHomeRequest(1, 1));
    const auto replies = take();
    ASSERT_EQ(replies.size(), 1u);
    const auto record = readRecord<TAdminCallHomeRec>(replies[0]);
    EXPECT_EQ(+record.RecipientCount, 8);
    EXPECT_EQ(fieldText(record.Recipients[7]), "r7@example.test");
}

TEST_F(AdminRequestsTest, CallHomeStoreWithAControlCharacterChangesNothing)
{
    reconnect(Loopback, Loopback);
    // The old value is there so that an unchanged setting can be told from one that was emptied or
    // overwritten.
    registry->writeString(serverKey("CallHome"), "MailHost", "old.example.test");
    CallHomeValues values;
    values.mailHost = "evil.example.test\r\nRCPT TO:<x>";
    values.recipients = {"a@example.test"};
    handle(buildCallHomeRequest(1, 0, values));
    EXPECT_EQ(registry->readString(serverKey("CallHome"), "MailHost").valueOr(""), "old.example.test");
    // The recipient is valid by itself and is still not stored, so the whole request has to be
    // checked before the first value is written.
    EXPECT_FALSE(registry->keyExists(serverKey("CallHome\\Recipients")));
    EXPECT_EQ(log.texts(LogColor::Red).size(), 1u);
}

} // namespace
} // namespace hgserver::testing
