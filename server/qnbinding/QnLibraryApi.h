// The storage-manager client library itself behind the server's QnApi.
#pragma once

#include "server/core/QnApi.h"

#include <memory>

namespace hgserver {

std::unique_ptr<QnApi> makeQnLibraryApi();

} // namespace hgserver
