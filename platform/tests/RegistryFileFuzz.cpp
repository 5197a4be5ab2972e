// Feeds arbitrary bytes to the save-file reader: it must refuse or accept, never read out of bounds or recurse
// without end, and what it accepts must write back to the same bytes. The input is tried as a whole file and, so
// that mutations reach the tree reader behind the checksum, as the body of a file with a valid header.
#include "platform/RegistryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void appendLittleEndian(std::string& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(char((value >> shift) & 0xFF));
}

void check(std::string_view bytes)
{
    if (const auto tree = platform::detail::decodeRegistryFile(bytes))
        if (platform::detail::encodeRegistryFile(*tree) != bytes)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check(input);
    std::string file = "HGREGKEY";
    appendLittleEndian(file, 1);
    appendLittleEndian(file, uint32_t(size));
    appendLittleEndian(file, platform::detail::crc32(input));
    file.append(input);
    check(file);
    return 0;
}
