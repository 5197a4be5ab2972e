// The suite's tool-bar icons: every one has a picture, and its disabled form looks plainly different (grey and
// faded). A sheet of all of them, normal and disabled, is saved for a person to look at.
#include "ui/ToolIcons.h"

#include "ui/testing/Screenshot.h"

#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct Measure
{
    int visible = 0;      // pixels with any opacity
    double alpha = 0;     // mean opacity of those
    double colourful = 0; // mean spread between the channels of those
};

Measure measure(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    Measure m;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ++m.visible;
            m.alpha += qAlpha(pixel);
            m.colourful += std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) -
                           std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
        }
    if (m.visible > 0) {
        m.alpha /= m.visible;
        m.colourful /= m.visible;
    }
    return m;
}

TEST(ToolIcons, EveryIconHasAPictureAndADisabledFormThatLooksIt)
{
    QWidget sheet;
    auto* grid = new QGridLayout(&sheet);
    for (int i = 0; i < ui::ToolIconCount; ++i) {
        const QIcon icon = ui::toolIcon(ui::ToolIcon(i));
        for (int size : {16, 20, 24}) {
            const QImage normal = icon.pixmap(size, size, QIcon::Normal).toImage();
            const QImage disabled = icon.pixmap(size, size, QIcon::Disabled).toImage();
            ASSERT_EQ(normal.size(), QSize(size, size)) << i;
            const Measure on = measure(normal);
            const Measure off = measure(disabled);
            EXPECT_GT(on.visible, size * size / 8) << "icon " << i << " at " << size;
            EXPECT_GT(on.alpha, 1.8 * off.alpha) << "icon " << i << " at " << size;
            EXPECT_LT(off.colourful, 1.0) << "icon " << i << " at " << size;
        }
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            auto* label = new QLabel;
            label->setPixmap(icon.pixmap(24, 24, mode));
            grid->addWidget(label, mode == QIcon::Normal ? 0 : 1, i);
        }
    }
    // The pictures differ from one another.
    for (int i = 0; i < ui::ToolIconCount; ++i)
        for (int j = i + 1; j < ui::ToolIconCount; ++j)
            EXPECT_NE(ui::toolIcon(ui::ToolIcon(i)).pixmap(20, 20).toImage(),
                      ui::toolIcon(ui::ToolIcon(j)).pixmap(20, 20).toImage())
                << i << " and " << j;
    sheet.setStyleSheet("background: #efefef");
    EXPECT_FALSE(ui::testing::saveScreenshot(sheet, "tool-icons").isEmpty());
}

} // namespace
