// Shade colours for the bevels of the shortcut bar and its lists: from one base colour, a shadow, a highlight and
// a light colour. The system's button colours keep the system's own shades.
#pragma once

#include <QColor>

class QPalette;

namespace hgframe {

struct ShadeColors
{
    QColor shadow;
    QColor highlight;
    QColor light;
};

//! Each channel scaled with rounding and capped at 255: shadow 50 %, highlight 150 %, light 125 %. For the
//! palette's button face the shadow and highlight are the palette's button shadow (Dark) and highlight (Light);
//! for the button shadow they are black and the button face. The light colour is always the 125 % value.
ShadeColors GetShadeColors(const QColor& color, const QPalette& palette);

} // namespace hgframe
