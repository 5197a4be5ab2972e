// One paint routine for a chart on any QPainter (screen, printer page, recorded picture), and the geometry it
// drew with, which turns view positions back into points and data coordinates.
#pragma once

#include "ui/ChartModel.h"
#include "ui/ChartSettings.h"
#include "ui/Export.h"

#include <QRectF>

#include <optional>

class QPainter;

namespace ui {

struct ChartHit
{
    int set = 0;   //!< from 1
    int point = 0; //!< from 1, in the whole model
    bool operator==(const ChartHit&) const = default;
};

class HG_UI_EXPORT ChartGeometry
{
public:
    QRectF area; //!< the whole chart
    QRectF plot; //!< inside the axes
    ChartKind kind = ChartKind::Line;
    int first = 0; //!< first and last displayed point, 0 when there are none
    int last = 0;
    double leftMax = 10;
    double xMax = 10;
    double baseFont = 10;     //!< the font size, in view units, that every text size scales from
    double barFraction = 0.8; //!< the share of a point's slot that its bars fill

    int shownCount() const { return first > 0 ? last - first + 1 : 0; }
    double slotWidth() const { return shownCount() > 0 ? plot.width() / shownCount() : plot.width(); }
    //! The centre of a displayed point along X, in view units.
    double pointX(int point) const { return plot.left() + (point - first + 0.5) * slotWidth(); }
    double valueY(double value, double maximum) const;

    //! X as the 0-based position in the displayed range, Y as the left-axis value.
    QPointF toData(QPointF view) const;
    //! The set and point under a view position, none when no point is there.
    std::optional<ChartHit> hitAt(QPointF view, const ChartModel& model) const;
};

HG_UI_EXPORT ChartGeometry layoutChart(const QRectF& area, const ChartModel& model, const ChartSettings& settings);
//! Draws the whole chart into the area and returns the geometry it used.
HG_UI_EXPORT ChartGeometry paintChart(QPainter& painter, const QRectF& area, const ChartModel& model,
                                      const ChartSettings& settings);
//! The colour a set is drawn in: the palette in colour, greys in monochrome.
HG_UI_EXPORT QColor setColour(int set, const ChartSettings& settings);
//! Whether a point's label is drawn.
HG_UI_EXPORT bool labelShown(const ChartModel& model, const ChartSettings& settings, int point);

} // namespace ui
