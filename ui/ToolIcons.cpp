/*
 * Builds tool-bar icons from vector drawings. toolIcon asks painted for each size; painted sets up
 * a transparent image and a scaled painter, then picks the drawing routine from a table by the
 * enum's value. The routines work in the 32-unit square and share helpers for sheets, windows,
 * arrows and the like. Later shapes cover earlier ones, so the order of calls matters, and helpers
 * leave their pen and brush behind, so a routine sets its own again after calling one.
 */
#include "ui/ToolIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui {

namespace {

// Every picture is drawn on a square of 32 units, scaled to the pixmap.
constexpr qreal s_canvas = 32;
// The sizes a tool bar of the suite asks for (16 to 24 pixels), and twice those for dense screens.
constexpr int s_sizes[] = {16, 20, 24, 32, 40, 48};

const QColor s_outline(0x35, 0x3b, 0x45);
const QColor s_paper(0xfd, 0xfd, 0xfb);
const QColor s_blue(0x2f, 0x6f, 0xc4);
const QColor s_lightBlue(0xb9, 0xd3, 0xf2);
const QColor s_green(0x2e, 0x9b, 0x4a);
const QColor s_red(0xcc, 0x33, 0x2e);
const QColor s_grey(0x8a, 0x92, 0x9c);
const QColor s_brown(0x9c, 0x6b, 0x3a);

QPen outlinePen(qreal width = 1.6)
{
    return QPen(s_outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded corner.
void sheet(QPainter& p, const QRectF& r)
{
    // The fold is 0.3 of the width, 5.4 units on a sheet 18 wide. The outline cuts that corner
    // off, and the polyline below draws the turned flap inside it.
    const qreal fold = r.width() * 0.3;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(outlinePen());
    p.setBrush(s_paper);
    p.drawPath(path);
    p.drawPolyline(
        QPolygonF{{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold}, {r.right(), r.top() + fold}});
}

// The lines start at top and go down by gap: top 9 with count 3 gives 9, 13 and 17.
void textLines(QPainter& p, qreal left, qreal right, qreal top, int count, qreal gap = 4)
{
    p.setPen(QPen(s_grey, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * gap), QPointF(right, top + i * gap));
}

void magnifier(QPainter& p, const QPointF& centre, qreal radius)
{
    // The handle goes first so that the lens is painted over its inner end. It runs from 0.75 to
    // 1.7 radii on each axis: centre 20 and radius 6 give 24.5 to 30.2, and the round cap, half
    // the 3.2 pen, reaches 31.8, just inside the canvas.
    p.setPen(QPen(s_outline, 3.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF handle = centre + QPointF(radius * 0.75, radius * 0.75);
    p.drawLine(handle, handle + QPointF(radius * 0.95, radius * 0.95));
    p.setPen(outlinePen(2.2));
    p.setBrush(QColor(0xe4, 0xf0, 0xfb, 0xe0));
    p.drawEllipse(centre, radius, radius);
}

void cross(QPainter& p, const QPointF& centre, qreal half, qreal width, const QColor& colour)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

// A window with its title bar.
void window(QPainter& p, const QRectF& r, const QColor& title)
{
    p.setPen(outlinePen());
    p.setBrush(s_paper);
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(title);
    // The inset of 0.8 is half the outline pen of 1.6, so the bar leaves the frame visible. It
    // ends 5.3 below the window's top, where the content may begin.
    p.drawRect(QRectF(r.left() + 0.8, r.top() + 0.8, r.width() - 1.6, 4.5));
}

void arrowRight(QPainter& p, const QPointF& from, qreal length, const QColor& colour)
{
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The length excludes the round cap, which adds 1.5: from 14 with length 15 the tip is at 29
    // and the stroke ends at 30.5.
    const QPointF tip = from + QPointF(length, 0);
    p.drawLine(from, tip);
    p.drawPolyline(QPolygonF{tip + QPointF(-5, -5), tip, tip + QPointF(-5, 5)});
}

void paintSelectionBar(QPainter& p)
{
    window(p, QRectF(3, 5, 26, 22), s_blue);
    p.setPen(Qt::NoPen);
    p.setBrush(s_lightBlue);
    p.drawRect(QRectF(4, 10.5, 8, 15.5));
    p.setBrush(s_blue);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(6, 12.5 + i * 4.5, 4, 3));
    p.setPen(outlinePen(1.2));
    p.drawLine(QPointF(12.5, 10.5), QPointF(12.5, 26.5));
}

void paintCloseWorkingWindow(QPainter& p)
{
    window(p, QRectF(3, 4, 24, 20), s_grey);
    window(p, QRectF(9, 11, 18, 15), s_blue);
    p.setPen(Qt::NoPen);
    p.setBrush(s_red);
    p.drawEllipse(QPointF(25, 25), 6, 6);
    cross(p, QPointF(25, 25), 2.6, 2.2, s_paper);
}

void paintCloseModule(QPainter& p)
{
    window(p, QRectF(3, 4, 26, 24), s_blue);
    cross(p, QPointF(16, 18), 5.5, 3.4, s_red);
}

void paintExit(QPainter& p)
{
    p.setPen(outlinePen());
    p.setBrush(s_brown);
    p.drawRect(QRectF(5, 4, 14, 24));
    p.setBrush(s_paper);
    p.drawEllipse(QPointF(16, 16), 1.2, 1.2);
    arrowRight(p, QPointF(14, 16), 15, s_green);
}

void paintFileSearch(QPainter& p)
{
    sheet(p, QRectF(4, 2, 18, 24));
    textLines(p, 7.5, 15, 9, 3);
    magnifier(p, QPointF(19, 19), 6);
}

void paintVolumeSearch(QPainter& p)
{
    // A tape cartridge with its reel.
    p.setPen(outlinePen());
    p.setBrush(QColor(0x5a, 0x63, 0x70));
    p.drawRoundedRect(QRectF(2, 5, 22, 17), 2.5, 2.5);
    p.setBrush(s_paper);
    p.drawEllipse(QPointF(10, 13.5), 4.5, 4.5);
    p.setBrush(s_grey);
    p.drawEllipse(QPointF(10, 13.5), 1.6, 1.6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xc9, 0x4c));
    p.drawRect(QRectF(16.5, 8, 5, 3));
    magnifier(p, QPointF(20, 20), 6);
}

void paintProperties(QPainter& p)
{
    sheet(p, QRectF(5, 2, 22, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(s_blue);
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(8.5, 10 + i * 4.5, 3, 3));
    p.setPen(QPen(s_grey, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The lines sit at mid-height of the squares (10 + 1.5 for the first) and end at 23 and 20 by
    // turns.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(14, 11.5 + i * 4.5), QPointF(i % 2 ? 20 : 23, 11.5 + i * 4.5));
}

void paintCreate(QPainter& p)
{
    sheet(p, QRectF(4, 2, 18, 24));
    p.setPen(Qt::NoPen);
    p.setBrush(s_green);
    // The badge spans 14 to 30 on both axes, covering the sheet's lower right corner; paintDelete
    // uses the same place and size.
    p.drawEllipse(QPointF(22, 22), 8, 8);
    p.setPen(QPen(s_paper, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22, 17.5), QPointF(22, 26.5));
    p.drawLine(QPointF(17.5, 22), QPointF(26.5, 22));
}

void paintCopy(QPainter& p)
{
    sheet(p, QRectF(3, 2, 17, 21));
    sheet(p, QRectF(12, 9, 17, 21));
    textLines(p, 15, 25, 17, 3);
}

void paintDelete(QPainter& p)
{
    sheet(p, QRectF(4, 2, 18, 24));
    textLines(p, 7.5, 15, 9, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(s_red);
    p.drawEllipse(QPointF(22, 22), 8, 8);
    cross(p, QPointF(22, 22), 3.6, 3, s_paper);
}

void paintPrint(QPainter& p)
{
    p.setPen(outlinePen());
    p.setBrush(s_paper);
    p.drawRect(QRectF(9, 3, 14, 10)); // the paper going in
    p.setBrush(QColor(0x9a, 0xa3, 0xad));
    // The body covers the lower 2 units of the paper, 11 to 13, and the printed sheet drawn next
    // covers the body from 19 on, so the sheets seem to pass through.
    p.drawRoundedRect(QRectF(3, 11, 26, 12), 2.5, 2.5);
    p.setBrush(s_paper);
    p.drawRect(QRectF(8, 19, 16, 10)); // the printed sheet
    textLines(p, 11, 21, 23, 2, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(s_green);
    p.drawEllipse(QPointF(24.5, 15), 1.5, 1.5);
}

void paintExport(QPainter& p)
{
    sheet(p, QRectF(3, 2, 18, 26));
    textLines(p, 6.5, 14, 9, 4);
    arrowRight(p, QPointF(13, 20), 16, s_green);
}

void paintContextHelp(QPainter& p)
{
    // The pointer with a question mark beside it.
    QPainterPath pointer;
    pointer.moveTo(4, 3);
    pointer.lineTo(4, 21);
    pointer.lineTo(8.5, 17);
    pointer.lineTo(11.5, 24);
    pointer.lineTo(14.5, 22.5);
    pointer.lineTo(11.5, 15.5);
    pointer.lineTo(17, 15.5);
    pointer.closeSubpath();
    p.setPen(outlinePen(1.4));
    p.setBrush(s_paper);
    p.drawPath(pointer);
    p.setPen(Qt::NoPen);
    p.setBrush(s_blue);
    p.drawEllipse(QPointF(22.5, 21.5), 8, 8);
    QPainterPath mark;
    mark.moveTo(19.5, 19);
    mark.cubicTo(19.5, 15.5, 25.5, 15.5, 25.5, 19);
    mark.cubicTo(25.5, 21.5, 22.5, 21, 22.5, 23.5);
    p.setPen(QPen(s_paper, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath fills even an open curve as if it were closed, so the brush is off and the hook is
    // a stroke.
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(s_paper);
    p.drawEllipse(QPointF(22.5, 26.8), 1.4, 1.4);
}

using Painter = void (*)(QPainter&);

// Indexed by the enum's value: the entries must stand in the order of ToolIcon. Too few would
// leave null pointers at the end, which the compiler accepts.
constexpr Painter s_painters[ToolIconCount] = {
    paintSelectionBar, paintCloseWorkingWindow,
    paintCloseModule,  paintExit,
    paintFileSearch,   paintVolumeSearch,
    paintProperties,   paintCreate,
    paintCopy,         paintDelete,
    paintPrint,        paintExport,
    paintContextHelp,
};

QImage painted(ToolIcon which, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // s_canvas is a qreal, so this is no integer division: 20 pixels scale by 0.625, not 0.
    p.scale(size / s_canvas, size / s_canvas);
    s_painters[int(which)](p);
    return image;
}

// The same picture in grey, at a third of its opacity: plainly not available, still recognisable.
QImage disabled(const QImage& normal)
{
    // Without premultiplication, grey and alpha can be set independently of each other.
    QImage image = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Grey is squeezed into 96 to 181 (96 + 255 / 3), so black lines turn mid-grey; an
            // alpha of 255 becomes 102, and transparent pixels stay transparent.
            const int grey = 96 + qGray(line[x]) / 3;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
        }
    }
    return image;
}

} // namespace

QIcon toolIcon(ToolIcon which)
{
    QIcon icon;
    for (int size : s_sizes) {
        // QPixmap needs the application object to exist. Active gets the normal picture, so
        // hovering does not change the icon.
        const QImage normal = painted(which, size);
        icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(normal), QIcon::Active);
        icon.addPixmap(QPixmap::fromImage(disabled(normal)), QIcon::Disabled);
    }
    return icon;
}

} // namespace ui
