/*
 * Takes the LabelPrinter registry values over into ServerSettings() and sets or clears
 * SF_PRINTLABELS. Both entry points share readLayoutValues but differ in order: the start-up read
 * stores the port, then the layout, and decides the flag last, while the re-read decides the flag
 * first, from PrintLabels and the caller's port. Values are stored one at a time as they are read,
 * so an error part way leaves the earlier ones replaced and the later ones as they were.
 */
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
    // Refers to the shared setting itself, so that the loop over the table writes straight into
    // ServerSettings().
    std::atomic<int16_t>& setting;
    int16_t fallback;
};

//! Reads the layout values (the bar code's sizes, the two fonts, the logo); logoDefault names the default in the
//! LogoPosition warning.
Result<void> readLayoutValues(platform::Registry& registry, std::string_view logoDefault)
{
    const std::string key = serverKey(LabelPrinterKey);
    auto& settings = ServerSettings();
    auto read = [&](std::string_view name) { return readTrimmedText(registry, key, name); };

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
        // An empty text stores 0 without a warning; the fallback is for text that is no number.
        // For BCHeight, an empty text gives 0, while "tall" gives -48 and a warning.
        if (!text.value().empty()) {
            if (const auto parsed = parseInt32(text.value())) {
                // The number is narrowed to 16 bits without a range check or a warning.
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
    // Unlike BarCodeFont, which is stored even when empty, the label font gets a default.
    if (labelFont.value().empty()) {
        ReportInvalidParm("LabelFont", "Arial", LabelPrinterKey);
        labelFont.value() = "Arial";
    }
    settings.LabelFont.set(labelFont.value());

    auto logoFile = read("LogoFile");
    if (!logoFile)
        return logoFile.error();
    settings.LogoFile.set(logoFile.value());
    // Without a logo file the position is not read, and the setting keeps its earlier value.
    if (!logoFile.value().empty()) {
        auto position = read("LogoPosition");
        if (!position)
            return position.error();
        // The first letter decides, in either case: "right" gives "R", while "Center" or an empty
        // text gives a warning and "L".
        const std::string upper = upperText(position.value());
        std::string letter = upper.empty() ? std::string() : upper.substr(0, 1);
        if (letter != "B" && letter != "L" && letter != "R") {
            ReportInvalidParm("LogoPosition", logoDefault, LabelPrinterKey);
            letter = "L";
        }
        settings.LogoPosition.set(letter);
    }
    return {};
}

} // namespace

Result<void> ReadLabelPrinterStartup(platform::Registry& registry)
{
    auto port = readTrimmedText(registry, serverKey(LabelPrinterKey), "LabelPrinterPort");
    if (!port)
        return port.error();
    ServerSettings().LabelPrinterPort.set(port.value());
    // A failure here returns before PrintLabels is read, so SF_PRINTLABELS keeps its earlier
    // state.
    if (auto layout = readLayoutValues(registry, "L"); !layout)
        return layout;

    auto printLabels = readTrimmedText(registry, serverKey(LabelPrinterKey), "PrintLabels");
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

Result<void> ReadLabelPrinterParms(std::string_view port, platform::Registry& registry)
{
    auto printLabels = readTrimmedText(registry, serverKey(LabelPrinterKey), "PrintLabels");
    if (!printLabels)
        return printLabels.error();
    if (!isYes(printLabels.value())) {
        ServerFlags.clear(SF_PRINTLABELS);
    } else if (port.empty()) {
        auto& log = Logger();
        log.LogColorMsg(LogColor::Yellow, "LabelPrinterPort parameter for LabelPrinter is");
        log.LogColorMsg(LogColor::Yellow, "required for label printing.  Label Printing is");
        log.LogColorMsg(LogColor::Yellow, "disabled.");
        ServerFlags.clear(SF_PRINTLABELS);
    } else {
        ServerFlags.set(SF_PRINTLABELS);
    }
    // The layout is read even when printing has just been turned off, and an error here leaves the
    // new flag in place. "Left" is wording for the warning; the stored default is still "L".
    return readLayoutValues(registry, "Left");
}

} // namespace hgserver
