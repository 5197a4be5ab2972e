// The catalogue fixture parser and the model check on arbitrary text: no crash, and a refusal names a line that
// exists.
#include "sim/qd/CatalogFixture.h"
#include "sim/qd/CatalogWriter.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto model = qdsim::parseCatalogFixture(text);
    if (!model) {
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (model.error().code < 1 || model.error().code > lines)
            std::abort();
        return 0;
    }
    (void)qdsim::checkCatalogModel(*model);
    return 0;
}
