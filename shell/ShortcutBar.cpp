/*
 * Shows a stack of tabs with one open sheet. Layout, painting and hit testing all take their
 * rectangles from layoutBar(), fed by layoutInput(). A user's choice goes through
 * setActiveSheet(), which asks OnChanging, may animate with slide(), and ends in switchTo();
 * forceActive() and activateNearest() go to switchTo() without asking. Two kinds of index are in
 * use: m_hot and m_pressed count all sheets, while layout tabs count only sheets with visible
 * tabs. Reordering or removing sheets must therefore reset the first kind.
 */
#include "shell/ShortcutBar.h"

#include "shell/ShortcutButton.h"
#include "shell/ShortcutColors.h"
#include "shell/ShortcutList.h"

#include "ui/ExceptionRoute.h"

#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace hgframe {

namespace {

struct Edges
{
    QColor outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
};

// Draws up to two one-pixel rings; an invalid colour leaves that side out.
void drawEdges(QPainter& painter, const QRect& rect, const Edges& edges)
{
    // The top and left lines stop one pixel short, so the top-right and bottom-left corners belong
    // to the bottom-right colour. For a width of 10 the top line covers 0 to 8 and the right line
    // stands at 9.
    const auto ring = [&painter](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
        if (topLeft.isValid()) {
            painter.setPen(topLeft);
            painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
            painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
        }
        if (bottomRight.isValid()) {
            painter.setPen(bottomRight);
            painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
    };
    ring(rect, edges.outerTopLeft, edges.outerBottomRight);
    ring(rect.adjusted(1, 1, -1, -1), edges.innerTopLeft, edges.innerBottomRight);
}

} // namespace

// --- TShortcutSheet ---------------------------------------------------------------------------------------------

TShortcutSheet::TShortcutSheet(TShortcutBar* bar) : QWidget(bar), m_bar(bar)
{
    // An explicitly hidden child stays hidden when its parent is shown, so a sheet appears only
    // once switchTo() shows it.
    hide();
}

void TShortcutSheet::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    // The caption carries the Alt key mnemonic and is painted by the bar, not by the sheet, so
    // both are refreshed there.
    m_bar->rebuildAccelerators();
    m_bar->update();
}

int TShortcutSheet::sheetIndex() const
{
    return m_bar->indexOfSheet(this);
}

void TShortcutSheet::setSheetIndex(int index)
{
    // The range is checked before the list is touched, so the order is unchanged when this throws.
    const int last = m_bar->sheetCount() - 1;
    if (index < 0 || index > last)
        throw std::out_of_range(
            QStringLiteral("%1 is an invalid SheetIndex value.  SheetIndex must be between 0 and %2")
                .arg(index)
                .arg(last)
                .toStdString());
    auto& sheets = m_bar->m_sheets;
    // The index is the position after the move. With A, B, C, D, moving A to 2 leaves B, C, D
    // after the erase and B, C, A, D after the insert.
    sheets.erase(sheets.begin() + sheetIndex());
    sheets.insert(sheets.begin() + index, this);
    m_bar->sheetMoved();
}

void TShortcutSheet::setTabVisible(bool visible)
{
    if (visible == m_tabVisible)
        return;
    m_tabVisible = visible;
    // Hiding the open sheet's tab moves on to a neighbour without asking OnChanging. Showing a tab
    // again does not open its sheet.
    if (!visible && m_bar->m_active == this)
        m_bar->activateNearest(sheetIndex());
    m_bar->sheetMoved();
}

TShortcutList* TShortcutSheet::shortcutList() const
{
    for (QObject* child : children())
        if (auto* list = qobject_cast<TShortcutList*>(child))
            return list;
    return nullptr;
}

void TShortcutSheet::placeList()
{
    TShortcutList* list = shortcutList();
    if (!list)
        return;
    // With the inset of 5, a sheet of 80 by 200 gives its list 70 by 190.
    const int inset = m_bar->hasOption(TShortcutOption::soButtonItems) ? 0 : 5;
    list->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
}

void TShortcutSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_bar->color());
    if (m_bar->hasOption(TShortcutOption::soFlatTabs)) {
        painter.setPen(Qt::black);
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, 0, 0, height() - 1);
    }
}

void TShortcutSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeList();
}

void TShortcutSheet::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // At ChildAdded the child may still be under construction and not yet recognisable as a
    // TShortcutList; by ChildPolished its type is complete.
    if (event->type() == QEvent::ChildPolished)
        placeList();
}

// --- TShortcutBar -----------------------------------------------------------------------------------------------

TShortcutBar::TShortcutBar(QWidget* parent)
    : QWidget(parent),
      m_options(TShortcutOption::soFlatTabs | TShortcutOption::soButtonTabs | TShortcutOption::soAnimatedSheets)
{
    m_tabColor = palette().color(QPalette::Button);
    setColor(palette().color(QPalette::Dark));
    m_tabHeight = tabHeightForFont(font());
    // Without tracking, move events would arrive only while a button is held, and tabs could not
    // light up under the pointer.
    setMouseTracking(true);
    // A widget that has not been shown gets its resize event later, so relayout() does not run
    // here before the scroll buttons exist.
    resize(84, height());

    m_upButton = new TShortcutButton(ButtonDirection::Up, this);
    m_downButton = new TShortcutButton(ButtonDirection::Down, this);
    m_upButton->OnClick = [this] { scrollBy(ScrollStep); };
    m_downButton->OnClick = [this] { scrollBy(-ScrollStep); };
    m_upButton->hide();
    m_downButton->hide();

    m_leaveTimer.setInterval(LeaveCheckMs);
    connect(&m_leaveTimer, &QTimer::timeout, this, [this] { checkMouseLeft(); });
    m_dragTimer.setSingleShot(true);
    m_dragTimer.setInterval(DragHoverMs);
    connect(&m_dragTimer, &QTimer::timeout, this, [this] {
        if (m_dragSheet)
            ui::guarded(this, [this] { setActiveSheet(m_dragSheet); });
    });
}

TShortcutBar::~TShortcutBar() = default;

int TShortcutBar::tabHeightForFont(const QFont& font)
{
    // QFontInfo gives a pixel size also for a font set in points. A 12-pixel font gives 19.92,
    // rounded to 20.
    return int(std::lround(QFontInfo(font).pixelSize() * 1.66));
}

TShortcutSheet* TShortcutBar::addSheet(const QString& caption)
{
    // The bar owns the sheet as its Qt parent. The sheet must be in m_sheets before it is
    // activated, since the layout finds the active tab through that list.
    auto* sheet = new TShortcutSheet(this);
    sheet->m_caption = caption;
    m_sheets.push_back(sheet);
    rebuildAccelerators();
    forceActive(sheet);
    return sheet;
}

void TShortcutBar::removeSheet(TShortcutSheet* sheet)
{
    const int index = indexOfSheet(sheet);
    if (index < 0)
        return;
    const bool wasActive = sheet == m_active;
    // The sheet leaves the list first, so its old index now names its successor: removing B from
    // A, B, C starts the search at C. Clearing m_active keeps switchTo() from treating the removed
    // sheet as the one to hide.
    m_sheets.erase(m_sheets.begin() + index);
    if (wasActive) {
        m_active = nullptr;
        activateNearest(index);
    }
    // The sheet and its child widgets are destroyed at once, so the caller's pointer is no longer
    // valid afterwards. A null or foreign sheet was turned away above.
    delete sheet;
    m_hot = m_pressed = -1;
    rebuildAccelerators();
    relayout();
}

TShortcutSheet* TShortcutBar::sheet(int index) const
{
    return index >= 0 && index < sheetCount() ? m_sheets[size_t(index)] : nullptr;
}

int TShortcutBar::indexOfSheet(const TShortcutSheet* sheet) const
{
    // A null or unknown sheet gives -1, which the mouse handlers use as "no tab".
    const auto it = std::find(m_sheets.begin(), m_sheets.end(), sheet);
    return it == m_sheets.end() ? -1 : int(it - m_sheets.begin());
}

std::vector<TShortcutSheet*> TShortcutBar::visibleSheets() const
{
    std::vector<TShortcutSheet*> visible;
    std::copy_if(m_sheets.begin(), m_sheets.end(), std::back_inserter(visible),
                 [](const TShortcutSheet* sheet) { return sheet->tabVisible(); });
    return visible;
}

QRect TShortcutBar::clientArea() const
{
    // The margins match the rings of paintBorder(): one for flat tabs, two for a single border.
    // Flat tabs take precedence over the border style.
    if (hasOption(TShortcutOption::soFlatTabs))
        return rect().adjusted(1, 1, -1, -1);
    if (m_borderStyle == TBorderStyle::bsSingle)
        return rect().adjusted(2, 2, -2, -2);
    return rect();
}

BarLayoutInput TShortcutBar::layoutInput(TShortcutSheet* active) const
{
    // The active sheet is a parameter so that slide() can lay out the bar for a sheet that is not
    // open yet.
    const std::vector<TShortcutSheet*> visible = visibleSheets();
    const auto it = std::find(visible.begin(), visible.end(), active);
    BarLayoutInput input;
    input.client = clientArea();
    input.tabHeight = m_tabHeight;
    input.flatTabs = hasOption(TShortcutOption::soFlatTabs);
    input.tabCount = int(visible.size());
    // This counts visible tabs only. If A is hidden and C is active among A, B, C, the value is 1,
    // though indexOfSheet() gives 2. No active sheet, or one with a hidden tab, gives -1.
    input.active = it == visible.end() ? -1 : int(it - visible.begin());
    input.scrollOffset = m_scrollOffset;
    input.minSheetHeight = m_minSheetHeight;
    return input;
}

BarLayout TShortcutBar::currentLayout() const
{
    return layoutBar(layoutInput(m_active));
}

QRect TShortcutBar::tabRect(const TShortcutSheet* sheet) const
{
    const std::vector<TShortcutSheet*> visible = visibleSheets();
    const auto it = std::find(visible.begin(), visible.end(), sheet);
    if (it == visible.end())
        return {};
    return currentLayout().tabs[size_t(it - visible.begin())];
}

TShortcutSheet* TShortcutBar::sheetAtTab(const QPoint& point) const
{
    if (!clientArea().contains(point))
        return nullptr;
    // A visible scroll button lies over the tabs, so a point on it belongs to no tab.
    if ((m_upButton->isVisible() && m_upButton->geometry().contains(point)) ||
        (m_downButton->isVisible() && m_downButton->geometry().contains(point)))
        return nullptr;
    const std::vector<TShortcutSheet*> visible = visibleSheets();
    const BarLayout layout = currentLayout();
    for (size_t i = 0; i < visible.size(); ++i)
        if (layout.tabs[i].contains(point))
            return visible[i];
    return nullptr;
}

void TShortcutBar::relayout()
{
    // During a slide the sheets keep their places; switchTo() lays the bar out afterwards, once
    // m_sliding is false again.
    if (m_sliding)
        return;
    const BarLayout layout = currentLayout();
    // Hidden sheets get the same rectangle too, so that opening one needs no separate placement.
    for (TShortcutSheet* sheet : m_sheets)
        sheet->setGeometry(layout.sheet);
    m_upButton->setGeometry(layout.upRect);
    m_downButton->setGeometry(layout.downRect);
    m_upButton->setVisible(layout.upButton);
    m_downButton->setVisible(layout.downButton);
    m_upButton->raise();
    m_downButton->raise();
    update();
}

void TShortcutBar::scrollBy(int pixels)
{
    m_scrollOffset += pixels;
    relayout();
}

void TShortcutBar::scrollActiveIntoView()
{
    // This changes only the offset; callers follow it with relayout() to move anything.
    m_scrollOffset = scrollActiveTabIntoView(layoutInput(m_active));
}

bool TShortcutBar::setActiveSheet(TShortcutSheet* sheet)
{
    // Choosing the open sheet again succeeds without calling OnChanging. Null is accepted as well
    // and closes the open sheet; a foreign sheet or one with a hidden tab is refused.
    if (sheet == m_active)
        return true;
    if (sheet && (sheet->bar() != this || !sheet->tabVisible()))
        return false;
    bool allowChange = true;
    if (OnChanging)
        OnChanging(this, allowChange);
    if (!allowChange)
        return false;
    // The animation needs a sheet on both sides and a visible bar, as it consists of nothing but
    // repaints.
    if (hasOption(TShortcutOption::soAnimatedSheets) && m_active && sheet && isVisible())
        slide(m_active, sheet);
    switchTo(sheet);
    return true;
}

void TShortcutBar::forceActive(TShortcutSheet* sheet)
{
    switchTo(sheet);
}

void TShortcutBar::activateNearest(int fromIndex)
{
    // The next sheet with a visible tab, else the previous one, else none.
    TShortcutSheet* next = nullptr;
    // The search skips the active sheet, which is the one being left. If B is left in A, B, C and
    // C's tab is hidden, the forward loop finds nothing and the backward loop finds A.
    for (int i = fromIndex; i < sheetCount() && !next; ++i)
        if (m_sheets[size_t(i)] != m_active && m_sheets[size_t(i)]->tabVisible())
            next = m_sheets[size_t(i)];
    for (int i = std::min(fromIndex, sheetCount()) - 1; i >= 0 && !next; --i)
        if (m_sheets[size_t(i)] != m_active && m_sheets[size_t(i)]->tabVisible())
            next = m_sheets[size_t(i)];
    switchTo(next);
}

void TShortcutBar::switchTo(TShortcutSheet* sheet)
{
    // Null when the sheet is already active, so that it is not hidden again below.
    TShortcutSheet* old = m_active == sheet ? nullptr : m_active;
    QWidget* focus = QApplication::focusWidget();
    const bool focusInOld = old && focus && old->isAncestorOf(focus);
    const bool focusHere = focusInOld || focus == this;
    // Focus is parked on the bar before the old sheet is hidden; otherwise Qt would pass it along
    // the focus chain, possibly out of the bar.
    if (focusInOld)
        setFocus(Qt::OtherFocusReason);

    m_active = sheet;
    relayout();
    if (sheet) {
        sheet->raise();
        sheet->show();
        if (focusHere) {
            if (sheet->focusPolicy() != Qt::NoFocus)
                sheet->setFocus(Qt::OtherFocusReason);
            else
                setFocus(Qt::OtherFocusReason);
        }
    }
    if (old)
        old->hide();
    // A sheet that took the focus itself hands it on to the next widget in the chain, normally its
    // own content.
    if (sheet && sheet->hasFocus())
        sheet->focusNextChild();
    // This also runs when the sheet was already active or when none is left, so a handler must
    // cope with an empty selection.
    if (OnChange)
        OnChange(this);
    scrollActiveIntoView();
    relayout();
}

void TShortcutBar::slide(TShortcutSheet* from, TShortcutSheet* to)
{
    const BarLayout before = layoutBar(layoutInput(from));
    const BarLayout after = layoutBar(layoutInput(to));
    QWidget* focus = QApplication::focusWidget();
    // With the focus on the bar, switchTo() later sees focusHere as true and passes it to the new
    // sheet.
    if (focus && from->isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    // Child widgets cover what the bar paints, so the old sheet is hidden to let the moving tabs
    // be seen.
    from->hide();
    m_sliding = true;
    QElapsedTimer clock;
    clock.start();
    // Runs to its end without handling events, as a scroll of the drawn area would: nothing else can change the
    // bar meanwhile.
    for (;;) {
        // Progress follows the clock, not the number of frames, and is capped at 1 so that the
        // last frame lands exactly on the final layout.
        const double done = std::min(1.0, double(clock.elapsed()) / SlideMs);
        m_slideTabs.clear();
        for (size_t i = 0; i < before.tabs.size() && i < after.tabs.size(); ++i) {
            QRect tab = after.tabs[i];
            // A tab moving from top 100 to top 40 is drawn at 70 when half the time has passed.
            tab.moveTop(int(std::lround(before.tabs[i].top() + (after.tabs[i].top() - before.tabs[i].top()) * done)));
            m_slideTabs.push_back(tab);
        }
        // repaint() paints immediately; update() would wait for the event loop, which does not run
        // here.
        repaint();
        if (done >= 1.0)
            break;
        QThread::msleep(10);
    }
    m_sliding = false;
    m_slideTabs.clear();
}

void TShortcutBar::sheetMoved()
{
    // Both are positions in m_sheets and may name a different sheet after a move.
    m_hot = m_pressed = -1;
    rebuildAccelerators();
    scrollActiveIntoView();
    relayout();
}

void TShortcutBar::setOptions(TShortcutOptions options)
{
    m_options = options;
    for (TShortcutSheet* sheet : m_sheets) {
        // The sheet's size may stay the same, so no resize event can be relied on to apply the
        // changed inset.
        sheet->placeList();
        sheet->update();
    }
    relayout();
}

void TShortcutBar::setTabHeight(int height)
{
    // A negative height counts as 0. The value lasts until the next font change, which computes
    // the height anew.
    m_tabHeight = std::max(0, height);
    scrollActiveIntoView();
    relayout();
}

void TShortcutBar::setTabColor(const QColor& color)
{
    m_tabColor = color;
    update();
}

void TShortcutBar::setColor(const QColor& color)
{
    m_color = color;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
    update();
    // Sheets fill themselves with the bar's colour, so they need repainting as well.
    for (TShortcutSheet* sheet : m_sheets)
        sheet->update();
}

void TShortcutBar::setMinSheetHeight(int height)
{
    m_minSheetHeight = std::max(0, height);
    relayout();
}

void TShortcutBar::setBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    relayout();
}

void TShortcutBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The offset is corrected for the new size before the layout is applied.
    scrollActiveIntoView();
    relayout();
}

void TShortcutBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_tabHeight = tabHeightForFont(font());
        scrollActiveIntoView();
        relayout();
    }
}

void TShortcutBar::setHot(int index)
{
    if (index == m_hot)
        return;
    m_hot = index;
    update();
}

void TShortcutBar::checkMouseLeft()
{
    QWidget* grabber = QWidget::mouseGrabber();
    // A mouse grab by another widget also counts as leaving, even while the pointer is still over
    // the bar.
    if (!rect().contains(mapFromGlobal(QCursor::pos())) || (grabber && grabber != this)) {
        m_leaveTimer.stop();
        setHot(-1);
    }
}

void TShortcutBar::mouseMoveEvent(QMouseEvent* event)
{
    const TShortcutSheet* sheet = sheetAtTab(event->position().toPoint());
    setCursor(sheet ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Away from the tabs the sheet is null and the index -1, which clears the highlight.
    setHot(indexOfSheet(sheet));
    if (m_hot >= 0 && !m_leaveTimer.isActive())
        m_leaveTimer.start();
}

void TShortcutBar::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_leaveTimer.stop();
    setHot(-1);
}

void TShortcutBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = indexOfSheet(sheetAtTab(event->position().toPoint()));
    update();
}

void TShortcutBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int released = indexOfSheet(sheetAtTab(event->position().toPoint()));
    // The pressed state is cleared before activation, so a slide or a handler that repaints does
    // not draw the tab as still held down. Releasing on another tab does nothing.
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    if (pressed >= 0 && released == pressed)
        setActiveSheet(m_sheets[size_t(pressed)]);
}

void TShortcutBar::dragHover(const QPoint& point, bool over)
{
    TShortcutSheet* sheet = over ? sheetAtTab(point) : nullptr;
    // Further movement over the same tab must not restart the timer, or a moving drag would never
    // open the sheet. Reaching another tab starts the wait afresh.
    if (sheet == m_dragSheet)
        return;
    m_dragSheet = sheet;
    if (sheet && sheet != m_active)
        m_dragTimer.start();
    else
        m_dragTimer.stop();
}

void TShortcutBar::rebuildAccelerators()
{
    for (QShortcut* shortcut : m_accelerators)
        delete shortcut;
    m_accelerators.clear();
    for (TShortcutSheet* sheet : m_sheets) {
        // A caption "&Mail" yields Alt+M; a caption without a mnemonic yields an empty sequence
        // and gets no shortcut.
        const QKeySequence key = QKeySequence::mnemonic(sheet->caption());
        if (key.isEmpty())
            continue;
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        QPointer<TShortcutSheet> target(sheet);
        connect(shortcut, &QShortcut::activated, this, [this, target] {
            // Sheets with hidden tabs keep their shortcut, so visibility is tested when the key is
            // pressed.
            if (target && target->tabVisible())
                ui::guarded(this, [&] { setActiveSheet(target); });
        });
        m_accelerators.push_back(shortcut);
    }
}

void TShortcutBar::paintBorder(QPainter& painter)
{
    const QRect all = rect();
    if (hasOption(TShortcutOption::soFlatTabs)) {
        drawEdges(painter, all, Edges{palette().color(QPalette::Dark), palette().color(QPalette::Light), {}, {}});
    } else if (m_borderStyle == TBorderStyle::bsSingle) {
        drawEdges(painter, all,
                  Edges{palette().color(QPalette::Dark), palette().color(QPalette::Light),
                        palette().color(QPalette::Shadow), palette().color(QPalette::Midlight)});
    }
}

void TShortcutBar::paintTab(QPainter& painter, const TShortcutSheet* sheet, const QRect& rect)
{
    if (rect.isEmpty())
        return;
    const int index = indexOfSheet(sheet);
    const bool buttonTabs = hasOption(TShortcutOption::soButtonTabs);
    // The tab looks pressed only while the pointer is still on it; while one tab is held, no other
    // lights up.
    const bool pressed = buttonTabs && index == m_pressed && index == m_hot;
    const bool hot = buttonTabs && index == m_hot && m_pressed < 0;
    const ShadeColors shades = GetShadeColors(m_tabColor, palette());

    // Drawn off-screen first, then copied, so that a tab never flickers while it changes.
    QPixmap picture(rect.size());
    picture.fill(m_tabColor);
    QPainter tab(&picture);
    const QRect local(QPoint(0, 0), rect.size());
    if (pressed)
        drawEdges(tab, local, Edges{shades.shadow, shades.highlight, shades.light, shades.light});
    else if (hot)
        drawEdges(tab, local, Edges{shades.highlight, Qt::black, shades.light, shades.shadow});
    else if (hasOption(TShortcutOption::soFlatTabs))
        drawEdges(tab, local, Edges{shades.highlight, shades.shadow, {}, {}});
    else
        drawEdges(tab, local, Edges{shades.highlight, Qt::black, {}, shades.shadow});

    // The navy caption depends on soHotTabs alone and works without soButtonTabs.
    const bool navy = hasOption(TShortcutOption::soHotTabs) && index == m_hot && m_pressed < 0;
    tab.setPen(navy ? QColor(0, 0, 128) : palette().color(QPalette::ButtonText));
    tab.setFont(font());
    // The caption of a pressed tab moves one pixel right and down, along with its sunken edges.
    tab.drawText(local.translated(pressed ? QPoint(1, 1) : QPoint()),
                 Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, sheet->caption());
    tab.end();
    painter.drawPixmap(rect.topLeft(), picture);
}

void TShortcutBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    paintBorder(painter);
    // Set after the border is drawn, so that partly scrolled tabs cannot paint over it.
    painter.setClipRect(clientArea());
    const std::vector<TShortcutSheet*> visible = visibleSheets();
    // While sliding, the interpolated rectangles replace the computed ones; both follow the order
    // of visibleSheets().
    const std::vector<QRect> tabs = m_sliding ? m_slideTabs : currentLayout().tabs;
    for (size_t i = 0; i < visible.size() && i < tabs.size(); ++i)
        paintTab(painter, visible[i], tabs[i]);
}

} // namespace hgframe
