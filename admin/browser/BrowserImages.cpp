/*
 * Paints the icons of the browser's tree and lists and of the device diagram at run time, with
 * plain QPainter shapes. Two tables pair a shape with a colour, and a picture's place in its table
 * is its index. makeBrowserImages and makeDeviceImages each walk one table, paint every entry on a
 * transparent pixmap of its own through drawShape, and add the results in table order, so moving
 * an entry changes what an index shows. drawShape works in fractions of the size it is given, so
 * one drawing serves 16, 32 and 100 px.
 */
#include "admin/browser/BrowserImages.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace arkadmin {

namespace {

// The drawings drawShape knows. Colour comes from the Picture, so one shape can stand for several
// states, as Lamp does for indexes 11 to 14.
enum class Shape
{
    Database, //!< a cylinder
    Folder,
    OpenFolder,
    Table,
    Person,
    Disk,
    Sheet,
    People,
    Tape,
    System,
    Cross,
    Lamp,
};

// One table entry. s_pictures is sized by kBrowserImageCount: with a row too few it would still
// compile, the last entry becoming a Database with an invalid colour, so count and rows must
// change together.
struct Picture
{
    Shape shape;
    QColor colour;
};

// Index: what the tree and the lists show with it.
const std::array<Picture, kBrowserImageCount> s_pictures = {{
    {Shape::Database, QColor(128, 128, 128)},  // 0 database, not connected
    {Shape::Folder, QColor(230, 190, 60)},     // 1 closed folder
    {Shape::OpenFolder, QColor(240, 205, 90)}, // 2 open folder
    {Shape::Table, QColor(70, 120, 200)},      // 3 table
    {Shape::Person, QColor(60, 140, 70)},      // 4 account
    {Shape::Disk, QColor(90, 90, 160)},        // 5 device
    {Shape::Sheet, QColor(150, 90, 170)},      // 6 view
    {Shape::People, QColor(40, 150, 150)},     // 7 group
    {Shape::Tape, QColor(120, 80, 40)},        // 8 VSET on removable media
    {Shape::System, QColor(30, 60, 120)},      // 9 storage system
    {Shape::Cross, QColor(200, 40, 40)},       // 10 database, connection failed
    {Shape::Lamp, QColor(240, 200, 40)},       // 11 coming up
    {Shape::Lamp, QColor(40, 180, 60)},        // 12 up
    {Shape::Lamp, QColor(240, 130, 30)},       // 13 going down
    {Shape::Lamp, QColor(200, 40, 40)},        // 14 down
    {Shape::Tape, QColor(100, 100, 100)},      // 15 volume
    {Shape::Sheet, QColor(90, 90, 90)},        // 16 file
    {Shape::Sheet, QColor(40, 90, 200)},       // 17 file, blue
    {Shape::Folder, QColor(110, 170, 80)},     // 18 FSET
    {Shape::Tape, QColor(60, 60, 60)},         // 19 tape volume
    {Shape::Disk, QColor(60, 120, 180)},       // 20 disk VSET or volume
    {Shape::Table, QColor(160, 160, 60)},      // 21 column
    {Shape::Table, QColor(160, 90, 60)},       // 22 index
    {Shape::Sheet, QColor(200, 120, 40)},      // 23 segment
    {Shape::Database, QColor(40, 160, 60)},    // 24 database, connected
    {Shape::Person, QColor(140, 100, 40)},     // 25 database account
    {Shape::Sheet, QColor(100, 60, 140)},      // 26 synonym
    {Shape::Table, QColor(90, 120, 120)},      // 27 tablespace
}};

// Draws into a size by size square whose top left corner is the painter's origin. Pen and brush
// are set first and may be left changed; a Shape without a case here would leave the square empty.
void drawShape(QPainter& painter, const Picture& picture, int size)
{
    const qreal s = size;
    // The outline is a darker tone of the fill and grows with the picture: 1 px wide at 16, 2 at
    // 32, 6.25 at 100.
    painter.setPen(QPen(picture.colour.darker(160), s / 16.0));
    painter.setBrush(picture.colour);
    switch (picture.shape) {
    case Shape::Database:
        painter.drawRect(QRectF(s * 0.2, s * 0.25, s * 0.6, s * 0.55));
        // The lid comes second so that it covers the body's top edge: it spans 0.12 to 0.37 of the
        // height, and the body starts at 0.25.
        painter.drawEllipse(QRectF(s * 0.2, s * 0.12, s * 0.6, s * 0.25));
        break;
    case Shape::Folder:
        painter.drawRect(QRectF(s * 0.1, s * 0.3, s * 0.8, s * 0.55));
        painter.drawRect(QRectF(s * 0.1, s * 0.2, s * 0.35, s * 0.12));
        break;
    case Shape::OpenFolder:
        painter.drawRect(QRectF(s * 0.1, s * 0.2, s * 0.35, s * 0.12));
        // The front leans to the right: its bottom edge runs from 0.1 to 0.8 of the width, its top
        // edge from 0.25 to 0.95.
        painter.drawPolygon(QPolygonF({QPointF(s * 0.1, s * 0.85), QPointF(s * 0.25, s * 0.4),
                                       QPointF(s * 0.95, s * 0.4), QPointF(s * 0.8, s * 0.85)}));
        break;
    case Shape::Table:
        painter.drawRect(QRectF(s * 0.1, s * 0.2, s * 0.8, s * 0.6));
        painter.drawLine(QPointF(s * 0.1, s * 0.4), QPointF(s * 0.9, s * 0.4));
        painter.drawLine(QPointF(s * 0.5, s * 0.2), QPointF(s * 0.5, s * 0.8));
        break;
    case Shape::Person:
        painter.drawEllipse(QRectF(s * 0.35, s * 0.1, s * 0.3, s * 0.3));
        painter.drawEllipse(QRectF(s * 0.2, s * 0.45, s * 0.6, s * 0.45));
        break;
    case Shape::People:
        painter.drawEllipse(QRectF(s * 0.1, s * 0.2, s * 0.3, s * 0.3));
        painter.drawEllipse(QRectF(s * 0.55, s * 0.2, s * 0.3, s * 0.3));
        painter.drawEllipse(QRectF(s * 0.1, s * 0.55, s * 0.8, s * 0.35));
        break;
    case Shape::Disk:
        painter.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        // The hub is painted white, not cut out, so it stays white on a coloured row.
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(s * 0.42, s * 0.42, s * 0.16, s * 0.16));
        break;
    case Shape::Sheet:
        painter.drawRect(QRectF(s * 0.25, s * 0.1, s * 0.5, s * 0.8));
        break;
    case Shape::Tape:
        painter.drawRect(QRectF(s * 0.1, s * 0.25, s * 0.8, s * 0.5));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(s * 0.2, s * 0.35, s * 0.25, s * 0.25));
        painter.drawEllipse(QRectF(s * 0.55, s * 0.35, s * 0.25, s * 0.25));
        break;
    case Shape::System:
        painter.drawRect(QRectF(s * 0.25, s * 0.05, s * 0.5, s * 0.9));
        // The light is green on every system, whatever the picture's colour.
        painter.setBrush(Qt::green);
        painter.drawEllipse(QRectF(s * 0.42, s * 0.75, s * 0.16, s * 0.12));
        break;
    case Shape::Cross:
        painter.drawRect(QRectF(s * 0.2, s * 0.25, s * 0.6, s * 0.55));
        // The strokes are twice as wide as the outline, 2 px at 16; the pen changes only after the
        // box has its dark outline.
        painter.setPen(QPen(Qt::white, s / 8.0));
        painter.drawLine(QPointF(s * 0.3, s * 0.35), QPointF(s * 0.7, s * 0.7));
        painter.drawLine(QPointF(s * 0.7, s * 0.35), QPointF(s * 0.3, s * 0.7));
        break;
    case Shape::Lamp:
        painter.drawEllipse(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
        break;
    }
}

} // namespace

ui::TImageList makeBrowserImages(int size)
{
    ui::TImageList list(QSize(size, size));
    for (const Picture& picture : s_pictures) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined, so it is cleared before the first stroke.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawShape(painter, picture, size);
        // Painting has to end before the pixmap is copied into the icon.
        painter.end();
        list.add(QIcon(pixmap));
    }
    return list;
}

ui::TImageList makeDeviceImages()
{
    const QSize size(122, 100);
    ui::TImageList list(size);
    // One picture per picture code of the hardware diagram: 0 an unknown component, 2 to 4 and 12 the system
    // models, 5 a system disk or RAID, 6 to 11 and 13 the library models (optical, then tape); and for the
    // device lists 1 a library.
    const std::array<Picture, 14> devices = {{{Shape::System, QColor(30, 60, 120)},
                                              {Shape::Tape, QColor(120, 80, 40)},
                                              {Shape::System, QColor(90, 90, 140)},
                                              {Shape::System, QColor(50, 100, 60)},
                                              {Shape::System, QColor(120, 60, 120)},
                                              {Shape::Disk, QColor(60, 120, 180)},
                                              {Shape::Disk, QColor(150, 110, 30)},
                                              {Shape::Disk, QColor(170, 80, 40)},
                                              {Shape::Tape, QColor(60, 60, 60)},
                                              {Shape::Tape, QColor(80, 100, 130)},
                                              {Shape::Tape, QColor(100, 70, 50)},
                                              {Shape::Tape, QColor(40, 110, 110)},
                                              {Shape::System, QColor(20, 90, 160)},
                                              {Shape::Tape, QColor(130, 50, 50)}}};
    for (const Picture& picture : devices) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centres the 100 px square on the 122 px wide pixmap: (122 - 100) / 2 = 11 px stay free
        // on either side.
        painter.translate(11, 0);
        drawShape(painter, picture, 100);
        painter.end();
        list.add(QIcon(pixmap));
    }
    return list;
}

} // namespace arkadmin
