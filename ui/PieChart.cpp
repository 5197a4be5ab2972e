/*
 * Draws slices as shares of their positive total, with PieChart storing them and requesting a
 * repaint on each change, and paintPie() doing the drawing on whatever painter it is given.
 */
#include "ui/PieChart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

void paintPie(QPainter& painter, const QRectF& rectangle, const std::vector<PieSlice>& slices)
{
    double total = 0;
    for (const PieSlice& slice : slices)
        total += std::max(slice.value, 0.0);
    if (total <= 0)
        return;
    const double side = std::min(rectangle.width(), rectangle.height());
    const QRectF circle(rectangle.center().x() - side / 2, rectangle.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 0));
    // Angles in sixteenths of a degree; the last slice ends where the first began, whatever the rounding.
    int start = 90 * 16;
    int drawn = 0;
    for (size_t i = 0; i < slices.size(); ++i) {
        if (slices[i].value <= 0)
            continue;
        // Each end is computed from the running sum, so rounding errors do not add up. Seven equal
        // slices end at 823, 1646, 2469, 3291 and so on up to 5760, a full circle, with spans of
        // 823 or 822.
        double before = 0;
        for (size_t j = 0; j <= i; ++j)
            before += std::max(slices[j].value, 0.0);
        const int end = int(std::lround(before / total * 360 * 16));
        painter.setBrush(slices[i].colour);
        painter.drawPie(circle, start, end - drawn);
        start += end - drawn;
        drawn = end;
    }
    painter.restore();
}

PieChart::PieChart(QWidget* parent) : QWidget(parent) {}

void PieChart::clear()
{
    m_slices.clear();
    update();
}

void PieChart::addSlice(double value, const QColor& colour)
{
    m_slices.push_back({value, colour});
    update();
}

void PieChart::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The inset of two pixels keeps the outline inside the widget.
    paintPie(painter, QRectF(rect()).adjusted(2, 2, -2, -2), m_slices);
}

} // namespace ui
