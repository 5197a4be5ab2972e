// qnsim with a command engine behind it: sign-ons the script table does not know go to the engine, commands the
// script table does not know run in the engine's session, and the engine's replies become wire messages.
#include "sim/engine/CommandSession.h"
#include "sim/qnsim/Server.h"
#include "sim/qnsim/tests/RawClient.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;
using qnsim::test::RawClient;
using qnsim::test::wire;

namespace {

// Puts a fake command engine behind a real server on the loopback address and checks, message by
// message, which of the two answers a client. The site's script table knows the account OPER and
// the command SCRIPTED; the engine accepts ENG and opens sessions whose replies are chosen by the
// literal command line. Each command exercises one property of a reply: lines, prompt, suppressed
// input, delay, excess length, refusal or an exception. The fixture signs on through a raw client,
// and the tests compare complete blocks with the expected wire bytes.
class FakeSession : public qnsim::CommandSession
{
public:
    qnsim::CommandReply execute(std::string_view line) override
    {
        qnsim::CommandReply reply;
        if (line == "LIST") {
            reply.lines = {"alpha", "beta"};
        } else if (line == "ASK") {
            reply.prompt = "Name?";
        } else if (line == "SECRET") {
            reply.prompt = "Password:";
            reply.promptSuppressed = true;
        } else if (line == "SLOW") {
            reply.delay = 20ms;
            reply.lines = {"done"};
        } else if (line == "WIDE") {
            // Too long for one message: the test expects it back as pieces of 400, 400 and 100
            // characters.
            reply.lines = {std::string(900, 'W')};
        } else if (line == "SCRIPTED") {
            // The script table defines this command too, so this text would reach the client only
            // if the engine were asked first.
            reply.lines = {"from the engine"};
        } else if (line == "BOOM") {
            // The client must see the same answer as for a command that is not handled, and not a
            // broken link.
            throw std::runtime_error("engine broke");
        } else {
            reply.handled = false;
        }
        return reply;
    }

    qnsim::CommandReply answer(std::string_view text) override
    {
        qnsim::CommandReply reply;
        reply.lines = {"Hello " + std::string(text)};
        // 0x4001 is 16385 in decimal, the number the test expects in the final message as
        // 0000016385. It differs from the 13825 of a command that sets no status, which shows that
        // the engine's own value is passed on.
        reply.status = 0x4001;
        return reply;
    }
};

class FakeEngine : public qnsim::CommandEngine
{
public:
    // Records the account before handing out a session, so that a test can tell for whom the
    // server opened one, and in what order.
    std::unique_ptr<qnsim::CommandSession> openSession(std::string_view account) override
    {
        std::lock_guard lock(m_lock);
        m_opened.emplace_back(account);
        return std::make_unique<FakeSession>();
    }
    bool checkSignon(std::string_view account, std::string_view password) override
    {
        return account == "ENG" && password == "PW";
    }
    // Returns a copy made under the lock, so the caller can compare it while the server may still
    // be opening sessions.
    std::vector<std::string> opened()
    {
        std::lock_guard lock(m_lock);
        return m_opened;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_opened;
};

class ServerEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto site = qnsim::parseSite("account OPER SECRET SYSGRP - -\ncommand SCRIPTED\n  line from the script\nend\n");
        ASSERT_TRUE(site);
        // The server gets only a pointer to the engine, and port 0 lets the system choose a free
        // port, which the tests then ask for with port().
        m_server = std::make_unique<qnsim::Server>(std::move(*site), qnsim::ServerOptions{0, "127.0.0.1", &m_engine});
        ASSERT_TRUE(m_server->start());
    }

    // Account and password are joined with explicit NULs outside wire(), so their characters are
    // sent exactly as given.
    std::optional<std::string> signOn(RawClient& client, const std::string& account, const std::string& password)
    {
        return client.exchange(wire("2033|222|250|") + account + '\0' + password + '\0' + wire("0|1|0|4|H|"));
    }

    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    RawClient signedOn()
    {
        auto client = RawClient::connect(m_server->port());
        EXPECT_TRUE(client);
        EXPECT_EQ(signOn(*client, "ENG", "PW"), wire("2033|222|1|1||||0||"));
        return std::move(*client);
    }

    // Declared before m_server, so it is destroyed after it: members go in reverse order, and the
    // server holds a pointer to the engine.
    FakeEngine m_engine;
    std::unique_ptr<qnsim::Server> m_server;
};

TEST_F(ServerEngineTest, TheTableDecidesForItsAccountsAndTheEngineForTheRest)
{
    struct Case
    {
        const char* account;
        const char* password;
        bool accepted;
    };
    // OPER with PW offers the engine's password for an account of the table, and must be refused.
    const Case cases[] = {
        {"ENG", "PW", true},
        {"ENG", "BAD", false},
        {"OPER", "SECRET", true},
        {"OPER", "PW", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.account) + "/" + test.password);
        auto client = RawClient::connect(m_server->port());
        ASSERT_TRUE(client);
        const auto reply = signOn(*client, test.account, test.password);
        ASSERT_TRUE(reply);
        // The first 13 bytes, 4 + 1 + 3 + 1 + 1 + 1 + 1 + 1, end just after the accepted flag. The
        // rest differs between the accounts and is left out.
        EXPECT_EQ(reply->substr(0, 13), test.accepted ? wire("2033|222|1|1|") : wire("2033|222|1|0|"));
    }
    // Only accepted sign-ons open an engine session, and OPER gets one although the table admitted
    // it. The order is that of the cases, which run one after another.
    EXPECT_EQ(m_engine.opened(), (std::vector<std::string>{"ENG", "OPER"}));
}

TEST_F(ServerEngineTest, EngineRepliesBecomeLinesPromptsAndFinalStatus)
{
    const std::string done = wire("2034|0000013825|0|1|0||");
    const std::string unknown = wire("2034|0000017385|0|1|0|Command not recognised.|");
    const std::string hello = wire("2034|0000016385|0|1|0||");
    struct Case
    {
        const char* name;
        // Pairs of a message sent and the block expected in answer. A 2040 asks for whatever
        // follows the line just received, so a command ends only when its final 2034 arrives.
        std::vector<std::pair<std::string, std::string>> exchanges;
    };
    const Case cases[] = {
        {"lines",
         {{wire("2034|LIST|"), wire("2020|alpha|")}, {wire("2040|"), wire("2020|beta|")}, {wire("2040|"), done}}},
        {"prompt answered in the engine",
         {{wire("2034|ASK|"), wire("2016|0|Name?|")},
          {wire("2016|0000013825|ANN|"), wire("2020|Hello ANN|")},
          {wire("2040|"), hello}}},
        {"secret prompt",
         {{wire("2034|SECRET|"), wire("2016|1|Password:|")},
          {wire("2016|0000013825|XYZZY|"), wire("2020|Hello XYZZY|")},
          {wire("2040|"), hello}}},
        {"slow", {{wire("2034|SLOW|"), wire("2020|done|")}, {wire("2040|"), done}}},
        {"a line longer than a message carries goes in pieces",
         {{wire("2034|WIDE|"), wire("2020|") + std::string(400, 'W') + '\0'},
          {wire("2040|"), wire("2020|") + std::string(400, 'W') + '\0'},
          {wire("2040|"), wire("2020|") + std::string(100, 'W') + '\0'},
          {wire("2040|"), done}}},
        {"the script table first", {{wire("2034|SCRIPTED|"), wire("2020|from the script|")}, {wire("2040|"), done}}},
        {"not handled by the engine", {{wire("2034|NOPE|"), unknown}}},
        {"engine failure", {{wire("2034|BOOM|"), unknown}}},
    };
    // One session serves all the cases, so each has to be read to its final message, or its
    // leftovers would be taken for the next case's answers.
    RawClient client = signedOn();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (const auto& [sent, answer] : test.exchanges)
            EXPECT_EQ(client.exchange(sent), answer);
    }
    EXPECT_TRUE(m_server->log().violations().empty());
    bool secretLogged = false;
    // XYZZY was the answer to the suppressed prompt, so no logged field may equal it.
    for (const qnsim::ReceivedMessage& message : m_server->log().messages())
        for (const std::string& field : message.fields)
            secretLogged = secretLogged || field == "XYZZY";
    EXPECT_FALSE(secretLogged);
}

} // namespace
