// TShortcutButton: the small arrow button with which the shortcut bar scrolls its tabs and a shortcut list its
// items. Held down it repeats (first tick after 1 ms, then every 150 ms); an item dragged over it clicks it every
// 150 ms while the drag stays over it.
//
// Threading: GUI thread only.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

namespace hgframe {

enum class ButtonDirection
{
    Up,
    Down,
};

class TShortcutButton : public QWidget
{
    Q_OBJECT

public:
    TShortcutButton(ButtonDirection direction, QWidget* parent);

    ButtonDirection direction() const { return m_direction; }
    //! Pushed look: pressed with the mouse inside it.
    bool pushed() const { return m_pressed && m_inside; }

    //! Runs for each click (through the exception guard).
    std::function<void()> OnClick;

    //! A drag of a shortcut item entered or left the button (called by the drag in progress).
    void dragHoverBegin();
    void dragHoverEnd();
    bool dragHovering() const { return m_dragTimer.isActive(); }

    static constexpr int FirstRepeatMs = 1;
    static constexpr int RepeatMs = 150;
    static constexpr int DragRepeatMs = 150;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void click();
    void repeatTick();
    void dragTick();
    void releaseButton();

    ButtonDirection m_direction;
    bool m_pressed = false;
    bool m_inside = false;
    bool m_repeated = false;
    QTimer m_repeatTimer;
    QTimer m_dragTimer;
};

} // namespace hgframe
