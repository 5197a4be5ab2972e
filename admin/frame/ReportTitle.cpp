/*
 * Builds the title band of the reports as data: a picture, labels with rectangles in inches, and
 * the band's height. reportTitleBand stacks the left-hand texts from a running top offset, which
 * the optional upper line pushes down, and places the right-hand column by the band's width.
 */
#include "admin/frame/ReportTitle.h"

#include "ui/ReportPicture.h"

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
    band.pictures.push_back({ui::report::reportPicture(), QRectF(0, 0, kPictureSize, kPictureSize)});
    // The right-hand column holds the product label and the time; the titles take the rest.
    const double rightWidth = 2.2;
    // A band 7.5 inches wide leaves 7.5 - 0.7 - 2.2 = 4.6 inches for the titles. Below 3.9 inches
    // the floor of 1 inch applies, so the width cannot reach zero or go negative.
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
    // With the upper line the texts end at 0.22 + 0.3 + 0.2 = 0.72, so the band is 0.87 high.
    // Without it they end at 0.5, the picture's 0.55 decides, and the band is 0.70 high.
    band.height = std::max(top + 0.3 + kLineHeight, kPictureSize) + 0.15;
    return band;
}

} // namespace arkadmin
