// The chart keys of a report layout: the look of a chart (its settings and titles) as a layout section holds
// them, written in the file's order and applied back to a chart.
#pragma once

#include "reports/LayoutFile.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace ui {
struct ChartSettings;
class ChartModel;
} // namespace ui

namespace arkeo {

//! The chart values of a layout that the chart layer does not draw. The chart window keeps them so that a layout
//! saved from a chart that one was applied to holds them again.
struct TChartLayoutKeep
{
    int cageWallColour = -1;
    int perspective = 0;
    int elevation = 0;
    int rotation = 0;
    int depth3D = 0;
    int xGap3D = 0;
    int zGap3D = 0;
    int curveOrder = 0;
    int curveSteps = 0;
    //! Entries 1 onward of the three colour lists; entry 0 is the chart's own value.
    std::array<int, 7> backgrounds{-1, -1, -1, -1, -1, -1, -1};
    std::array<int, 7> backgroundStyles{};
    std::array<int, 14> foregrounds{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

//! The chart keys in the file's order (CageWallColor and CageEdgeColor appear twice, as the file names them).
std::vector<std::pair<std::string, std::string>>
chartLayoutValues(const ui::ChartSettings& settings, const ui::ChartModel& model, const TChartLayoutKeep& keep);

//! Applies the chart keys that `value` finds, in the file's order; a missing key or a single value that is no
//! number keeps what the chart has. A list entry that is no number throws LayoutValueError, the values set before
//! it staying set.
void applyChartLayout(const LayoutKeyReader& value, ui::ChartSettings& settings, ui::ChartModel& model,
                      TChartLayoutKeep& keep);

} // namespace arkeo
