/*
 * Derives bevel shades by scaling a base colour, then replaces shadow and highlight where the base
 * equals one of two palette colours.
 */
#include "shell/ShortcutColors.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace hgframe {

namespace {

QColor scaled(const QColor& color, double factor)
{
    // The cap matters for factors above 1: 200 * 1.5 is 300 and becomes 255.
    const auto channel = [factor](int value) { return std::min(255, int(std::lround(value * factor))); };
    return QColor(channel(color.red()), channel(color.green()), channel(color.blue()));
}

} // namespace

ShadeColors GetShadeColors(const QColor& color, const QPalette& palette)
{
    ShadeColors shades{scaled(color, 0.5), scaled(color, 1.5), scaled(color, 1.25)};
    const QRgb rgb = color.rgb();
    // rgb() leaves out alpha, so only the three colour channels decide the match.
    if (rgb == palette.color(QPalette::Button).rgb()) {
        shades.shadow = palette.color(QPalette::Dark);
        shades.highlight = palette.color(QPalette::Light);
    } else if (rgb == palette.color(QPalette::Dark).rgb()) {
        shades.shadow = Qt::black;
        shades.highlight = palette.color(QPalette::Button);
    }
    return shades;
}

} // namespace hgframe
