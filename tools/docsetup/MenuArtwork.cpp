/*
 * Paints the menu's pictures with QPainter and packs the hover sound into its stored form.
 * drawButtonImages has drawButton paint each caption in three looks, each on a fresh canvas from
 * drawBlankButton, while drawBackground makes a separate picture for the window. Positions are in
 * pixels and partly derived from the size constants, so a change of size needs a look at the fixed
 * offsets too. QPixmap needs a running QGuiApplication, so the drawing functions must not be
 * called before one exists.
 */
#include "tools/docsetup/MenuArtwork.h"

#include "tools/docsetup/HoverTone.h"
#include "tools/docsetup/WaveData.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <sstream>

namespace docsetup {

namespace {

// These values are only compared inside drawButton; a look's place in the image list comes from
// the order of the calls in drawButtonImages.
enum Look
{
    Normal,
    Disabled,
    Highlighted
};

QPixmap drawButton(const QString& caption, const QColor& tint, Look look)
{
    QPixmap picture = drawBlankButton();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the outline: a pen 2 wide on an edge at 2.5 covers 1.5 to 3.5, so
    // nothing is cut off at the border of the picture.
    const QRectF frame(2.5, 2.5, ButtonWidth - 5, ButtonHeight - 5);
    // The window's tint colours the normal look alone; the other two have fixed colours and look
    // the same in each window.
    const QColor face = look == Disabled ? QColor(150, 150, 150) : look == Highlighted ? QColor(250, 200, 70) : tint;
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, face.lighter(135));
    fill.setColorAt(1, face.darker(115));
    QPainterPath shape;
    shape.addRoundedRect(frame, 10, 10);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(look == Highlighted ? QColor(255, 255, 255) : face.darker(160), 2));
    painter.drawPath(shape);
    // The marker dot left of the caption.
    painter.setBrush(look == Highlighted ? QColor(200, 40, 30) : face.darker(150));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(22, ButtonHeight / 2.0), 6, 6);
    QFont font = painter.font();
    font.setPointSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(look == Disabled ? QColor(210, 210, 210) : look == Highlighted ? QColor(40, 30, 0) : Qt::white);
    // The dot ends at x = 22 + 6 = 28, so the caption starts clear of it at 38 and may run to 242,
    // inside the frame's right edge at 247.5.
    painter.drawText(QRectF(38, 0, ButtonWidth - 46, ButtonHeight), Qt::AlignVCenter | Qt::AlignLeft, caption);
    return picture;
}

} // namespace

QPixmap drawBackground(const QString& heading, const QColor& tint)
{
    QPixmap picture(MenuWidth, MenuHeight);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, MenuWidth, MenuHeight);
    sky.setColorAt(0, tint.darker(260));
    sky.setColorAt(1, tint.darker(140));
    painter.fillRect(picture.rect(), sky);
    // The disc: rings on the left side.
    const QPointF centre(150, MenuHeight / 2.0 + 20);
    // The gradient's radius of 120 is slightly more than the 115 of the circle drawn with it, so
    // the rim stops just short of the last colour.
    QRadialGradient disc(centre, 120);
    disc.setColorAt(0, QColor(255, 255, 255, 200));
    disc.setColorAt(0.18, QColor(40, 40, 60, 255));
    disc.setColorAt(0.22, QColor(220, 225, 240, 230));
    disc.setColorAt(0.7, tint.lighter(170));
    disc.setColorAt(1, QColor(255, 255, 255, 60));
    painter.setBrush(disc);
    painter.setPen(QPen(QColor(255, 255, 255, 160), 2));
    painter.drawEllipse(centre, 115, 115);
    // The hub is drawn last, over the bright middle of the gradient.
    painter.setBrush(tint.darker(250));
    painter.drawEllipse(centre, 16, 16);
    QFont font = painter.font();
    font.setPointSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(24, 14, MenuWidth - 48, 40), Qt::AlignLeft | Qt::AlignVCenter, heading);
    painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
    painter.drawLine(24, 58, MenuWidth - 24, 58);
    return picture;
}

QPixmap drawBlankButton()
{
    QPixmap picture(ButtonWidth, ButtonHeight);
    // A new QPixmap has undefined content. The fill also keeps the corners outside a button's
    // rounded frame transparent.
    picture.fill(Qt::transparent);
    return picture;
}

std::vector<QPixmap> drawButtonImages(const QStringList& captions, const QColor& tint)
{
    std::vector<QPixmap> images;
    for (const QString& caption : captions) {
        // Caption i has its pictures at 3 * i, 3 * i + 1 and 3 * i + 2, so four captions give 12
        // pictures.
        images.push_back(drawButton(caption, tint, Normal));
        images.push_back(drawButton(caption, tint, Disabled));
        images.push_back(drawButton(caption, tint, Highlighted));
    }
    return images;
}

std::string hoverSoundProperty()
{
    TWaveData sound;
    const std::vector<std::uint8_t> tone = makeHoverTone();
    sound.SetData(static_cast<std::uint32_t>(tone.size()), tone.data());
    std::ostringstream stream;
    sound.WriteData(stream);
    // The string is binary and holds zero bytes, so its length must travel with it: 4 bytes of
    // prefix plus 15044 of WAV make 15048.
    return stream.str();
}

} // namespace docsetup
