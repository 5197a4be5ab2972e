// The console server in the test's process: clients sign on through it, run commands and get their output whole
// and in order, and the server refuses extra clients, tells everyone when it shuts down and keeps sessions apart.
#include "ServerHarness.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> linesOf(const std::string& tag, size_t count)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i)
        lines.push_back(tag + " line " + std::to_string(i) + " " + std::string(40, char('a' + i % 26)));
    return lines;
}

// Reads the code from the first piece. A reply without pieces makes at() throw, which the test
// framework reports as a failure.
int32_t statusCode(const hgconsole::Reply& reply)
{
    return readRecord<TStatusRec>(reply.pieces.at(0)).Code;
}

// A port that another program holds: the server says why it cannot listen, and on which port.
TEST_F(ServerHarness, APortInUseIsLoggedWithTheSystemsReasonAndThePort)
{
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    // Used only as a scope guard: it owns no memory, and its deleter closes the socket through the
    // address of holder. This also covers the early returns of the ASSERT lines below, and holder
    // outlives it because it is declared first.
    std::unique_ptr<const int, void (*)(const int*)> closeHolder(&holder, [](const int* fd) { ::close(*fd); });
    // Zero-initialised, so the port stays 0 and the system picks a free one; a fixed number could
    // already be taken on the test machine.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The socket has to listen and not just be bound: on Linux a listening holder blocks a second
    // bind even if that one sets SO_REUSEADDR.
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof address;
    // Reads back the port the system chose, in network byte order, so that the server can be
    // configured to want the same one.
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    registry->writeString(serverKey(), "ListenPort", port);

    launch(fastTiming(), qn);
    // Nobody sets the stop event here; the server has to end by itself once it cannot listen.
    ASSERT_TRUE(server->waitEnded(20s));
    server.reset();
    EXPECT_TRUE(log.has(LogColor::Red,
                        "RARODU32 - could not find a tcp/ip network. Port " + port + ": Address already in use"));
}

TEST_F(ServerHarness, ClientSignsOnListsAndRunsCommands)
{
    startServer();
    qn->script("SHOW VSET * /XML", {{"<VSETS>", "<VSET NAME=\"PRIMARY1\"/>", "</VSETS>"}});
    // The 700 lines come to about 37 KB of text, which is enough for more than two pieces, so the
    // reply has a first, a middle and a last one.
    qn->script("SHOW FILE *", {linesOf("file", 700)});
    qn->script("SET QUIET", {});

    auto client = connect();
    ASSERT_TRUE(client);
    // The list is asked for before the sign-on, so it must be available to a client that has no
    // account yet.
    client->sendQNList(3, 22);
    auto list = client->receiveReply(3);
    ASSERT_TRUE(list);
    const auto listRecord = readRecord<TQNListRec>(list->pieces.at(0));
    EXPECT_EQ(+listRecord.Count, 1);
    EXPECT_EQ(fieldText(listRecord.Entries[0].Name), "QN1");
    EXPECT_EQ(+listRecord.Entries[0].Up, 1);

    client->sendSignon(4, "ADMIN", "secret", "QN1");
    auto signon = client->receiveReply(4);
    ASSERT_TRUE(signon);
    EXPECT_EQ(+readRecord<TSignonRec>(signon->pieces.at(0)).Op, SIGNON_OK);

    client->sendCommand(5, "SHOW VSET * /XML");
    auto shortReply = client->receiveReply(5);
    ASSERT_TRUE(shortReply);
    ASSERT_EQ(shortReply->pieces.size(), 1u);
    EXPECT_EQ(+readHeader(shortReply->pieces[0]).Sequence, SEQ_ONLY);
    EXPECT_EQ(shortReply->commandLines(),
              (std::vector<std::string>{"<VSETS>", "<VSET NAME=\"PRIMARY1\"/>", "</VSETS>"}));

    client->sendCommand(6, "SHOW FILE *");
    auto longReply = client->receiveReply(6);
    ASSERT_TRUE(longReply);
    // At least three pieces are needed, or pieces[1] would be the last one and not carry SEQ_NEXT.
    ASSERT_GT(longReply->pieces.size(), 2u);
    EXPECT_EQ(+readHeader(longReply->pieces.front()).Sequence, SEQ_FIRST);
    EXPECT_EQ(+readHeader(longReply->pieces[1]).Sequence, SEQ_NEXT);
    EXPECT_EQ(+readHeader(longReply->pieces.back()).Sequence, SEQ_LAST);
    EXPECT_EQ(longReply->commandLines(), linesOf("file", 700));

    client->sendCommand(7, "SET QUIET");
    auto quiet = client->receiveReply(7);
    ASSERT_TRUE(quiet);
    // A command without output still gets a reply, which holds nothing but the end marker, so a
    // client can tell that it has finished.
    EXPECT_EQ(quiet->commandText(), "APICMDEND");

    // Uses a connection of its own, so that the wrong password is tried on a session that has not
    // signed on. The refusal comes as a normal sign-on reply.
    auto refused = connect();
    ASSERT_TRUE(refused);
    refused->sendSignon(8, "ADMIN", "wrong", "QN1");
    auto wrong = refused->receiveReply(8);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(+readRecord<TSignonRec>(wrong->pieces.at(0)).Op, SIGNON_REJECTED);
}

TEST_F(ServerHarness, CancelDuringAListingGivesTheStatusAndTheLastPiece)
{
    startServer();
    CommandScript slow{linesOf("slow", 2000)};
    // With 2000 lines at 1 ms each the listing takes two seconds or more, so a cancel after 50 ms
    // falls in the middle of it.
    slow.lineDelay = 1ms;
    qn->script("SHOW SLOW", slow);
    auto client = signedOnClient();
    ASSERT_TRUE(client);
    client->sendCommand(9, "SHOW SLOW");
    std::this_thread::sleep_for(50ms);
    client->sendCancel();

    // A cancelled command is answered twice under its form id: first the status that it was
    // aborted, then the closing piece of its output. Both must be read, in this order.
    auto status = client->receiveReply(9);
    ASSERT_TRUE(status);
    ASSERT_EQ(+status->type, MT_STATUS);
    EXPECT_EQ(statusCode(*status), SC_CMD_ABORTED);
    auto last = client->receiveReply(9);
    ASSERT_TRUE(last);
    EXPECT_EQ(+last->type, MT_COMMAND);
    const auto lines = last->commandLines();
    // Some lines but not all of them: the output produced before the cancel is kept and the rest
    // is missing.
    EXPECT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 2000u);
    // One abort must reach the storage manager; otherwise the listing would go on there after the
    // client had its answer.
    EXPECT_EQ(qn->count("AB"), 1u);
}

TEST_F(ServerHarness, MaxClientsRefusesTheConnectionBeyondTheLimit)
{
    registry->writeString(serverKey(), "MaxClients", "2");
    startServer();
    auto first = connect();
    auto second = connect();
    ASSERT_TRUE(first && second);
    // A client's connect can return before the server has entered the session in its list. Without
    // this wait the third connection could be counted before the first two, and the wrong one
    // refused.
    ASSERT_TRUE(waitUntil([this] { return context->ClientThreadList.size() == 2; }));
    auto third = connect();
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->waitClosed(10s));
    EXPECT_TRUE(log.has(LogColor::Yellow, "New client login refused because logins are"));
    EXPECT_TRUE(log.has(LogColor::Yellow, "disabled or there are too many current users."));
    // Polled, because the event may be written a little after the client sees its connection
    // closed.
    EXPECT_TRUE(waitUntil([this] {
        const auto events = log.events();
        return std::find(events.begin(), events.end(),
                         std::make_pair(EVENT_ERROR, std::string("MAXCLIENTS exceeded."))) != events.end();
    }));
    // The sessions that were admitted still work.
    first->sendQNList(1, 22);
    EXPECT_TRUE(first->receiveReply(1));
}

TEST_F(ServerHarness, ShutdownTellsEveryClientWaitsAndForcesThemOff)
{
    startServer();
    auto signedOn = signedOnClient();
    auto idle = connect();
    ASSERT_TRUE(signedOn && idle);
    ASSERT_TRUE(waitUntil([this] { return context->ClientThreadList.size() == 2; }));
    // The ids are taken while the sessions still exist, as the log lines checked below name them
    // after the sessions have gone. The first client was signed on before the second connected, so
    // it stands at index 0 and the idle one at index 1.
    const int16_t idleNetId = context->ClientThreadList.snapshot().at(1)->NetId;
    const int16_t signedOnNetId = context->ClientThreadList.snapshot().at(0)->NetId;

    server->StopEvent.set();
    // Both clients must be told, whether or not they have signed on. Neither leaves afterwards, so
    // the grace period runs out and the server has to force them off.
    for (auto* client : {signedOn.get(), idle.get()}) {
        auto notice = client->receiveReply(10s);
        ASSERT_TRUE(notice);
        EXPECT_EQ(+notice->type, MT_NOTICE);
        ASSERT_EQ(notice->pieces.at(0).size(), 259u);
        EXPECT_EQ(fieldText(readRecord<TNoticeRec>(notice->pieces[0]).Text), ShutdownNoticeText);
    }
    ASSERT_TRUE(server->waitEnded(30s));
    server.reset();

    EXPECT_TRUE(log.has(LogColor::Grey, "Helmgate Server beginning shutdown NOW."));
    EXPECT_TRUE(log.has(LogColor::Yellow, "CL" + std::to_string(signedOnNetId) + ": ADMIN was forced to logoff."));
    // A session without a sign-on has no account to name, so the log shows "Logging On" in its
    // place.
    EXPECT_TRUE(log.has(LogColor::Yellow, "CL" + std::to_string(idleNetId) + ": Logging On was forced to logoff."));
    EXPECT_TRUE(log.has(LogColor::Grey, "Helmgate Server shut down is complete."));
    EXPECT_EQ(qn->openSessions(), 0); // every storage-manager session was signed off
}

TEST_F(ServerHarness, ClientsThatSignOffDuringTheGracePeriodAreNotForcedOff)
{
    Timing timing = fastTiming();
    timing.shutdownGrace = 5s; // ample time for the sign-offs below
    startServer(timing);
    auto signingOff = signedOnClient();
    auto closing = signedOnClient();
    auto staying = signedOnClient();
    ASSERT_TRUE(signingOff && closing && staying);
    ASSERT_TRUE(waitUntil([this] { return context->ClientThreadList.size() == 3; }));
    std::vector<int16_t> netIds;
    // The clients signed on one after the other, so the ids follow that order: 0 signs off, 1
    // closes its connection and 2 stays.
    for (const auto& session : context->ClientThreadList.snapshot())
        netIds.push_back(session->NetId);

    server->StopEvent.set();
    for (auto* client : {signingOff.get(), closing.get(), staying.get()}) {
        auto notice = client->receiveReply(10s);
        ASSERT_TRUE(notice);
        EXPECT_EQ(+notice->type, MT_NOTICE);
    }
    // Once the shutdown thread has begun its wait, one signs off with its request, one closes its connection and
    // one stays.
    ASSERT_TRUE(waitUntil([] { return ServerFlags.isSet(SF_STOPPING); }));
    signingOff->sendSignoff(2);
    // Destroying the client closes its connection without a sign-off request, which the server
    // must also count as having left.
    closing.reset();
    ASSERT_TRUE(server->waitEnded(30s));
    server.reset();

    const auto forcedOff = [this](int16_t netId) {
        return log.has(LogColor::Yellow, "CL" + std::to_string(netId) + ": ADMIN was forced to logoff.");
    };
    EXPECT_FALSE(forcedOff(netIds.at(0))) << "the session that signed off";
    EXPECT_FALSE(forcedOff(netIds.at(1))) << "the session that closed its connection";
    // Shows that the server noticed the closed connection and ended the session in the ordinary
    // way, and did not merely miss the forced logoff line.
    EXPECT_TRUE(log.hasText("CL" + std::to_string(netIds.at(1)) + ": Account ADMIN - session ended"));
    EXPECT_TRUE(forcedOff(netIds.at(2))) << "the session that stayed";
}

TEST_F(ServerHarness, GracePeriodEndsOnceTheLastClientHasSignedOff)
{
    Timing timing = fastTiming();
    timing.shutdownGrace = 600s; // far longer than the wait below: only the last sign-off can end it in time
    startServer(timing);
    auto signingOff = signedOnClient();
    auto closing = signedOnClient();
    ASSERT_TRUE(signingOff && closing);
    ASSERT_TRUE(waitUntil([this] { return context->ClientThreadList.size() == 2; }));

    server->StopEvent.set();
    // Reading the notices first makes sure that both sessions were told of the shutdown before
    // they leave.
    for (auto* client : {signingOff.get(), closing.get()})
        ASSERT_TRUE(client->receiveReply(10s));
    ASSERT_TRUE(waitUntil([] { return ServerFlags.isSet(SF_STOPPING); }));
    signingOff->sendSignoff(2);
    closing.reset();
    ASSERT_TRUE(server->waitEnded(60s)) << "the shutdown waited out its grace period with nobody left";
    server.reset();

    // Searches every yellow line and not just those of the two ids, so a forced logoff of any
    // session would be found.
    for (const auto& line : log.texts(LogColor::Yellow))
        EXPECT_EQ(line.find("was forced to logoff"), std::string::npos) << line;
    EXPECT_EQ(qn->openSessions(), 0);
}

TEST_F(ServerHarness, ShutdownWithoutClientsForcesNobodyOff)
{
    startServer();
    // With no session in the list there is nobody to wait for or to force off, but the end of the
    // program must still be logged.
    stopServer();
    for (const auto& line : log.texts(LogColor::Yellow))
        EXPECT_EQ(line.find("was forced to logoff"), std::string::npos) << line;
    EXPECT_TRUE(log.hasText("Helmgate has terminated."));
}

TEST_F(ServerHarness, FiftyClientsAtOnceEachGetTheirOwnOutputWhole)
{
    // Each of the 50 clients runs its command three times with 400 lines of output, 60000 lines in
    // all, so that many replies are under way together.
    constexpr int Clients = 50;
    constexpr size_t Lines = 400;
    startServer();
    for (int i = 0; i < Clients; ++i) {
        // Every client has its own command and its own tag in the output, so lines delivered to
        // the wrong session would not match.
        CommandScript script{linesOf("client" + std::to_string(i), Lines)};
        qn->script("SHOW CLIENT " + std::to_string(i), script);
    }
    CommandScript slow{linesOf("leaver", 5000)};
    // The listing takes five seconds or more, so it is still running when the leaver disconnects.
    slow.lineDelay = 1ms;
    qn->script("SHOW LEAVER", slow);

    // One client disconnects in the middle of its command while the others run theirs.
    std::thread leaver([this] {
        // The client lives in this thread's function and is destroyed at its end, which closes the
        // connection in the middle of the command.
        auto client = signedOnClient();
        ASSERT_TRUE(client);
        client->sendCommand(2, "SHOW LEAVER");
        // Gone while its command runs: before it reached the storage manager there would be nothing to abort.
        EXPECT_TRUE(waitUntil([this] { return qn->count("SCI SHOW LEAVER") >= 1; }));
    });

    std::atomic<int> whole{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < Clients; ++i) {
        // The index is captured by value because the loop goes on while the thread runs. The
        // counter is captured by reference, which is sound because the threads are joined before
        // it goes out of scope.
        clients.emplace_back([this, i, &whole] {
            auto client = signedOnClient();
            ASSERT_TRUE(client);
            for (uint16_t round = 0; round < 3; ++round) {
                const uint16_t formId = static_cast<uint16_t>(100 + round);
                ASSERT_EQ(client->sendCommand(formId, "SHOW CLIENT " + std::to_string(i)), 0);
                auto reply = client->receiveReply(formId, 30s);
                ASSERT_TRUE(reply) << "client " << i;
                ASSERT_EQ(reply->commandLines(), linesOf("client" + std::to_string(i), Lines)) << "client " << i;
            }
            // A failed ASSERT leaves just this thread's function, so the counter is reached only
            // by a client whose three replies were whole. The check against 50 after the joins
            // finds those that stopped early.
            ++whole;
        });
    }
    for (auto& thread : clients)
        thread.join();
    leaver.join();
    EXPECT_EQ(whole.load(), Clients);
    // Polled, since the server removes a session some time after its client has closed the
    // connection. The list must become empty, the leaver's session included.
    EXPECT_TRUE(waitUntil([this] { return context->ClientThreadList.empty(); }));
    EXPECT_TRUE(waitUntil([this] { return qn->count("AB") >= 1; })) << "the leaver's command was aborted";
}

TEST_F(ServerHarness, LostStorageManagerVoidsTheSignonsAndComesBackAtTheTick)
{
    startServer();
    CommandScript lost;
    // The command ends with this library status instead of output, and the server takes that as
    // the loss of the storage manager.
    lost.failWith = LQNRC_NOT_COMPLETED;
    qn->script("SHOW LOST", lost);
    qn->script("SHOW X", {{"x"}});
    auto first = signedOnClient();
    auto second = signedOnClient();
    ASSERT_TRUE(first && second);

    first->sendCommand(11, "SHOW LOST");
    // Only the first client ran the failing command, but both were signed on to QN1, so both must
    // hear that it has gone. The notice is no answer to a request, so it is received without a
    // form id.
    for (auto* client : {first.get(), second.get()}) {
        auto notice = client->receiveReply(10s);
        ASSERT_TRUE(notice);
        ASSERT_EQ(+notice->type, MT_STATUS);
        EXPECT_EQ(statusCode(*notice), SC_QN_DISCONNECTED);
        EXPECT_EQ(statusText(notice->pieces[0]), "Arkelon QN1 (dns=127.0.0.1) has disconnected (abnormally).");
    }
    // The monitoring session signs on again at a tick; a command then signs the session on again by itself.
    ASSERT_TRUE(waitUntil([this] { return context->QNThreadList.findByName("QN1")->hasFlags(QNF_CONNECTED); }));
    // No sign-on is sent here although the loss voided the old one. The wait above is needed
    // because the command can only work once QN1 is connected again.
    second->sendCommand(12, "SHOW X");
    auto reply = second->receiveReply(12);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->commandLines(), (std::vector<std::string>{"x"}));
}

} // namespace
