// The scripted output of a simulated operator console: one step a line.
//
//   write TEXT        the text, with the escapes \r \n \t \\ and \xHH (bytes with bit 7 set: \x80 to \xFF)
//   burst N           N bytes of output in one write (burstBytes)
//   opermsg CUT TEXT  an operator message announced by its marker line (operatorMessage), written in two pieces
//                     cut after byte CUT (0: in one piece), 50 ms apart
//   sleep MS          a pause
//   expect N MS       waits until N bytes have been received in all, at most MS; the script fails otherwise
//
// Blank lines and lines beginning with '#' are skipped.
//
// Threading: plain functions; runConsoleScript runs on the caller's thread.
#pragma once

#include "platform/Result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace simpeers {

class ConsolePeer;

struct ScriptStep
{
    enum class Kind
    {
        Write,
        Sleep,
        Expect,
    };
    Kind kind = Kind::Write;
    std::string bytes;               //!< Write: the output
    size_t cut = 0;                  //!< Write: cut after this many bytes (0: one piece)
    size_t count = 0;                //!< Expect: bytes received in all
    std::chrono::milliseconds ms{0}; //!< Sleep: the pause; Expect: the longest wait
};

//! The steps of a script; an error naming the line for a step that does not parse.
platform::Result<std::vector<ScriptStep>> parseConsoleScript(std::string_view script);
//! The text with its escapes replaced; an error for a bad escape.
platform::Result<std::string> unescapeConsoleText(std::string_view text);
//! count bytes of output: lines of 62 letters and digits, each ended by CR LF, the last one cut where it falls.
std::string burstBytes(size_t count);
//! The console's announcement of an operator message and the message: five stars, two blanks,
//! "QN OPERATOR MESSAGE", CR CR LF, the text, CR.
std::string operatorMessage(std::string_view text);

//! Plays the steps on the peer; stops early (successfully) when stopRequested says so between steps.
platform::Result<void> runConsoleScript(ConsolePeer& peer, const std::vector<ScriptStep>& steps,
                                        const std::function<bool()>& stopRequested = {});

} // namespace simpeers
