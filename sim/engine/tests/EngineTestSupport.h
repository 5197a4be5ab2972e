// Helpers shared by the engine's tests: the sample site in a temporary folder, and replies read the way the
// console reads them (lines joined with " \", XML parsed after the separators are removed).
#pragma once

#include "sim/engine/SiteEngine.h"
#include "sim/engine/TemporarySite.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace qnsim::testing {

inline TemporarySite sampleSite()
{
    auto site = TemporarySite::fromFile(sampleSitePath());
    if (!site)
        throw std::runtime_error(site.error().text);
    site->engine().setClock(parseQnDate("05-DEC-2026 14:30:00"));
    return std::move(*site);
}

inline TemporarySite siteFromText(std::string_view fixture)
{
    auto site = TemporarySite::fromText(fixture);
    if (!site)
        throw std::runtime_error(site.error().text);
    return std::move(*site);
}

//! The reply text as the console server sends it: lines joined by " \", "APICMDEND" when nothing was printed.
inline std::string replyText(const CommandReply& reply)
{
    if (reply.lines.empty())
        return "APICMDEND";
    std::string text;
    for (size_t i = 0; i < reply.lines.size(); ++i)
        text += (i ? " \\" : "") + reply.lines[i];
    return text;
}

//! The XML document of a reply, read as the console's XML reader does (" \" separators removed first).
inline std::unique_ptr<pugi::xml_document> replyDocument(const CommandReply& reply)
{
    std::string text = replyText(reply);
    for (size_t at; (at = text.find(" \\")) != std::string::npos;)
        text.erase(at, 2);
    auto document = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result result = document->load_string(text.c_str());
    if (!result)
        ADD_FAILURE() << "not XML (" << result.description() << "): " << text;
    return document;
}

//! The record elements of that name that are direct children of the root.
inline std::vector<pugi::xml_node> records(const pugi::xml_document& document, const char* element)
{
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node node : document.document_element().children(element))
        found.push_back(node);
    return found;
}

inline std::string field(const pugi::xml_node& record, const char* name)
{
    return record.child(name).text().get();
}

//! Checks an answer against what a case expects: the whole reply text, or with a leading '~' a part of it.
inline void expectAnswer(std::string_view line, const std::string& answer, const char* expected)
{
    if (expected[0] == '~')
        EXPECT_NE(answer.find(expected + 1), std::string::npos) << line << ": " << answer;
    else
        EXPECT_EQ(answer, expected) << line;
}

class SampleSiteTest : public ::testing::Test
{
protected:
    CommandReply run(std::string_view line) { return m_session->execute(line); }
    std::string text(std::string_view line) { return replyText(run(line)); }
    SiteModel model() const { return m_site.model(); }
    CommandSession& session() { return *m_session; }
    SiteEngine& engine() { return m_site.engine(); }

    TemporarySite m_site = sampleSite();
    std::unique_ptr<CommandSession> m_session = m_site.engine().openSession("ADMIN");
};

} // namespace qnsim::testing
