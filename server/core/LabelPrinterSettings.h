// The label printer's values (key LabelPrinter below the root) in ServerSettings() and the SF_PRINTLABELS bit: the
// start-up read, and the re-read of every label job.
#pragma once

#include "platform/Registry.h"
#include "platform/Result.h"

#include <string_view>

namespace hgserver {

//! Reads the label printer's values; an error when one of them is not a text.
platform::Result<void> ReadLabelPrinterStartup(platform::Registry& registry = platform::Registry::machine());
//! The re-read of a label job, for the port the job will use: PrintLabels (an empty port turns label printing off,
//! with a warning) and the layout values. LabelPrinterPort itself is not read. An error when a value is not a text.
platform::Result<void> ReadLabelPrinterParms(std::string_view port,
                                             platform::Registry& registry = platform::Registry::machine());

} // namespace hgserver
