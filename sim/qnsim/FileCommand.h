// The command lines the file store serves: GET and PUT (the sequential transfers) and the file listing
// SHOW FILE/FULL/EXTENT. Each names one file in double quotes, with an embedded '"' doubled; every other value is
// written bare, as /NAME=VALUE qualifiers before or after the name.
//
//   GET "name"/PASS=p/GROU=g:p/LOCK/WAIT/VER=-n
//   PUT/BINA "name"/NEWP=r:w:d/PASS=:w:d/GROU=g::w:d/ATF=n/EDC=n/NOEDC/LIMI=n/LOCK/NEW/UNLOCK/VTF=x/WAIT/RETEN=x/
//       VER=-n/FSET=f/VSET=v          (PUT/ASCI for a text file)
//   SHOW FILE/FULL/EXTENT/VERS=v/GROUP=g:p/FSET=f/VSET=v/PASSWORDS=p/UNUSED=t/VOLUME=v/LEVEL=l "name"
#pragma once

#include "platform/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

struct CommandQualifier
{
    std::string name;                 //!< upper-case
    std::optional<std::string> value; //!< none for a qualifier written without '='
};

struct FileCommand
{
    enum class Verb
    {
        Get,
        Put,
        ShowFile,
    };
    Verb verb = Verb::Get;
    std::string fileName;
    std::vector<CommandQualifier> qualifiers; //!< before and after the name, in the order written

    const CommandQualifier* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    //! The value of a qualifier, or the fallback when it is absent.
    std::string value(std::string_view name, std::string_view fallback = {}) const;
};

//! Reads a line the store serves. nullopt: the line is none of them (SHOW FILE with /XML, or without /FULL and
//! /EXTENT, belongs to the command engine); an error: it is one of them, written wrongly (the text says how).
std::optional<platform::Result<FileCommand>> parseFileCommand(std::string_view line);

//! The line as a log may show it: the values of /PASS=, /NEWP= and /PASSWORDS=, and the passwords after a group
//! name, replaced by "suppressed".
std::string withoutSecrets(std::string_view line);

} // namespace qnsim
