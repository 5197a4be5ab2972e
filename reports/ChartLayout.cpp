/*
 * Converts a chart's look to the name and value pairs of a layout and back. Two tables, chartKeys
 * for single values and chartLists for lists, tie each name to its place in the settings, the
 * model's titles or the kept values. Saving and applying walk the same tables, so an entry added
 * there works in both directions. Applying changes a value only when the reader supplies usable
 * text for it; the rest stay as they were.
 */
#include "reports/ChartLayout.h"

#include "ui/ChartModel.h"
#include "ui/ChartSettings.h"

#include <charconv>
#include <cstdint>
#include <functional>

namespace arkeo {

namespace {

//! A single chart key: where its value lives, or (for the titles) a text.
struct ChartKey
{
    const char* name;
    // Empty for a title, and calling an empty std::function throws, so text has to be tested
    // before this is used.
    std::function<int*(ui::ChartSettings&, TChartLayoutKeep&)> number;
    QString ui::ChartModel::*text = nullptr;
};

const std::vector<ChartKey>& chartKeys()
{
    using S = ui::ChartSettings;
    using K = TChartLayoutKeep;
    // The inner lambda captures the member pointer by value because it lives on in the static
    // table after this call. It takes the objects as arguments, so one table serves both the
    // copies used for saving and the live chart.
    const auto setting = [](int S::*member) { return [member](S& settings, K&) { return &(settings.*member); }; };
    const auto kept = [](int K::*member) { return [member](S&, K& keep) { return &(keep.*member); }; };
    // This order is the order of the saved pairs. CageWallColor and CageEdgeColor stand in it
    // twice, both times on the same member, so the two places carry the same number.
    static const std::vector<ChartKey> keys = {
        {"GraphStyle", setting(&S::graphStyle)},
        {"CageEdgeColor", setting(&S::cageColour)},
        {"CageWallColor", kept(&K::cageWallColour)},
        {"GridStyle", setting(&S::gridStyle)},
        {"LabelStyle", setting(&S::labelStyle)},
        {"LeftTitleStyle", setting(&S::leftTitleStyle)},
        {"OverlayGraphStyle", setting(&S::overlayStyle)},
        {"OverlayColor", setting(&S::overlayColour)},
        {"OverlayPattern", setting(&S::overlayPattern)},
        {"OverlaySymbol", setting(&S::overlaySymbol)},
        {"OverlayThickLines", setting(&S::overlayThickLines)},
        {"ThickLines", setting(&S::thickLines)},
        {"GraphType", setting(&S::graphType)},
        {"LineStats", setting(&S::lineStats)},
        {"OverlayGraph", setting(&S::overlayGraph)},
        {"RightTitleStyle", setting(&S::rightTitleStyle)},
        {"GraphTitle", {}, &ui::ChartModel::graphTitle},
        {"LeftTitle", {}, &ui::ChartModel::leftTitle},
        {"RightTitle", {}, &ui::ChartModel::rightTitle},
        {"True3D", setting(&S::true3D)},
        {"Perspective", kept(&K::perspective)},
        {"Elevation", kept(&K::elevation)},
        {"Rotation", kept(&K::rotation)},
        {"True3DDepth", kept(&K::depth3D)},
        {"True3DXGap", kept(&K::xGap3D)},
        {"True3DZGap", kept(&K::zGap3D)},
        {"CageWallColor", kept(&K::cageWallColour)},
        {"CageStyle", setting(&S::cageStyle)},
        {"CageEdgeColor", setting(&S::cageColour)},
        {"CurveType", setting(&S::curveType)},
        {"CurveOrder", kept(&K::curveOrder)},
        {"CurveSteps", kept(&K::curveSteps)},
    };
    return keys;
}

//! A list key: entry i of the chart's list.
struct ChartList
{
    const char* name;
    size_t count;
    std::function<int*(ui::ChartSettings&, TChartLayoutKeep&, size_t)> entry;
};

const std::vector<ChartList>& chartLists()
{
    static const std::vector<ChartList> lists = {
        {"Background", 7,
         [](ui::ChartSettings& s, TChartLayoutKeep& k, size_t i) {
             // Entry 0 lives in the settings, entries 1 to 6 in the kept array under the same
             // index, so element 0 of that array is not used here. The next two lists split the
             // same way.
             return i == 0 ? &s.background : &k.backgrounds[i];
         }},
        {"BackgroundStyle", 7,
         [](ui::ChartSettings& s, TChartLayoutKeep& k, size_t i) {
             return i == 0 ? &s.backgroundStyle : &k.backgroundStyles[i];
         }},
        {"Foreground", 14,
         [](ui::ChartSettings& s, TChartLayoutKeep& k, size_t i) {
             return i == 0 ? &s.foreground : &k.foregrounds[i];
         }},
        {"FontSize", 4, [](ui::ChartSettings& s, TChartLayoutKeep&, size_t i) { return &s.fontSize[i]; }},
        {"FontStyle", 4, [](ui::ChartSettings& s, TChartLayoutKeep&, size_t i) { return &s.fontStyle[i]; }},
    };
    return lists;
}

std::optional<int> wholeNumber(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that is no digit: "12px" yields 12, and only
    // the end check rejects it. A leading blank, a plus sign or a number too large for int fails
    // too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::vector<std::pair<std::string, std::string>>
chartLayoutValues(const ui::ChartSettings& settings, const ui::ChartModel& model, const TChartLayoutKeep& keep)
{
    // The accessors hand out pointers into copies: the chart itself is only read.
    ui::ChartSettings chart = settings;
    TChartLayoutKeep kept = keep;
    std::vector<std::pair<std::string, std::string>> values;
    for (const ChartKey& key : chartKeys()) {
        if (key.text)
            values.emplace_back(key.name, oneLine((model.*key.text).toStdString()));
        else
            values.emplace_back(key.name, std::to_string(*key.number(chart, kept)));
    }
    for (const ChartList& list : chartLists()) {
        std::vector<int32_t> entries;
        for (size_t i = 0; i < list.count; ++i) {
            // For Background the low byte is taken as signed, so 200 is written as -56 and 255 as
            // -1. The name is compared through a string_view because two plain char pointers would
            // compare addresses.
            const int value = *list.entry(chart, kept, i);
            // Background entries are signed 8-bit numbers.
            entries.push_back(list.name == std::string_view("Background") ? int8_t(value & 0xFF) : value);
        }
        values.emplace_back(list.name, joinedList(entries));
    }
    return values;
}

void applyChartLayout(const LayoutKeyReader& value, ui::ChartSettings& settings, ui::ChartModel& model,
                      TChartLayoutKeep& keep)
{
    for (const ChartKey& key : chartKeys()) {
        const std::optional<std::string> text = value(key.name);
        if (!text)
            continue;
        // A title that is present but empty clears the chart's title, whereas a number key whose
        // text is not a whole number leaves its setting alone.
        if (key.text) {
            model.*key.text = QString::fromStdString(*text);
        } else if (const std::optional<int> number = wholeNumber(*text)) {
            *key.number(settings, keep) = *number;
        }
    }
    for (const ChartList& list : chartLists()) {
        const std::string text = value(list.name).value_or(std::string());
        size_t position = 1;
        int32_t number = 0;
        // The count is tested first, so surplus numbers are not read. The loop ends at the first
        // number NextListNumber does not deliver, and later entries keep their values: two numbers
        // for FontSize set entries 0 and 1 and leave 2 and 3.
        for (size_t i = 0; i < list.count && NextListNumber(text, position, number); ++i)
            *list.entry(settings, keep, i) =
                list.name == std::string_view("Background") ? int8_t(number & 0xFF) : number;
    }
}

} // namespace arkeo
