// The serial operator consoles and the chat through the whole server: the server starts the port thread of QN1's
// console, a simulated console on a pseudo-terminal plays the console, and console-protocol clients list, attach,
// detach, type and chat over the real transport.
#include "ServerHarness.h"
#include "server/core/SerialPortList.h"
#include "server/links/serial/TSPThread.h"
#include "server/links/serial/tests/SerialTestSupport.h"
#include "server/sessions/PortRequestRecords.h"

#include <cstring>

namespace hgserver::testing {
namespace {

using hgconsole::ConsoleTestClient;

// How long a client waits for a record that must not come.
constexpr auto Quiet = std::chrono::milliseconds(300);

// Copies the bytes because the offset need not be aligned for an int32_t. A record too short for
// the field gives 0: reading at offset 8 takes at least 12 bytes.
int32_t int32At(const std::vector<std::byte>& record, size_t offset)
{
    int32_t value = 0;
    if (record.size() >= offset + 4)
        std::memcpy(&value, record.data() + offset, 4);
    return value;
}

// In port records the handle is at byte 4, the length at byte 8 and the data from byte 12 on. A
// record of 12 bytes or fewer has no data and gives an empty string.
std::string dataOf(const std::vector<std::byte>& record)
{
    return record.size() > 12 ? std::string(reinterpret_cast<const char*>(record.data()) + 12, record.size() - 12)
                              : std::string();
}

class SerialConsoleTest : public ServerHarness
{
protected:
    void SetUp() override
    {
        ServerHarness::SetUp();
        registry->writeString(serverKey(), "PortDeviceDir", console.folder());
        // The text before the comma is the description that clients find in the port list,
        // "Console 1". Both values are written before the server starts.
        registry->writeString(serverKey("QNList\\QN1\\SerialPorts"), "COM1", "Console 1,9600");
    }

    void startWithConsole()
    {
        startServer();
        ASSERT_TRUE(waitUntil([this] { return portThread() != nullptr; })) << "the port thread of COM1 does not run";
    }

    // Gives null when COM1 has no entry or its thread is gone. forEach cannot be left early, so
    // the test of found keeps the first match. The returned pointer keeps the thread object alive
    // for as long as the caller holds it.
    std::shared_ptr<TSPThread> portThread() const
    {
        std::shared_ptr<TSPThread> found;
        SPParmsList().forEach([&](const std::string& name, TSPParms& parms) {
            if (name == "COM1" && !found)
                found = parms.Thread.lock();
        });
        return found;
    }

    //! The port list of a signed-on client: handle by description.
    std::map<std::string, int32_t> portHandles(ConsoleTestClient& client)
    {
        std::map<std::string, int32_t> handles;
        client.send(buildPortListRequest(90));
        const auto record = client.receiveRecord();
        EXPECT_TRUE(record.has_value());
        // EXPECT does not end the function, and ASSERT cannot be used in one that returns a value,
        // so the empty case has to leave before the record is read.
        if (!record)
            return handles;
        EXPECT_EQ(readHeader(*record).MsgType, MT_COMMLIST);
        const auto list = readRecord<TCommListRec>(*record);
        // The record is only as long as its entries need, so its size has to follow from Count.
        EXPECT_EQ(record->size(), commListLength(list.Count));
        // Bounded by the array as well, so a wrong Count cannot lead the loop past the entries.
        for (uint32_t i = 0; i < list.Count && i < COMMLIST_MAX_ENTRIES; ++i)
            handles[std::string(fieldText(list.Entries[i].Description))] = list.Entries[i].PortHandle;
        return handles;
    }

    //! Sends an attach or detach and returns the reply's result (0 when none came).
    uint8_t attach(ConsoleTestClient& client, uint16_t formId, int32_t handle, uint8_t op = PA_ATTACH)
    {
        // One reply form serves both operations: a successful detach is answered with PA_ATTACHED
        // too.
        client.send(buildPortAttachRequest(formId, handle, op));
        const auto reply = client.receiveRecord();
        if (!reply)
            return 0;
        EXPECT_EQ(reply->size(), sizeof(TPortAttachRec));
        EXPECT_EQ(readHeader(*reply).MsgType, MT_PORTATTACH);
        EXPECT_EQ(readHeader(*reply).FormId, formId);
        EXPECT_EQ(int32At(*reply, 4), handle);
        return std::to_integer<uint8_t>(reply->at(8));
    }

    //! Expects one port-output record with that FormId and text next.
    void expectOutput(ConsoleTestClient& client, uint16_t formId, const std::string& text)
    {
        // Takes the very next record, so anything that arrives before the expected output fails
        // the test.
        const auto record = client.receiveRecord();
        ASSERT_TRUE(record.has_value()) << "no output for FormId " << formId;
        EXPECT_EQ(readHeader(*record).MsgType, MT_COMMAND);
        EXPECT_EQ(readHeader(*record).FormId, formId);
        EXPECT_EQ(int32At(*record, 8), static_cast<int32_t>(text.size()));
        EXPECT_EQ(dataOf(*record), text);
    }

    // BytesRead is a running total, so the count has to include all that the console wrote earlier
    // in the test.
    bool waitForBytesRead(uint32_t count)
    {
        return waitUntil([&] {
            const auto port = portThread();
            return port && port->BytesRead.load() >= count;
        });
    }

    // As a member it exists before SetUp(), which needs its folder, and it outlives TearDown(), so
    // the device is still there while the harness shuts down.
    LinkedConsole console;
};

TEST_F(SerialConsoleTest, OutputReachesTheAttachedWindowsAndKeysOnlyFromThem)
{
    startWithConsole();
    ASSERT_TRUE(console.peer().write("BOOT OK\r\n"));
    // "BOOT OK\r\n" is 9 bytes. Attaching before all of them were read could split the text
    // between the replay and live output.
    ASSERT_TRUE(waitForBytesRead(9));

    auto first = signedOnClient();
    auto second = signedOnClient();
    auto bystander = signedOnClient();
    ASSERT_TRUE(first && second && bystander);
    // The map gives 0 for a description it does not hold, so the check for 0 also catches a
    // missing port.
    const int32_t handle = portHandles(*first)["Console 1"];
    ASSERT_NE(handle, 0);

    // The attach reply comes first, then one replay of the held output under the window's FormId.
    ASSERT_EQ(attach(*first, 51, handle), PA_ATTACHED);
    expectOutput(*first, 51, "BOOT OK\r\n");
    ASSERT_EQ(attach(*second, 61, handle), PA_ATTACHED);
    expectOutput(*second, 61, "BOOT OK\r\n");
    // The two entries are the chat and the console; a session sees them without being attached.
    EXPECT_EQ(portHandles(*bystander).size(), 2u);

    ASSERT_TRUE(console.peer().write("LIVE\r\n"));
    expectOutput(*first, 51, "LIVE\r\n");
    expectOutput(*second, 61, "LIVE\r\n");
    EXPECT_FALSE(bystander->receiveRecord(Quiet).has_value()) << "output reached a session that is not attached";

    // Keystrokes: the unattached session's are dropped, the attached windows' reach the console.
    bystander->send(buildPortDataRequest(71, handle, "rm *\r"));
    // Waiting for the drop to be logged puts it before the keys of the attached windows, so the
    // comparison below would show any of its characters.
    ASSERT_TRUE(waitUntil([this] {
        const auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(), [](const auto& line) {
            return line.text.ends_with("Keystrokes for port COM1 dropped: the client is not attached to the port.");
        });
    }));
    first->send(buildPortDataRequest(51, handle, "dir\r"));
    // Waits for the 4 bytes of "dir\r" before the second window types. Keys from two connections
    // have no fixed order otherwise, and the text compared below depends on it.
    ASSERT_TRUE(console.peer().waitForReceived(4, std::chrono::seconds(10)));
    second->send(buildPortDataRequest(61, handle, "x"));
    ASSERT_TRUE(console.peer().waitForReceived(5, std::chrono::seconds(10)));
    EXPECT_EQ(console.peer().received(), "dir\rx");
    EXPECT_FALSE(bystander->receiveRecord(Quiet).has_value()) << "keystrokes got a reply";

    // After a detach the window gets nothing more; a closed connection gives its slot back at once.
    ASSERT_EQ(attach(*first, 51, handle, PA_DETACH), PA_ATTACHED);
    ASSERT_TRUE(console.peer().write("AFTER\r\n"));
    expectOutput(*second, 61, "AFTER\r\n");
    EXPECT_FALSE(first->receiveRecord(Quiet).has_value());
    // Only the second window is left; the bystander never counted as a user.
    EXPECT_EQ(portThread()->UserCount(), 1);
    second.reset();
    // The server notices the closed connection on its own time, so the count is polled.
    EXPECT_TRUE(waitUntil([this] { return portThread()->UserCount() == 0; }));
}

TEST_F(SerialConsoleTest, WhileTheStorageManagerIsDownOnlyAKnownLoginReachesTheConsole)
{
    startWithConsole();
    // Signed on while the storage manager is still up; this is what makes ADMIN's login known to
    // the server later.
    auto earlier = signedOnClient("ADMIN", "secret");
    ASSERT_TRUE(earlier);

    // The storage manager goes away and stays away.
    qn->setSignonStatus(LQNRC_QN_NOT_ACTIVE);
    auto qn1 = context->QNThreadList.findByName("QN1");
    ASSERT_TRUE(qn1);
    // The sign-on status was changed before this call, so a new attempt by the thread is refused
    // and QN1 stays down.
    qn1->ProcQNDisconnect();
    ASSERT_FALSE(qn1->hasFlags(QNF_CONNECTED));

    struct Case
    {
        std::string account;
        std::string password;
        uint8_t attachResult;
    };
    const Case cases[] = {
        {"MONITOR", "monpw", PA_ATTACHED}, // the definition's own account
        {"ADMIN", "secret", PA_ATTACHED},  // accepted by the storage manager before it went down
        {"MONITOR", "wrong", PA_REFUSED},
        {"ADMIN", "guess", PA_REFUSED},
    };
    uint16_t formId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account + "/" + c.password);
        // Each login has a connection of its own, so an attach allowed in one case cannot carry
        // over to the next.
        auto client = connect();
        ASSERT_TRUE(client);
        client->sendSignon(++formId, c.account, c.password, "QN1");
        const auto reply = client->receiveReply(formId);
        ASSERT_TRUE(reply.has_value());
        // Even the correct logins are rejected while QN1 is down. The difference between known and
        // unknown ones shows only in the attach.
        EXPECT_EQ(+readRecord<TSignonRec>(reply->pieces.at(0)).Op, SIGNON_REJECTED);
        const int32_t handle = portHandles(*client)["Console 1"];
        ASSERT_NE(handle, 0);
        EXPECT_EQ(attach(*client, ++formId, handle), c.attachResult);
    }
}

TEST_F(SerialConsoleTest, AStorageManagerThreadThatEndsStopsItsConsoles)
{
    startWithConsole();
    const auto port = portThread();
    ASSERT_TRUE(port);
    auto qn1 = context->QNThreadList.findByName("QN1");
    ASSERT_TRUE(qn1);

    // Only QN1's thread ends (as when its definition is removed); the server runs on.
    qn1->StopEvent->set();
    EXPECT_TRUE(waitUntil([&] { return !context->QNThreadList.findByName("QN1"); }));
    // The test still holds the thread object, so null cannot come from an expired pointer: the
    // list itself must have let go of the thread.
    EXPECT_TRUE(waitUntil([this] { return portThread() == nullptr; })) << "the port thread of COM1 still runs";
    EXPECT_TRUE(log.hasText("SerialThread ended for port COM1 on QN1"));
    // Readable after the thread has ended because port keeps the object alive.
    EXPECT_TRUE(port->Flags.load() & SPF_ENDED);
    EXPECT_TRUE(server->listenPort().has_value());
}

TEST_F(SerialConsoleTest, ChatRelaysLinesBetweenTwoClients)
{
    startServer();
    auto alice = signedOnClient();
    auto bob = signedOnClient();
    ASSERT_TRUE(alice && bob);
    const int32_t chat = portHandles(*alice)["Chat"];
    ASSERT_NE(chat, 0);
    alice->send(buildPortAttachRequest(11, chat, PA_ATTACH));
    bob->send(buildPortAttachRequest(12, chat, PA_ATTACH));
    // No attach reply is read here: the next record each client receives has to be the chat line.
    // Joining is therefore seen in the server's list, and both must be in it before a line is
    // sent, or one could miss it.
    ASSERT_TRUE(waitUntil([this] { return context->ChatClientList.size() == 2; }));

    auto expectChat = [](ConsoleTestClient& client, uint16_t formId, const std::string& text) {
        const auto record = client.receiveRecord();
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(readHeader(*record).MsgType, MT_PORTDATA);
        EXPECT_EQ(readHeader(*record).FormId, formId);
        EXPECT_EQ(int32At(*record, 8), static_cast<int32_t>(text.size()));
        EXPECT_EQ(dataOf(*record), text);
    };
    alice->send(buildPortDataRequest(11, chat, "hello bob\r"));
    // The typed line ends in a carriage return; the relayed one has a line feed and a zero byte
    // added: 9 + 3 = 12 bytes. The length is given because the string would otherwise end before
    // the zero.
    expectChat(*bob, 12, std::string("hello bob\r\n\0", 12));
    // The sender gets its own line back as well, under its own FormId. It has to be read here, or
    // it would be taken for Bob's answer below.
    expectChat(*alice, 11, std::string("hello bob\r\n\0", 12));
    bob->send(buildPortDataRequest(12, chat, "hi alice\r"));
    expectChat(*alice, 11, std::string("hi alice\r\n\0", 11));
    expectChat(*bob, 12, std::string("hi alice\r\n\0", 11));
}

} // namespace
} // namespace hgserver::testing
