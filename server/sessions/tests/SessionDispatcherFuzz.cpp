// Feeds arbitrary records to a client session's dispatcher: sign-on, command, list and every other type, with the
// session's flags and the server's trace switches taken from the input.
//
// Input: one byte of session flags, one byte of server flags, then records, each a 16-bit length (little-endian)
// and that many bytes (cut at the end of the input).
#include "FakeNet.h"
#include "FakeQNThread.h"
#include "ScriptedQn.h"
#include "server/core/HexDump.h"
#include "server/core/LabelJobQueue.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/sessions/TClientThread.h"

#include "platform/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace hgserver;
using namespace hgserver::testing;

namespace {

//! Formats every line and dump as the logger would, so that their code runs too, and drops them.
class FormattingLog final : public ServerLog
{
public:
    void LogColorMsg(uint32_t, std::string_view text) override { m_bytes += text.size(); }
    void LogEvent(uint32_t, std::string_view text) override { m_bytes += text.size(); }
    void HexDisplay(const void* buffer, int32_t length) override
    {
        if (length <= 0)
            return;
        formatHexDump(std::span(static_cast<const uint8_t*>(buffer), static_cast<size_t>(length)),
                      [this](std::string_view line) {
                          m_bytes += line.size();
                          return true;
                      });
    }

private:
    size_t m_bytes = 0;
};

//! The configuration store the context needs (the dispatcher never reads it); its file goes when the run ends.
struct FuzzRegistry
{
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("hgserver-fuzz-" + std::to_string(::getpid()) + ".db");
    platform::Registry registry{file};
    ~FuzzRegistry()
    {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
};

platform::Registry& fuzzRegistry()
{
    static FuzzRegistry store;
    return store.registry;
}

Timing fuzzTiming()
{
    Timing timing;
    timing.busyRequeue = std::chrono::milliseconds(0);
    // A names request must not wait for a database list that the fake storage-manager thread never reads.
    timing.dbListWait = std::chrono::milliseconds(0);
    timing.qdStartPause = std::chrono::milliseconds(0);
    return timing;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FormattingLog log;
    static const bool installed = (installLogger(&log), true);
    (void)installed;
    if (size < 2)
        return 0;

    ServerFlags.store(0);
    if (data[1] & 1)
        ServerFlags.set(SF_DETAILEDDEBUG);
    if (data[1] & 2)
        ServerFlags.set(SF_DEBUG);

    auto qn = std::make_shared<ScriptedQn>();
    qn->script("SHOW VSET * /XML", {{"<VSETS>", "<VSET NAME=\"A\"/>", "</VSETS>"}});
    qn->script("SHOW LONG", {std::vector<std::string>(400, std::string(90, 'x'))});
    CommandScript prompted{{"Sure?"}};
    prompted.promptAtEnd = true;
    qn->script("DELETE X", prompted);
    CommandScript lost;
    lost.failWith = LQNRC_NOT_COMPLETED;
    qn->script("SHOW LOST", lost);
    auto net = std::make_shared<FakeNet>();
    auto context = std::make_shared<ServerContext>(fuzzTiming(), fuzzRegistry(), qn, net);
    context->QNThreadList.add(std::make_shared<FakeQNThread>("QN1", (data[1] & 4) == 0));
    auto session = TClientThread::createUnthreaded(context, 1);
    session->setFlags(data[0] & (CF_PUSHES | CF_SIGNEDON | CF_BUSY | CF_CANCEL));

    size_t at = 2;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        at += 2;
        session->QueueMsg(std::span(reinterpret_cast<const std::byte*>(data + at), length));
        session->ProcMsgFromClient();
        at += length;
    }
    // Whatever the records did, the session can still be told to end and signs its session off.
    session->terminate();
    // The label jobs the records made end here, so that none of them outlives its input.
    LabelJobQueue().forEachJob([](LabelJob& job) { job.stop(); });
    context->workers.joinAll(std::chrono::seconds(10));
    LabelJobQueue().clear();
    ServerFlags.store(0);
    return 0;
}
