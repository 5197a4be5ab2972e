// Arbitrary bytes as pushed monitor messages: the text is read only within the message (from byte 5 to its NUL
// or the message's end), as a monitor document or as the plain-text report. Each input is pushed twice, so that
// the counter differences and the drive sums of a second reading are reached too.
#include "reports/MonitorReadings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    arkeo::MonitorReadings readings;
    readings.OnMessage = [](const std::string&) {};
    const bool yes = size > 0 && (data[0] & 1) != 0;
    readings.OnLibraryQuestion = [yes](const std::string&, int32_t, int32_t) { return yes; };
    // A copy of the exact size: a read past the message's end is one past this allocation.
    const std::vector<uint8_t> message(data, data + size);
    for (int push = 0; push < 2; ++push) {
        readings.ProcessMonitorText(std::span<const uint8_t>(message.data(), message.size()));
        for (size_t i = 1; i <= arkeo::MeasureCount; ++i)
            if (std::isnan(readings.measure(i).Current))
                std::abort(); // every reading is a number
        readings.ColourBar(10);
    }
    return 0;
}
