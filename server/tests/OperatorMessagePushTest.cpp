// Operator messages of a serial console through the whole server: the simulated storage manager reports release
// 4.2.1, a simulated console on a pseudo-terminal prints operator messages cut into several reads, and each viewer
// session of the console's storage manager gets every message pushed once, while an administration session of the
// same storage manager and a viewer of another storage manager get none.
#include "ServerHarness.h"
#include "server/core/SerialPortList.h"
#include "server/core/SerialPortRecords.h"
#include "server/links/serial/TSPThread.h"
#include "server/links/serial/tests/SerialTestSupport.h"
#include "server/qnbinding/QnLibraryApi.h"
#include "sim/qnsim/Server.h"

#include <cstring>

namespace hgserver::testing {
namespace {

using hgconsole::ConsoleTestClient;

qnsim::Site releaseFourSite()
{
    qnsim::Site site;
    site.accounts.push_back({"MONITOR", "monpw", "SYSTEM", "SYSFS", "PRIMARY1", "Monitoring session."});
    site.accounts.push_back({"ADMIN", "secret", "SYSTEM", "SYSFS", "PRIMARY1", "Welcome."});
    qnsim::ScriptedCommand release;
    release.line = "sh sys release";
    release.steps.push_back({qnsim::StepKind::Line, "RELEASE = \"4.2.1\"", false, 0ms});
    site.commands.push_back(release);
    return site;
}

//! The text of an operator-message push, or nothing for any other record.
std::optional<std::string> operatorMessage(const std::vector<std::byte>& record)
{
    if (record.size() < 6 || std::to_integer<uint8_t>(record[0]) != MT_PUSH ||
        std::to_integer<uint8_t>(record[4]) != PUSH_OPERMSG)
        return std::nullopt;
    const std::string text(reinterpret_cast<const char*>(record.data()) + 5, record.size() - 6);
    EXPECT_EQ(std::to_integer<uint8_t>(record.back()), 0) << "the text ends with its NUL";
    EXPECT_EQ(text.find('\0'), std::string::npos) << "the record is as long as its text and NUL";
    return text;
}

class OperatorMessagePushTest : public ServerHarness
{
protected:
    void SetUp() override
    {
        ServerHarness::SetUp();
        m_simulator = std::make_unique<qnsim::Server>(releaseFourSite());
        ASSERT_TRUE(m_simulator->start().ok());
        const std::string port = std::to_string(m_simulator->port());
        registry->writeString(serverKey("QNList\\QN1"), "DAZEVPort", port);
        // A second storage manager on the same simulator, without a console.
        const std::string qn2 = serverKey("QNList\\QN2");
        registry->writeString(qn2, "DNSName", "127.0.0.1");
        registry->writeString(qn2, "DAZEVPort", port);
        registry->writeString(qn2, "Account", "MONITOR");
        registry->writeString(qn2, "Password", "monpw");
        registry->writeString(qn2, "ReconnectInterval", "0");
        registry->writeString(serverKey(), "PortDeviceDir", console.folder());
        registry->writeString(serverKey("QNList\\QN1\\SerialPorts"), "COM1", "Console 1,9600");
    }
    void TearDown() override
    {
        ServerHarness::TearDown();
        m_simulator->stop();
    }

    void startAgainstSimulator()
    {
        startListening(fastTiming(), makeQnLibraryApi());
        ASSERT_TRUE(signedOn({"QN1", "QN2"})) << "the storage managers did not sign on";
        ASSERT_TRUE(waitUntil([] {
            bool running = false;
            SPParmsList().forEach([&](const std::string& name, TSPParms& parms) {
                running = running || (name == "COM1" && !parms.Thread.expired());
            });
            return running;
        })) << "the port thread of COM1 does not run";
    }

    std::unique_ptr<ConsoleTestClient> client(std::string_view account, std::string_view password,
                                              std::string_view qnName)
    {
        auto connected = connect();
        if (!connected)
            return nullptr;
        connected->sendSignon(1, account, password, qnName);
        auto reply = connected->receiveReply(1);
        EXPECT_TRUE(reply.has_value());
        if (!reply)
            return nullptr;
        EXPECT_EQ(+readRecord<TSignonRec>(reply->pieces.at(0)).Op, SIGNON_OK);
        return connected;
    }

    //! The operator messages a client has received up to the reply of a storage-manager list request sent now.
    //! The server sends the pushes of a console read before it takes a later request of the client, so
    //! everything pushed before the request is in.
    std::vector<std::string> messagesSoFar(ConsoleTestClient& session)
    {
        session.sendQNList(++m_listFormId);
        std::vector<std::string> messages;
        for (;;) {
            const auto record = session.receiveRecord();
            if (!record) {
                ADD_FAILURE() << "no reply to the storage-manager list";
                return messages;
            }
            if (readHeader(*record).MsgType == MT_QNLIST && readHeader(*record).FormId == m_listFormId)
                return messages;
            if (auto text = operatorMessage(*record))
                messages.push_back(*text);
        }
    }

    //! Waits until the client has received an operator message with that text; returns the messages until then.
    std::vector<std::string> messagesUntil(ConsoleTestClient& session, const std::string& last)
    {
        std::vector<std::string> messages;
        while (messages.empty() || messages.back() != last) {
            const auto record = session.receiveRecord();
            if (!record) {
                ADD_FAILURE() << "no operator message \"" << last << "\"";
                return messages;
            }
            if (auto text = operatorMessage(*record))
                messages.push_back(*text);
        }
        return messages;
    }

    LinkedConsole console;
    std::unique_ptr<qnsim::Server> m_simulator;
    uint16_t m_listFormId = 500;
};

TEST_F(OperatorMessagePushTest, ReachesEachViewerOfItsStorageManagerOnce)
{
    startAgainstSimulator();
    auto viewer = client("", "", "QN1");
    auto secondViewer = client("", "", "qn1");
    auto administrator = client("ADMIN", "secret", "QN1");
    auto otherViewer = client("", "", "QN2");
    ASSERT_TRUE(viewer && secondViewer && administrator && otherViewer);
    // Messages are looked for once the storage manager's release is known.
    ASSERT_TRUE(waitUntil([this] { return context->QNThreadList.findByName("QN1")->Release.load() == 4; }));

    // The console writes in pieces, so that the server reads them apart: the marker is cut between its stars,
    // inside its text and between the two CRs of its line end, and the message line is cut too. A second message
    // comes whole in the last read.
    const std::vector<std::string> pieces{
        "LOG ****",
        "*  QN OPER",
        "ATOR MESSAGE 21-DEC-2026 10:00\r",
        "\r\nMOUNT VOL",
        "001 ON TAPE1\r\n*****  QN OPERATOR MESSAGE 21-DEC-2026 10:01\r\r\nDRIVE 2 CLEANED\r\n",
    };
    std::string output;
    std::vector<size_t> cuts;
    for (const std::string& piece : pieces) {
        if (!output.empty())
            cuts.push_back(output.size());
        output += piece;
    }
    ASSERT_TRUE(console.peer().writeInPieces(output, cuts, 50ms));

    const std::vector<std::string> expected{"MOUNT VOL001 ON TAPE1", "DRIVE 2 CLEANED"};
    for (ConsoleTestClient* session : {viewer.get(), secondViewer.get()}) {
        EXPECT_EQ(messagesUntil(*session, expected.back()), expected);
        EXPECT_TRUE(messagesSoFar(*session).empty()) << "a message was pushed twice";
    }
    EXPECT_TRUE(messagesSoFar(*administrator).empty()) << "an administration session got the push";
    EXPECT_TRUE(messagesSoFar(*otherViewer).empty()) << "a viewer of another storage manager got the push";
}

} // namespace
} // namespace hgserver::testing
