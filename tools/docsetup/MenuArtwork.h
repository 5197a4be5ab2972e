// The disc menu's artwork, our own, drawn when a window is made: the background picture of each window, the
// blank button canvas and the image list of its buttons (three pictures per button: normal, disabled,
// highlighted), and the hover sound in its stored "Data" form.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace docsetup {

inline constexpr int MenuWidth = 560;
inline constexpr int MenuHeight = 360;
inline constexpr int ButtonWidth = 250;
inline constexpr int ButtonHeight = 44;

//! The window's full background picture with its heading.
QPixmap drawBackground(const QString& heading, const QColor& tint);
//! The blank picture the buttons are drawn on.
QPixmap drawBlankButton();
//! The image list: for each caption its normal, disabled and highlighted picture, in that order.
std::vector<QPixmap> drawButtonImages(const QStringList& captions, const QColor& tint);
//! The hover sound as the window stores it: the "Data" property of a TWaveData.
std::string hoverSoundProperty();

} // namespace docsetup
