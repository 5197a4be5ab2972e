/*
 * Lays out, paints and scrolls a column of icon-and-caption items, and turns mouse and key input
 * into clicks and item drags. A change to the items arrives in itemsChanged, which drops pointers
 * to items that are gone, renews the accelerators and runs layoutItems; the rectangles set there
 * serve painting, hit testing and drop positions alike. Mouse events feed track, which moves m_hot
 * and m_hotState between normal, raised and pressed. A release over the pressed item ends in
 * click, while a longer move starts a drag. During a drag the source list filters the
 * application's events and calls dragOver, dragLeft and dropFrom on the lists under the mouse,
 * with m_hot as the dragged item until endDrag clears it.
 */
#include "shell/ShortcutList.h"

#include "shell/ShortcutBar.h"
#include "shell/ShortcutButton.h"
#include "shell/ShortcutColors.h"
#include "shell/TImageList.h"

#include "ui/ExceptionRoute.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QShortcut>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hgframe {

namespace {

constexpr int ButtonSize = 16;

// The second colour is drawn last, so it also takes the two shared corners, bottom left and top
// right. Callers swap the colours to turn a raised frame into a sunken one.
void drawFrame(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace

TShortcutList::TShortcutList(QWidget* parent) : QWidget(parent), m_items([this] { itemsChanged(); })
{
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt sends move events only while a button is down, and no item would become
    // hot by hovering.
    setMouseTracking(true);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours); // only the text colour: the background stays the parent's
    // The widget is still hidden, so Qt holds the resize event back until it is shown;
    // layoutItems, which uses both scroll buttons, then finds them created.
    resize(100, 100);

    m_upButton = new TShortcutButton(ButtonDirection::Up, this);
    m_downButton = new TShortcutButton(ButtonDirection::Down, this);
    m_upButton->OnClick = [this] { scrollUp(); };
    m_downButton->OnClick = [this] { scrollDown(); };
    m_upButton->resize(ButtonSize, ButtonSize);
    m_downButton->resize(ButtonSize, ButtonSize);
    m_upButton->hide();
    m_downButton->hide();

    m_leaveTimer.setInterval(LeaveCheckMs);
    connect(&m_leaveTimer, &QTimer::timeout, this, [this] { checkMouseLeft(); });
}

TShortcutList::~TShortcutList()
{
    // The override cursor is application-wide and would outlive a list destroyed in the middle of
    // a drag.
    if (m_dragging) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
}

// --- properties -------------------------------------------------------------------------------------------------

void TShortcutList::setStyle(TShortcutStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    layoutItems();
}

void TShortcutList::setLargeImages(TImageList* images)
{
    if (m_largeImages)
        disconnect(m_largeImages, nullptr, this, nullptr);
    m_largeImages = images;
    if (images) {
        connect(images, &TImageList::changed, this, [this] { layoutItems(); });
        // Qt clears QPointers before it emits destroyed, so this layout already sees no image list
        // and falls back to the default size in imageSize.
        connect(images, &QObject::destroyed, this, [this] { layoutItems(); });
    }
    layoutItems();
}

void TShortcutList::setSmallImages(TImageList* images)
{
    if (m_smallImages)
        disconnect(m_smallImages, nullptr, this, nullptr);
    m_smallImages = images;
    if (images) {
        connect(images, &TImageList::changed, this, [this] { layoutItems(); });
        connect(images, &QObject::destroyed, this, [this] { layoutItems(); });
    }
    layoutItems();
}

TImageList* TShortcutList::currentImages() const
{
    return m_style == TShortcutStyle::ssLargeImages ? m_largeImages.data() : m_smallImages.data();
}

// The fixed sizes stand in while no image list is set, so captions keep their place beside or
// below an empty icon area.
QSize TShortcutList::imageSize() const
{
    if (const TImageList* images = currentImages())
        return images->size();
    return m_style == TShortcutStyle::ssLargeImages ? QSize(32, 32) : QSize(16, 16);
}

// Distance between two items. Half of it is the margin above the first item and the position (6 or
// 3) that scrolling aligns items to; all of it is the depth of the drop zone above an item.
int TShortcutList::spacing() const
{
    return m_style == TShortcutStyle::ssLargeImages ? 12 : 6;
}

bool TShortcutList::buttonItems() const
{
    const auto* sheet = qobject_cast<const TShortcutSheet*>(parentWidget());
    return sheet && sheet->bar()->hasOption(TShortcutOption::soButtonItems);
}

TShortcutItem* TShortcutList::currentItem() const
{
    return m_clicked ? m_clicked : m_hot;
}

// An item that is not in this list is ignored; nullptr clears the hot item.
void TShortcutList::setHotItem(TShortcutItem* item)
{
    if (item && m_items.indexOf(item) < 0)
        return;
    m_hot = item;
    m_hotState = item ? HotState::Raised : HotState::Normal;
    update();
}

TShortcutItem* TShortcutList::itemAt(const QPoint& point) const
{
    for (int i = 0; i < m_items.count(); ++i) {
        TShortcutItem* item = m_items.item(i);
        // bounds() is the union of both rectangles, so the strip between icon and caption counts
        // as part of the item.
        if (item->Enabled && item->bounds().contains(point))
            return item;
    }
    return nullptr;
}

// --- layout -----------------------------------------------------------------------------------------------------

void TShortcutList::itemsChanged()
{
    // The collection owns its items, so a removed one leaves these pointers dangling. They are
    // looked up by address and dropped before layout, painting or a handler can follow them.
    if (m_hot && m_items.indexOf(m_hot) < 0) {
        m_hot = nullptr;
        m_hotState = HotState::Normal;
    }
    if (m_clicked && m_items.indexOf(m_clicked) < 0)
        m_clicked = nullptr;
    // An emptied list starts again at the top; otherwise the next item added would be placed at
    // the old scroll offset.
    if (m_items.count() == 0)
        m_scrollOffset = 0;
    rebuildAccelerators();
    layoutItems();
}

// Stacks the items from the offset down. In large style with 32-pixel icons and a 16-pixel
// caption, the first item has top 6, its caption starts at 42 and its height is 52, so the next
// top is 6 + 52 + 12 = 70.
void TShortcutList::placeItems(int offset)
{
    const QFontMetrics metrics(font());
    const QSize image = imageSize();
    const int clientWidth = width();
    int y = offset + spacing() / 2;
    for (int i = 0; i < m_items.count(); ++i) {
        TShortcutItem& item = *m_items.item(i);
        // A blank stands in for an empty caption, so the caption rectangle still gets the size of
        // some text.
        const QString text = item.caption().isEmpty() ? QStringLiteral(" ") : item.caption();
        if (m_style == TShortcutStyle::ssLargeImages) {
            item.left = clientWidth / 2 - image.width() / 2;
            const QRect measured = metrics.boundingRect(
                QRect(0, 0, clientWidth, 100000), Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text);
            item.captionRect = QRect(0, y + image.height() + 4, clientWidth, measured.height());
        } else {
            item.left = 2;
            const int textHeight = metrics.height();
            // Centres the text on the icon when the icon is taller: 16 against 14 puts the text 1
            // pixel lower. Taller text starts level with the icon and makes the item higher.
            const int textTop = y + std::max(0, (image.height() - textHeight) / 2);
            item.captionRect =
                QRect(item.left + image.width() + 4, textTop, metrics.horizontalAdvance(text), textHeight);
        }
        item.top = y;
        item.imageRect = QRect(QPoint(item.left, y), image);
        item.height = item.bounds().height();
        y += item.height + spacing();
    }
}

// Keeps the rule that scrollUp and scrollDown depend on: they find the current first item by a top
// of exactly spacing() / 2. A change of style, font, width or items can break that alignment, so
// it is restored here before the scroll buttons are shown or hidden.
void TShortcutList::layoutItems()
{
    placeItems(m_scrollOffset);
    const int topPosition = spacing() / 2;
    bool oneAtTop = false;
    for (int i = 0; i < m_items.count(); ++i)
        oneAtTop = oneAtTop || m_items.item(i)->top == topPosition;
    if (m_items.count() > 0 && !oneAtTop) {
        // The first item that crosses the top edge is scrolled to begin there.
        for (int i = 0; i < m_items.count(); ++i) {
            const TShortcutItem& item = *m_items.item(i);
            if (item.top < topPosition && item.top + item.height + spacing() > topPosition) {
                // With a top position of 6, an item at -34 that is 52 high reaches to 30 with its
                // spacing, so it crosses the edge; the offset grows by 40 and the item begins at
                // 6.
                m_scrollOffset += topPosition - item.top;
                placeItems(m_scrollOffset);
                break;
            }
        }
    }

    bool up = false;
    bool down = false;
    for (int i = 0; i < m_items.count(); ++i) {
        const TShortcutItem& item = *m_items.item(i);
        up = up || item.top < topPosition;
        // At a height of 100 in large style the limit is 94: an item from 6 to 58 fits, one from
        // 70 to 122 brings up the down button.
        down = down || item.top + item.height >= height() - spacing() / 2;
    }
    m_upButton->move(width() - ButtonSize, 0);
    m_downButton->move(width() - ButtonSize, height() - ButtonSize);
    m_upButton->setVisible(up);
    m_downButton->setVisible(down);
    update();
}

void TShortcutList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

// --- scrolling --------------------------------------------------------------------------------------------------

void TShortcutList::scrollUp()
{
    const int topPosition = spacing() / 2;
    for (int i = 1; i < m_items.count(); ++i)
        if (m_items.item(i)->top == topPosition) {
            slideBy(m_items.item(i - 1)->height + spacing());
            return;
        }
}

void TShortcutList::scrollDown()
{
    const int topPosition = spacing() / 2;
    for (int i = 0; i < m_items.count(); ++i)
        if (m_items.item(i)->top == topPosition) {
            slideBy(-(m_items.item(i)->height + spacing()));
            return;
        }
}

// A positive amount moves the content down.
void TShortcutList::slideBy(int amount)
{
    // Slides the drawn content to its new place in ScrollSlideMs, without handling events meanwhile.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Progress follows the clock, not the number of frames, so slow painting skips steps
        // instead of lengthening the slide. After 10 of 40 ms a slide of 64 stands at 16.
        const double done = std::min(1.0, double(clock.elapsed()) / ScrollSlideMs);
        m_slideDelta = int(std::lround(amount * done));
        // repaint draws at once; update would wait for the event loop, which does not run inside
        // this loop.
        repaint();
        if (done >= 1.0)
            break;
        QThread::msleep(5);
    }
    // The last frame was drawn at the full amount, so moving that amount from the paint shift into
    // the offset leaves the picture in place. Until here the item rectangles kept their old
    // positions.
    m_slideDelta = 0;
    m_scrollOffset += amount;
    layoutItems();
}

// --- hot tracking and clicks ------------------------------------------------------------------------------------

void TShortcutList::track(const QPoint& point, bool leftHeld)
{
    if (!m_mouseInside && !leftHeld) {
        m_mouseInside = true;
        m_leaveTimer.start();
    }
    TShortcutItem* under = itemAt(point);
    switch (m_hotState) {
    case HotState::Normal:
        if (!leftHeld) {
            m_hot = under;
            m_hotState = under ? HotState::Raised : HotState::Normal;
        } else if (m_hot && under == m_hot) {
            m_hotState = HotState::Pressed;
        }
        break;
    case HotState::Raised:
        if (!leftHeld && under != m_hot) {
            m_hot = under;
            m_hotState = under ? HotState::Raised : HotState::Normal;
        }
        break;
    case HotState::Pressed:
        if (leftHeld) {
            const QPoint moved = point - m_pressPoint;
            bool allowReorder = m_allowReorder;
            // The distance must exceed the threshold on one axis: 4 pixels is still a click, 5 may
            // start a drag.
            const bool farEnough = std::abs(moved.x()) > DragThreshold || std::abs(moved.y()) > DragThreshold;
            if (farEnough && allowReorder && OnReordering)
                ui::guarded(this, [&] { OnReordering(this, m_hot, allowReorder); });
            if (farEnough && allowReorder)
                beginDrag(mapToGlobal(point));
            else if (under != m_hot)
                m_hotState = HotState::Normal;
        }
        break;
    }
    update();
}

void TShortcutList::clearHot()
{
    m_hot = nullptr;
    m_hotState = HotState::Normal;
    update();
}

void TShortcutList::checkMouseLeft()
{
    // A held item must stay hot until the release decides about the click, even with the mouse
    // outside.
    if (m_leftHeld)
        return;
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_mouseInside = false;
        m_leaveTimer.stop();
        clearHot();
    }
}

void TShortcutList::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_leftHeld)
        return;
    m_mouseInside = false;
    m_leaveTimer.stop();
    clearHot();
}

void TShortcutList::mouseMoveEvent(QMouseEvent* event)
{
    // Counts as held only if the press began on an item here and the button is still down.
    track(event->position().toPoint(), m_leftHeld && (event->buttons() & Qt::LeftButton));
}

void TShortcutList::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    QWidget* grabber = QWidget::mouseGrabber();
    if (!m_leftHeld)
        track(point, false);
    if (event->button() == Qt::LeftButton && (!grabber || grabber == this) && m_hot && itemAt(point) == m_hot) {
        m_leftHeld = true;
        m_hotState = HotState::Pressed;
        m_pressPoint = point;
        update();
        return;
    }
    event->ignore(); // to the parent: the sheet's pop-up menu works on empty space
}

void TShortcutList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_leftHeld) {
        event->ignore();
        return;
    }
    m_leftHeld = false;
    TShortcutItem* under = itemAt(event->position().toPoint());
    if (under && under == m_hot) {
        m_hotState = HotState::Raised;
        update();
        // Comes last, with the state already settled, because the handler may destroy the list; no
        // member is used after it.
        click(under);
        return;
    }
    track(event->position().toPoint(), false);
}

// m_clicked makes currentItem() return this item while the handler runs, also when an accelerator
// triggered the click and the mouse is over another item. The guard pointer keeps the reset from
// touching a list that the handler destroyed.
void TShortcutList::click(TShortcutItem* item)
{
    if (!OnClick)
        return;
    QPointer<TShortcutList> self(this);
    m_clicked = item;
    ui::guarded(this, [this] { OnClick(this); });
    if (self)
        m_clicked = nullptr;
}

void TShortcutList::cancelMode()
{
    // The drag goes first: endDrag still needs the target to remove its drop mark or hover.
    if (m_dragging)
        endDrag(false);
    m_leftHeld = false;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    m_mouseInside = false;
    m_leaveTimer.stop();
    clearHot();
}

void TShortcutList::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!m_dragging) // a drag may lead into the list of another sheet
        cancelMode();
}

void TShortcutList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Losing the active window ends a press or drag, whose release might go to another window.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        cancelMode();
    if (event->type() == QEvent::FontChange)
        layoutItems();
}

// Made anew on every item change, since the key comes from the caption and the connection holds
// the item's address. "&Open" gives Alt+O; a caption without a mnemonic gets no shortcut.
void TShortcutList::rebuildAccelerators()
{
    for (QShortcut* shortcut : m_accelerators)
        delete shortcut;
    m_accelerators.clear();
    for (int i = 0; i < m_items.count(); ++i) {
        TShortcutItem* item = m_items.item(i);
        const QKeySequence key = QKeySequence::mnemonic(item->caption());
        if (key.isEmpty())
            continue;
        auto* shortcut = new QShortcut(key, this);
        // The list takes no focus, so its keys must work wherever the focus is in the window.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, item] {
            if (isVisible() && parentWidget() && parentWidget()->isVisible() && m_items.indexOf(item) >= 0)
                click(item);
        });
        m_accelerators.push_back(shortcut);
    }
}

// --- item drag --------------------------------------------------------------------------------------------------

void TShortcutList::beginDrag(const QPoint& globalPoint)
{
    m_dragging = true;
    // A filter on the application sees mouse events for any widget, so this list can follow the
    // drag beyond its own area.
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::DragMoveCursor);
    dragTo(globalPoint);
}

bool TShortcutList::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_dragging)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        dragTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The filter consumes this release, so mouseReleaseEvent will not clear the flag.
            m_leftHeld = false;
            endDrag(true);
        }
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_leftHeld = false;
            endDrag(false);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Finds the target from the inside out: scroll buttons lie on a list, so they are tried before
// lists, and bars come last. The old target is told to drop its mark before the new one is
// notified; an unchanged target is notified again on each move.
void TShortcutList::dragTo(const QPoint& globalPoint)
{
    QWidget* top = window();
    const auto under = [&globalPoint](QWidget* widget) {
        return widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(globalPoint));
    };
    QWidget* target = nullptr;
    for (TShortcutButton* button : top->findChildren<TShortcutButton*>())
        if (!target && under(button))
            target = button;
    for (TShortcutList* list : top->findChildren<TShortcutList*>())
        if (!target && under(list))
            target = list;
    // findChildren does not return the window itself, so a list or bar that is the top-level
    // widget is tested separately.
    if (auto* list = qobject_cast<TShortcutList*>(top); list && !target && under(list))
        target = list;
    for (TShortcutBar* bar : top->findChildren<TShortcutBar*>())
        if (!target && under(bar))
            target = bar;
    if (auto* bar = qobject_cast<TShortcutBar*>(top); bar && !target && under(bar))
        target = bar;

    if (target != m_dragTarget && m_dragTarget) {
        if (auto* list = qobject_cast<TShortcutList*>(m_dragTarget))
            list->dragLeft();
        else if (auto* button = qobject_cast<TShortcutButton*>(m_dragTarget))
            button->dragHoverEnd();
        else if (auto* bar = qobject_cast<TShortcutBar*>(m_dragTarget))
            bar->dragHover({}, false);
    }
    m_dragTarget = target;
    if (auto* list = qobject_cast<TShortcutList*>(target))
        list->dragOver(this, m_hot, list->mapFromGlobal(globalPoint));
    else if (auto* button = qobject_cast<TShortcutButton*>(target))
        button->dragHoverBegin();
    else if (auto* bar = qobject_cast<TShortcutBar*>(target))
        bar->dragHover(bar->mapFromGlobal(globalPoint), true);
}

// Clears the drag state before anything else, so a cancelMode called from a drop handler does not
// end the drag twice. A target whose drop index is -1 takes nothing.
void TShortcutList::endDrag(bool drop)
{
    QPointer<QWidget> target = m_dragTarget;
    m_dragTarget = nullptr;
    m_dragging = false;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    TShortcutItem* item = m_hot;
    if (auto* list = qobject_cast<TShortcutList*>(target)) {
        if (drop && item && list->m_dropIndex >= 0)
            list->dropFrom(this, item);
        // The drop runs OnReorder, which may destroy the target; the QPointer is then null.
        if (target)
            list->dragLeft();
    } else if (auto* button = qobject_cast<TShortcutButton*>(target)) {
        button->dragHoverEnd();
    } else if (auto* bar = qobject_cast<TShortcutBar*>(target)) {
        bar->dragHover({}, false);
    }
    clearHot();
}

// Marks the drop position, or -1 when there is no item, the handler refuses it or the point is not
// in a gap. Repaints only when the position changes.
void TShortcutList::dragOver(TShortcutList*, TShortcutItem* item, const QPoint& point)
{
    bool accept = item != nullptr;
    if (accept && OnAcceptItem)
        ui::guarded(this, [&] { OnAcceptItem(this, item, accept); });
    const int index = accept ? dropIndexAt(point) : -1;
    if (index != m_dropIndex) {
        m_dropIndex = index;
        update();
    }
}

void TShortcutList::dragLeft()
{
    if (m_dropIndex < 0)
        return;
    m_dropIndex = -1;
    update();
}

// Inserts the copy before removing the original, because removal destroys the item and its
// contents. Looking the original up afterwards also makes a move within one list work: A B C with
// A dropped at 3 becomes A B C A, then index 0 goes and B C A remains. The moved item has a new
// address, which OnReorder receives.
void TShortcutList::dropFrom(TShortcutList* source, TShortcutItem* item)
{
    const int index = m_dropIndex;
    TShortcutItem* copy = m_items.insert(index);
    copy->assign(*item);
    source->m_items.remove(source->m_items.indexOf(item));
    if (OnReorder)
        ui::guarded(this, [&] { OnReorder(this, copy); });
}

// Only the height counts. With tops 6 and 70, heights 52 and spacing 12, y from -6 to 5 gives 0,
// 58 to 69 gives 1, 122 and below gives 2, and a point on an item gives -1. An empty list accepts
// index 0 within one spacing plus one icon height.
int TShortcutList::dropIndexAt(const QPoint& point) const
{
    const int y = point.y();
    const int gap = spacing();
    if (m_items.count() == 0)
        return y >= 0 && y < gap + imageSize().height() ? 0 : -1;
    for (int i = 0; i < m_items.count(); ++i) {
        const TShortcutItem& item = *m_items.item(i);
        if (y >= item.top - gap && y < item.top)
            return i;
    }
    const TShortcutItem& last = *m_items.item(m_items.count() - 1);
    return y >= last.top + last.height ? m_items.count() : -1;
}

// --- painting ---------------------------------------------------------------------------------------------------

void TShortcutList::paintItem(QPainter& painter, const TShortcutItem& item)
{
    // A pressed item that the mouse has left is still m_hot but in the Normal state, so it is
    // drawn flat.
    const bool isHot = &item == m_hot && m_hotState != HotState::Normal;
    const bool pressed = isHot && m_hotState == HotState::Pressed;
    const bool band = isHot && buttonItems();
    if (band) {
        // Half the spacing above and below makes neighbouring bands meet: tops 6 and 70 with
        // height 52 give bands 0 to 63 and 64 onwards.
        const QRect area(0, item.top - spacing() / 2, width(), item.height + spacing());
        painter.fillRect(area, palette().color(QPalette::Button));
        const QRect edge = area.adjusted(0, 0, -1, -1);
        if (pressed)
            drawFrame(painter, edge, palette().color(QPalette::Shadow), palette().color(QPalette::Light));
        else
            drawFrame(painter, edge, palette().color(QPalette::Light), palette().color(QPalette::Shadow));
    } else if (isHot) {
        const ShadeColors shades = GetShadeColors(palette().color(QPalette::Window), palette());
        const QRect frame = item.imageRect.adjusted(-2, -2, 1, 1);
        if (pressed)
            drawFrame(painter, frame, shades.shadow, shades.highlight);
        else
            drawFrame(painter, frame, shades.highlight, shades.shadow);
    }

    const QPoint shift = pressed && band ? QPoint(1, 1) : QPoint();
    if (const TImageList* images = currentImages()) {
        const QPixmap image = images->image(item.imageIndex());
        if (!image.isNull())
            painter.drawPixmap(item.imageRect.topLeft() + shift, image);
    }
    painter.setPen(band ? QColor(Qt::black) : palette().color(QPalette::WindowText));
    // Word wrap and mnemonic handling must match the measuring in placeItems, or a caption would
    // not fit the height reserved for it.
    const int flags = m_style == TShortcutStyle::ssLargeImages
                          ? Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic
                          : Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter.drawText(item.captionRect.translated(shift), flags, item.caption());
}

// Needs a drop index of 0 or more. The line runs mid-gap: before an item with top 70 at spacing 12
// it lies at 64. Past the last item it lies half a spacing below it, and in an empty list half a
// spacing from the top.
void TShortcutList::paintDropMark(QPainter& painter)
{
    const int gap = spacing();
    const int count = m_items.count();
    int y = gap / 2;
    bool upperHalves = false;
    if (m_dropIndex < count) {
        y = m_items.item(m_dropIndex)->top - gap / 2;
    } else if (count > 0) {
        const TShortcutItem& last = *m_items.item(count - 1);
        y = last.top + last.height + gap / 2;
        upperHalves = true;
    }
    const int right = width() - 1;
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawLine(0, y, right, y);
    // Arrow heads 8 pixels long, pointing into the list from both ends.
    const int below = upperHalves ? 0 : 4;
    painter.drawPolygon(QPolygon({QPoint(0, y - 4), QPoint(8, y), QPoint(0, y + below)}));
    painter.drawPolygon(QPolygon({QPoint(right, y - 4), QPoint(right - 8, y), QPoint(right, y + below)}));
}

void TShortcutList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setFont(font());
    // Only the items slide; the shift is undone before the drop mark, and the scroll buttons are
    // widgets of their own that stay in place.
    painter.translate(0, m_slideDelta);
    for (int i = 0; i < m_items.count(); ++i)
        paintItem(painter, *m_items.item(i));
    painter.translate(0, -m_slideDelta);
    if (m_dropIndex >= 0)
        paintDropMark(painter);
}

} // namespace hgframe
