// The whole console server in the test's process: the main server thread on the real transport (127.0.0.1, a
// port the system picks), the storage-manager thread of QN1, and a scripted storage-manager library. Clients are
// the console-protocol test client.
#pragma once

#include "server/core/RegistryValues.h"
#include "server/links/QNMonitorThread.h"
#include "server/sessions/CallHome.h"
#include "server/sessions/THGServer.h"
#include "server/sessions/tests/ScriptedQn.h"
#include "server/sessions/tests/SessionFixture.h"
#include "server/testclient/ConsoleTestClient.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>

namespace hgserver::testing {

class ServerHarness : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        qn = std::make_shared<ScriptedQn>();
        registry->writeString(serverKey(), "ListenPort", "0");
        const std::string qn1 = serverKey("QNList\\QN1");
        registry->writeString(qn1, "DNSName", "127.0.0.1");
        registry->writeString(qn1, "DAZEVPort", "1200");
        registry->writeString(qn1, "Account", "MONITOR");
        registry->writeString(qn1, "Password", "monpw");
        registry->writeString(qn1, "ReconnectInterval", "0");
    }
    void TearDown() override
    {
        if (server)
            stopServer();
        context.reset();
        ServerTest::TearDown();
    }

    void startServer(Timing timing = fastTiming())
    {
        startListening(timing, qn);
        ASSERT_TRUE(signedOn({"QN1"})) << "QN1 is not signed on";
    }

    //! Starts the whole server on `library` with the monitoring threads of `starter` (by default the server's own,
    //! with its call-home mail through `callHome`), and waits until it listens.
    void startListening(Timing timing, std::shared_ptr<QnApi> library, QNThreadStarter starter = {})
    {
        launch(timing, std::move(library), std::move(starter));
        ASSERT_TRUE(waitUntil([this] { return server->listenPort().has_value(); })) << "the server does not listen";
    }

    //! Starts the whole server on `library` with the monitoring threads of `starter`.
    void launch(Timing timing, std::shared_ptr<QnApi> library, QNThreadStarter starter = {})
    {
        context = std::make_shared<ServerContext>(timing, *registry, std::move(library), makeTransportNetApi());
        context->startQNThread = starter ? std::move(starter) : callHomeThreadStarter(callHome);
        THGServer::Options options;
        options.ownLogger = false;
        options.startup.Version = "2.1.0.0";
        options.startup.ProgramDir = home().string();
        server = std::make_unique<THGServer>(context, options);
        server->StartEvent.set();
        server->resume();
    }

    //! Waits until the thread of every named storage manager is signed on.
    bool signedOn(std::initializer_list<const char*> names) const
    {
        return waitUntil([&] {
            for (const char* name : names) {
                auto thread = context->QNThreadList.findByName(name);
                if (!thread || !thread->hasFlags(QNF_CONNECTED))
                    return false;
            }
            return true;
        });
    }

    void stopServer()
    {
        server->StopEvent.set();
        ASSERT_TRUE(server->waitEnded(stopPatience));
        server.reset();
    }

    std::unique_ptr<hgconsole::ConsoleTestClient> connect()
    {
        auto client = hgconsole::ConsoleTestClient::connect("127.0.0.1", *server->listenPort());
        EXPECT_TRUE(client.ok()) << (client.ok() ? "" : client.error().text);
        return client.ok() ? std::move(client.value()) : nullptr;
    }

    //! Connects and signs on; null (after a failed expectation) when that did not work.
    std::unique_ptr<hgconsole::ConsoleTestClient> signedOnClient(std::string_view account = "ADMIN",
                                                                 std::string_view password = "secret")
    {
        auto client = connect();
        if (!client)
            return nullptr;
        client->sendSignon(1, account, password, "QN1");
        auto reply = client->receiveReply(1);
        EXPECT_TRUE(reply.has_value());
        if (!reply)
            return nullptr;
        EXPECT_EQ(+readRecord<TSignonRec>(reply->pieces.at(0)).Op, SIGNON_OK);
        return client;
    }

    std::shared_ptr<ScriptedQn> qn;
    //! The server's call-home mail; tests point its port at a mail sink and shorten its time-outs.
    std::shared_ptr<CallHome> callHome = std::make_shared<CallHome>();
    std::shared_ptr<ServerContext> context;
    std::unique_ptr<THGServer> server;
    //! How long stopServer waits for the server to end.
    std::chrono::milliseconds stopPatience = std::chrono::seconds(30);
};

} // namespace hgserver::testing
