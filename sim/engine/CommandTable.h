// The command language's verbs and objects as one table: each entry names its verb and object keyword with the
// shortest abbreviation the storage manager accepts, the qualifiers it takes, how many parameters it wants, the
// release it appeared in, and the handler that runs it. lookupCommand() is the whole dispatch.
#pragma once

#include "platform/Result.h"
#include "sim/engine/CommandLine.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace qnsim {

struct CommandContext;
struct CommandReply;

using CommandHandler = CommandReply (*)(CommandContext&);

struct CommandSpec
{
    std::string_view verb;
    uint8_t verbMinimum;     //!< letters the verb may be cut to ("SH" for SHOW)
    std::string_view object; //!< empty: the verb takes no object keyword
    uint8_t objectMinimum;
    std::string_view qualifiers; //!< as parseQualifierSpecs reads them
    uint8_t minParameters;
    uint8_t maxParameters;
    CommandHandler handler;
    std::string_view summary;        //!< one line for HELP
    std::pair<int, int> since{0, 0}; //!< first release that knows the command
    bool takesTail = false;          //!< the text after a word-initial '!' belongs to the command
};

std::span<const CommandSpec> commandTable();

struct CommandMatch
{
    const CommandSpec* spec = nullptr;
    size_t wordsUsed = 0; //!< 1 (verb) or 2 (verb and object)
};

//! The table entry of a line. Errors carry a MessageId as the code: XCCUNDEF (unknown verb, or a command newer
//! than the release), XCCIVKEY (known verb, unknown or missing object keyword).
platform::Result<CommandMatch> lookupCommand(const CommandLine& line, std::pair<int, int> release);

//! Whether an input word stands for a keyword: a beginning of it at least `minimum` letters long, any case.
bool matchesKeyword(std::string_view input, std::string_view keyword, size_t minimum);

} // namespace qnsim
