// The settings of a chart, held as the integers and texts that report layouts store. Those with a visible
// meaning in the chart layer are drawn; the others are kept so that a layout saved again holds what it read.
// Values out of range are kept and drawn as their default.
#pragma once

#include "ui/Export.h"

#include <QColor>

namespace ui {

enum class ChartKind
{
    Pie,
    Bar,
    Line,
    Area,
    Scatter,
};

//! 2 pie; 3 and 4 bar; 6 line; 8, 13 and 14 area; 9 scatter; any other type draws as a line.
HG_UI_EXPORT ChartKind chartKindOf(int graphType);

//! One of the 16 fixed colours; -1 and any index out of range give the fallback.
HG_UI_EXPORT QColor paletteColour(int index, QColor fallback);

struct ChartSettings
{
    int graphType = 6;
    int graphStyle = 0;
    int true3D = 0;
    int gridStyle = 0; //!< 0 none, else horizontal grid lines
    int thickLines = 0;
    int labelStyle = 0;
    int leftTitleStyle = 0;
    int rightTitleStyle = 0;
    int overlayGraph = 0; //!< not 0: the overlay values are drawn on the right axis
    int overlayStyle = 0;
    int overlayColour = -1;
    int overlayPattern = 0;
    int overlaySymbol = 0;
    int overlayThickLines = 0;
    int cageColour = -1;
    int cageStyle = 0;
    int lineStats = 0;
    int view3D = 0;
    int curveType = 0;
    int background = -1; //!< palette index (a signed 8-bit value in layouts)
    int backgroundStyle = 0;
    int foreground = -1;
    int fontSize[4] = {-1, -1, -1, -1}; //!< title, other titles, labels, legend: hundredths of the base size; < 0 auto
    int fontStyle[4] = {0, 0, 0, 0};    //!< bit 0 bold, bit 1 italic, bit 2 underline
    int printStyle = 3;                 //!< 2 monochrome (greys, patterns, dashes), 3 colour
    int symbolPerSet = 0;               //!< scatter: a different symbol for each set
    int pieLabels = 1;                  //!< pie: slice labels with their share
    bool labelEveryPoint = false;       //!< labels at every point, whatever the model's label step
    int barWidth = 80;                  //!< bar charts: the percent of a point's slot its bars fill
};

} // namespace ui
