// Bars in colours of their own: each point's bars take its colour, others keep their set's; monochrome pages
// keep the sets' greys.
#include "ui/ChartModel.h"
#include "ui/ChartPainter.h"
#include "ui/ChartSettings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace ui {
namespace {

TEST(ChartBarColours, EachBarInItsOwnColourUnlessPrintedInGrey)
{
    ChartModel model;
    model.setNumSets(1);
    model.setNumPoints(3);
    // Equal values of 8 on an axis up to 10 let every bar cover the height of value 4, where the
    // colours are sampled.
    for (int point = 1; point <= 3; ++point)
        model.setGraphData(point, 8);
    model.leftAxis = {10, 5, 0};
    model.setPointColour(1, paletteColour(10, Qt::black));
    model.setPointColour(3, paletteColour(12, Qt::black));
    model.setPointColour(9, Qt::yellow); // outside the model: dropped
    EXPECT_FALSE(model.pointColour(2).isValid());
    EXPECT_FALSE(model.pointColour(9).isValid());

    ChartSettings settings;
    settings.graphType = 3;
    const QRectF area(0, 0, 600, 400);
    // The same model is painted twice: style 3 must show the colours, style 2 only greys, although
    // the point colours stay set.
    for (int printStyle : {3, 2}) {
        settings.printStyle = printStyle;
        QImage image(area.size().toSize(), QImage::Format_RGB32);
        QPainter painter(&image);
        const ChartGeometry geometry = paintChart(painter, area, model, settings);
        painter.end();
        const auto middleOfBar = [&](int point) {
            // Value 4 is half the height of a bar of 8, and with a single set the bar is centred
            // on its point.
            return image.pixel(QPointF(geometry.pointX(point), geometry.valueY(4, geometry.leftMax)).toPoint());
        };
        if (printStyle == 3) {
            EXPECT_EQ(QColor(middleOfBar(1)), paletteColour(10, Qt::black));
            // Point 2 was given no colour, so its bar falls back to that of set 1.
            EXPECT_EQ(QColor(middleOfBar(2)), setColour(1, settings));
            EXPECT_EQ(QColor(middleOfBar(3)), paletteColour(12, Qt::black));
        } else {
            for (int point = 1; point <= 3; ++point) {
                const QColor pixel(middleOfBar(point));
                EXPECT_TRUE(pixel.red() == pixel.green() && pixel.green() == pixel.blue()) << point;
            }
        }
    }

    // Fewer points drop the colours of those that went.
    model.setNumPoints(2);
    // Growing back to three points must not revive the colour cut off with point 3; point 1 stayed
    // inside the range and keeps its own.
    model.setNumPoints(3);
    EXPECT_FALSE(model.pointColour(3).isValid());
    EXPECT_TRUE(model.pointColour(1).isValid());
}

TEST(ChartBarColours, BarsFillTheShareOfTheirSlotTheSettingsGive)
{
    ChartModel model;
    model.setNumSets(1);
    model.setNumPoints(2);
    model.setGraphData(1, 8);
    model.setGraphData(2, 8);
    model.leftAxis = {10, 5, 0};
    model.setPointColour(1, Qt::blue);
    ChartSettings settings;
    settings.graphType = 3;
    const QRectF area(0, 0, 600, 400);
    for (int width : {80, 40}) {
        // The bar takes this percentage of the slot, half on each side of the point: 0.4 of a slot
        // at 80 and 0.2 at 40, with the probe at 0.33 between them.
        settings.barWidth = width;
        QImage image(area.size().toSize(), QImage::Format_RGB32);
        // A new QImage has undefined pixels; white ensures that a spot the painter leaves alone
        // cannot pass for the blue bar.
        image.fill(Qt::white);
        QPainter painter(&image);
        const ChartGeometry geometry = paintChart(painter, area, model, settings);
        painter.end();
        const double y = geometry.valueY(4, geometry.leftMax);
        // A point a third of the slot from the centre is on the bar at 80 percent, beside it at 40.
        const QPointF aside(geometry.pointX(1) + geometry.slotWidth() / 3, y);
        EXPECT_EQ(QColor(image.pixel(aside.toPoint())) == QColor(Qt::blue), width == 80) << width;
        // Hit testing has to follow the same width as the drawing, so both answers change
        // together.
        EXPECT_EQ(geometry.hitAt(aside, model).has_value(), width == 80) << width;
        EXPECT_TRUE(geometry.hitAt(QPointF(geometry.pointX(1), y), model)) << width;
    }
}

} // namespace
} // namespace ui
