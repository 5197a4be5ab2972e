// A client session with no thread and no network, driven request by request: what it sends is recorded by the
// fake transport; the storage-manager library is scripted; QN1 is a fake storage-manager thread.
#pragma once

#include "FakeNet.h"
#include "FakeQNThread.h"
#include "ScriptedQn.h"
#include "server/core/ConsoleProtocol.h"
#include "server/core/ServerContext.h"
#include "server/core/tests/ServerTestSupport.h"
#include "server/sessions/TClientThread.h"
#include "server/testclient/ReplyAssembler.h"

#include <memory>

namespace hgserver::testing {

// Timings short enough for tests that really wait. Fields not set here, such as dbListWait, keep
// the defaults of Timing.
inline Timing fastTiming()
{
    Timing timing;
    timing.tick = std::chrono::milliseconds(200);
    timing.startupSettle = std::chrono::milliseconds(0);
    timing.qnThreadSpacing = std::chrono::milliseconds(0);
    timing.shutdownGrace = std::chrono::milliseconds(300);
    timing.shutdownSettle = std::chrono::milliseconds(50);
    timing.sessionWait = std::chrono::milliseconds(100);
    timing.busyRequeue = std::chrono::milliseconds(20);
    timing.configUpdateWait = std::chrono::milliseconds(20);
    timing.workerJoin = std::chrono::milliseconds(10000);
    return timing;
}

// Copies by length, so embedded zero bytes are kept, no terminator is added and an empty text
// gives an empty vector.
inline std::vector<std::byte> bytesOf(std::string_view text)
{
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    return std::vector<std::byte>(first, first + text.size());
}

// Base for tests that play the console's side of a session. Requests are handled on the test's own
// thread, so whatever the handler itself sends can be read through sent() or replies() as soon as
// handle() returns.
class SessionTest : public ServerTest
{
protected:
    static constexpr int16_t SessionNetId = 7;

    void SetUp() override
    {
        // The base comes first because the context is built on the registry it holds. QN1 is
        // listed before the session exists, so a sign-on can name it.
        ServerTest::SetUp();
        qn = std::make_shared<ScriptedQn>();
        net = std::make_shared<FakeNet>();
        context = std::make_shared<ServerContext>(fastTiming(), *registry, qn, net);
        qn1 = std::make_shared<FakeQNThread>("QN1");
        context->QNThreadList.add(qn1);
        session = TClientThread::createUnthreaded(context, SessionNetId);
    }
    void TearDown() override
    {
        // Goes in the reverse order of the set-up: the session is let go before its context, and
        // both before the base cleans up.
        session.reset();
        context.reset();
        ServerTest::TearDown();
    }

    //! Queues a request and handles it.
    void handle(const std::vector<std::byte>& record)
    {
        session->QueueMsg(record);
        session->ProcMsgFromClient();
    }
    // The defaults name the QN1 thread added in SetUp. The request uses form id 1, and its answer
    // is recorded like any other.
    void signOn(std::string_view account = "ADMIN", std::string_view password = "secret",
                std::string_view qnName = "QN1")
    {
        handle(buildSignonRequest(1, account, password, SO_SIGNON, qnName));
    }
    std::vector<FakeNet::Record> sent() const { return net->sent(SessionNetId); }
    //! The replies sent since the last clear, assembled.
    std::vector<hgconsole::Reply> replies() const
    {
        // A new assembler reads all the recorded records on each call, so calling twice gives the
        // same replies; a reply whose last record is not there yet is left out.
        hgconsole::ReplyAssembler assembler;
        std::vector<hgconsole::Reply> all;
        for (const auto& record : sent()) {
            if (auto reply = assembler.add(record))
                all.push_back(std::move(*reply));
        }
        return all;
    }
    static TMsgHeader headerOf(const FakeNet::Record& record) { return readHeader(record); }

    std::shared_ptr<ScriptedQn> qn;
    std::shared_ptr<FakeNet> net;
    std::shared_ptr<ServerContext> context;
    std::shared_ptr<FakeQNThread> qn1;
    std::shared_ptr<TClientThread> session;
};

} // namespace hgserver::testing
