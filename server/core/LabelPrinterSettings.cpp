#include "server/core/LabelPrinterSettings.h"

#include "server/core/ConfigValues.h"
#include "server/core/RegistryValues.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"

namespace hgserver {

using platform::Result;

namespace {

constexpr std::string_view LabelPrinterKey = "LabelPrinter";

struct LayoutNumber
{
    std::string_view name;
    std::atomic<int16_t>& setting;
    int16_t fallback;
};

} // namespace

Result<void> ReadLabelPrinterStartup(platform::Registry& registry)
{
    const std::string key = serverKey(LabelPrinterKey);
    auto& settings = ServerSettings();
    auto read = [&](std::string_view name) { return readTrimmedText(registry, key, name); };

    auto port = read("LabelPrinterPort");
    if (!port)
        return port.error();
    settings.LabelPrinterPort.set(port.value());

    const LayoutNumber numbers[] = {
        {"BCWidth", settings.BCWidth, 34},
        {"BCWeight", settings.BCWeight, 400},
        {"BCHeight", settings.BCHeight, -48},
    };
    for (const LayoutNumber& number : numbers) {
        auto text = read(number.name);
        if (!text)
            return text.error();
        int16_t value = 0;
        if (!text.value().empty()) {
            if (const auto parsed = parseInt32(text.value())) {
                value = low16(*parsed);
            } else {
                ReportInvalidParm(number.name, std::to_string(number.fallback), LabelPrinterKey);
                value = number.fallback;
            }
        }
        number.setting.store(value);
    }

    auto barCodeFont = read("BarCodeFont");
    if (!barCodeFont)
        return barCodeFont.error();
    settings.BarCodeFont.set(barCodeFont.value());
    auto labelFont = read("LabelFont");
    if (!labelFont)
        return labelFont.error();
    if (labelFont.value().empty()) {
        ReportInvalidParm("LabelFont", "Arial", LabelPrinterKey);
        labelFont.value() = "Arial";
    }
    settings.LabelFont.set(labelFont.value());

    auto logoFile = read("LogoFile");
    if (!logoFile)
        return logoFile.error();
    settings.LogoFile.set(logoFile.value());
    if (!logoFile.value().empty()) {
        auto position = read("LogoPosition");
        if (!position)
            return position.error();
        const std::string upper = upperText(position.value());
        std::string letter = upper.empty() ? std::string() : upper.substr(0, 1);
        if (letter != "B" && letter != "L" && letter != "R") {
            ReportInvalidParm("LogoPosition", "L", LabelPrinterKey);
            letter = "L";
        }
        settings.LogoPosition.set(letter);
    }

    auto printLabels = read("PrintLabels");
    if (!printLabels)
        return printLabels.error();
    if (isYes(printLabels.value())) {
        ServerFlags.set(SF_PRINTLABELS);
        Logger().LogMsg("Label printing is enabled.");
    } else {
        ServerFlags.clear(SF_PRINTLABELS);
        Logger().LogMsg("Label printing is disabled.");
    }
    return {};
}

} // namespace hgserver
