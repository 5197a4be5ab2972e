// The start-up read of the label printer's values (key LabelPrinter below the root) into ServerSettings() and
// the SF_PRINTLABELS bit.
#pragma once

#include "platform/Registry.h"
#include "platform/Result.h"

namespace hgserver {

//! Reads the label printer's values; an error when one of them is not a text.
platform::Result<void> ReadLabelPrinterStartup(platform::Registry& registry = platform::Registry::machine());

} // namespace hgserver
