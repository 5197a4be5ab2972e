// A storage manager that goes away under the server: the simulated storage manager runs as a program and is killed
// or stopped while a client is signed on to it. The first automatic command after that finds the session lost, so
// the loss is logged and the client told at that tick, without an empty document pushed first.
#include "ProcessSupport.h"
#include "ServerHarness.h"
#include "server/links/AutoCommandReplies.h"
#include "server/qnbinding/QnLibraryApi.h"

#include <csignal>

namespace hgserver::testing {
namespace {

using namespace std::chrono_literals;

//! The qnsim program on the sample site, on a port the system picks.
class SampleSiteProcess
{
public:
    explicit SampleSiteProcess(const std::filesystem::path& folder)
    {
        const char* source = std::getenv("HELMGATE_SOURCE");
        const std::string model = std::string(source != nullptr ? source : ".") + "/sim/sites/sample.model";
        const auto ready = folder / "ready";
        m_child = std::make_unique<ChildProcess>(
            programPath("qnsim"),
            std::vector<std::string>{"--port", "0", "--model", model, "--ready-file", ready.string()},
            std::vector<std::string>{}, folder);
        waitUntil(
            [&] {
                const std::string port = readWholeFile(ready);
                if (port.empty())
                    return false;
                m_port = static_cast<uint16_t>(std::stoul(port));
                return true;
            },
            30s);
    }

    uint16_t port() const { return m_port; }
    ChildProcess& child() { return *m_child; }

private:
    std::unique_ptr<ChildProcess> m_child;
    uint16_t m_port = 0;
};

bool isLossNotice(const hgconsole::Record& record)
{
    return record.size() >= 8 && record[0] == std::byte{MT_STATUS} &&
           readRecord<TStatusRec>(record).Code == SC_QN_DISCONNECTED;
}

//! The text of a monitor document pushed to the client; nothing for any other record.
std::optional<std::string> monitorPush(const hgconsole::Record& record)
{
    if (record.size() < 6 || record[0] != std::byte{MT_PUSH} || record[4] != std::byte{PUSH_MONITOR})
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(record.data()) + 5);
}

struct Ending
{
    const char* name;
    int signal;
};

std::ostream& operator<<(std::ostream& out, const Ending& ending)
{
    return out << ending.name;
}

class LostStorageManager : public ServerHarness, public ::testing::WithParamInterface<Ending>
{
protected:
    void SetUp() override
    {
        ServerHarness::SetUp();
        simulator = std::make_unique<SampleSiteProcess>(m_simulatorFolder.path());
        ASSERT_NE(simulator->port(), 0) << "qnsim did not start";
        const std::string qn1 = serverKey("QNList\\QN1");
        registry->writeString(qn1, "DAZEVPort", std::to_string(simulator->port()));
        registry->writeString(qn1, "Account", "ADMIN");
        registry->writeString(qn1, "Password", "ADMIN1");
        registry->writeString(qn1, "MonitorInterval", "1");
        stopPatience = StopPatience;
    }

    // The thread's sign-on attempts to the ended simulator run through the library's connection retries before
    // the thread can end.
    static constexpr std::chrono::milliseconds StopPatience{90000};

private:
    TempFolder m_simulatorFolder; // before the simulator, which writes its output there

protected:
    std::unique_ptr<SampleSiteProcess> simulator;
};

TEST_P(LostStorageManager, TheFirstCommandAfterwardsReportsTheLoss)
{
    Timing timing = fastTiming();
    timing.workerJoin = StopPatience;
    startListening(timing, makeQnLibraryApi());
    ASSERT_TRUE(signedOn({"QN1"})) << "QN1 did not sign on";
    auto client = connect();
    ASSERT_TRUE(client);
    // Signed on, the client is pushed whole monitor documents while the storage manager runs; one may come before
    // the sign-on reply.
    client->sendSignon(1, "ADMIN", "ADMIN1", "QN1");
    std::optional<uint8_t> signon;
    bool pushed = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto record = client->receiveRecord(100ms);
            if (record && !record->empty() && record->front() == std::byte{MT_SIGNON})
                signon = readRecord<TSignonRec>(*record).Op;
            pushed = pushed || (signon && record && monitorPush(*record).value_or("").ends_with("</MONITOR>"));
            return pushed;
        },
        30s))
        << "no sign-on reply and monitor document";
    ASSERT_EQ(signon, SIGNON_OK);

    simulator->child().signal(GetParam().signal);
    ASSERT_TRUE(simulator->child().waitExit(20s).has_value()) << "qnsim did not end";

    // Until the notice, only documents read whole before the loss may still arrive; an empty one would mean that
    // a command failed on the lost session without the loss being seen.
    std::vector<std::string> emptyDocuments;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto record = client->receiveRecord(100ms);
            if (!record)
                return false;
            if (const auto text = monitorPush(*record); text && !text->ends_with("</MONITOR>"))
                emptyDocuments.push_back(*text);
            return isLossNotice(*record);
        },
        60s))
        << "no loss notice";
    EXPECT_TRUE(emptyDocuments.empty()) << emptyDocuments.front();
    const auto thread = context->QNThreadList.findByName("QN1");
    ASSERT_TRUE(thread);
    EXPECT_FALSE(thread->hasFlags(QNF_CONNECTED));
    EXPECT_TRUE(thread->hasFlags(QNF_DOWN));
    EXPECT_TRUE(log.has(LogColor::Red, "Arkelon QN1 (dns=127.0.0.1) has disconnected (abnormally)."));
    EXPECT_TRUE(log.hasText("Notifying clients that QN1 (dns=127.0.0.1) has disconnected."));
}

INSTANTIATE_TEST_SUITE_P(Simulator, LostStorageManager,
                         ::testing::Values(Ending{"killed", SIGKILL}, Ending{"stopped", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace hgserver::testing
