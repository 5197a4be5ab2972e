// What a command handler works with: the site model (the engine holds its lock for the whole command), the
// signed-on session, the line read and resolved against the command's table entry, and the time of the command.
#pragma once

#include "sim/engine/CommandLine.h"
#include "sim/engine/CommandSession.h"
#include "sim/engine/CommandTallies.h"
#include "sim/engine/ListedFiles.h"
#include "sim/engine/Privileges.h"
#include "sim/engine/Qualifiers.h"
#include "sim/engine/SiteModel.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

struct CommandSpec;

//! One signed-on session as the storage manager keeps it.
struct SessionState
{
    std::string account; //!< upper case
    std::string uid;     //!< the user id SHOW USER reports
    std::string group = "none";
    std::string vset = "none";
    std::string fset = "none";
    bool console = false; //!< SET USER /CONSOLE was given
    // What the monitor's network rows and SHOW USER report of the session.
    std::string peerAddress; //!< the client's address, when the wire server told it
    uint16_t peerPort = 0;
    QnTime connected{};
    uint64_t messagesRead = 0;    //!< command lines and prompt answers received
    uint64_t messagesWritten = 0; //!< reply lines sent
    std::string command;          //!< the verb (and object) running now, or of the session's latest command
};

//! A command that stopped to ask: its prompts in order, the answers so far, and what it does with all of them.
struct PendingPrompt
{
    using Finish = std::function<CommandReply(SiteModel&, SessionState&, const std::vector<std::string>& answers)>;

    std::vector<std::string> prompts;
    std::vector<std::string> answers;
    bool secret = true; //!< the answers are passwords: never echoed or logged
    Finish finish;
};

struct CommandContext
{
    SiteModel& model;
    SessionState& session;
    const CommandSpec& spec;
    const CommandLine& line;
    std::vector<Word> params; //!< the words after the verb (and object keyword)
    Qualifiers qualifiers;
    QnTime now;
    std::vector<SessionState> otherSessions;         //!< the engine's other signed-on sessions, for SHOW USER
    std::optional<PendingPrompt> prompt;             //!< set by a handler that asks
    const ListedFileSource* listedFiles = nullptr;   //!< the files SHOW FILE lists beside the catalogue
    CommandTallies* tallies = nullptr;               //!< the engine's tally of commands run, for MONITOR
    const ListedFileDeleter* deleteListed = nullptr; //!< DELETE of a file only the listed files hold

    bool report() const { return qualifiers.isSet("REPORT"); }
    bool xml() const { return qualifiers.isSet("XML"); }
    bool full() const { return qualifiers.isSet("FULL"); }
    //! Parameter i, or empty when the line has fewer.
    std::string_view param(size_t i) const { return i < params.size() ? std::string_view(params[i].text) : ""; }
    //! The privileges of the signed-on account.
    PrivilegeMask privileges() const;
    std::string nowText() const;
};

} // namespace qnsim
