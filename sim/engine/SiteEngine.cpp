/*
 * Runs the command sessions of one simulated site against a shared SiteModel. A session takes a
 * line through operator messages and canned replies first, then parses it, finds its
 * specification, checks qualifiers and parameters and calls the handler; a handler that needs
 * answers leaves a prompt, which later answers complete. A single engine lock guards the model,
 * the session list and the sessions' states, so commands of different sessions run one after
 * another. Sessions refer to their engine and must be destroyed before it.
 */
#include "sim/engine/SiteEngine.h"

#include "sim/engine/CannedReplies.h"
#include "sim/engine/CommandContext.h"
#include "sim/engine/CommandTable.h"
#include "sim/engine/Fixture.h"
#include "sim/engine/OperatorMessages.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Text.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <fstream>
#include <utility>

namespace qnsim {

class EngineSession final : public CommandSession
{
public:
    EngineSession(SiteEngine& engine, SessionState state) : m_engine(engine), m_state(std::move(state)) {}
    ~EngineSession() override
    {
        // The lock keeps another session from walking the list, as sessionsExcept does, while this
        // entry is removed.
        std::lock_guard lock(m_engine.m_mutex);
        std::erase(m_engine.m_sessions, this);
    }

    // Holds the engine's lock for the whole command. A slow reply is not waited for here: the
    // delay is handed back in the reply, so other sessions are not kept waiting by it.
    CommandReply execute(std::string_view line) override
    {
        std::lock_guard lock(m_engine.m_mutex);
        const auto started = std::chrono::steady_clock::now();
        ++m_state.messagesRead;
        m_state.command = firstWord(line);
        // A new command gives up a prompt that was still waiting for answers.
        m_pending.reset();
        if (std::optional<std::string> held = heldMessageOf(m_engine.m_model, line)) {
            // Raised now; the command runs once the operator has answered.
            m_engine.raiseLocked(line);
            CommandReply reply;
            reply.heldFor = std::move(held);
            return reply;
        }
        // A canned reply goes out as it is, without the line limit, slow mode or a tally, but its
        // lines still count as written.
        std::optional<CommandReply> canned = cannedReply(m_engine.m_model, line);
        const CommandSpec* spec = nullptr;
        CommandReply reply = canned ? std::move(*canned) : run(line, spec);
        if (!canned) {
            limitLineLength(reply);
            applySlowMode(reply, spec);
        }
        m_state.messagesWritten += reply.lines.size();
        // spec is set once the line has been matched to a command this site knows, so lines
        // failing earlier are not tallied. The slow-mode delay is added to the measured time, as
        // if the command had taken that long.
        if (spec != nullptr)
            m_engine.m_tallies.record(spec->verb, reply.status != 0, took(started) + reply.delay, replyBytes(reply));
        m_engine.raiseLocked(line);
        return reply;
    }

    CommandReply answer(std::string_view text) override
    {
        std::lock_guard lock(m_engine.m_mutex);
        ++m_state.messagesRead;
        if (!m_pending)
            return errorReply(MessageId::Syntax, "no prompt is waiting for an answer");
        // One answer may be too few: feed then returns the next prompt and the command stays
        // pending.
        CommandReply reply = feed({std::string(text)});
        limitLineLength(reply);
        m_state.messagesWritten += reply.lines.size();
        return reply;
    }

    bool stillHeld(std::string_view messageId) override
    {
        std::lock_guard lock(m_engine.m_mutex);
        return operatorMessageOpen(m_engine.m_model, messageId);
    }

    void setPeer(std::string_view address, uint16_t port) override
    {
        std::lock_guard lock(m_engine.m_mutex);
        m_state.peerAddress = address;
        m_state.peerPort = port;
    }

    // Takes no lock itself, so the caller has to hold the engine's; sessionsExcept reads it that
    // way.
    const SessionState& state() const { return m_state; }

private:
    static std::chrono::milliseconds took(std::chrono::steady_clock::time_point started)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    }

    static std::string firstWord(std::string_view line)
    {
        const std::string_view trimmed = text::trim(line);
        // Cut at the first blank or slash, so "show/xml" gives SHOW. It keeps parameters out of
        // the command other sessions see until run puts verb and object there.
        return text::upper(trimmed.substr(0, trimmed.find_first_of(" /")));
    }

    static uint64_t replyBytes(const CommandReply& reply)
    {
        uint64_t bytes = 0;
        // The extra byte stands for each line's end.
        for (const std::string& line : reply.lines)
            bytes += line.size() + 1;
        return bytes;
    }

    CommandReply run(std::string_view text, const CommandSpec*& spec)
    {
        SiteModel& model = m_engine.m_model;
        auto line = parseCommandLine(text);
        if (!line)
            return errorReply(static_cast<MessageId>(line.error().code), line.error().text);
        if (line->empty())
            return {};
        if (line->words.empty())
            return errorReply(MessageId::Syntax, "the line has no verb");
        auto match = lookupCommand(*line, model.release());
        if (!match)
            return unhandledReply(static_cast<MessageId>(match.error().code), match.error().text);
        // Answered here: an unhandled reply would reach the client as the server's generic unknown-command text.
        if (undefinedHere(*match->spec))
            return errorReply(MessageId::CommandUndefined, "\"" + std::string(match->spec->verb) + "\"");
        spec = match->spec;
        // Verb and object only: the parameters may hold a password, and other sessions see this.
        m_state.command =
            spec->object.empty() ? std::string(spec->verb) : std::string(spec->verb) + " " + std::string(spec->object);
        auto qualifiers = resolveQualifiers(line->qualifiers, spec->qualifiers, model.xmlSupported());
        if (!qualifiers)
            return errorReply(static_cast<MessageId>(qualifiers.error().code), qualifiers.error().text);
        // What the verb and object did not use up are parameters: a line of four words, two of
        // them matched, has two.
        size_t parameters = line->words.size() - match->wordsUsed;
        if (parameters < spec->minParameters)
            return errorReply(MessageId::Syntax, "parameter missing");
        if (parameters > spec->maxParameters)
            return errorReply(MessageId::Syntax, "too many parameters");
        if (line->tail && !spec->takesTail)
            return errorReply(MessageId::Syntax, "\"!\" is not valid here");

        CommandContext context{
            model,
            m_state,
            *spec,
            *line,
            std::vector<Word>(line->words.begin() + static_cast<long>(match->wordsUsed), line->words.end()),
            std::move(*qualifiers),
            m_engine.nowLocked(),
            m_engine.sessionsExcept(this),
            std::nullopt,
            &m_engine.m_listedFiles,
            &m_engine.m_tallies,
            &m_engine.m_deleteListed};
        CommandReply reply = spec->handler(context);
        if (!context.prompt)
            return reply;
        // The handler asked for input instead of finishing, so its reply is dropped. Answers that
        // came with the line are fed at once; without enough of them the client gets the first
        // open prompt.
        m_pending = std::move(context.prompt);
        return feed(line->answers);
    }

    // Gives answers to the waiting prompts; runs the command's end once every prompt has one.
    CommandReply feed(std::vector<std::string> answers)
    {
        PendingPrompt& pending = *m_pending;
        for (std::string& answer : answers) {
            // Answers beyond the number of prompts are ignored.
            if (pending.answers.size() == pending.prompts.size())
                break;
            pending.answers.push_back(std::move(answer));
        }
        if (pending.answers.size() < pending.prompts.size()) {
            CommandReply reply;
            // The number of answers so far is the index of the next prompt: with one of two given,
            // prompts[1] is asked.
            reply.prompt = pending.prompts[pending.answers.size()];
            reply.promptSuppressed = pending.secret;
            return reply;
        }
        // Moved out and cleared before the command's end runs, so the session no longer waits for
        // an answer. The reference to the pending prompt is dead after the reset.
        PendingPrompt finished = std::move(pending);
        m_pending.reset();
        return finished.finish(m_engine.m_model, m_state, finished.answers);
    }

    //! The site's switches make the command unknown (an older release without it).
    bool undefinedHere(const CommandSpec& spec) const
    {
        const std::vector<std::string>& undefined = m_engine.m_model.switches().undefinedCommands;
        const std::string verb(spec.verb);
        // An entry can name a verb or a single command: "SHOW" removes every SHOW command, "SHOW
        // LOCKS" just that one.
        const std::string both = spec.object.empty() ? verb : verb + " " + std::string(spec.object);
        return std::any_of(undefined.begin(), undefined.end(),
                           [&](const std::string& entry) { return entry == verb || entry == both; });
    }

    void applySlowMode(CommandReply& reply, const CommandSpec* spec) const
    {
        const Switches& switches = m_engine.m_model.switches();
        if (switches.slowDelay.count() <= 0 || spec == nullptr)
            return;
        std::string verb(spec->verb);
        std::string both = spec->object.empty() ? verb : verb + " " + std::string(spec->object);
        // An empty list slows every command. Entries are compared with exact case, which is why
        // setSlowMode turns them into upper case.
        bool slow = switches.slowCommands.empty() ||
                    std::any_of(switches.slowCommands.begin(), switches.slowCommands.end(),
                                [&](const std::string& entry) { return entry == verb || entry == both; });
        if (slow)
            reply.delay = switches.slowDelay;
    }

    SiteEngine& m_engine;
    SessionState m_state;                   // guarded by the engine's lock
    std::optional<PendingPrompt> m_pending; // guarded by the engine's lock
};

SiteEngine::SiteEngine(SiteModel model) : m_model(std::move(model))
{
    // No lock is needed, as no other thread can know the engine yet. There is no sink either, so
    // messages raised here wait in m_unsentMessages.
    raiseLocked(std::nullopt);
}

SiteEngine::~SiteEngine()
{
    std::lock_guard lock(m_mutex);
    // Checked in builds with assertions; a session left over would keep a reference to a destroyed
    // engine.
    assert(m_sessions.empty() && "a session outlived its engine");
}

platform::Result<std::unique_ptr<SiteEngine>> SiteEngine::open(const std::filesystem::path& fixture)
{
    auto model = loadFixture(fixture);
    if (!model)
        return model.error();
    return std::make_unique<SiteEngine>(std::move(*model));
}

std::unique_ptr<CommandSession> SiteEngine::openSession(std::string_view account)
{
    std::lock_guard lock(m_mutex);
    SessionState state;
    state.account = text::upper(account);
    char uid[16];
    // At least four digits, filled with zeros: 7 becomes "0007". Larger numbers grow longer and
    // still fit the buffer.
    std::snprintf(uid, sizeof uid, "%04u", m_nextUid++);
    state.uid = uid;
    state.connected = nowLocked();
    // An account the model does not have still gets a session, with the defaults a new
    // SessionState has for group, volume set and file set.
    if (const Record* record = m_model.find("account", state.account)) {
        state.group = std::string(record->get("GROUP"));
        state.vset = std::string(record->get("VSET"));
        state.fset = std::string(record->get("FSET"));
    }
    auto session = std::make_unique<EngineSession>(*this, std::move(state));
    // The list does not own the session; the caller does, and the session's destructor takes the
    // entry out again.
    m_sessions.push_back(session.get());
    return session;
}

bool SiteEngine::checkSignon(std::string_view account, std::string_view password)
{
    std::lock_guard lock(m_mutex);
    const Record* record = m_model.find("account", account);
    const bool valid = record != nullptr && !text::equalsNoCase(record->get("STATUS"), "DISABLED") &&
                       record->get("PASSWORD") == text::upper(password);
    // REFUSE_SIGNONS_AFTER: a site that takes only so many sign-ons (a session limit).
    const uint64_t limit = m_model.switches().refuseSignonsAfter;
    // Just valid sign-ons count. With a limit of 2 the first two succeed and the third raises the
    // count to 3 and is refused; a limit of 0 neither counts nor refuses.
    if (valid && limit != 0 && ++m_signons > limit)
        return false;
    return valid;
}

void SiteEngine::setListedFiles(ListedFileSource source)
{
    std::lock_guard lock(m_mutex);
    m_listedFiles = std::move(source);
}

void SiteEngine::setListedFileDeleter(ListedFileDeleter deleter)
{
    std::lock_guard lock(m_mutex);
    m_deleteListed = std::move(deleter);
}

// Hands the messages raised before a sink was set to the new one, in their order. The sink is
// called with the engine's lock held. Setting an empty sink makes later messages wait again.
void SiteEngine::setOperatorMessageSink(std::function<void(const std::string& text)> sink)
{
    std::lock_guard lock(m_mutex);
    m_operatorSink = std::move(sink);
    if (!m_operatorSink)
        return;
    // The exchange empties the backlog first, so a message is not delivered again to a later sink.
    for (const std::string& text : std::exchange(m_unsentMessages, {}))
        m_operatorSink(text);
}

// Expects the engine's lock to be held, except from the constructor. Without a command line it
// raises what is due at the start of the site.
void SiteEngine::raiseLocked(std::optional<std::string_view> commandLine)
{
    for (std::string& text : raiseOperatorMessages(m_model, commandLine)) {
        if (m_operatorSink)
            m_operatorSink(text);
        else
            m_unsentMessages.push_back(std::move(text));
    }
}

SiteModel SiteEngine::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_model;
}

platform::Result<void> SiteEngine::save(const std::filesystem::path& path) const
{
    // Works on a copy, so the lock is released before the file is written and commands can go on
    // meanwhile.
    std::string content = formatFixture(snapshot());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Closed before the check, because buffered output may fail to be written only then; a file
    // that could not be opened is caught by the same check.
    out.close();
    if (!out)
        return platform::Error{0, "cannot write " + path.string()};
    return {};
}

void SiteEngine::setSlowMode(std::chrono::milliseconds delay, std::vector<std::string> commands)
{
    std::lock_guard lock(m_mutex);
    for (std::string& command : commands)
        command = text::upper(command);
    // A delay of zero or less turns slow mode off, whatever the list holds.
    m_model.switches().slowDelay = delay;
    m_model.switches().slowCommands = std::move(commands);
}

void SiteEngine::setClock(std::optional<QnTime> fixed)
{
    std::lock_guard lock(m_mutex);
    // std::nullopt lets the local time run again.
    m_model.switches().fixedClock = fixed;
}

QnTime SiteEngine::nowLocked() const
{
    return m_model.switches().fixedClock.value_or(localNow());
}

std::vector<SessionState> SiteEngine::sessionsExcept(const EngineSession* session) const
{
    // Copies are returned, so a handler sees the other sessions as they were when its command
    // began.
    std::vector<SessionState> states;
    for (const EngineSession* other : m_sessions)
        if (other != session)
            states.push_back(other->state());
    return states;
}

platform::Result<std::unique_ptr<CommandEngine>> openCommandEngine(const std::string& fixturePath)
{
    auto engine = SiteEngine::open(fixturePath);
    if (!engine)
        return engine.error();
    return std::unique_ptr<CommandEngine>(std::move(*engine));
}

} // namespace qnsim
