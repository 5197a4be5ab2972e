/*
 * Converts widths laid out for 96 dots per inch to the widget's logical resolution: at 120 the
 * ratio is 1.25, so a 100-pixel column becomes 125.
 */
#include "serveradmin/forms/ListScaling.h"

#include <QTreeWidget>

#include <cmath>

namespace hgadmin {

double screenScale(const QWidget& widget)
{
    const int dpi = widget.logicalDpiX();
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

void scaleListWidths(QTreeWidget& list, double ratio)
{
    // Rounds to the nearest pixel instead of cutting off the fraction.
    const auto scaled = [ratio](int width) { return int(std::lround(width * ratio)); };
    list.resize(scaled(list.width()), list.height());
    for (int column = 0; column < list.columnCount(); ++column)
        list.setColumnWidth(column, scaled(list.columnWidth(column)));
}

} // namespace hgadmin
