// The store's files as the command engine's SHOW FILE lists them beside its catalogue: per version the keywords of
// the catalogue's records, with the values the store's own full listing gives.
#pragma once

#include "sim/engine/ListedFiles.h"
#include "sim/qnsim/CheckCode.h"

#include <vector>

namespace qnsim {

class FileStore;

std::vector<ListedFileVersion> storeFileList(const FileStore& store, CheckCodeType siteCheckCode);

} // namespace qnsim
