// The case-sensitive LIKE on arbitrary patterns and texts: no crash, bounded work, and the plain facts that hold
// for every input ("%" matches everything; a pattern without wildcards matches only itself).
#include "sim/qd/LikeMatch.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = static_cast<unsigned char>(input[0]) % (size - 1) + 1;
    const std::string_view pattern = input.substr(1, split - 1);
    const std::string_view text = input.substr(split);
    (void)qdsim::likeMatches(pattern, text);
    (void)qdsim::likeMatches(pattern, text, '!');
    if (!qdsim::likeMatches("%", text))
        std::abort();
    if (pattern.find_first_of("%_") == std::string_view::npos && qdsim::likeMatches(pattern, text) != (pattern == text))
        std::abort();
    return 0;
}
