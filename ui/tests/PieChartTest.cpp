// The least pie: slices painted from twelve o'clock on, counter-clockwise, by value and colour.
#include "ui/PieChart.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage painted(const std::vector<ui::PieSlice>& slices)
{
    QImage image(101, 101, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ui::paintPie(painter, QRectF(0, 0, 101, 101), slices);
    return image;
}

TEST(PieChart, FirstSliceStartsAtTwelveAndRunsCounterClockwise)
{
    // Three quarters grey from twelve o'clock through nine, six and three; the last quarter green.
    const QImage image = painted({{75, Qt::gray}, {25, Qt::green}});
    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::gray));  // upper left
    EXPECT_EQ(image.pixelColor(25, 75), QColor(Qt::gray));  // lower left
    EXPECT_EQ(image.pixelColor(75, 75), QColor(Qt::gray));  // lower right
    EXPECT_EQ(image.pixelColor(75, 25), QColor(Qt::green)); // upper right
}

TEST(PieChart, NothingWithoutAPositiveValue)
{
    for (const std::vector<ui::PieSlice>& slices :
         {std::vector<ui::PieSlice>{}, std::vector<ui::PieSlice>{{0, Qt::red}, {-3, Qt::blue}}}) {
        const QImage image = painted(slices);
        EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::white));
    }
    // A slice that is not positive takes no room.
    const QImage image = painted({{0, Qt::red}, {10, Qt::blue}});
    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(75, 75), QColor(Qt::blue));
}

TEST(PieChart, WidgetKeepsItsSlices)
{
    ui::PieChart chart;
    chart.addSlice(25, Qt::gray);
    chart.addSlice(75, Qt::red);
    EXPECT_EQ(chart.slices().size(), 2u);
    chart.clear();
    EXPECT_TRUE(chart.slices().empty());
}

} // namespace
