// List widths laid out for 96 pixels per inch, scaled to the screen the list shows on.
#pragma once

class QTreeWidget;
class QWidget;

namespace hgadmin {

//! The screen's pixels per inch over 96 for the widget (1 when it has no screen).
double screenScale(const QWidget& widget);
//! Scales the list's width and each of its columns' widths by the ratio.
void scaleListWidths(QTreeWidget& list, double ratio);

} // namespace hgadmin
