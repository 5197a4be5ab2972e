// Runs arbitrary command lines (and prompt answers) against the sample site: no input may crash the engine or
// give a reply line longer than the client reads.
#include "sim/engine/Fixture.h"
#include "sim/engine/Reply.h"
#include "sim/engine/SiteEngine.h"
#include "sim/engine/TemporarySite.h"

#include <cstdlib>
#include <memory>

namespace {

qnsim::SiteModel& sample()
{
    static qnsim::SiteModel model = qnsim::loadFixture(qnsim::sampleSitePath()).value();
    return model;
}

void check(const qnsim::CommandReply& reply)
{
    for (const std::string& line : reply.lines)
        if (line.size() > qnsim::kMaxReplyLine)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<qnsim::SiteEngine> engine;
    static std::unique_ptr<qnsim::CommandSession> session;
    static unsigned runs = 0;
    if (runs++ % 500 == 0) { // a fresh site now and then, so that created objects do not pile up
        session.reset();
        engine = std::make_unique<qnsim::SiteEngine>(sample());
        session = engine->openSession("ADMIN");
    }
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    check(session->execute(input.substr(0, newline)));
    if (newline != std::string_view::npos)
        check(session->answer(input.substr(newline + 1)));
    return 0;
}
