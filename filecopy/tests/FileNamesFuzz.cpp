// Listing lines from the storage manager through the copy flow's text rules: the file-line filter, the name of the
// line, the local name, the prefix check and the hints. Whatever the line, an accepted local path stays directly
// inside the destination folder.
#include "filecopy/FileNames.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte picks the prefix's length (0 to 7), the next bytes are the prefix, the rest is the line.
    const size_t prefixLength = input.empty() ? 0 : size_t(uint8_t(input[0]) % 8);
    const std::string_view rest = input.empty() ? input : input.substr(1);
    const std::string prefix(rest.substr(0, std::min(prefixLength, rest.size())));
    const std::string_view line = rest.substr(std::min(prefixLength, rest.size()));

    for (const char* pattern : {"PDF", "VDF0404", "VNF", "U", ""})
        (void)eoxfer::isListedFile(line, pattern);
    (void)eoxfer::logGroupOf(line);
    const std::string name = eoxfer::ListFileName(line);
    (void)eoxfer::fileHint(name);
    (void)eoxfer::PerfFileHint(name.substr(0, 4));
    (void)eoxfer::documentSize(line);

    const std::optional<std::string> local = eoxfer::localFileName(name);
    if (!local || !eoxfer::prefixRefusal(prefix).empty())
        return 0;
    const std::filesystem::path folder = "/destination/folder";
    const std::filesystem::path path = folder / (prefix + *local);
    const std::string leaf = prefix + *local;
    if (path.parent_path() != folder || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos ||
        leaf.find('\0') != std::string::npos)
        std::abort();
    return 0;
}
