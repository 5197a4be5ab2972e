// Arbitrary text as a layout section: the input, cut at its NUL bytes, gives the values of the report keys in
// turn (a key whose part is empty is missing). The reader either refuses the section or gives report keys in
// range; the list reader never reads past the text and always moves on.
#include "reports/DataFiles.h"
#include "reports/LayoutFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<std::string_view, 16> s_keys = {"Description",    "Shift",      "Weekdays",     "StartInterval",
                                                     "EndInterval",    "ReportType", "ChartStyle",   "Summary",
                                                     "Continuous",     "RepFormat",  "Lib",          "SelectedMeasures",
                                                     "OverlayMeasure", "UserTitle",  "OverlayTitle", "Sets"};

void checkList(std::string_view text)
{
    size_t position = 1;
    int32_t value = 0;
    try {
        for (;;) {
            const size_t before = position;
            if (!arkeo::NextListNumber(text, position, value))
                break;
            if (position <= before || position > text.size() + 1)
                std::abort(); // every entry moves on, and not past the end
        }
    } catch (const arkeo::LayoutValueError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        const size_t nul = input.find('\0', from);
        parts.emplace_back(input.substr(from, nul == std::string_view::npos ? std::string_view::npos : nul - from));
        if (nul == std::string_view::npos)
            break;
        from = nul + 1;
    }
    const auto value = [&](std::string_view key) -> std::optional<std::string> {
        for (size_t i = 0; i < s_keys.size(); ++i)
            if (s_keys[i] == key)
                return i < parts.size() && !parts[i].empty() ? std::optional<std::string>(parts[i]) : std::nullopt;
        return std::nullopt;
    };
    if (const std::optional<arkeo::TLayoutReport> layout = arkeo::ParseLayoutReport(value)) {
        if (layout->Shift < 0 || layout->Shift > 7 || layout->ChartStyle < 0 || layout->ChartStyle > 6 ||
            layout->Summary < 0 || layout->Summary > 5 || layout->RepFormat < 0 || layout->RepFormat > 5 ||
            layout->StartInterval < 0 || layout->StartInterval > 95 || layout->EndInterval < 0 ||
            layout->EndInterval > 95 || layout->OverlayMeasure < 0 || layout->OverlayMeasure > arkeo::MeasureCount)
            std::abort();
        bool ended = false;
        for (const int32_t measure : layout->Measures) {
            if (measure == -1)
                ended = true;
            else if (ended || measure < 1 || measure > arkeo::MeasureCount)
                std::abort(); // measures before the end mark only, each one a measure
        }
        if (!ended)
            std::abort();
    }
    checkList(input);
    arkeo::layoutText(input);
    return 0;
}
