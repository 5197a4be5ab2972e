// What a simulated storage manager knows before any client arrives: its settings and fault knobs, the accounts it
// signs on, the answers to DELETE-FILE, and the script table of canned commands. Read from a site fixture file
// (parseSite, loadSite) or filled in by a test.
//
// Fixture format: one directive per line; leading blanks are ignored, and a line whose first character is '#' is a
// comment. TEXT is the rest of the line; STATUS is a storage-manager status, decimal or 0x-hex, where 0 means
// success (it goes on the wire as 13825).
//
//   level N                   interface level (ICSN) in the sign-on reply (default 222)
//   version N                 Ver in the sign-on reply (default 1)
//   ttno N                    TTNO in the sign-on reply (default 0)
//   listen-delay MS           open the listener only MS milliseconds after start (default 0)
//   signon-fault KIND         none | drop | kill | malformed | overlong: what answers every sign-on
//   refused-text TEXT         text of a refused sign-on
//   signoff-text TEXT         text of the sign-off reply
//   unknown-command STATUS [TEXT]   end of a command that no script and no engine knows
//   abort-status STATUS [TEXT]      end of a command the client aborted
//   wrong-answer STATUS [TEXT]      end of a command whose prompt got an answer other than the expected one
//   account NAME PASSWORD GROUP FILESET VOLUMESET [TEXT]   ('-' for an empty default; TEXT: the sign-on text)
//   delete NAME STATUS [TEXT]       answer to DELETE-FILE of NAME ('*': any other name)
//   command LINE              a scripted command (matched without case and outer blanks), then its steps:
//     line [TEXT]             one output line
//     pace                    a pacing request; the client's pace reply lets the script go on
//     prompt [TEXT]           a prompt; the client's answer lets the script go on
//     prompt-secret [TEXT]    a prompt whose answer is not echoed (and never logged)
//     expect TEXT             after a prompt: the answer must be TEXT, else the command ends as wrong-answer
//     delay MS                a pause before the next message
//     kill 0|1 [TEXT]         a KILL; with session flag 1 the client ends the session
//     drop                    the link is closed here
//     malformed               a message the client cannot decode (number 2050)
//     overlong BYTES          a line message whose block is BYTES long (above 768: longer than the client reads)
//     raw BYTES               any block data; \0 \n \r \t \\ and \xHH escapes
//     status STATUS [TEXT]    the command's final status and text (default 0, no text); the last step
//   end
#pragma once

#include "platform/Result.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

//! How a command (or a DELETE-FILE) ends: the status sent in its final message and the text beside it.
struct FinalStatus
{
    uint16_t status = 0; //!< 0 = success
    std::string text;
};

enum class StepKind
{
    Line,   //!< text: one output line
    Pace,   //!< a pacing request
    Prompt, //!< text: the prompt; flag: the answer is secret
    Expect, //!< text: the answer the preceding prompt must get
    Delay,  //!< delay: a pause
    Kill,   //!< text: the kill text; flag: the session flag
    Drop,   //!< the link is closed
    Raw,    //!< text: the data of one block, sent as it stands
};

struct Step
{
    StepKind kind = StepKind::Line;
    std::string text;
    bool flag = false;
    std::chrono::milliseconds delay{0};
};

struct ScriptedCommand
{
    std::string line; //!< the command line it answers
    std::vector<Step> steps;
    FinalStatus end;
};

struct Account
{
    std::string name;
    std::string password;
    std::string group; //!< defaults given in the sign-on reply
    std::string fileSet;
    std::string volumeSet;
    std::string text; //!< sign-on text
};

struct DeleteAnswer
{
    std::string fileName; //!< "*" answers every name without an entry of its own
    FinalStatus answer;
};

enum class SignOnFault
{
    None,      //!< sign-ons are answered normally
    Drop,      //!< the link is closed instead of a reply
    Kill,      //!< a session KILL instead of a reply
    Malformed, //!< a message the client cannot decode instead of a reply
    Overlong,  //!< a block longer than the client reads instead of a reply
};

struct ServerSettings
{
    int level = 222;
    int version = 1;
    int ttno = 0;
    std::chrono::milliseconds listenDelay{0};
    SignOnFault signOnFault = SignOnFault::None;
    std::string refusedText = "Sign-on refused: unknown account or wrong password.";
    std::string signOffText = "Signed off.";
    FinalStatus unknownCommand{0x4000 | 1001, "Command not recognised."};
    FinalStatus aborted{0x4000 | 1002, "Command aborted."};
    FinalStatus wrongAnswer{0x4000 | 1003, "Answer not accepted."};
    FinalStatus deleteUnknown{0x4000 | 1004, "File not found."};
};

struct Site
{
    ServerSettings settings;
    std::vector<Account> accounts;
    std::vector<ScriptedCommand> commands;
    std::vector<DeleteAnswer> deletes;

    //! The account of that name, compared without case (the client sends names upper-cased).
    const Account* findAccount(std::string_view name) const;
    //! The script of a command line, compared without case and outer blanks.
    const ScriptedCommand* findCommand(std::string_view line) const;
    //! The answer to DELETE-FILE of a file name (exact name, else "*", else settings.deleteUnknown).
    const FinalStatus& deleteAnswer(std::string_view fileName) const;
};

//! Error code: the line number of the first bad directive.
platform::Result<Site> parseSite(std::string_view text);
platform::Result<Site> loadSite(const std::string& path);

//! The block data of the malformed message and of an over-long line, as the fixture's steps send them.
std::string malformedMessage();
std::string overlongMessage(size_t blockBytes);

//! Compares without ASCII case.
bool equalsNoCase(std::string_view left, std::string_view right);

} // namespace qnsim
