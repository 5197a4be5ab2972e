// The session's chat, port-list and attach requests and who may reach the serial consoles, on a session with no
// thread: the chat pseudo-port is listed as the server lists it, and no port thread runs (the serial consoles
// themselves are tested through the whole server in SerialConsoleTest).
#include "SessionFixture.h"
#include "server/core/RegistryValues.h"
#include "server/core/SerialPortList.h"
#include "server/sessions/PortRequestRecords.h"
#include "server/sessions/TWaitThread.h"

#include <cstring>

namespace hgserver::testing {
namespace {

int32_t int32At(const std::vector<std::byte>& record, size_t offset)
{
    int32_t value = 0;
    if (record.size() >= offset + 4)
        std::memcpy(&value, record.data() + offset, 4);
    return value;
}

std::string dataOf(const std::vector<std::byte>& record)
{
    return record.size() > 12 ? std::string(reinterpret_cast<const char*>(record.data()) + 12, record.size() - 12)
                              : std::string();
}

class PortRequestTest : public SessionTest
{
protected:
    static constexpr int32_t ChatHandle = 0x5A17;
    static constexpr int16_t OtherNetId = 9;

    void SetUp() override
    {
        SessionTest::SetUp();
        chat = std::make_shared<TSPParms>();
        chat->PortName = "CHAT";
        chat->Flags.store(SPF_CHAT);
        chat->PortHandle = ChatHandle;
        SPParmsList().add("CHAT", chat);
        other = TClientThread::createUnthreaded(context, OtherNetId);
        const std::string qn1Key = serverKey("QNList\\QN1");
        registry->writeString(qn1Key, "Account", "MONITOR");
        registry->writeString(qn1Key, "Password", "monpw");
    }
    void TearDown() override
    {
        SPParmsList().remove(chat.get());
        other.reset();
        SessionTest::TearDown();
    }

    void handleFor(TClientThread& who, const std::vector<std::byte>& record)
    {
        who.QueueMsg(record);
        who.ProcMsgFromClient();
    }
    std::vector<FakeNet::Record> portList()
    {
        net->clear();
        handle(buildPortListRequest(40));
        return sent();
    }
    uint8_t signOnResult()
    {
        const auto records = sent();
        return records.empty() ? 0xFF : std::to_integer<uint8_t>(records.back().at(offsetof(TSignonRec, Op)));
    }

    std::shared_ptr<TSPParms> chat;
    std::shared_ptr<TClientThread> other;
};

TEST_F(PortRequestTest, ChatTextReachesEveryMemberWindowUnderItsOwnFormId)
{
    handle(buildPortAttachRequest(21, ChatHandle, PA_ATTACH));
    handle(buildPortAttachRequest(22, ChatHandle, PA_ATTACH));
    handleFor(*other, buildPortAttachRequest(31, ChatHandle, PA_ATTACH));
    EXPECT_TRUE(sent().empty()) << "a chat attach gets no reply";

    struct Case
    {
        std::string text;
        std::string relayed;
    };
    const Case cases[] = {
        {"HELLO\r", std::string("HELLO\r\n\0", 8)},
        {"HELLO", std::string("HELLO\0", 6)},
        {"", std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relayed);
        net->clear();
        handleFor(*other, buildPortDataRequest(31, ChatHandle, c.text));
        const auto mine = net->sent(SessionNetId);
        const auto theirs = net->sent(OtherNetId);
        ASSERT_EQ(mine.size(), 2u);
        ASSERT_EQ(theirs.size(), 1u) << "the sender gets its own text as the echo";
        const std::pair<const FakeNet::Record*, uint16_t> expected[] = {
            {&mine[0], 21}, {&mine[1], 22}, {&theirs[0], 31}};
        for (const auto& [record, formId] : expected) {
            EXPECT_EQ(headerOf(*record).MsgType, MT_PORTDATA);
            EXPECT_EQ(headerOf(*record).FormId, formId);
            EXPECT_EQ(int32At(*record, 4), ChatHandle);
            EXPECT_EQ(int32At(*record, 8), static_cast<int32_t>(c.relayed.size()));
            EXPECT_EQ(dataOf(*record), c.relayed);
        }
    }
}

TEST_F(PortRequestTest, ChatDetachAndSessionEndRemoveOnlyTheirEntries)
{
    signOn();
    handle(buildPortAttachRequest(21, ChatHandle, PA_ATTACH));
    handle(buildPortAttachRequest(22, ChatHandle, PA_ATTACH));
    handleFor(*other, buildPortAttachRequest(21, ChatHandle, PA_ATTACH));
    EXPECT_EQ(int32At(portList().at(0), 8), 3);

    // A detach takes exactly that window of that session.
    handleFor(*other, buildPortAttachRequest(22, ChatHandle, PA_DETACH));
    handle(buildPortAttachRequest(22, ChatHandle, PA_DETACH));
    EXPECT_EQ(int32At(portList().at(0), 8), 2);

    // The other session's connection ends: its entries go at once, so a later connection with its NetId gets
    // nothing of the chat.
    other->releasePortsAndChat();
    EXPECT_EQ(int32At(portList().at(0), 8), 1);
    net->clear();
    handle(buildPortDataRequest(21, ChatHandle, "hi\r"));
    EXPECT_TRUE(net->sent(OtherNetId).empty());
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(PortRequestTest, PortListHoldsChatAndTheLabelPrinterWhenLabelsAreOn)
{
    signOn();
    auto records = portList();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].size(), commListLength(1));
    EXPECT_EQ(headerOf(records[0]).MsgType, MT_COMMLIST);
    EXPECT_EQ(headerOf(records[0]).FormId, 40);
    const auto list = readRecord<TCommListRec>(records[0]);
    EXPECT_EQ(uint32_t{list.Count}, 1u);
    EXPECT_EQ(fieldText(list.Entries[0].Description), "Chat");
    EXPECT_EQ(int32_t{list.Entries[0].PortHandle}, ChatHandle);

    ServerFlags.set(SF_PRINTLABELS);
    records = portList();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].size(), commListLength(2));
    const auto withLabels = readRecord<TCommListRec>(records[0]);
    EXPECT_EQ(fieldText(withLabels.Entries[1].Description), "LabelPrinter");
    EXPECT_EQ(int32_t{withLabels.Entries[1].PortHandle}, 0);
}

TEST_F(PortRequestTest, PortListOfASessionThatNeverSignedOnGetsNoReply)
{
    EXPECT_TRUE(portList().empty());
    EXPECT_TRUE(log.has(LogColor::Red, "CL7: Client request failed due to exception in QNCMPostList"));
}

TEST_F(PortRequestTest, UnknownHandlesAreRefusedOnAttachAndDroppedSilentlyForKeys)
{
    signOn();
    net->clear();
    log.clear();
    // The reply is the request at its own length with the result at 8; one too short to hold the result is
    // answered at the record's full size.
    auto shortRequest = buildPortAttachRequest(5, 0x1234, PA_ATTACH);
    shortRequest.resize(6);
    auto longRequest = buildPortAttachRequest(5, 0x1234, PA_ATTACH);
    for (const char extra : std::string_view("tail"))
        longRequest.push_back(std::byte(extra));
    struct Case
    {
        const char* what;
        std::vector<std::byte> request;
        std::vector<std::byte> reply;
    };
    auto answered = [](std::vector<std::byte> request) {
        request.resize(std::max(request.size(), sizeof(TPortAttachRec)));
        request[8] = std::byte{PA_REFUSED};
        return request;
    };
    const Case cases[] = {
        {"attach", buildPortAttachRequest(5, 0x1234, PA_ATTACH), answered(buildPortAttachRequest(5, 0x1234, 0))},
        {"detach", buildPortAttachRequest(5, 0, PA_DETACH), answered(buildPortAttachRequest(5, 0, 0))},
        {"short", shortRequest, answered(buildPortAttachRequest(5, 0x1234, 0))},
        {"long", longRequest, answered(longRequest)},
    };
    for (const Case& c : cases) {
        net->clear();
        handle(c.request);
        const auto records = sent();
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0], c.reply) << c.what;
    }
    EXPECT_TRUE(log.has(LogColor::Red, "CL7: No serial ports exist for request from client 7"));

    net->clear();
    log.clear();
    handle(buildPortDataRequest(5, 0x1234, "keys"));
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(log.lines().empty());
}

// Who may attach to the serial consoles: a sign-on the storage manager accepted, or while it is down one that
// matches a credential it accepted before or the definition's own account; never a viewer.
TEST_F(PortRequestTest, ConsoleAccessFollowsAProvedLogin)
{
    signOn("STRANGER", "x");
    EXPECT_FALSE(session->hasFlags(CF_PORTACCESS)) << "an account the storage manager refused";

    signOn("", "");
    EXPECT_EQ(signOnResult(), SIGNON_OK);
    EXPECT_FALSE(session->hasFlags(CF_PORTACCESS)) << "a viewer";

    signOn("ADMIN", "secret");
    EXPECT_EQ(signOnResult(), SIGNON_OK);
    EXPECT_TRUE(session->hasFlags(CF_PORTACCESS));

    qn1->ProcQNDisconnect();
    struct Case
    {
        std::string account;
        std::string password;
        bool access;
    };
    const Case down[] = {
        {"ADMIN", "secret", true},   // accepted by the storage manager before
        {"MONITOR", "monpw", true},  // the definition's own account
        {"ADMIN", "wrong", false},   // a known account with another password
        {"MONITOR", "MONPW", false}, // passwords are compared exactly
        {"NOBODY", "secret", false}, {"", "", false},
    };
    for (const Case& c : down) {
        SCOPED_TRACE(c.account + "/" + c.password);
        net->clear();
        signOn(c.account, c.password);
        EXPECT_EQ(signOnResult(), SIGNON_REJECTED)
            << "the sign-on is still answered as for a storage manager that is down";
        EXPECT_EQ(session->hasFlags(CF_PORTACCESS), c.access);
    }
}

TEST_F(PortRequestTest, ShutdownEmptiesTheChat)
{
    handle(buildPortAttachRequest(21, ChatHandle, PA_ATTACH));
    handleFor(*other, buildPortAttachRequest(31, ChatHandle, PA_ATTACH));
    ASSERT_EQ(context->ChatClientList.size(), 2u);

    // The member sessions have not ended (they would leave the chat then): the shutdown empties it all the same.
    TWaitThread::StopAllThreads(*context);
    EXPECT_EQ(context->ChatClientList.size(), 0u);
    net->clear();
    handleFor(*other, buildPortDataRequest(31, ChatHandle, "HELLO\r"));
    EXPECT_TRUE(net->sent(SessionNetId).empty());
    EXPECT_TRUE(net->sent(OtherNetId).empty());
}

} // namespace
} // namespace hgserver::testing
