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
//   delete NAME STATUS [TEXT]       answer to DELETE-FILE of NAME, ahead of the file store ('*': any other name
//                                   that the store does not hold)
//   command LINE              a scripted command (matched without case and outer blanks), then its steps:
//     line [TEXT]             one output line
//     pace                    a pacing request; the client's pace reply lets the script go on. A script without
//                             one is paced as the client's sign-on asks (before the next line after every PaceCnt
//                             lines), as is the output of the store and of the engine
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
//
// The file store (FileStore.h) and its transfers. A scripted command comes first; then GET and PUT lines, the file
// listing "SHOW FILE/FULL/EXTENT ..." (without /XML) and DELETE-FILE are served from the store. A command engine's
// other SHOW FILE listings name the store's files beside the engine's own catalogue.
//
//   store FOLDER              keep the store in FOLDER (created when missing); the versions kept there are loaded at
//                             start. Without it the store lives in memory only
//   edc-type N                check-code type of PUT transfers and of files without their own: 0 none, 1, 2 (default 1)
//   frame-size N              frame size of GET and VRAM data links, 384 to 31744 (default 31744)
//   data-host TEXT            host name given for data links (default QN_SP: the client's own storage-manager host)
//   vram-assign               a VRAM assign (2023) goes before every KOPEN reply
//   file NAME [ATTRIBUTE=VALUE ...]   a version of a file of the store (NAME with the escapes of raw): the first
//                             declaration of NAME is version 1, each further one the next version; a NAME declared here
//                             replaces every version of it kept in the folder. Attributes (FileStore.h): group, vset,
//                             fset, type (text|binary), organization (SEQUENTIAL, KEYED...), key-length, min-length,
//                             max-length, attributes, edc, revision, checkpoint, limit, atf, accesses, direct-rec, vtf,
//                             protection, date, last-access, modified, backup (DD-MON-YYYY:HH:MM:SS or none), location,
//                             level, descriptor, extent-status, extent-mf. Then its records:
//     record [TEXT]           one record (escapes as in raw)
//     records COUNT LENGTH    COUNT records of LENGTH bytes: the record number in 8 digits, then A to Z repeated
//     contents PATH [LENGTH]  the bytes of the local file PATH (escapes as in raw) in records of LENGTH bytes (default
//                             16384; the last one shorter); a file that cannot be read is an error of the line
//     key KEY [TEXT]          a record with its key (a keyed file only; KEY with the escapes of raw)
//   end
//   transfer-fault FILE KIND [ARGUMENTS]   a fault in every transfer of FILE ('*': of every file):
//     frame-number N          from the Nth frame on, the frame numbers sent are one too high
//     bad-check N             the Nth frame sent (0: the last frame) has a wrong check code
//     last-flag-after-check   the last frame's check code is computed before its last-in-file flag is set
//     no-last-flag            the last frame goes without the last-in-file flag
//     close-early N           the data link is closed after N frames (sent or received), with no end-of-data block
//     end-status STATUS [TEXT]      the transfer's DEASSIGN carries this status and text (a PUT is then not stored)
//     deassign-early STATUS [TEXT]  a DEASSIGN in place of GET FILE or PUT FILE (no data link)
//   actlog-server PORT        the program also serves an activity-log server on 127.0.0.1 PORT (0: any free port)
//   actlog-record TYPE [FIELDS]     a queued answer: a record of TYPE, then fields 2 onward separated by '|' (escapes
//                             as in raw)
//   actlog-answer BYTES       a queued answer as it stands (escapes as in raw): 7Y, 7N, 3, 8, or bytes of no order
//   listing-fault KIND [ARGUMENTS]   a fault in every file listing:
//     total N                 the total line gives N
//     long-line N             a line of N characters (154 to 400) after the first file
//     status STATUS [TEXT]    the listing ends with this status
#pragma once

#include "platform/Result.h"
#include "sim/qnsim/CheckCode.h"
#include "sim/qnsim/FileStore.h"

#include <chrono>
#include <cstdint>
#include <optional>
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
    Hold,   //!< text: the operator message the engine's command waits for; the command line runs after it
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

enum class TransferFaultKind
{
    FrameNumber,        //!< frame: from this frame on, frame numbers are one too high
    BadCheckCode,       //!< frame: this frame (0: the last) has a wrong check code
    LastFlagAfterCheck, //!< the last frame's check code is computed before its last-in-file flag is set
    NoLastFlag,         //!< the last frame goes without the last-in-file flag
    CloseEarly,         //!< frame: the data link is closed after this many frames, without the end-of-data block
    EndStatus,          //!< status: the DEASSIGN at the end carries it (a PUT is not stored)
    DeassignEarly,      //!< status: a DEASSIGN with it in place of the data-link parameters
};

struct TransferFault
{
    std::string fileName; //!< "*": every file
    TransferFaultKind kind = TransferFaultKind::EndStatus;
    uint32_t frame = 0;
    FinalStatus status;
};

struct ListingFaults
{
    std::optional<int> total;       //!< the total line gives this number instead of the count
    size_t longLine = 0;            //!< after the first file, a line of this many characters
    std::optional<FinalStatus> end; //!< the listing ends with this status instead of success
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
    std::string storeFolder;                           //!< empty: the store lives in memory only
    CheckCodeType checkCode = CheckCodeType::Inverted; //!< of PUT transfers and of files without their own
    size_t frameSize = 31744;                          //!< of GET and VRAM data links
    std::string dataHost = "QN_SP";                    //!< host name given for data links
    bool vramAssign = false;                           //!< a VRAM assign goes before every KOPEN reply
};

//! The activity-log server the program starts beside the storage manager, and its queued answers to '1'.
struct ActLogSettings
{
    uint16_t port = 0;                //!< 0: any free port
    std::vector<std::string> answers; //!< message bodies, in order
};

struct Site
{
    ServerSettings settings;
    std::optional<ActLogSettings> actLog;
    std::vector<Account> accounts;
    std::vector<ScriptedCommand> commands;
    std::vector<DeleteAnswer> deletes;
    std::vector<FileVersion> files; //!< the store's files from the fixture, versions in order per name
    std::vector<TransferFault> transferFaults;
    ListingFaults listingFaults;

    //! The account of that name, compared without case (the client sends names upper-cased).
    const Account* findAccount(std::string_view name) const;
    //! The script of a command line, compared without case and outer blanks.
    const ScriptedCommand* findCommand(std::string_view line) const;
    //! The scripted answer to DELETE-FILE of a file name: its own, else the one for "*"; null when none.
    const FinalStatus* scriptedDeleteAnswer(std::string_view fileName, bool wildcard) const;
    //! The answer to DELETE-FILE of a file name (exact name, else "*", else settings.deleteUnknown).
    const FinalStatus& deleteAnswer(std::string_view fileName) const;
    //! The faults of the file's transfers: its own and those for "*".
    std::vector<TransferFault> faultsOf(std::string_view fileName) const;
};

//! Error code: the line number of the first bad directive.
platform::Result<Site> parseSite(std::string_view text);
platform::Result<Site> loadSite(const std::string& path);

//! The block data of the malformed message and of an over-long line, as the fixture's steps send them.
std::string malformedMessage();
std::string overlongMessage(size_t blockBytes);
//! A generated record ("records COUNT LENGTH"): the record number in 8 digits, then A to Z repeated, cut to length.
std::string generatedRecord(uint32_t number, size_t length);

//! Compares without ASCII case.
bool equalsNoCase(std::string_view left, std::string_view right);

} // namespace qnsim
