// The command-language line as the storage manager reads it, split into words, qualifiers, the scheduled tail and
// the answers to prompts. It only tokenizes; which words are verbs, objects or parameters is the command table's.
//
//   SHOW FILE "a b" /GROUP=G /REPORT/VERSION=0     words SHOW, FILE, a b; qualifiers GROUP=G, REPORT, VERSION=0
//   SHOW VOLUME OEB"001":A                         the word OEB001:A (quoted pieces glue to their neighbours)
//   SCHEDULE /START=... !NEWLOG /USER              tail "NEWLOG /USER": '!' at the start of a word ends the line
//   SET ACCOUNT /NEWPASSWORD~A~A                   answers A and A: each '~' ends a line of the command text
#pragma once

#include "platform/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

//! The longest command line the storage manager reads, answers included.
inline constexpr size_t kMaxCommandLine = 255;

struct Word
{
    std::string text;    //!< quotes removed, a doubled quote inside quotes kept as one
    bool quoted = false; //!< some part of it stood in double quotes
};

struct Qualifier
{
    std::string name;                 //!< upper case, without the slash
    std::optional<std::string> value; //!< after "=", quotes removed; may be empty ("/ARCFSET=")
};

struct CommandLine
{
    std::vector<Word> words;           //!< verb, object and parameters in order
    std::vector<Qualifier> qualifiers; //!< in order; a later one of the same name overrides
    std::optional<std::string> tail;   //!< the text after a word-initial '!', trimmed
    std::vector<std::string> answers;  //!< the texts after each '~', as typed
    std::string commandText;           //!< the line before the first '~'

    bool empty() const { return words.empty() && qualifiers.empty() && !tail; }
};

//! The line read as above. Errors carry a MessageId (as the code) and a detail text: too long, unbalanced quotes,
//! an empty qualifier name.
platform::Result<CommandLine> parseCommandLine(std::string_view line);

} // namespace qnsim
