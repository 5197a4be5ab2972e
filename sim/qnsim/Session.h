// One client connection of the simulated storage manager: the command-link conversation from sign-on to sign-off.
//
// The conversation is half-duplex: the client hands over the turn with each message it writes (a sign-on, a
// command line, a continue, a pace reply, a prompt answer, an abort, a DELETE-FILE) and the session answers each
// with exactly one message, or with none when it ends the link. A message that does not fit the state of the
// conversation (out of turn, unknown, malformed) is a violation: it is logged and the link is closed.
//
// Commands come from the site's script table first; then GET, PUT and the file listing go to the file store
// (Transfers, FileListing), every other line to the command engine when there is one; with neither, a command ends
// with the unknown-command status. Output is paced as the client's sign-on asks: after every PaceCnt lines a
// pacing request comes before the next line, so that the client never runs far ahead of its user and an abort
// still finds the command running; a script that places its own pacing requests is sent as written. "SIGN" signs
// the session off. The VRAM opens (2035), their aborts (2036) and DELETE-FILE (2037) may come between commands and
// inside one: the client sends them whenever it holds the turn.
//
// Threading: a session runs in its connection's thread; it reaches the shared engine only under the engine lock,
// the file store through its own lock; its transfers' data links run on threads of their own.
#pragma once

#include "sim/qnsim/BlockLink.h"
#include "sim/qnsim/Site.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qnsim {

class CommandEngine;
class CommandSession;
class FileStore;
class Transfers;
struct TransferTurn;
struct CommandReply;
class MessageLog;
class StopSignal;
struct WireMessage;
struct ReceivedMessage;

//! What every session of one server shares.
struct SessionContext
{
    const Site& site;
    CommandEngine* engine;  //!< null: the script table only
    std::mutex& engineLock; //!< serialises every call into the engine and its sessions
    MessageLog& log;
    const StopSignal& stop;
    FileStore& store;
    const std::string& bindAddress; //!< where data-link listeners are opened
};

class Session
{
public:
    Session(int id, int fd, const SessionContext& context);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    //! Serves the link until it ends; the result says why, for the log.
    std::string run();

private:
    enum class Phase
    {
        AwaitSignOn, //!< only a sign-on may come
        Idle,        //!< signed on; the client may send a command line or a DELETE-FILE
        InCommand,   //!< a command is running; the client answers its last message
        InTransfer,  //!< a GET or PUT command is running (Transfers holds its conversation)
        Ending,      //!< refused, signed off or killed: only the client's sign-off may come
    };
    enum class Awaiting
    {
        Continue,     //!< after an output line: a continue, or an abort
        PaceReply,    //!< after a pacing request: its reply
        PromptAnswer, //!< after a prompt: the answer
    };
    //! The rest of the running command.
    struct CommandRun
    {
        std::deque<Step> steps;
        FinalStatus end;
        bool fromEngine = false; //!< a prompt answer goes to the engine
        bool paced = true;       //!< output is paced by the client's count (a script that paces itself is not)
        int linesSincePace = 0;
        std::string heldLine; //!< the command line a Hold step runs once its operator message is answered
    };

    bool handle(const WireMessage& message);
    //! The engine's held command still waits for that operator message.
    bool stillHeld(const std::string& messageId);
    bool signOn(const WireMessage& message);
    bool acceptsSignOn(const std::string& account, const std::string& password, const Account*& entry);
    bool signOnFault();
    bool command(const WireMessage& message);
    bool commandTurn(const WireMessage& message);
    bool promptAnswer(const WireMessage& message);
    bool abortCommand();
    bool deleteFile(const WireMessage& message);
    //! A VRAM open, its abort or a DELETE-FILE, wherever the client sends one; nullopt for any other message.
    std::optional<bool> sideRequest(const WireMessage& message);
    bool sendTurn(const TransferTurn& turn);
    bool advance();
    bool outOfTurn(const WireMessage& message);
    bool fail(std::string violation);

    CommandRun runOf(const CommandReply& reply) const;
    //! Calls the engine under the engine lock; a failure of the engine ends the command as unknown.
    template <typename Call> CommandRun engineRun(Call call);

    bool send(uint16_t number, std::initializer_list<std::string_view> fields = {});
    bool sendBlock(std::string_view data);
    ReceivedMessage forLog(const WireMessage& message) const;

    const int m_id;
    const SessionContext& m_context;
    BlockLink m_link;
    Phase m_phase = Phase::AwaitSignOn;
    Awaiting m_awaiting = Awaiting::Continue;
    bool m_secretPrompt = false; //!< the prompt being answered asked for a secret
    int m_paceCount = 0;         //!< output lines between two pacing requests, as the client's sign-on asked
    CommandRun m_run;
    std::unique_ptr<CommandSession> m_engineSession;
    std::unique_ptr<Transfers> m_transfers;
    std::string m_endReason;
    std::string m_peerAddress; //!< the client's, when the socket tells it
    uint16_t m_peerPort = 0;
};

} // namespace qnsim
