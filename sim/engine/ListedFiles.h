// Files that SHOW FILE lists beside the site model's own catalogue: those the wire server's file store holds and
// serves to GET and to the full listing, so that one listing names every file a client can fetch. The engine asks
// its source at every SHOW FILE while it holds its lock: the source must not call back into the engine.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qnsim {

struct ListedFileVersion
{
    using Fields = std::vector<std::pair<std::string, std::string>>;

    std::string name;
    std::string group;
    Fields fields; //!< the version's, by the listing's keywords (VSET, SIZE, DATE...); dates DD-MON-YYYY:HH:MM:SS
    Fields extent; //!< its one extent; empty: none
};

//! Every listed version, those of one name together and oldest first.
using ListedFileSource = std::function<std::vector<ListedFileVersion>()>;

//! Deletes a listed version (version 0 the newest, a negative number that many before it) of the name in the
//! group; false when there is none. Called while the engine holds its lock, like the source.
using ListedFileDeleter = std::function<bool(const std::string& name, const std::string& group, int version)>;

} // namespace qnsim
