// The simulated storage manager's command engine: a site model and the sessions that run command lines against
// it. The wire server makes one session per sign-on; tests and tools read the model back with snapshot().
//
// Threading: every member may be called from any thread; one lock guards the model and every session's state, and
// a command runs whole under it. A session must not outlive its engine.
#pragma once

#include "platform/Result.h"
#include "sim/engine/CommandSession.h"
#include "sim/engine/CommandTallies.h"
#include "sim/engine/SiteModel.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

class EngineSession;
struct SessionState;

class SiteEngine final : public CommandEngine
{
public:
    explicit SiteEngine(SiteModel model);
    ~SiteEngine() override;
    SiteEngine(const SiteEngine&) = delete;
    SiteEngine& operator=(const SiteEngine&) = delete;

    //! The engine over the site fixture at that path (format: Fixture.h).
    static platform::Result<std::unique_ptr<SiteEngine>> open(const std::filesystem::path& fixture);

    std::unique_ptr<CommandSession> openSession(std::string_view account) override;
    //! The account exists, is not disabled, and the password matches (the manager compares both upper-cased).
    bool checkSignon(std::string_view account, std::string_view password) override;
    void setListedFiles(ListedFileSource source) override;
    void setListedFileDeleter(ListedFileDeleter deleter) override;
    void setOperatorMessageSink(std::function<void(const std::string& text)> sink) override;

    //! A copy of the model as it stands now.
    SiteModel snapshot() const;
    //! Writes the model as fixture text (to read the end state of a run back, or to keep it).
    platform::Result<void> save(const std::filesystem::path& path) const;
    //! Slow mode: the given commands (verbs, or "VERB OBJECT"; none: every command) answer after the delay.
    void setSlowMode(std::chrono::milliseconds delay, std::vector<std::string> commands = {});
    //! A fixed time for SHOW TIME and new objects; std::nullopt returns to the host's clock.
    void setClock(std::optional<QnTime> fixed);

private:
    friend class EngineSession;

    QnTime nowLocked() const;
    std::vector<SessionState> sessionsExcept(const EngineSession* session) const;
    //! Raises the operator messages of a command line (std::nullopt: those raised at start).
    void raiseLocked(std::optional<std::string_view> commandLine);

    mutable std::mutex m_mutex;
    SiteModel m_model;                                      // guarded by m_mutex
    uint64_t m_signons = 0;                                 // accepted sign-ons, guarded by m_mutex
    std::vector<EngineSession*> m_sessions;                 // guarded by m_mutex
    unsigned m_nextUid = 1;                                 // guarded by m_mutex
    ListedFileSource m_listedFiles;                         // guarded by m_mutex
    ListedFileDeleter m_deleteListed;                       // guarded by m_mutex
    CommandTallies m_tallies;                               // guarded by m_mutex
    std::function<void(const std::string&)> m_operatorSink; // guarded by m_mutex
    std::vector<std::string> m_unsentMessages;              // guarded by m_mutex: raised before a sink was set
};

} // namespace qnsim
