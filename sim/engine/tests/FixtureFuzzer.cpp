// Arbitrary fixture text: parsing never crashes, and whatever parses is written back to text that parses to the
// same model.
#include "sim/engine/Fixture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto model = qnsim::parseFixture(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!model)
        return 0;
    auto again = qnsim::parseFixture(qnsim::formatFixture(*model));
    if (!again || !(*again == *model))
        std::abort();
    return 0;
}
