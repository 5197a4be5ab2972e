// The command-language console's rules apart from its window: how a typed line becomes the command sent (the
// long-running verbs and their "/NOCONFIRM", the script runner's "RUN HELMGATE"), the command history with its
// position, the session line read from a "SHOW USER" reply, and the lines a reply piece adds to the output.
//
// Threading: any thread; plain values only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! A typed line made ready for sending.
struct PreparedCommand
{
    std::string text;           //!< what is sent
    bool longRunning = false;   //!< an export, import, migration, move, recovery or retirement
    bool startsTimer = false;   //!< the console closes when no output comes within 5 seconds
    bool refreshesUser = false; //!< the line holds "SET US": the session line is read again after the output
};

//! The command for a typed line; std::nullopt for an empty one. A long-running command gets " /NOCONFIRM"
//! unless it has it or holds "MIG" anywhere; "RUN <script> ..." becomes "RUN HELMGATE <script> ...". A migration
//! keeps its console: the server aborts a running command when its connection ends, and a migration is not among
//! the commands it lets run on.
std::optional<PreparedCommand> prepareCommand(std::string_view typed);

//! The lines typed so far, with a 1-based position that Prev and Next move.
class CommandHistory
{
public:
    //! A line sent: appended, the position at it.
    void add(std::string line);
    //! The line before the position, moving there; std::nullopt at the first.
    std::optional<std::string> prev();
    //! The line after the position, moving there; past the last an empty text and the position after the end.
    std::string next();
    int position() const { return m_position; }
    int count() const { return int(m_lines.size()); }
    bool prevEnabled() const { return m_position > 1; }
    bool nextEnabled() const { return m_position <= count() && count() > 0; }

private:
    std::vector<std::string> m_lines;
    int m_position = 0;
};

//! The session line from a "SHOW USER" reply: " This session - Account: <AID>  User: <UID>   Defaults:  Group=<g>
//! VSET=<v>  FSET=<f>"; each value follows its keyword and "=" and ends at the next blank.
std::string sessionLine(std::string_view showUserReply);

//! The lines one reply piece adds to the output: each part before a "\" (the text with a "\" added at its end),
//! nothing for "APICMDEND".
std::vector<std::string> outputLines(std::string_view text);

} // namespace arkadmin
