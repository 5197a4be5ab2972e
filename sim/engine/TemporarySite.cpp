#include "sim/engine/TemporarySite.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qnsim {

platform::Result<TemporarySite> TemporarySite::fromText(std::string_view fixture)
{
    return open(fixture);
}

platform::Result<TemporarySite> TemporarySite::fromFile(const std::filesystem::path& fixture)
{
    std::ifstream in(fixture, std::ios::binary);
    if (!in)
        return platform::Error{0, "cannot read fixture " + fixture.string()};
    std::ostringstream content;
    content << in.rdbuf();
    return open(content.str());
}

platform::Result<TemporarySite> TemporarySite::open(std::string_view fixture)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qnsim-site-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return platform::Error::fromErrno(errno, "mkdtemp " + pattern);
    TemporarySite site;
    site.m_folder = pattern;
    {
        std::ofstream out(site.fixturePath(), std::ios::binary);
        out << fixture;
        if (!out)
            return platform::Error{0, "cannot write " + site.fixturePath().string()};
    }
    auto engine = SiteEngine::open(site.fixturePath());
    if (!engine)
        return engine.error();
    site.m_engine = std::move(*engine);
    return site;
}

TemporarySite::~TemporarySite()
{
    m_engine.reset();
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

std::filesystem::path sampleSitePath()
{
    if (const char* source = std::getenv("HELMGATE_SOURCE"))
        return std::filesystem::path(source) / "sim" / "sites" / "sample.model";
    return std::filesystem::path(QNSIM_SITES_DIR) / "sample.model";
}

} // namespace qnsim
