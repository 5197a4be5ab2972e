/*
 * Stores the sets' values one set after another in a single vector and keeps the per-point and
 * per-set vectors at matching counts. Both count setters go through resize, and the accessors
 * check their 1-based numbers before subtracting 1 to index. Values are written to the current
 * set, which need not exist yet, but are read by an explicit set number.
 */
#include "ui/ChartModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

} // namespace

// A new point count moves every set after the first, so values are copied cell by cell: going from
// 2 points to 3, set 2's first value moves from index 2 to index 3. Negative counts become 0.
void ChartModel::resize(int sets, int points)
{
    sets = std::max(sets, 0);
    points = std::max(points, 0);
    std::vector<double> values(size_t(sets) * size_t(points), kMissing);
    for (int s = 1; s <= std::min(sets, m_numSets); ++s)
        for (int p = 1; p <= std::min(points, m_numPoints); ++p)
            values[size_t(s - 1) * size_t(points) + size_t(p - 1)] = m_values[index(s, p)];
    // The counts change only after the copy, because index() finds the old cells by the old
    // m_numPoints.
    m_values = std::move(values);
    m_numSets = sets;
    m_numPoints = points;
    m_xValues.resize(size_t(points), 0.0);
    m_overlay.resize(size_t(points), kMissing);
    m_labels.resize(size_t(points));
    m_pointColours.resize(size_t(points));
    m_legends.resize(size_t(sets));
}

void ChartModel::setNumPoints(int count)
{
    resize(m_numSets, count);
}

void ChartModel::setNumSets(int count)
{
    resize(count, m_numPoints);
}

void ChartModel::setGraphData(int point, double value)
{
    if (validSet(m_thisSet) && validPoint(point))
        m_values[index(m_thisSet, point)] = value;
}

void ChartModel::setMissing(int point)
{
    setGraphData(point, kMissing);
}

std::optional<double> ChartModel::value(int set, int point) const
{
    if (!validSet(set) || !validPoint(point))
        return std::nullopt;
    const double v = m_values[index(set, point)];
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

void ChartModel::setXValue(int point, double value)
{
    if (validPoint(point))
        m_xValues[size_t(point - 1)] = value;
}

double ChartModel::xValue(int point) const
{
    return validPoint(point) ? m_xValues[size_t(point - 1)] : 0.0;
}

void ChartModel::setOverlayValue(int point, double value)
{
    if (validPoint(point))
        m_overlay[size_t(point - 1)] = value;
}

std::optional<double> ChartModel::overlayValue(int point) const
{
    if (!validPoint(point) || !std::isfinite(m_overlay[size_t(point - 1)]))
        return std::nullopt;
    return m_overlay[size_t(point - 1)];
}

void ChartModel::setLabelText(int point, const QString& text)
{
    if (validPoint(point))
        m_labels[size_t(point - 1)] = text;
}

QString ChartModel::labelText(int point) const
{
    return validPoint(point) ? m_labels[size_t(point - 1)] : QString();
}

void ChartModel::setPointColour(int point, const QColor& colour)
{
    if (validPoint(point))
        m_pointColours[size_t(point - 1)] = colour;
}

QColor ChartModel::pointColour(int point) const
{
    return validPoint(point) ? m_pointColours[size_t(point - 1)] : QColor();
}

void ChartModel::setLegendText(int set, const QString& text)
{
    if (validSet(set))
        m_legends[size_t(set - 1)] = text;
}

QString ChartModel::legendText(int set) const
{
    return validSet(set) ? m_legends[size_t(set - 1)] : QString();
}

// With a range set, an empty model gives 1 here and in lastShown, so callers test numPoints()
// first.
int ChartModel::firstShown() const
{
    if (firstPoint == 0 && lastPoint == 0)
        return m_numPoints > 0 ? 1 : 0;
    return std::clamp(firstPoint, 1, std::max(m_numPoints, 1));
}

int ChartModel::lastShown() const
{
    if (firstPoint == 0 && lastPoint == 0)
        return m_numPoints;
    // Clamping from firstShown() keeps the range from running backwards: with 10 points, 4 to 2
    // becomes 4 to 4.
    return std::clamp(lastPoint, firstShown(), std::max(m_numPoints, 1));
}

} // namespace ui
