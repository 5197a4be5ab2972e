// The key mover's main steps: read the command line, refuse what names no sensible copy, then copy or move the
// source key's tree to the destination below "Software\Quorvane\", all of it or nothing.
//
//   keymover [/C | /M] "source key name" "destination key name"
//
// Messages and the usage text go to `out`; the result is the program's exit code.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace keymover {

class KeyStore;

//! Prepended to each key argument.
inline constexpr std::string_view KeyPrefix = "Software\\Quorvane\\";

enum ExitCode
{
    ExitDone = 0,               //!< copied or moved, or the destination existed and nothing was copied
    ExitWrongArgumentCount = 1, //!< usage printed
    ExitBadArguments = 2,       //!< same key, unknown action or a destination inside the source; message and usage
    ExitSourceMissing = 3,      //!< message printed, no usage
    ExitRegistryError = 4,      //!< the registry could not be opened or failed; nothing was changed
};

//! Runs the tool on its arguments (without the program name).
int runKeyMover(const std::vector<std::string>& arguments, KeyStore& store, std::ostream& out);

} // namespace keymover
