// The engine's tally of the commands it has run, one entry per verb: how often, how many failed, how long they took
// and how large their replies were. MONITOR reports it; MONITOR /RESET /PERFORMANCE clears it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace qnsim {

struct CommandTally
{
    uint64_t count = 0;
    uint64_t failed = 0; //!< runs that ended with a status other than success
    std::chrono::milliseconds fastest{0};
    std::chrono::milliseconds slowest{0};
    std::chrono::milliseconds total{0};
    uint64_t largestBytes = 0;
    uint64_t smallestBytes = 0;
    uint64_t totalBytes = 0;
};

class CommandTallies
{
public:
    //! One run of the verb: its time (with any pause before its answer) and its reply's size in bytes.
    void record(std::string_view verb, bool failed, std::chrono::milliseconds took, uint64_t replyBytes);
    void reset() { m_tallies.clear(); }
    //! By verb, in alphabetical order.
    const std::map<std::string, CommandTally, std::less<>>& tallies() const { return m_tallies; }

private:
    std::map<std::string, CommandTally, std::less<>> m_tallies;
};

} // namespace qnsim
