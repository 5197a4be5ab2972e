// A site for one test: the fixture is copied into a private temporary folder (removed at the end), the engine is
// opened on the copy, and the model can be read back at any point. The wire server's tests start the whole qnsim
// program on the same folder.
#pragma once

#include "platform/Result.h"
#include "sim/engine/SiteEngine.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace qnsim {

class TemporarySite
{
public:
    //! A site from fixture text.
    static platform::Result<TemporarySite> fromText(std::string_view fixture);
    //! A site from a fixture file, copied first so that the test may change it.
    static platform::Result<TemporarySite> fromFile(const std::filesystem::path& fixture);

    TemporarySite(TemporarySite&&) noexcept = default;
    TemporarySite& operator=(TemporarySite&&) noexcept = default;
    ~TemporarySite();

    SiteEngine& engine() { return *m_engine; }
    SiteModel model() const { return m_engine->snapshot(); }
    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path fixturePath() const { return m_folder / "site.model"; }

private:
    TemporarySite() = default;
    static platform::Result<TemporarySite> open(std::string_view fixture);

    std::filesystem::path m_folder;
    std::unique_ptr<SiteEngine> m_engine;
};

//! The sample site of the tests and the demo: $HELMGATE_SOURCE/sim/sites/sample.model, else the one beside the
//! sources this library was built from.
std::filesystem::path sampleSitePath();

} // namespace qnsim
