// The console server end to end: its storage-manager thread and its client sessions sign on through the real
// storage-manager client library to the simulated storage manager, and command output travels from the
// simulator through the server to the console client.
#include "ServerHarness.h"

#include "server/qnbinding/QnLibraryApi.h"
#include "sim/qnsim/Server.h"

#include <algorithm>
#include <optional>

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> listing(size_t count)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i)
        lines.push_back("FILE" + std::to_string(i) + " " + std::string(60, char('A' + i % 26)));
    return lines;
}

// Turns the output into simulator steps, one Line step per text. An empty output leaves the
// command without steps, so it is known to the simulator but prints nothing.
qnsim::ScriptedCommand scripted(std::string line, const std::vector<std::string>& output,
                                std::chrono::milliseconds pause = 0ms)
{
    qnsim::ScriptedCommand command;
    command.line = std::move(line);
    for (const std::string& text : output) {
        // The pause goes before each line, not once per command. The 3000 lines of SHOW SLOW at 2
        // ms thus carry 6 seconds of delay, which leaves time to cancel in the middle.
        if (pause.count() > 0)
            command.steps.push_back({qnsim::StepKind::Delay, {}, false, pause});
        command.steps.push_back({qnsim::StepKind::Line, text, false, 0ms});
    }
    return command;
}

qnsim::Site sampleSite()
{
    qnsim::Site site;
    site.settings.aborted = {4867, "Command aborted by the operator."};
    site.accounts.push_back({"MONITOR", "monpw", "SYSTEM", "SYSFS", "PRIMARY1", "Monitoring session."});
    site.accounts.push_back({"ADMIN", "secret", "SYSTEM", "SYSFS", "PRIMARY1", "Welcome."});
    site.commands.push_back(scripted("SHOW VSET * /XML", {"<VSETS>", "<VSET NAME=\"PRIMARY1\"/>", "</VSETS>"}));
    // 700 lines come to 47,490 characters before any line ends, which the first test expects to
    // arrive in more than one piece.
    site.commands.push_back(scripted("SHOW FILE *", listing(700)));
    site.commands.push_back(scripted("SHOW SLOW", listing(3000), 2ms));
    site.commands.push_back(scripted("SET QUIET", {}));
    return site;
}

class QnsimEndToEnd : public ServerHarness
{
protected:
    void SetUp() override
    {
        ServerHarness::SetUp();
        m_simulator = std::make_unique<qnsim::Server>(sampleSite());
        // The port is read only after start() has succeeded, and it has to be in the registry
        // before a test starts the server.
        ASSERT_TRUE(m_simulator->start().ok());
        registry->writeString(serverKey("QNList\\QN1"), "DAZEVPort", std::to_string(m_simulator->port()));
    }
    void TearDown() override
    {
        // The harness goes down first, while the simulator can still answer. The stop() after it
        // may be the second one, as the loss test stops the simulator itself.
        ServerHarness::TearDown();
        m_simulator->stop();
    }
    void startAgainstSimulator()
    {
        context = nullptr;
        // The fixture keeps its own reference to the library; the server gets a copy of the shared
        // pointer.
        qnLibrary = makeQnLibraryApi();
        startServerWith(qnLibrary);
    }

    void startServerWith(std::shared_ptr<QnApi> library)
    {
        startListening(fastTiming(), std::move(library));
        // A failed ASSERT leaves only this helper and the test body runs on, so each test still
        // checks its client before using it.
        ASSERT_TRUE(signedOn({"QN1"})) << "the monitoring session did not sign on";
    }

    std::shared_ptr<QnApi> qnLibrary;
    std::unique_ptr<qnsim::Server> m_simulator;
};

TEST_F(QnsimEndToEnd, CommandsTravelWholeFromTheSimulatorToTheClient)
{
    startAgainstSimulator();
    auto client = signedOnClient();
    ASSERT_TRUE(client);

    client->sendCommand(5, "SHOW VSET * /XML");
    auto shortReply = client->receiveReply(5, 20s);
    ASSERT_TRUE(shortReply);
    // Three short lines fit one piece, which must then be marked as first and last in one:
    // SEQ_ONLY.
    ASSERT_EQ(shortReply->pieces.size(), 1u);
    EXPECT_EQ(+readHeader(shortReply->pieces[0]).Sequence, SEQ_ONLY);
    EXPECT_EQ(shortReply->commandLines(),
              (std::vector<std::string>{"<VSETS>", "<VSET NAME=\"PRIMARY1\"/>", "</VSETS>"}));

    client->sendCommand(6, "SHOW FILE *");
    auto longReply = client->receiveReply(6, 20s);
    ASSERT_TRUE(longReply);
    EXPECT_GT(longReply->pieces.size(), 1u);
    EXPECT_EQ(+readHeader(longReply->pieces.front()).Sequence, SEQ_FIRST);
    EXPECT_EQ(+readHeader(longReply->pieces.back()).Sequence, SEQ_LAST);
    // The pieces joined must give back all 700 lines in order, so a line cut or lost where two
    // pieces meet fails here.
    EXPECT_EQ(longReply->commandLines(), listing(700));

    client->sendCommand(7, "SET QUIET");
    auto quiet = client->receiveReply(7, 20s);
    ASSERT_TRUE(quiet);
    // A command without output still gets a reply: the end mark alone, so the client is not left
    // waiting.
    EXPECT_EQ(quiet->commandText(), "APICMDEND");

    client->sendCommand(8, "EXIT");
    auto refused = client->receiveReply(8, 20s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->commandText(), "Invalid command");
}

TEST_F(QnsimEndToEnd, WrongPasswordIsRefused)
{
    startAgainstSimulator();
    auto client = connect();
    ASSERT_TRUE(client);
    client->sendSignon(1, "ADMIN", "wrong", "QN1");
    auto reply = client->receiveReply(1, 20s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(+readRecord<TSignonRec>(reply->pieces.at(0)).Op, SIGNON_REJECTED);
    const auto red = log.texts(LogColor::Red);
    // Other red lines may be in the log, and only the end of each is compared, so the text before
    // the colon does not matter.
    EXPECT_TRUE(std::any_of(red.begin(), red.end(), [](const std::string& line) {
        return line.ends_with(": QNConnect Failed, return code 2065");
    }));
}

TEST_F(QnsimEndToEnd, OnlyAnAcceptedAdministrationAccountMayAdministerWithoutAHost)
{
    registry->writeString(serverKey(), "AdminHosts", "");
    // Written in lower case while the client signs on as ADMIN: the first expectation below holds
    // only if the comparison ignores case.
    registry->writeString(serverKey(), "AdminAccounts", "admin");
    startAgainstSimulator();
    // Signs on (account empty: a viewer) and asks for the statistics; the reply's type.
    auto statsTypeAfter = [&](std::string_view account, std::string_view password) -> int {
        // A new connection for each call, so no case inherits the sign-on of the one before.
        auto client = connect();
        if (!client)
            return -1;
        client->sendSignon(1, account, password, "QN1");
        // Waits for the answer to the sign-on, whether accepted or rejected, so the request is
        // judged after the sign-on has been decided.
        if (!client->receiveReply(1, 20s))
            return -1;
        client->sendAdminRequest(MT_ADMSTATS, 2);
        auto reply = client->receiveReply(20s);
        return reply ? reply->type : -1;
    };
    EXPECT_EQ(statsTypeAfter("ADMIN", "secret"), MT_ADMSTATS);
    EXPECT_EQ(statsTypeAfter("", ""), MT_STATUS);
    // The listed name with a wrong password: being named in AdminAccounts does not help without an
    // accepted sign-on.
    EXPECT_EQ(statsTypeAfter("ADMIN", "wrong"), MT_STATUS);
    EXPECT_EQ(statsTypeAfter("MONITOR", "monpw"), MT_STATUS) << "an account that is not listed";
}

TEST_F(QnsimEndToEnd, CancelDuringAListingGivesTheStatusAndTheLastPiece)
{
    startAgainstSimulator();
    auto client = signedOnClient();
    ASSERT_TRUE(client);
    client->sendCommand(9, "SHOW SLOW");
    // Cancel once the listing is under way: the relay has taken some of its lines (continues on the session that
    // runs it; the monitoring session runs commands of its own).
    const auto linesTaken = [](const qnsim::MessageLog::Contents& contents) {
        // Empty until the command is seen. A session number never equals an empty optional, so
        // continues logged before that are not counted.
        std::optional<int> listingSession;
        long continues = 0;
        for (const qnsim::ReceivedMessage& message : contents.messages) {
            // The number is tested first, because at(0) would throw for a message without fields.
            if (message.number == 2034 && message.fields.at(0) == "SHOW SLOW")
                listingSession = message.session;
            else if (message.number == 2040 && message.session == listingSession)
                ++continues;
        }
        return continues;
    };
    ASSERT_TRUE(m_simulator->log().waitUntil(
        [&](const qnsim::MessageLog::Contents& contents) { return linesTaken(contents) >= 20; }, 20s));
    client->sendCancel();
    // The cancel names no FormId; both the status and the closing piece come under 9, the FormId
    // of the cancelled command, and in this order.
    auto status = client->receiveReply(9, 20s);
    ASSERT_TRUE(status);
    ASSERT_EQ(+status->type, MT_STATUS);
    EXPECT_EQ(readRecord<TStatusRec>(status->pieces.at(0)).Code, SC_CMD_ABORTED);
    auto last = client->receiveReply(9, 20s);
    ASSERT_TRUE(last);
    EXPECT_EQ(+last->type, MT_COMMAND);
    // Fewer lines than scripted shows that the listing was really cut short and did not simply run
    // to its end.
    EXPECT_LT(last->commandLines().size(), 3000u);
    const std::vector<qnsim::ReceivedMessage> received = m_simulator->log().messages();
    EXPECT_EQ(std::count_if(received.begin(), received.end(),
                            [](const qnsim::ReceivedMessage& message) { return message.number == 2030; }),
              1)
        << "one abort reached the storage manager";
    EXPECT_TRUE(m_simulator->log().violations().empty());

    // The session goes on with the next command.
    client->sendCommand(10, "SHOW VSET * /XML");
    auto next = client->receiveReply(10, 20s);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->commandLines(), (std::vector<std::string>{"<VSETS>", "<VSET NAME=\"PRIMARY1\"/>", "</VSETS>"}));
}

// The storage manager goes away between two commands: the first command after the loss is answered with the loss
// notice alone, not with the end of an empty output; the session must then sign on again.
TEST_F(QnsimEndToEnd, TheFirstCommandAfterTheLossGetsTheLossNotice)
{
    startAgainstSimulator();
    auto client = signedOnClient();
    ASSERT_TRUE(client);
    // A command answered before the stop shows that the session worked, so the next outcome is due
    // to the loss.
    client->sendCommand(5, "SHOW VSET * /XML");
    ASSERT_TRUE(client->receiveReply(5, 20s));
    m_simulator->stop();

    client->sendCommand(6, "SHOW VSET * /XML");
    // Takes the next reply under any FormId, so that a wrong answer is caught and its text shown.
    auto reply = client->receiveReply(20s);
    ASSERT_TRUE(reply);
    ASSERT_EQ(+reply->type, MT_STATUS) << "answered with '" << reply->commandText() << "'";
    EXPECT_EQ(readRecord<TStatusRec>(reply->pieces.at(0)).Code, SC_QN_DISCONNECTED);
    EXPECT_FALSE(client->receiveReply(300ms)) << "more than the loss notice came";
}

} // namespace
