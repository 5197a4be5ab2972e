// The meeting point of the simulated storage manager's wire server (qnsim) and its command engine: the server
// decodes command-interface messages and hands each command line of a signed-on session to a CommandSession; the
// engine (site model and command language) answers with the lines to send back.
#pragma once

#include "platform/Result.h"
#include "sim/engine/ListedFiles.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

//! The answer to one command line (or to one prompt answer).
struct CommandReply
{
    std::vector<std::string> lines;     //!< output lines in order, without line ends
    uint16_t status = 0;                //!< final status of the command: 0 success, else the manager's status
    std::optional<std::string> prompt;  //!< set when the command stops to ask; the next input is the answer
    bool promptSuppressed = false;      //!< the answer is a secret (a password): never echoed or logged
    std::chrono::milliseconds delay{0}; //!< pause before the first line (the engine's slow mode)
    bool handled = true; //!< false: the engine does not know the verb (the server may try its script table)
    //! The command raised an operator message that holds it (HOLD = YES): nothing ran yet; the server keeps the
    //! answer back while stillHeld(id) and then runs the line again.
    std::optional<std::string> heldFor;
};

//! One signed-on session's view of the command language.
class CommandSession
{
public:
    virtual ~CommandSession() = default;
    //! Runs one command line.
    virtual CommandReply execute(std::string_view line) = 0;
    //! Continues the command that asked with a prompt.
    virtual CommandReply answer(std::string_view text) = 0;
    //! The operator message a held command waits for is still unanswered.
    virtual bool stillHeld(std::string_view /*messageId*/) { return false; }
    //! Where the session's client is connected from, for the monitor's network rows.
    virtual void setPeer(std::string_view /*address*/, uint16_t /*port*/) {}
};

//! Makes sessions; one per sign-on.
class CommandEngine
{
public:
    virtual ~CommandEngine() = default;
    //! A session for a signed-on account. Accounts and passwords are checked by the caller (checkSignon).
    virtual std::unique_ptr<CommandSession> openSession(std::string_view account) = 0;
    //! Whether the account exists with that password.
    virtual bool checkSignon(std::string_view account, std::string_view password) = 0;
    //! The files SHOW FILE lists beside the catalogue (an empty source: none). An engine without them ignores it.
    virtual void setListedFiles(ListedFileSource /*source*/) {}
    //! What DELETE calls for a file that only the listed files hold (an empty one: such a file is not found).
    virtual void setListedFileDeleter(ListedFileDeleter /*deleter*/) {}
    //! Where raised operator messages go (an empty sink: nowhere). Messages raised before a sink is set are handed
    //! to it when it is set. The sink is called with the engine's state locked: it must not call back.
    virtual void setOperatorMessageSink(std::function<void(const std::string& text)> /*sink*/) {}
};

//! The engine over a site fixture file (the site model and command language of sim/engine, SiteEngine.h).
platform::Result<std::unique_ptr<CommandEngine>> openCommandEngine(const std::string& fixturePath);

} // namespace qnsim
