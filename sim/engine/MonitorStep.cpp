/*
 * Moves the site's monitor counters on by one step, reading the amounts from one model section and
 * writing the sums into another.
 */
#include "sim/engine/MonitorStep.h"

#include "sim/engine/SiteModel.h"
#include "sim/engine/Text.h"

#include <cctype>
#include <string>

namespace qnsim {

void stepMonitorCounters(SiteModel& model)
{
    // Copied: setValue may add to the sections.
    const std::vector<NamedValue> steps = model.section("monitor-step");
    for (const NamedValue& step : steps) {
        const std::optional<uint64_t> amount = text::parseNumber(text::trim(step.value));
        // A bad amount skips just this field; the later steps still run.
        if (!amount)
            continue;
        const std::string_view current = text::trim(model.value("monitor", step.name));
        size_t digitsEnd = 0;
        while (digitsEnd < current.size() &&
               (std::isdigit(static_cast<unsigned char>(current[digitsEnd])) || current[digitsEnd] == ','))
            ++digitsEnd;
        // A field without leading digits counts from 0, so "KB" stepped by 5 becomes "5KB".
        const uint64_t counter = text::parseNumber(current.substr(0, digitsEnd)).value_or(0);
        // Copied because current is only a view, and the setValue below replaces the value it was
        // taken from.
        const std::string unit(current.substr(digitsEnd));
        model.setValue("monitor", step.name, std::to_string(counter + *amount) + unit);
    }
}

} // namespace qnsim
