// TShortcutList: the scrolling column of shortcut items on one sheet of the shortcut bar: an icon with a caption
// each, hot tracking (raised under the mouse, sunken while pressed), click, accelerator keys, scroll buttons, and
// optional drag-and-drop reordering, also into the list of another sheet. It does not own its image lists.
//
// An item drag runs inside the controls while the left button is held: the source list follows the mouse
// through the whole application (also when its own sheet is hidden on the way) and hands each position to the
// list, bar tab or scroll button under it; releasing over a list's drop position moves the item there; Escape
// cancels it.
//
// Threading: GUI thread only.
#pragma once

#include "shell/ShortcutItems.h"
#include "shell/TImageList.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QShortcut;

namespace hgframe {

class TShortcutButton;

enum class TShortcutStyle
{
    ssLargeImages,
    ssSmallImages,
};

//! The state of the hot item.
enum class HotState
{
    Normal = 0,
    Raised = 1,
    Pressed = 2,
};

class TShortcutList : public QWidget
{
    Q_OBJECT

public:
    explicit TShortcutList(QWidget* parent = nullptr);
    ~TShortcutList() override;

    TShortcutItems& items() { return m_items; }
    const TShortcutItems& items() const { return m_items; }

    TShortcutStyle style() const { return m_style; }
    void setStyle(TShortcutStyle style);
    TImageList* largeImages() const { return m_largeImages; }
    void setLargeImages(TImageList* images);
    TImageList* smallImages() const { return m_smallImages; }
    void setSmallImages(TImageList* images);
    bool allowReorder() const { return m_allowReorder; }
    void setAllowReorder(bool allow) { m_allowReorder = allow; }

    //! The clicked item while OnClick runs, else the hot item.
    TShortcutItem* currentItem() const;
    //! Makes the item the hot item (raised), as if the mouse were over it.
    void setHotItem(TShortcutItem* item);
    TShortcutItem* hotItem() const { return m_hot; }
    HotState hotState() const { return m_hotState; }
    //! The enabled item whose image or caption is at that point.
    TShortcutItem* itemAt(const QPoint& point) const;

    QSize imageSize() const;
    int spacing() const;
    int scrollOffset() const { return m_scrollOffset; }
    TShortcutButton* upButton() const { return m_upButton; }
    TShortcutButton* downButton() const { return m_downButton; }
    void scrollUp();
    void scrollDown();

    //! Ends hot tracking and any drag: releases the mouse and clears the hot item.
    void cancelMode();

    //! Where an item dropped at that point would go: the index to insert before (count() to append), or -1.
    int dropIndexAt(const QPoint& point) const;
    //! The drop position currently marked on this list (during a drag over it), -1 for none.
    int markedDropIndex() const { return m_dropIndex; }
    bool dragging() const { return m_dragging; }

    std::function<void(TShortcutList* sender)> OnClick;
    std::function<void(TShortcutList* sender, TShortcutItem* item, bool& allowReorder)> OnReordering;
    std::function<void(TShortcutList* sender, TShortcutItem* item, bool& accept)> OnAcceptItem;
    std::function<void(TShortcutList* sender, TShortcutItem* item)> OnReorder;

    static constexpr int LeaveCheckMs = 100;
    static constexpr int ScrollSlideMs = 40;
    static constexpr int DragThreshold = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void itemsChanged();
    void layoutItems();
    void placeItems(int offset);
    void slideBy(int amount);
    bool buttonItems() const;
    TImageList* currentImages() const;
    void track(const QPoint& point, bool leftHeld);
    void clearHot();
    void checkMouseLeft();
    void click(TShortcutItem* item);
    void rebuildAccelerators();
    // The item drag, seen from the source list.
    void beginDrag(const QPoint& globalPoint);
    void dragTo(const QPoint& globalPoint);
    void endDrag(bool drop);
    // The item drag, seen from a target list.
    void dragOver(TShortcutList* source, TShortcutItem* item, const QPoint& point);
    void dragLeft();
    void dropFrom(TShortcutList* source, TShortcutItem* item);
    void paintItem(QPainter& painter, const TShortcutItem& item);
    void paintDropMark(QPainter& painter);

    TShortcutItems m_items;
    TShortcutStyle m_style = TShortcutStyle::ssLargeImages;
    QPointer<TImageList> m_largeImages;
    QPointer<TImageList> m_smallImages;
    bool m_allowReorder = true;

    TShortcutItem* m_hot = nullptr;
    HotState m_hotState = HotState::Normal;
    bool m_mouseInside = false;
    bool m_leftHeld = false;
    QPoint m_pressPoint;
    int m_scrollOffset = 0;
    int m_slideDelta = 0; // while a scroll slides
    TShortcutItem* m_clicked = nullptr;
    QTimer m_leaveTimer;
    TShortcutButton* m_upButton = nullptr;
    TShortcutButton* m_downButton = nullptr;
    std::vector<QShortcut*> m_accelerators;

    bool m_dragging = false;
    QPointer<QWidget> m_dragTarget; // the list, bar or button under the dragged item
    int m_dropIndex = -1;           // as a target: the marked drop position
};

} // namespace hgframe
