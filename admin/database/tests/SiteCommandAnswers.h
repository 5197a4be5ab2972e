// Command-language answers for the database dialog tests from a simulated storage manager of the sample site,
// relayed as the console server does: the output lines joined in one piece, "APICMDEND" for none. The test reads
// the site's model back from the engine.
#pragma once

#include "DatabaseDialogFixture.h"

#include "sim/engine/TemporarySite.h"

#include <memory>

namespace arkadmin::testing {

class SiteCommandAnswers
{
public:
    //! The sample site, changed by `change` before the engine starts.
    explicit SiteCommandAnswers(const std::function<void(qnsim::SiteModel&)>& change = {})
    {
        auto site = qnsim::TemporarySite::fromFile(qnsim::sampleSitePath());
        EXPECT_TRUE(site) << site.error().text;
        if (!site)
            return;
        qnsim::SiteModel model = site->model();
        if (change)
            change(model);
        m_engine = std::make_unique<qnsim::SiteEngine>(std::move(model));
        m_session = m_engine->openSession("ADMIN");
    }

    //! The answer to give DatabaseDialogs::commandScript.
    std::function<std::vector<Bytes>(const std::string&, uint16_t)> answer()
    {
        return [this](const std::string& line, uint16_t formId) { return std::vector<Bytes>{relayed(line, formId)}; };
    }

    Bytes relayed(const std::string& line, uint16_t formId)
    {
        const qnsim::CommandReply reply = m_session->execute(line);
        std::string text;
        for (const std::string& output : reply.lines)
            text += output + " \\";
        if (text.empty())
            text = "APICMDEND";
        else
            text.pop_back();
        return commandReply(formId, text);
    }

    qnsim::SiteModel model() const { return m_engine->snapshot(); }

private:
    std::unique_ptr<qnsim::SiteEngine> m_engine;
    std::unique_ptr<qnsim::CommandSession> m_session; // ends before its engine
};

} // namespace arkadmin::testing
