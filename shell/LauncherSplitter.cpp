/*
 * Turns a left-button drag into one signed pixel distance, taken between press and release in
 * global coordinates and handed to OnMoved. Nothing is reported while the mouse is still moving.
 */
#include "shell/LauncherSplitter.h"

#include "ui/ExceptionRoute.h"

#include <QMouseEvent>

#include <algorithm>

namespace hgframe {

int draggedLaunchWidth(int width, int distance, int screenWidth)
{
    // std::clamp needs its low bound not to exceed its high one, so the upper bound is at least
    // MinSize: a screen width of 50 gives max(30, 20) = 30, and the result is 30.
    const int upper = std::max(LauncherSplitter::MinSize, screenWidth - LauncherSplitter::MinSize);
    return std::clamp(width + distance, LauncherSplitter::MinSize, upper);
}

LauncherSplitter::LauncherSplitter(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(2);
    setCursor(Qt::SplitHCursor);
}

void LauncherSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressX = int(event->globalPosition().x());
}

void LauncherSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    const int distance = int(event->globalPosition().x()) - m_pressX;
    if (OnMoved)
        ui::guarded(this, [&] { OnMoved(distance); });
}

} // namespace hgframe
