/*
 * Folds each finished run into its verb's running count, sums and extremes, creating the entry on
 * the verb's first run.
 */
#include "sim/engine/CommandTallies.h"

#include <algorithm>

namespace qnsim {

void CommandTallies::record(std::string_view verb, bool failed, std::chrono::milliseconds took, uint64_t replyBytes)
{
    auto found = m_tallies.find(verb);
    // The first run seeds both extremes. Starting from the zero defaults, the minimum would stay 0
    // for good: runs of 40 and 25 ms must give a fastest of 25.
    if (found == m_tallies.end()) {
        CommandTally first;
        first.fastest = first.slowest = took;
        first.smallestBytes = first.largestBytes = replyBytes;
        found = m_tallies.emplace(std::string(verb), first).first;
    }
    CommandTally& tally = found->second;
    ++tally.count;
    tally.failed += failed ? 1 : 0;
    tally.fastest = std::min(tally.fastest, took);
    tally.slowest = std::max(tally.slowest, took);
    tally.total += took;
    tally.smallestBytes = std::min(tally.smallestBytes, replyBytes);
    tally.largestBytes = std::max(tally.largestBytes, replyBytes);
    tally.totalBytes += replyBytes;
}

} // namespace qnsim
