#include "admin/frame/ReportTitle.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace arkadmin {

namespace {

constexpr double kPictureSize = 0.55; // inches, square
constexpr double kTextLeft = 0.7;     // the texts start right of the picture
constexpr double kLineHeight = 0.2;

} // namespace

ui::report::Label reportLabel(const QString& caption, const QRectF& rect, bool bold, double pointSize,
                              Qt::Alignment alignment)
{
    ui::report::Label label;
    label.caption = caption;
    label.rect = rect;
    label.bold = bold;
    label.pointSize = pointSize;
    label.alignment = alignment;
    return label;
}

QString dataSourceLine(const QString& dataSource)
{
    return "Arkelon System \"" + dataSource + '"';
}

ui::report::Band reportTitleBand(const ReportTitle& title, double bandWidth)
{
    ui::report::Band band;
    band.pictures.push_back({reportPicture(), QRectF(0, 0, kPictureSize, kPictureSize)});
    // The right-hand column holds the product label and the time; the titles take the rest.
    const double rightWidth = 2.2;
    const double titleWidth = std::max(bandWidth - kTextLeft - rightWidth, 1.0);
    double top = 0;
    if (!title.titleTop.isEmpty()) {
        band.labels.push_back(reportLabel(title.titleTop, {kTextLeft, top, titleWidth, kLineHeight}, true, 10));
        top += 0.22;
    }
    band.labels.push_back(reportLabel(title.title, {kTextLeft, top, titleWidth, 0.28}, true, 14));
    band.labels.push_back(
        reportLabel(dataSourceLine(title.dataSource), {kTextLeft, top + 0.3, titleWidth, kLineHeight}));
    const double right = bandWidth - rightWidth;
    band.labels.push_back(reportLabel("Arkelon/Admin", {right, 0, rightWidth, kLineHeight}, true, 10, Qt::AlignRight));
    band.labels.push_back(
        reportLabel(title.printedAt, {right, 0.22, rightWidth, kLineHeight}, false, 9, Qt::AlignRight));
    band.height = std::max(top + 0.3 + kLineHeight, kPictureSize) + 0.15;
    return band;
}

QImage reportPicture()
{
    // Three stacked storage discs on a blue tile, at print resolution for a 0.55-inch square.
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
        const double top = 34 + index * 32;
        painter.setBrush(QColor(200, 210, 225));
        painter.drawRect(QRectF(disc.left(), top + 13, disc.width(), 18));
        painter.drawEllipse(disc.translated(0, top + 18));
        painter.setBrush(QColor(240, 244, 250));
        painter.drawEllipse(disc.translated(0, top));
    }
    return image;
}

} // namespace arkadmin
