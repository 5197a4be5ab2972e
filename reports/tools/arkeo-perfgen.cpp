// arkeo-perfgen: writes sample performance data files of a storage manager into a folder.
//
//   arkeo-perfgen --out DIR [--prefix qn] [--version 1|2|3] [--names-version 1|2|3] [--libraries L]
//                 [--drives D] [--zone H] [--start YYYY-MM] [--months N] [--vsets N] [--accesses N]
//                 [--last-quarters N] [--cut-last] [--beyond-names] [--plausible] [--seed N] [--skip I]
#include "reports/tools/PerfGen.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Returns the exit status for wrong arguments, 2, so that callers can end with it directly. A file
// that cannot be written gives 1 instead.
int usage()
{
    std::fprintf(stderr,
                 "usage: arkeo-perfgen --out DIR [--prefix P] [--version V] [--names-version V] [--libraries L]\n"
                 "       [--drives D] [--zone H] [--start YYYY-MM] [--months N] [--vsets N] [--accesses N]\n"
                 "       [--last-quarters N] [--cut-last] [--beyond-names] [--plausible] [--seed N] [--skip I]\n");
    return 2;
}

// Accepts a decimal number only if it takes up the whole text: "12" passes, "12x" and an empty
// text do not. On failure value is unchanged. The limits fit int32_t, and they also reject input
// too long for strtol, which returns its extreme value then.
bool number(const char* text, int32_t& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < -100000000L || parsed > 100000000L)
        return false;
    value = int32_t(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    arkeo::perfgen::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        int32_t value = 0;
        // Moves i on to the value, so the loop does not read it again as an option. The field
        // keeps its default when the value is absent or not a number.
        auto takeNumber = [&](int32_t& field) {
            if (!hasValue || !number(argv[++i], value))
                return false;
            field = value;
            return true;
        };
        bool ok = true;
        // Ends at once with success, whatever arguments follow.
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        // Options that need a text test hasValue in the condition itself; without a value they
        // match no branch and reach the final else as an error.
        if (arg == "--cut-last")
            options.CutLastRecord = true;
        else if (arg == "--beyond-names")
            options.IndexesBeyondNames = true;
        else if (arg == "--plausible")
            options.Plausible = true;
        else if (arg == "--out" && hasValue)
            options.Folder = argv[++i];
        else if (arg == "--prefix" && hasValue)
            options.Prefix = argv[++i];
        else if (arg == "--start" && hasValue)
            ok = std::sscanf(argv[++i], "%d-%d", &options.StartYear, &options.StartMonth) == 2 &&
                 options.StartMonth >= 1 && options.StartMonth <= 12;
        else if (arg == "--version")
            ok = takeNumber(options.Version);
        else if (arg == "--names-version")
            ok = takeNumber(options.NameVersion);
        else if (arg == "--libraries")
            ok = takeNumber(options.Libraries);
        else if (arg == "--drives")
            ok = takeNumber(options.Devices);
        else if (arg == "--zone")
            ok = takeNumber(options.Zone);
        else if (arg == "--months")
            ok = takeNumber(options.Months);
        else if (arg == "--vsets")
            ok = takeNumber(options.VSETs);
        else if (arg == "--accesses")
            ok = takeNumber(options.AccessesPerDay);
        else if (arg == "--last-quarters")
            ok = takeNumber(options.LastQuarters);
        else if (arg == "--skip") {
            // The option may be repeated, and each use adds one month offset. A failed number is
            // added as 0, but the check after the chain ends the program before it is used.
            int32_t skip = 0;
            ok = takeNumber(skip);
            options.SkipMonths.push_back(skip);
        } else if (arg == "--seed") {
            int32_t seed = 0;
            ok = takeNumber(seed);
            // A negative seed wraps around: -1 becomes 4294967295.
            options.Seed = uint32_t(seed);
        } else
            ok = false;
        if (!ok)
            return usage();
    }
    // Checked after the loop, since the options may come in any order. The counts of libraries and
    // drives must fit one header byte each, and a VSET index has 15 bits, hence 32767.
    if (options.Folder.empty() || options.Libraries < 0 || options.Libraries > 255 || options.Devices < 0 ||
        options.Devices > 255 || options.VSETs < 0 || options.VSETs > 32767 || options.AccessesPerDay < 0)
        return usage();
    return arkeo::perfgen::generate(options) ? 0 : 1;
}
