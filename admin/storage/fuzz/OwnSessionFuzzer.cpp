// The steps of a dialog's own connection driven by arbitrary input: the bytes choose a sequence of Runs (on a new
// connection each, on the open one, or after a read as Move VSET makes it), connection events, messages of types
// 0, 1, 2 and 13 with any piece code and length, report-timer ends, closes (the next step finds a new dialog),
// changed session defaults and refused sends. The dialog is a recorder; everything that goes out is checked against the
// steps:
// - a sign-on only after "connected" on an open connection, once per connection;
// - no line on a connection before its sign-on echo said accepted, none after a refused echo;
// - with changed defaults "SET USER" is the connection's first line, and the command never goes before it;
// - at most one command line per Run;
// - an answer handed to the dialog only for a line still waiting (never after the report time ran out, never after
//   the connection ended), and only for the kind of line it answers;
// - the password in no line of the diagnostics that tells what went out.
// Answers shaped as Move VSET's read is answered (plain or XML, the memo from the input) also come cut into pieces at
// random places, and every answer to a read goes through the dialog's memo readers (VSETMemoChecks.h).
#include "admin/frame/ConsoleRecords.h"
#include "admin/storage/OwnSessionSteps.h"
#include "admin/storage/fuzz/VSETMemoChecks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace arkadmin;
using Step = OwnSessionSteps::Step;

constexpr std::string_view s_password = "PW-SECRET";
constexpr size_t s_signonOpOffset = 50;

void check(bool holds, int line = __builtin_LINE())
{
    if (!holds) {
        std::fprintf(stderr, "own_session_fuzz: the check at line %d failed\n", line);
        std::abort();
    }
}

class Input
{
public:
    explicit Input(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    bool empty() const { return m_at >= m_bytes.size(); }
    uint8_t byte() { return empty() ? 0 : m_bytes[m_at++]; }
    std::span<const uint8_t> take(size_t wanted)
    {
        const size_t at = std::min(m_at, m_bytes.size());
        const size_t count = std::min(wanted, m_bytes.size() - at);
        m_at = at + count;
        return m_bytes.subspan(at, count);
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
};

//! How the dialog runs its command.
enum class Mode : uint8_t
{
    NewSessionPerRun, //!< Export, Import, Recover, Move Volume
    OpenSession,      //!< Retire: the session of the first Run kept
    ReadFirst,        //!< Move VSET: connected when shown, its VSET read before the command
};

//! What the checks know of the current connection.
struct Connection
{
    int32_t id = 0;
    bool connected = false; //!< "connected" came
    bool signOnSent = false;
    bool accepted = false; //!< an echo with an accepted result came after the sign-on
    bool refused = false;  //!< an echo with another result, or one too short
    bool setUserSent = false;
    int linesSent = 0;
};

class Dialog final : public OwnSessionHost, public TaskSessionLink
{
public:
    explicit Dialog(Mode mode) : m_mode(mode) {}

    OwnSessionSteps& steps() { return m_steps; }
    Connection& connection() { return m_connection; }
    bool closing = false;
    bool defaultsChanged = false;
    bool refuseNextSend = false;
    int commandsThisRun = 0;

    //! A Run of the dialog's command.
    void run(std::string command)
    {
        m_command = std::move(command);
        commandsThisRun = 0;
        if (m_mode == Mode::NewSessionPerRun)
            m_steps.runOnNewSession();
        else
            m_steps.runOnOpenSession();
    }

    //! The message (in the state it came in), as the steps judge it.
    void deliver(std::span<const uint8_t> message)
    {
        if (m_connection.id == 0)
            return; // the main form routes by connection: nothing reaches a dialog without one
        if (m_connection.signOnSent && !m_connection.accepted && !m_connection.refused && message.size() >= 4 &&
            message[0] == MT_SIGNON && m_steps.step() == Step::SignOn) {
            if (message.size() > s_signonOpOffset && message[s_signonOpOffset] == 0)
                m_connection.accepted = true;
            else
                m_connection.refused = true;
        }
        m_steps.message(message);
    }

    void event(int16_t status)
    {
        if (m_connection.id == 0)
            return;
        if (status == 3)
            m_connection.connected = true;
        m_steps.status(status);
    }

    void reportTimerFires()
    {
        if (!m_reportArmed)
            return;
        if (m_steps.reportTimeUp())
            m_waiting = Step::None; // taken as started: a later answer is dropped
    }

    void close()
    {
        m_steps.end();
        m_waiting = Step::None;
        closing = false;
    }

    // OwnSessionHost
    std::optional<int32_t> connect() override
    {
        check(m_connection.id == 0); // an earlier connection is ended first
        m_connection = Connection{};
        m_connection.id = ++m_lastId;
        m_waiting = Step::None;
        return m_connection.id;
    }
    void disconnect(int32_t sessionId) override
    {
        check(sessionId == m_connection.id && sessionId != 0);
        m_connection = Connection{};
        m_waiting = Step::None;
    }
    int32_t sessionId() const override { return m_connection.id; }
    void setSessionId(int32_t sessionId) override { check(sessionId == m_connection.id); }
    void signOff() override { check(m_connection.id != 0); }
    const std::string& command() const override { return m_command; }
    void reportTimer(bool armed) override { m_reportArmed = armed; }
    void armReplyTimer() override {}
    void busyCursor(bool) override {}
    void failAndClose(const std::string&) override
    {
        closing = true;
        m_waiting = Step::None;
    }
    bool hyphenatedRetry() const override { return false; }
    void sessionReady() override
    {
        check(m_connection.accepted && !m_connection.refused);
        if (m_mode == Mode::ReadFirst)
            (void)m_steps.sendLine(Step::Properties, "SHOW VSET BACKUP1 /FULL /XML");
        else
            m_steps.sendCommand();
    }
    void propertiesAnswer(const std::string& answer) override
    {
        check(m_waiting == Step::Properties);
        m_waiting = Step::None;
        fuzz::checkVSETMemoReaders(answer);
        if (!m_command.empty())
            m_steps.sendCommand(); // the click came while the read ran
    }
    void commandAnswer(const std::string&) override
    {
        check(m_waiting == Step::Command);
        m_waiting = Step::None;
    }

    // TaskSessionLink
    int16_t netSend(std::span<const uint8_t> record) override
    {
        check(m_connection.id != 0 && record.size() >= 4);
        if (record[0] == MT_SIGNON) {
            check(record.size() > s_signonOpOffset);
            if (record[s_signonOpOffset] == SO_SIGNON) {
                check(m_connection.connected && !m_connection.signOnSent);
                m_connection.signOnSent = true;
            }
        } else {
            check(record[0] == MT_COMMAND);
            check(m_connection.accepted && !m_connection.refused);
            const std::string line = readCommandText(record);
            const bool setUser = line.rfind("SET USER", 0) == 0;
            if (m_defaultsTaken && m_connection.linesSent == 0)
                check(setUser);
            if (setUser)
                m_connection.setUserSent = true;
            if (line == m_command) {
                check(++commandsThisRun <= 1);
                check(!m_defaultsTaken || m_connection.setUserSent);
            }
            ++m_connection.linesSent;
            m_waiting = setUser ? Step::SetUser : line == m_command ? Step::Command : Step::Properties;
        }
        if (refuseNextSend) {
            refuseNextSend = false;
            return 5;
        }
        return 0;
    }
    uint16_t nextTag() override { return ++m_tag; }
    TaskAccount account() const override { return {"ADMIN", s_password, "QN1"}; }
    SessionDefaults sessionDefaults() const override
    {
        m_defaultsTaken = defaultsChanged; // read once the echo is in, before any line of the connection
        return {defaultsChanged, "USERS", "none", "none"};
    }
    void logDebug(std::string_view line) override
    {
        // What went out is logged after "\r\n>> "; an answer is logged as it came, whatever it holds.
        if (line.starts_with("\r\n>> "))
            check(line.find(s_password) == std::string_view::npos);
    }
    void errorBox(std::string_view) override {}
    void showAdvisory(std::string_view) override {}

private:
    static std::string readCommandText(std::span<const uint8_t> record)
    {
        if (record.size() <= kCommandTextOffset)
            return {};
        const auto text = record.subspan(kCommandTextOffset);
        return std::string(text.begin(), std::find(text.begin(), text.end(), uint8_t(0)));
    }

    Mode m_mode;
    std::string m_command;
    Connection m_connection;
    int32_t m_lastId = 0;
    uint16_t m_tag = 0;
    bool m_reportArmed = false;
    mutable bool m_defaultsTaken = false;
    Step m_waiting = Step::None; //!< the kind of the line whose answer is still to come
    TaskSession m_session{*this, "SendRequest"};
    XMLCollector m_collector{4096};
    OwnSessionSteps m_steps{*this, m_session, m_collector};
};

std::vector<uint8_t> sessionMessage(Input& in)
{
    static constexpr uint8_t types[] = {MT_STATUS, MT_SIGNON, MT_COMMAND, MT_PUSH};
    const uint8_t head = in.byte();
    std::vector<uint8_t> message(4, 0);
    message[0] = head < 240 ? types[head % 4] : in.byte();
    message[1] = in.byte() % 6; // the piece codes, and a few that are none
    message[2] = in.byte();
    const uint8_t shape = in.byte();
    if (message[0] == MT_SIGNON && shape < 160) {
        message.resize(59, 0);
        message[s_signonOpOffset] = shape < 128 ? 0 : in.byte();
        return message;
    }
    if (message[0] == MT_COMMAND && shape < 200) {
        message.resize(kCommandTextOffset, 0);
        const auto text = in.take(in.byte() % 64);
        message.insert(message.end(), text.begin(), text.end());
        message.push_back(0);
        return message;
    }
    const auto rest = in.take(shape);
    message.insert(message.end(), rest.begin(), rest.end());
    message.resize(std::min<size_t>(message.size(), 4 + (shape & 0x7f)));
    return message;
}

//! An answer to Move VSET's read, plain or XML, with a memo (and what follows it) from the input.
std::string readAnswer(Input& in)
{
    const uint8_t form = in.byte();
    const auto memoBytes = in.take(in.byte() % 48);
    const std::string memo(memoBytes.begin(), memoBytes.end());
    switch (form % 4) {
    case 0:
        return "VSET=BACKUP1 MEMO=\"" + memo + "\" CYCLE=0";
    case 1:
        return "VSET=BACKUP1 MEMO=" + memo;
    case 2:
        return "<QNXML><VSETINFO><NAME>BACKUP1</NAME><MEMO>" + memo + "</MEMO></VSETINFO></QNXML>";
    default:
        return "<QNXML><VSETINFO><NAME>" + memo + "</NAME></VSETINFO>" + memo + "</QNXML>";
    }
}

//! The answer cut at places the input chooses, each piece a command reply with its piece code.
std::vector<std::vector<uint8_t>> answerPieces(Input& in, std::string_view answer)
{
    std::vector<std::vector<uint8_t>> pieces;
    do {
        const size_t length = std::min<size_t>(answer.size(), in.byte() % 32 + 1);
        std::vector<uint8_t> piece(kCommandTextOffset, 0);
        piece[0] = MT_COMMAND;
        piece[1] = pieces.empty() ? SEQ_FIRST : SEQ_NEXT;
        piece.insert(piece.end(), answer.begin(), answer.begin() + length);
        piece.push_back(0);
        pieces.push_back(std::move(piece));
        answer.remove_prefix(length);
    } while (!answer.empty());
    pieces.back()[1] = pieces.size() == 1 ? SEQ_ONLY : SEQ_LAST;
    return pieces;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in({data, size});
    const Mode mode = Mode(in.byte() % 3);
    bool defaultsChanged = false;
    // A dialog as it is shown; a closed one is gone, and the next step finds a new one.
    const auto shown = [&] {
        auto dialog = std::make_unique<Dialog>(mode);
        dialog->defaultsChanged = defaultsChanged;
        if (mode == Mode::ReadFirst)
            dialog->steps().open(); // Move VSET connects when shown
        return dialog;
    };
    std::unique_ptr<Dialog> dialog = shown();
    static const std::string commands[] = {"EXPORT ARCHIVE1 /NOCONFIRM /DIVIDE /REPORT", "RETIRE VOLUME OEB001",
                                           "MOVE VSET BACKUP1 L00 /REPORT"};
    for (int step = 0; step < 300 && !in.empty(); ++step) {
        switch (in.byte() % 10) {
        case 0:
            dialog->run(commands[in.byte() % 3]);
            break;
        case 1: {
            static constexpr int16_t statuses[] = {3, 3, 3, -5, 10, 7, 0};
            dialog->event(statuses[in.byte() % std::size(statuses)]);
            break;
        }
        case 2:
        case 3:
        case 4:
        case 5:
            dialog->deliver(sessionMessage(in));
            break;
        case 6:
            dialog->reportTimerFires();
            break;
        case 7:
            dialog->closing = true;
            break;
        case 8: {
            const uint8_t which = in.byte();
            if (which & 1) {
                dialog->refuseNextSend = true;
            } else {
                defaultsChanged = (which & 2) != 0;
                dialog->defaultsChanged = defaultsChanged;
            }
            break;
        }
        case 9:
            for (const std::vector<uint8_t>& piece : answerPieces(in, readAnswer(in))) {
                dialog->deliver(piece);
                if (dialog->closing)
                    break;
            }
            break;
        }
        if (dialog->closing) {
            dialog->close(); // every way of closing signs off
            dialog = shown();
        }
    }
    dialog->close();
    return 0;
}
