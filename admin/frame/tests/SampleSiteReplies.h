// A fixture whose commands run in-process against the simulated storage manager's sample site (its clock fixed),
// signed on as ADMIN, with the reply texts as the console server hands them on.
#pragma once

#include "sim/engine/QnDate.h"
#include "sim/engine/TemporarySite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace arkadmin::testing {

class SampleSiteReplies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto site = qnsim::TemporarySite::fromFile(qnsim::sampleSitePath());
        ASSERT_TRUE(site) << site.error().text;
        m_site = std::make_unique<qnsim::TemporarySite>(std::move(*site));
        m_site->engine().setClock(qnsim::parseQnDate("05-DEC-2026 14:30:00"));
        m_session = m_site->engine().openSession("ADMIN");
    }

    // The reply text as the console server hands it on: each line followed by " \", the last "\" replaced by
    // the terminating zero.
    std::string run(std::string_view line)
    {
        const qnsim::CommandReply reply = m_session->execute(line);
        EXPECT_EQ(reply.status, 0) << line;
        if (reply.lines.empty())
            return "APICMDEND";
        std::string text;
        for (const std::string& output : reply.lines)
            text += output + " \\";
        text.pop_back();
        return text;
    }

    std::unique_ptr<qnsim::TemporarySite> m_site;
    std::unique_ptr<qnsim::CommandSession> m_session;
};

} // namespace arkadmin::testing
