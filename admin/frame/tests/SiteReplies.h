// The simulated storage manager's replies to command lines, as the console server hands them on: the output lines
// joined by " \", or "APICMDEND" when a command prints nothing. One private copy of the sample site per object.
#pragma once

#include "sim/engine/QnDate.h"
#include "sim/engine/SiteEngine.h"
#include "sim/engine/TemporarySite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace arkadmin::testing {

class SiteReplies
{
public:
    std::string reply(std::string_view line)
    {
        if (!m_site) {
            auto site = qnsim::TemporarySite::fromFile(qnsim::sampleSitePath());
            EXPECT_TRUE(site) << site.error().text;
            m_site = std::make_unique<qnsim::TemporarySite>(std::move(*site));
            m_site->engine().setClock(qnsim::parseQnDate("05-DEC-2026 14:30:00"));
            m_session = m_site->engine().openSession("ADMIN");
        }
        const qnsim::CommandReply answer = m_session->execute(line);
        if (answer.lines.empty())
            return "APICMDEND";
        std::string text;
        for (const std::string& output : answer.lines)
            text += output + " \\";
        text.pop_back();
        return text;
    }

private:
    std::unique_ptr<qnsim::TemporarySite> m_site;
    std::unique_ptr<qnsim::CommandSession> m_session;
};

} // namespace arkadmin::testing
