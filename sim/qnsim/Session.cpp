/*
 * Runs one client's command link as a loop of turns: a block is read, measured, decoded, logged
 * with its secrets hidden and handed to handle(), which chooses the answer by phase. A running
 * command is a queue of steps in m_run; advance() plays them until one sends a message, and
 * m_awaiting says what the client may reply. Scripts, listings and engine replies are all turned
 * into that queue, while Transfers holds the GET, PUT and VRAM conversations and returns finished
 * blocks. A false result ends the link, and m_endReason carries the cause out of run().
 */
#include "sim/qnsim/Session.h"

#include "sim/engine/CommandSession.h"
#include "sim/qnsim/FileCommand.h"
#include "sim/qnsim/FileListing.h"
#include "sim/qnsim/FileStore.h"
#include "sim/qnsim/MessageLog.h"
#include "sim/qnsim/StopSignal.h"
#include "sim/qnsim/Transfers.h"
#include "sim/qnsim/WireCodec.h"

#include <algorithm>
#include <arpa/inet.h>
#include <exception>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qnsim {

namespace {

// The values every client writes into its sign-on, with their field positions.
struct SignOnConstant
{
    size_t field;
    const char* name;
    const char* value;
};
// Fields 2 and 3 are left out because they carry the account and the password, which signOn()
// hands to acceptsSignOn(). The values are compared as text, so "04" does not pass for "4".
constexpr SignOnConstant SignOnConstants[] = {
    {0, "ICSN", "222"},   {1, "HostVer", "250"}, {4, "option 1", "0"},
    {5, "option 2", "1"}, {6, "option 3", "0"},  {7, "PaceCnt", "4"},
};

constexpr size_t PaceCountField = 7;
constexpr size_t DefaultNameWidth = 8;
// Below this interface level a client does not send DELETE-FILE.
constexpr int MinimumDeleteLevel = 220;
// Block length for the over-long sign-on fault: overlongMessage() fills it with 794 letters, well
// past the 400 characters a text may have.
constexpr size_t OverlongSignOnBlock = 800;

// A text as a field can carry it: cut at a NUL and at the field's width.
std::string fieldText(std::string_view text, size_t width = MaximumText)
{
    // A NUL ends a field on the wire, so one inside the text would shift the fields behind it.
    text = text.substr(0, text.find('\0'));
    return std::string(text.substr(0, width));
}

std::string_view trimmedLine(std::string_view text)
{
    // Blanks are trimmed here but tabs are not: "  sign " gives "sign", which command() takes as
    // the sign-off, and a line of blanks gives an empty view.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The start of a block for a violation text. Blocks of the messages that carry passwords or secret answers are
// never shown, as their fields could not be told apart to hide only the secret.
std::string printable(std::string_view bytes)
{
    constexpr size_t Shown = 64;
    // The block could not be decoded, so its leading digits are all there is to go by. Longer
    // numbers that begin with one of these are hidden too.
    for (const std::string_view secretBearing : {"2033", "2037", "2016", "2034", "2035", "2010", "2017", "2023"}) {
        if (bytes.starts_with(secretBearing))
            return "a block of " + std::to_string(bytes.size()) + " bytes (not shown: it may hold a secret)";
    }
    ReceivedMessage shown{0, 0, {std::string(bytes.substr(0, Shown))}};
    std::string text = MessageLog::describe(shown).substr(2); // without the number 0 and its blank
    if (bytes.size() > Shown)
        text += "...";
    return text;
}

// An empty value stays empty, so the log still tells a password that was left out from one that
// was given.
std::string secret(const std::string& value)
{
    return value.empty() ? value : std::string(Suppressed);
}

} // namespace

// The context is kept by reference and must outlive the session. When the peer cannot be read or
// is not IPv4, the address stays empty and the port 0, and the session runs on without them.
Session::Session(int id, int fd, const SessionContext& context)
    : m_id(id), m_context(context), m_link(fd, context.stop), m_transfers(std::make_unique<Transfers>(id, context))
{
    // The engine's monitor names the client of each session.
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    char address[INET_ADDRSTRLEN] = {};
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
        ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address) != nullptr) {
        m_peerAddress = address;
        m_peerPort = ntohs(peer.sin_port);
    }
}

// The transfers go before the engine lock is taken, so other sessions are not kept out of the
// engine while data links end. The engine session must go inside this body: left to the member
// destructors, it would be destroyed after the guard had released the lock.
Session::~Session()
{
    // The transfers' data links end with the session.
    m_transfers.reset();
    // The engine session may share the engine's state; it goes under the same lock as every call into it.
    std::lock_guard lock(m_context.engineLock);
    m_engineSession.reset();
}

std::string Session::run()
{
    for (;;) {
        auto block = m_link.readBlock();
        if (!block) {
            if (block.error().code == BlockLink::Stopped)
                return "server stopping";
            return block.error().text;
        }
        // The length is checked before decoding, so an over-long block is reported by its size and
        // none of its content reaches the log.
        if (block->size() > ClientBlockLimit) {
            fail("block of " + std::to_string(block->size()) + " bytes, longer than a client writes (" +
                 std::to_string(ClientBlockLimit) + ")");
            return m_endReason;
        }
        auto message = decodeClientMessage(*block, m_context.site.settings.level);
        if (!message) {
            fail(message.error().text + " in " + printable(*block));
            return m_endReason;
        }
        // Logging comes before handling because forLog() needs m_secretPrompt as it was when the
        // prompt went out, and promptAnswer() clears it. A message that proves to be out of turn
        // is therefore in the log too.
        m_context.log.received(forLog(*message));
        if (!handle(*message))
            return m_endReason;
    }
}

// Hides secrets in a copy, so handle() still sees the real values. The positions are those of the
// decoded fields; a new message that carries a secret needs its own branch here, or it would be
// logged in clear.
ReceivedMessage Session::forLog(const WireMessage& message) const
{
    ReceivedMessage entry{m_id, message.number, message.fields};
    std::vector<std::string>& fields = entry.fields;
    if (message.number == msg::SignOn) {
        fields[3] = secret(fields[3]);
    } else if (message.number == msg::DeleteFile) {
        fields[1] = secret(fields[1]);
        fields[3] = secret(fields[3]);
    } else if (message.number == msg::PromptRead && m_secretPrompt) {
        fields[1] = secret(fields[1]);
    } else if (message.number == msg::CommandText) {
        fields[0] = withoutSecrets(fields[0]);
    } else if (message.number == msg::OpenVram) {
        for (const size_t password : {2, 3, 5, 6})
            fields[password] = secret(fields[password]);
    } else if (message.number == msg::GetAssign || message.number == msg::PutAssign ||
               message.number == msg::VramAssign) {
        // The passwords of the file identity block, which ends every assign reply.
        const size_t hsis = fields.size() - 10;
        // The block is counted from the end because its ten fields close the reply: in a reply of
        // 30 fields it starts at 20, and fields 21, 22, 23, 25, 26 and 27 are hidden.
        for (const size_t password : {1, 2, 3, 5, 6, 7})
            fields[hsis + password] = secret(fields[hsis + password]);
    }
    return entry;
}

// The order of the checks matters: a sign-off ends the link in any phase, an outstanding VRAM
// assign narrows what may come, side requests are served next, and the rest is judged by the
// phase. What no branch takes ends in outOfTurn().
bool Session::handle(const WireMessage& message)
{
    if (message.number == msg::SignOff) {
        m_endReason = "signed off, abort flag " + message.fields[0];
        return false;
    }
    if (m_transfers->awaitingVramAssignReply()) {
        // The client answers the VRAM assign next, unless a message it had queued before goes first.
        if (message.number == msg::VramAssign)
            return sendTurn(m_transfers->vramAssignReply(message));
        if (message.number != msg::DeleteFile && message.number != msg::AbortOpen)
            return outOfTurn(message);
    }
    // Side requests leave m_awaiting alone, so a running command picks up where it stood at the
    // client's next message. Before sign-on and in Ending they are out of turn.
    if (m_phase == Phase::Idle || m_phase == Phase::InCommand || m_phase == Phase::InTransfer) {
        if (const auto handled = sideRequest(message))
            return *handled;
    }
    switch (m_phase) {
    case Phase::AwaitSignOn:
        if (message.number == msg::SignOn)
            return signOn(message);
        break;
    case Phase::Idle:
        if (message.number == msg::CommandText)
            return command(message);
        if (message.number == msg::Continue) {
            // Between commands a continue reports a VRAM file's data link closed.
            if (auto turn = m_transfers->closedVram(Transfers::ClosePatience))
                return sendTurn(*turn);
        }
        break;
    case Phase::InCommand:
        // This continue may belong to the running command, so no time is spent waiting for a data
        // link to close. If none has closed, commandTurn() goes on with the next step.
        if (message.number == msg::Continue && m_awaiting == Awaiting::Continue) {
            // One continue serves both the command and a VRAM file whose data link has closed.
            if (auto turn = m_transfers->closedVram(std::chrono::milliseconds(0)))
                return sendTurn(*turn);
        } else if (message.number == msg::Continue) {
            // While a pace reply or a prompt answer is due, a continue can only concern a VRAM
            // file, so the close is waited for. If there is none, commandTurn() finds the continue
            // out of turn.
            if (auto turn = m_transfers->closedVram(Transfers::ClosePatience))
                return sendTurn(*turn);
        }
        return commandTurn(message);
    case Phase::InTransfer:
        return sendTurn(m_transfers->sequentialTurn(message));
    case Phase::Ending:
        break;
    }
    return outOfTurn(message);
}

// The caller has to test the optional before its value: nullopt means the message is not a side
// request, while a false inside it means the request was taken and the link must end.
std::optional<bool> Session::sideRequest(const WireMessage& message)
{
    switch (message.number) {
    case msg::DeleteFile:
        if (m_context.site.settings.level < MinimumDeleteLevel)
            return fail("DELETE-FILE on a session of level " + std::to_string(m_context.site.settings.level));
        return deleteFile(message);
    case msg::OpenVram:
        return sendTurn(m_transfers->openVram(message));
    case msg::AbortOpen:
        return sendTurn(m_transfers->abortVram(message));
    default:
        return std::nullopt;
    }
}

// A violation wins over the block, which is then not sent. The phase is back at Idle before the
// final block goes out, ready for the client's next command line.
bool Session::sendTurn(const TransferTurn& turn)
{
    if (!turn.violation.empty())
        return fail(turn.violation);
    if (turn.commandEnded)
        m_phase = Phase::Idle;
    return sendBlock(turn.block);
}

bool Session::outOfTurn(const WireMessage& message)
{
    // The names are indexed by the phase's number, so their order must follow the enum, and a new
    // phase needs its entry at the same place.
    static constexpr const char* phaseNames[] = {"before sign-on", "between commands", "during a command",
                                                 "during a file transfer", "after the session ended"};
    return fail("message " + std::to_string(message.number) + " out of turn " + phaseNames[int(m_phase)]);
}

// The result is false in every case, so a caller can log the violation and end the link with one
// return.
bool Session::fail(std::string violation)
{
    m_context.log.violation(m_id, violation);
    m_endReason = "violation: " + violation;
    return false;
}

// Callers may pass temporaries such as fieldText(...) in the braces: they live until the whole
// call is done, and the message is encoded within it.
bool Session::send(uint16_t number, std::initializer_list<std::string_view> fields)
{
    return sendBlock(encodeMessage(number, fields));
}

bool Session::sendBlock(std::string_view data)
{
    if (auto written = m_link.writeBlock(data); !written) {
        m_endReason = "write failed: " + written.error().text;
        return false;
    }
    return true;
}

bool Session::signOn(const WireMessage& message)
{
    for (const SignOnConstant& constant : SignOnConstants) {
        if (message.fields[constant.field] != constant.value)
            return fail(std::string("sign-on ") + constant.name + " is " + message.fields[constant.field] + ", not " +
                        constant.value);
    }
    if (m_context.site.settings.signOnFault != SignOnFault::None)
        return signOnFault();

    const Account* entry = nullptr;
    const bool accepted = acceptsSignOn(message.fields[2], message.fields[3], entry);
    // Stands in when the sign-on is refused or the script table does not know the account, so the
    // reply carries empty default names. It needs a name of its own because defaults keeps a
    // reference to it.
    const Account none;
    const Account& defaults = entry != nullptr && accepted ? *entry : none;
    const ServerSettings& settings = m_context.site.settings;
    m_phase = accepted ? Phase::Idle : Phase::Ending;
    m_paceCount = std::stoi(message.fields[PaceCountField]); // a number: checked with the constants above
    m_context.log.note(m_id, accepted ? "signed on " + message.fields[2] : "refused " + message.fields[2]);
    return send(msg::SignOn,
                {numberField(settings.level), numberField(settings.version), flagField(accepted),
                 fieldText(defaults.group, DefaultNameWidth), fieldText(defaults.fileSet, DefaultNameWidth),
                 fieldText(defaults.volumeSet, DefaultNameWidth), numberField(settings.ttno),
                 fieldText(accepted ? defaults.text : settings.refusedText)});
}

bool Session::acceptsSignOn(const std::string& account, const std::string& password, const Account*& entry)
{
    // The script table decides for its own accounts; the engine for the others. Passwords are compared without
    // case, as the client upper-cases them.
    entry = m_context.site.findAccount(account);
    bool accepted = entry != nullptr && equalsNoCase(entry->password, password);
    std::lock_guard lock(m_context.engineLock);
    try {
        // The engine is asked only when the script table has no such account, so a wrong password
        // for a scripted account is final.
        if (entry == nullptr && m_context.engine != nullptr)
            accepted = m_context.engine->checkSignon(account, password);
        // Scripted accounts get an engine session as well, so they too can run lines that no
        // script answers. Without an engine the pointer stays null and command() ends such lines
        // as unknown.
        if (accepted && m_context.engine != nullptr) {
            m_engineSession = m_context.engine->openSession(account);
            m_engineSession->setPeer(m_peerAddress, m_peerPort);
        }
    } catch (const std::exception& failure) {
        m_context.log.note(m_id, std::string("engine failed at sign-on: ") + failure.what());
        // When the engine fails, a scripted account keeps the verdict of the table, while one that
        // the engine alone could confirm is refused.
        accepted = entry != nullptr && accepted;
    }
    return accepted;
}

// Drop ends the link at once. The faults that send a block leave it open in Ending, so what the
// client does next is still read and logged.
bool Session::signOnFault()
{
    m_phase = Phase::Ending;
    switch (m_context.site.settings.signOnFault) {
    case SignOnFault::Drop:
        m_context.log.note(m_id, "fault: dropped the link at sign-on");
        m_endReason = "dropped at sign-on";
        return false;
    case SignOnFault::Kill:
        m_context.log.note(m_id, "fault: killed the session at sign-on");
        return send(msg::Kill, {"0", "1", "Session killed."});
    case SignOnFault::Malformed:
        m_context.log.note(m_id, "fault: malformed message at sign-on");
        return sendBlock(malformedMessage());
    case SignOnFault::Overlong:
        m_context.log.note(m_id, "fault: over-long block at sign-on");
        return sendBlock(overlongMessage(OverlongSignOnBlock));
    case SignOnFault::None:
        break;
    }
    return false;
}

Session::CommandRun Session::runOf(const CommandReply& reply) const
{
    CommandRun run;
    run.fromEngine = true;
    run.end.status = reply.status;
    // A held command has no output yet. The single Hold step waits, then advance() executes the
    // line again, and the reply to that replaces this run and its status.
    if (reply.heldFor) {
        run.steps.push_back(Step{StepKind::Hold, *reply.heldFor});
        return run;
    }
    if (reply.delay.count() > 0)
        run.steps.push_back(Step{StepKind::Delay, {}, false, reply.delay});
    for (const std::string& line : reply.lines) {
        // A line message carries at most 400 characters: a longer line goes out in pieces.
        const std::string text = fieldText(line, std::string::npos);
        // The test for start == 0 lets an empty line through as one empty step. A line of 900
        // characters gives pieces at 0, 400 and 800; one of exactly 800 gives two.
        for (size_t start = 0; start == 0 || start < text.size(); start += MaximumText)
            run.steps.push_back(Step{StepKind::Line, text.substr(start, MaximumText)});
    }
    // Nothing is queued behind a prompt, because the engine's reply to the answer brings a new
    // run.
    if (reply.prompt)
        run.steps.push_back(Step{StepKind::Prompt, fieldText(*reply.prompt), reply.promptSuppressed});
    return run;
}

// False without an engine session, which ends the wait in advance(). The lock is held for one
// question at a time, so the session that answers the operator message can get in between.
bool Session::stillHeld(const std::string& messageId)
{
    std::lock_guard lock(m_context.engineLock);
    return m_engineSession && m_engineSession->stillHeld(messageId);
}

// The caller must have an engine session: command() checks for one, and a run marked fromEngine
// implies it. An exception or a reply that was not handled gives a run without steps that ends in
// the unknown-command status.
template <typename Call> Session::CommandRun Session::engineRun(Call call)
{
    std::lock_guard lock(m_context.engineLock);
    try {
        const CommandReply reply = call(*m_engineSession);
        if (reply.handled)
            return runOf(reply);
    } catch (const std::exception& failure) {
        m_context.log.note(m_id, std::string("engine failed: ") + failure.what());
    }
    return CommandRun{{}, m_context.site.settings.unknownCommand};
}

bool Session::command(const WireMessage& message)
{
    const std::string& text = message.fields[0];
    // Tested before the script table, so a fixture cannot script "SIGN". The reply leaves the
    // session in Ending, where the client's own sign-off message closes it.
    if (equalsNoCase(trimmedLine(text), "SIGN")) {
        m_phase = Phase::Ending;
        return send(msg::CommandText, {statusField(0), "0", "0", "1", fieldText(m_context.site.settings.signOffText)});
    }
    if (const ScriptedCommand* script = m_context.site.findCommand(text)) {
        // The steps are copied because advance() uses up its queue, while the script must serve
        // the same command again, also for other sessions. One pace step anywhere in it turns the
        // counted pacing off for the whole command.
        m_run = CommandRun{{script->steps.begin(), script->steps.end()}, script->end};
        m_run.paced = std::none_of(script->steps.begin(), script->steps.end(),
                                   [](const Step& step) { return step.kind == StepKind::Pace; });
    } else if (const auto parsed = parseFileCommand(text)) {
        // There are three cases in parsed: empty is no file command, an error is one that cannot
        // be read, and a value is a good one. Transfers keeps its own state for the verbs started
        // here, so m_run is not used.
        if (*parsed && parsed->value().verb != FileCommand::Verb::ShowFile) {
            const TransferTurn turn = m_transfers->startSequential(parsed->value());
            m_phase = turn.commandEnded ? Phase::Idle : Phase::InTransfer;
            return sendTurn(turn);
        }
        m_run = {};
        if (!*parsed) {
            // A file command that cannot be read ends without output, with status 0x4000 + 1005 =
            // 17389. It does not go on to the engine.
            m_run.end = {0x4000 | 1005, fieldText("Invalid command: " + parsed->error().text)};
        } else {
            const ServerSettings& settings = m_context.site.settings;
            FileListing listing = listFiles(parsed->value(), m_context.store, m_context.site.listingFaults,
                                            settings.checkCode, settings.frameSize);
            for (std::string& line : listing.lines)
                m_run.steps.push_back(Step{StepKind::Line, std::move(line)});
            m_run.end = std::move(listing.end);
        }
    } else if (m_engineSession) {
        m_run = engineRun([&](CommandSession& session) { return session.execute(text); });
        m_run.heldLine = text;
    } else {
        m_run = CommandRun{{}, m_context.site.settings.unknownCommand};
    }
    m_phase = Phase::InCommand;
    return advance();
}

// An abort is taken only where a continue is due; during a pacing request or a prompt it is out of
// turn.
bool Session::commandTurn(const WireMessage& message)
{
    switch (m_awaiting) {
    case Awaiting::Continue:
        if (message.number == msg::Continue)
            return advance();
        if (message.number == msg::Abort)
            return abortCommand();
        break;
    case Awaiting::PaceReply:
        if (message.number == msg::Pace)
            return advance();
        break;
    case Awaiting::PromptAnswer:
        if (message.number == msg::PromptRead)
            return promptAnswer(message);
        break;
    }
    return outOfTurn(message);
}

bool Session::promptAnswer(const WireMessage& message)
{
    m_secretPrompt = false;
    const std::string& status = message.fields[0];
    const std::string& answer = message.fields[1];
    if (status != statusField(0)) {
        // The client could not answer (no command order, an empty prompt): the command ends with its status.
        const unsigned long value = std::stoul(status);
        if (value > 0xFFFF)
            return fail("prompt answer status " + status + " is not a 16-bit status");
        // The new run has no steps, so whatever the command still had queued is dropped and
        // advance() goes straight to the final message.
        m_run = CommandRun{{}, {uint16_t(value), "Prompt not answered."}};
        return advance();
    }
    // For the engine, the answer brings a new run. A script's Expect must match exactly, case
    // included; a script without one after its prompt takes any answer and goes on.
    if (m_run.fromEngine) {
        m_run = engineRun([&](CommandSession& session) { return session.answer(answer); });
    } else if (!m_run.steps.empty() && m_run.steps.front().kind == StepKind::Expect) {
        const bool matches = m_run.steps.front().text == answer;
        m_run.steps.pop_front();
        if (!matches)
            m_run = CommandRun{{}, m_context.site.settings.wrongAnswer};
    }
    return advance();
}

bool Session::abortCommand()
{
    const FinalStatus& aborted = m_context.site.settings.aborted;
    m_run = {};
    m_phase = Phase::Idle;
    return send(msg::CommandText, {statusField(aborted.status), "1", "1", "0", fieldText(aborted.text)});
}

// Sends at most one message per call, which keeps the two sides in turn. Delay, Expect and Hold
// send nothing and loop on; the other steps send or drop the link and return. An empty queue
// brings the final message.
bool Session::advance()
{
    while (!m_run.steps.empty()) {
        Step step = std::move(m_run.steps.front());
        m_run.steps.pop_front();
        switch (step.kind) {
        case StepKind::Delay:
            if (!m_context.stop.sleepFor(step.delay)) {
                m_endReason = "server stopping";
                return false;
            }
            continue;
        case StepKind::Expect:
            continue; // only meaningful right after a prompt, where promptAnswer() takes it
        case StepKind::Hold: {
            // The answer waits for the operator's reply (from another session); then the command runs.
            m_context.log.note(m_id, "holding the command until operator message " + step.text + " is answered");
            while (stillHeld(step.text)) {
                if (!m_context.stop.sleepFor(std::chrono::milliseconds(50))) {
                    m_endReason = "server stopping";
                    return false;
                }
            }
            // Copied first because the assignment below replaces m_run, heldLine included. It is
            // put back since the new run may hold again on another operator message.
            const std::string line = m_run.heldLine;
            m_run = engineRun([&](CommandSession& session) { return session.execute(line); });
            m_run.heldLine = line;
            continue;
        }
        case StepKind::Line:
            if (m_run.paced && m_paceCount > 0 && m_run.linesSincePace >= m_paceCount) {
                // The client asked for a pacing request after every so many lines, so that it never holds more
                // output than its user has taken (and an abort still finds the command running).
                m_run.steps.push_front(std::move(step));
                m_run.linesSincePace = 0;
                m_awaiting = Awaiting::PaceReply;
                return send(msg::Pace);
            }
            ++m_run.linesSincePace;
            m_awaiting = Awaiting::Continue;
            return send(msg::OutputLine, {fieldText(step.text)});
        case StepKind::Pace:
            m_awaiting = Awaiting::PaceReply;
            return send(msg::Pace);
        case StepKind::Prompt:
            m_awaiting = Awaiting::PromptAnswer;
            m_secretPrompt = step.flag;
            return send(msg::PromptRead, {flagField(step.flag), fieldText(step.text)});
        case StepKind::Kill:
            // With the flag set, only the sign-off may follow. Without it, a continue makes the
            // command go on with its next step.
            if (step.flag)
                m_phase = Phase::Ending;
            m_awaiting = Awaiting::Continue;
            m_context.log.note(m_id, std::string("fault: kill, session flag ") + flagField(step.flag));
            return send(msg::Kill, {"0", flagField(step.flag), fieldText(step.text)});
        case StepKind::Drop:
            m_context.log.note(m_id, "fault: dropped the link");
            m_endReason = "dropped by the script";
            return false;
        case StepKind::Raw:
            // Whatever the client makes of it, a continue (or its sign-off) is what may follow.
            m_awaiting = Awaiting::Continue;
            m_context.log.note(m_id, "fault: raw block of " + std::to_string(step.text.size()) + " bytes");
            return sendBlock(step.text);
        }
    }
    m_phase = Phase::Idle;
    return send(msg::CommandText, {statusField(m_run.end.status), "0", "1", "0", fieldText(m_run.end.text)});
}

bool Session::deleteFile(const WireMessage& message)
{
    // A scripted answer for the name comes first, then the store, then the scripted answer for any name.
    const std::string& name = message.fields[0];
    const Site& site = m_context.site;
    const FinalStatus* answer = site.scriptedDeleteAnswer(name, false);
    FinalStatus deleted;
    if (answer == nullptr) {
        // The clamp keeps the conversion to int in range: 9999999999 becomes 2147483647, and
        // anything below -1000000 becomes -1000000.
        const long long version = std::stoll(message.fields[4]);
        const int wanted = int(std::clamp(version, -1000000LL, 2147483647LL));
        const FileSnapshot file = m_context.store.find(name, wanted);
        const std::string& group = message.fields[2];
        // The group counts only when both the request and the file name one. A mismatch is treated
        // like a file that was not found.
        if (file && (group.empty() || file->attributes.group.empty() || equalsNoCase(group, file->attributes.group))) {
            auto removed = m_context.store.remove(name, file->version);
            deleted = removed
                          ? FinalStatus{0, "File " + name + " version " + std::to_string(file->version) + " deleted."}
                          : FinalStatus{0x4000 | 1006, "The file cannot be deleted: " + removed.error().text};
            answer = &deleted;
        }
    }
    // The name's own scripted answer is already ruled out here, so this gives the wildcard's
    // answer or the site's default for unknown files.
    if (answer == nullptr)
        answer = &site.deleteAnswer(name);
    return send(msg::DeleteFile, {statusField(answer->status), fieldText(answer->text)});
}

} // namespace qnsim
