// The splitter between the selection bar and the document area: a 2-pixel strip that is dragged with the mouse.
// Releasing it reports how far it was dragged; the frame resizes the bar and stores its width.
#pragma once

#include <QWidget>

#include <functional>

namespace hgframe {

//! The bar's new width after a drag: its width plus the drag distance, kept between 30 and the screen width
//! minus 30.
int draggedLaunchWidth(int width, int distance, int screenWidth);

class LauncherSplitter : public QWidget
{
    Q_OBJECT

public:
    explicit LauncherSplitter(QWidget* parent = nullptr);

    //! After a drag: the horizontal distance in pixels.
    std::function<void(int distance)> OnMoved;

    static constexpr int MinSize = 30;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_pressX = 0;
    bool m_pressed = false;
};

} // namespace hgframe
