// Rounds of a library measured in pairs with rounds of its baseline, for the benchmarks. On a shared machine the
// load comes and goes, and small-message figures are often bimodal: so each round of the library is paired with a
// round of the baseline run next to it, which of the two runs first alternates from pair to pair, and the figure
// reported is the median of the per-pair ratios with their spread (lowest and highest), never a best-of-N that
// hides the slow mode.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

//! The median of a list and its lowest and highest values.
struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    const double median = values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {median, values.front(), values.back()};
}

//! The value below which that fraction (0 to 1) of the values lie, the nearest one of the list.
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = size_t(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

//! What each side of every pair measured (a time in seconds, or whatever the callers return).
struct PairedRuns
{
    std::vector<double> library;
    std::vector<double> baseline;

    //! Per pair, the baseline's figure over the library's: the library's speed against the baseline's when the
    //! figures are times (above 1: the library is faster).
    std::vector<double> speedRatios() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < library.size(); ++i)
            ratios.push_back(baseline[i] / library[i]);
        return ratios;
    }
    //! Per pair, the library's figure over the baseline's (for latencies: above 1, the library is slower).
    std::vector<double> timeRatios() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < library.size(); ++i)
            ratios.push_back(library[i] / baseline[i]);
        return ratios;
    }
};

//! Runs `pairs` pairs of one library round and one baseline round; the library runs first in the even pairs and
//! the baseline in the odd ones.
inline PairedRuns runPairs(int pairs, const std::function<double()>& library, const std::function<double()>& baseline)
{
    PairedRuns runs;
    for (int pair = 0; pair < pairs; ++pair) {
        if (pair % 2 == 0) {
            runs.library.push_back(library());
            runs.baseline.push_back(baseline());
        } else {
            runs.baseline.push_back(baseline());
            runs.library.push_back(library());
        }
    }
    return runs;
}

//! "0.93 (0.71-0.98)": the median of the ratios and their spread.
inline std::string describe(const Spread& ratios)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", ratios.median, ratios.low, ratios.high);
    return text;
}

//! A bar a benchmark is held to: the first one its issue set, or the goal beyond it.
struct Bar
{
    const char* name; //!< "first bar" or "goal"
    const char* what; //!< what is compared, with the bar: "throughput >= 0.80 x raw at every size"
    bool met;
};

inline void printBars(std::initializer_list<Bar> bars)
{
    for (const Bar& bar : bars)
        std::printf("%-9s %s: %s\n", bar.name, bar.what, bar.met ? "met" : "NOT met");
}

} // namespace bench
