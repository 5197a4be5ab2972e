// Readers of the FSET and VSET name lists in SHOW FSET and SHOW VSET replies (/XML). GenFuncs::ParseFSETList and
// GenFuncs::ParseVSETList (GenFuncs.h) add the error box for a reply that is no document.
#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::GenFuncs {

struct NameList
{
    std::vector<std::string> names; //!< in reply order
    int records = 0;                //!< the records read, taken or not
};

//! The FSET of every FSETINFO record. Nothing for a reply that found nothing ("XTNOFIND"); the reader's error
//! text when the reply is no document.
platform::Result<NameList> readFSETNames(std::string_view reply);
//! The VSET of every VSETINFO record whose DIRECTORY is the directory (upper-cased; "*" takes every record).
platform::Result<NameList> readVSETNames(std::string_view reply, std::string_view directory);

} // namespace arkadmin::GenFuncs
