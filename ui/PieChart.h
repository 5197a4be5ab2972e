// The least pie chart: one series of slices, each with its value and colour, the first starting at 90 degrees
// (twelve o'clock) and the others following counter-clockwise; no legend and no marks. The status window's chart
// draws its used and free shares with it.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QPainter;

namespace ui {

struct PieSlice
{
    double value = 0;
    QColor colour;
    bool operator==(const PieSlice&) const = default;
};

//! Paints the slices as a circle centred in the rectangle; slices whose value is not positive take no room, and
//! nothing is painted when no value is.
HG_UI_EXPORT void paintPie(QPainter& painter, const QRectF& rectangle, const std::vector<PieSlice>& slices);

class HG_UI_EXPORT PieChart : public QWidget
{
public:
    explicit PieChart(QWidget* parent = nullptr);

    const std::vector<PieSlice>& slices() const { return m_slices; }
    void clear();
    void addSlice(double value, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<PieSlice> m_slices;
};

} // namespace ui
