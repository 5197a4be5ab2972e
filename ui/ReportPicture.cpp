/*
 * Paints the tile first and then three discs from top to bottom into a transparent image, at fixed
 * positions laid out for a side of 160.
 */
#include "ui/ReportPicture.h"

#include <QLinearGradient>
#include <QPainter>

namespace ui::report {

QImage reportPicture()
{
    // At print resolution for a 0.55-inch square.
    constexpr int size = 160;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, size);
    tile.setColorAt(0, QColor(30, 80, 160));
    tile.setColorAt(1, QColor(10, 40, 100));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(4, 4, size - 8, size - 8), 22, 22);
    const QRectF disc(34, 0, size - 68, 26);
    for (int index = 0; index < 3; ++index) {
        // The tops are 34, 66 and 98. The lid comes last to cover the side's upper edge; the
        // lowest disc ends at 98 + 18 + 26 = 142, above the tile's edge at 156.
        const double top = 34 + index * 32;
        painter.setBrush(QColor(200, 210, 225));
        painter.drawRect(QRectF(disc.left(), top + 13, disc.width(), 18));
        painter.drawEllipse(disc.translated(0, top + 18));
        painter.setBrush(QColor(240, 244, 250));
        painter.drawEllipse(disc.translated(0, top));
    }
    return image;
}

} // namespace ui::report
