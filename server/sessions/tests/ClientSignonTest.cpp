// Sign-on, sign-off and the storage-manager list of a client session.
#include "SessionFixture.h"

#include "server/core/SerialPortList.h"

using namespace hgserver;
using namespace hgserver::testing;

namespace {

// Hands built request records to a client session, then checks the records it sends back, the
// lines it logs and the calls that reach the fake storage-manager library. A table varies account,
// password, storage-manager name and link state for a single sign-on; the tests after it cover
// repeated, short and viewer sign-ons, sign-off and the storage-manager list. They share the
// fixture's session, library, network and log, so conditions are set before the request is handed
// over and results are read afterwards.
struct SignonCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold letters,
    // digits and underscores only.
    const char* name;
    const char* account;
    const char* password;
    const char* qnName;
    bool qnConnected;
    int32_t forcedStatus; // what LQNCON answers regardless of the account (0: the account decides)
    uint8_t expectedResult;
    const char* expectedLine; // a line the log must hold ("" for none)
    // Independent of the result: with the storage manager down the client is refused and yet stays
    // attached.
    bool expectAttached;
};

class SignonTable : public SessionTest, public ::testing::WithParamInterface<SignonCase>
{
};

TEST_P(SignonTable, AnswersAsTheStorageManagerAndTheDefinitionSay)
{
    const SignonCase& c = GetParam();
    if (!c.qnConnected)
        qn1->clearFlags(QNF_CONNECTED);
    qn->setSignonStatus(c.forcedStatus);
    signOn(c.account, c.password, c.qnName);

    const auto records = sent();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), sizeof(TSignonRec));
    const auto reply = readRecord<TSignonRec>(records[0]);
    EXPECT_EQ(+(reply.Header.MsgType), MT_SIGNON);
    EXPECT_EQ(+(reply.Header.Sequence), 0);
    EXPECT_EQ(+(reply.Op), c.expectedResult);
    EXPECT_EQ(fieldText(reply.Account), c.account); // the request comes back
    if (*c.expectedLine != '\0') {
        EXPECT_TRUE(log.hasText(std::string("CL7: ") + c.expectedLine)) << c.expectedLine;
    }
    EXPECT_EQ(session->attachedQN() != nullptr, c.expectAttached);
    // A viewer signs on with an empty account: the answer is SIGNON_OK and the session is
    // attached, but the signed-on flag stays off.
    EXPECT_EQ(session->hasFlags(CF_SIGNEDON), c.expectedResult == SIGNON_OK && *c.account != '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignonTable,
    ::testing::Values(
        SignonCase{"signed_on", "ADMIN", "secret", "QN1", true, 0, SIGNON_OK, "", true},
        SignonCase{"name_without_case", "ADMIN", "secret", "qn1", true, 0, SIGNON_OK, "", true},
        SignonCase{"wrong_password", "ADMIN", "wrong", "QN1", true, 0, SIGNON_REJECTED,
                   "Invalid ACCOUNT or PASSWORD specified for signon to QN1.", false},
        SignonCase{"unknown_storage_manager", "ADMIN", "secret", "QN9", true, 0, SIGNON_REJECTED,
                   "Could not locate Arkelon 'QN9' for signon.", false},
        SignonCase{"storage_manager_down", "ADMIN", "secret", "QN1", false, 0, SIGNON_REJECTED,
                   "Allowing client a connection to Arkelon 'QN1', even though it is not available.", true},
        SignonCase{"link_lost", "ADMIN", "secret", "QN1", true, LQNRC_NOT_COMPLETED, SIGNON_QNDOWN,
                   "The Arkelon QN1 appears inactive.", false},
        SignonCase{"configuration_error", "ADMIN", "secret", "QN1", true, LQNRC_CONFIG_ERROR, SIGNON_REJECTED,
                   "Invalid entries found in the QUORVANE.INI file.  Please contact Quorvane customer support.", false},
        SignonCase{"viewer", "", "", "QN1", true, 0, SIGNON_OK, "ZELMON Client Arkelon is QN1", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, SignonKeepsTheAccountAndCountsTheSession)
{
    signOn();
    EXPECT_EQ(session->account(), "ADMIN");
    EXPECT_EQ(qn1->SessionCount.load(), 1);
    EXPECT_EQ(qn->count("CON ADMIN QN1"), 1u);
}

TEST_F(SessionTest, LostLinkAtSignonRunsTheDisconnectProcessingOnce)
{
    // The forced status overrides the valid account, and its number turns up in the log line as
    // 2818.
    qn->setSignonStatus(LQNRC_SESSION_ENDED);
    signOn();
    EXPECT_EQ(qn1->disconnects.load(), 1);
    EXPECT_TRUE(log.has(LogColor::Red, "CL7: QNConnect Failed, return code 2818"));
}

TEST_F(SessionTest, ViewerGetsPushesWithoutASessionOfItsOwn)
{
    // Both countdowns start at 4, so the zeros checked below must come from the sign-on.
    qn1->MonitorCountdown.store(4);
    qn1->DevStatsCountdown.store(4);
    signOn("", "", "QN1");
    EXPECT_EQ(session->account(), "ZELMON");
    EXPECT_TRUE(session->hasFlags(CF_PUSHES));
    EXPECT_EQ(qn->count("CON"), 0u);
    EXPECT_EQ(qn1->MonitorCountdown.load(), 0);
    EXPECT_EQ(qn1->DevStatsCountdown.load(), 0);
    // A wait of 0 ms just polls: the sign-on must already have set the event.
    EXPECT_TRUE(qn1->TimerEvent->wait(std::chrono::milliseconds(0)));
}

TEST_F(SessionTest, SecondSignonSignsTheFirstSessionOffFirst)
{
    signOn();
    signOn();
    // The order matters: the DIS between the two CON calls is what keeps the open sessions and the
    // session count at 1.
    EXPECT_EQ(qn->calls(), (std::vector<std::string>{"CON ADMIN QN1", "DIS", "CON ADMIN QN1"}));
    EXPECT_EQ(qn->openSessions(), 1);
    EXPECT_EQ(qn1->SessionCount.load(), 1);
}

TEST_F(SessionTest, ShortSignonIsReadZeroFilledAndAnsweredWithItsOwnLength)
{
    // 51 bytes: the account, password and Op are there, the storage-manager name is not.
    auto request = buildSignonRequest(3, "ADMIN", "secret", SO_SIGNON, "QN1");
    request.resize(51);
    handle(request);
    const auto records = sent();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].size(), 51u);
    // Byte 50 is the last of the 51 and carried the Op in the request; the reply returns the
    // result in its place.
    EXPECT_EQ(std::to_integer<uint8_t>(records[0][50]), SIGNON_REJECTED);
    EXPECT_TRUE(log.hasText("CL7: Could not locate Arkelon '' for signon."));
}

TEST_F(SessionTest, SignoffEndsTheSessionWithoutAReply)
{
    signOn();
    // Drops the sign-on reply, so that the empty check below speaks of the sign-off alone.
    net->clear();
    handle(buildSignonRequest(2, {}, {}, SO_SIGNOFF, {}));
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(session->StopEvent->wait(std::chrono::milliseconds(0)));
}

TEST_F(SessionTest, StorageManagerListNamesEveryThreadAndBlanksAStoppingOne)
{
    auto stopping = std::make_shared<FakeQNThread>("QN2");
    stopping->setFlags(QNF_STOPPING);
    context->QNThreadList.add(stopping);
    qn1->clearFlags(QNF_CONNECTED);
    handle(buildQNListRequest(44, 99));

    EXPECT_EQ(session->ClientLevel.load(), 1); // above the server's level: counted as level 1
    const auto records = sent();
    ASSERT_EQ(records.size(), 1u);
    // A fixed part of 32 bytes plus 15 bytes for each of the two entries, 62 in all: the record
    // ends with the last entry in use.
    ASSERT_EQ(records[0].size(), 32u + 2 * 15);
    const auto list = readRecord<TQNListRec>(records[0]);
    EXPECT_EQ(+(list.Header.FormId), 44);
    EXPECT_EQ(+(list.ServerLevel), SERVER_IFACE_LEVEL);
    EXPECT_EQ(+(list.Count), 2);
    EXPECT_EQ(fieldText(list.Entries[0].Name), "QN1");
    EXPECT_EQ(+(list.Entries[0].Up), 0);
    // The stopping thread keeps its place in the list and is included in Count, but its name is
    // blank. QN1, which merely lost its connection, keeps its name with Up at 0.
    EXPECT_EQ(fieldText(list.Entries[1].Name), "");
    EXPECT_EQ(+(list.Entries[1].Up), 0);
}

TEST_F(SessionTest, ShortListRequestIsLevelZero)
{
    handle(buildQNListRequest(1, std::nullopt));
    EXPECT_EQ(session->ClientLevel.load(), 0);
    const auto list = readRecord<TQNListRec>(sent().at(0));
    EXPECT_EQ(+(list.Count), 1);
    EXPECT_EQ(+(list.Entries[0].Up), 1);
}

} // namespace
