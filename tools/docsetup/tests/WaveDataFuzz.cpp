// Arbitrary bytes as a stored "Data" property: reading never goes past the end nor keeps a sound it could not
// read whole, and what it kept writes back to the same bytes.
#include "tools/docsetup/WaveData.h"

#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::istringstream stream(input);
    docsetup::TWaveData wave;
    const bool read = wave.ReadData(stream);
    if (!read && !wave.IsEmpty())
        std::abort();
    if (read && !wave.IsEmpty()) {
        std::ostringstream out;
        wave.WriteData(out);
        if (input.compare(0, out.str().size(), out.str()) != 0)
            std::abort();
    }
    return 0;
}
