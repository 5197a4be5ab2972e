// The generator's options for the tests' month of data: March 2001, of a version with L libraries of D drives.
#pragma once

#include "reports/tools/PerfGen.h"

#include <filesystem>

namespace arkeo::testing {

inline perfgen::Options generatedMonth(const std::filesystem::path& folder, int32_t version, int32_t libraries,
                                       int32_t devices)
{
    perfgen::Options options;
    options.Folder = folder;
    options.Version = version;
    options.Libraries = libraries;
    options.Devices = devices;
    options.StartYear = 2001;
    options.StartMonth = 3;
    return options;
}

} // namespace arkeo::testing
