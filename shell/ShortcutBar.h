// TShortcutBar: the selection bar on the left of the frame window. A vertical stack of tabs, one per sheet
// (TShortcutSheet); the active sheet opens below its tab and fills the room between the tabs above and below it.
// The tabs are custom-drawn with bevels in the shades of TabColor; two arrow buttons scroll them when they do not
// fit. Each sheet holds one shortcut list (TShortcutList).
//
// Threading: GUI thread only.
#pragma once

#include "shell/ShortcutBarLayout.h"

#include <QColor>
#include <QFlags>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QShortcut;

namespace hgframe {

class TShortcutBar;
class TShortcutButton;
class TShortcutList;

enum class TShortcutOption
{
    soFlatTabs = 0x01,      //!< tabs without gaps; a one-pixel frame instead of the window border
    soButtonTabs = 0x02,    //!< the tab under the mouse looks like a button
    soHotTabs = 0x04,       //!< the caption of the tab under the mouse is navy
    soButtonItems = 0x08,   //!< the lists draw their current item as a full-width button
    soAnimatedSheets = 0x10 //!< switching sheets slides the tabs
};
Q_DECLARE_FLAGS(TShortcutOptions, TShortcutOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShortcutOptions)

enum class TBorderStyle
{
    bsNone,
    bsSingle,
};

//! One sheet of a bar: the tab's caption and the container of the sheet's shortcut list. It takes only the bounds
//! that its bar gives it.
class TShortcutSheet : public QWidget
{
    Q_OBJECT

public:
    TShortcutBar* bar() const { return m_bar; }

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    //! The position in the bar's list of sheets.
    int sheetIndex() const;
    //! Moves the sheet to that position; throws std::out_of_range ("%d is an invalid SheetIndex value.  SheetIndex
    //! must be between 0 and %d") beyond the last index.
    void setSheetIndex(int index);

    //! Whether its tab shows. A sheet whose tab is hidden cannot be active.
    bool tabVisible() const { return m_tabVisible; }
    void setTabVisible(bool visible);

    //! The sheet's shortcut list: its first child control that is one.
    TShortcutList* shortcutList() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    friend class TShortcutBar;
    explicit TShortcutSheet(TShortcutBar* bar);
    void placeList();

    TShortcutBar* m_bar;
    QString m_caption;
    bool m_tabVisible = true;
};

class TShortcutBar : public QWidget
{
    Q_OBJECT

public:
    explicit TShortcutBar(QWidget* parent = nullptr);
    ~TShortcutBar() override;

    //! Appends a sheet with that caption and makes it active.
    TShortcutSheet* addSheet(const QString& caption);
    //! Removes and frees the sheet. Removing the active sheet makes the nearest sheet with a visible tab active
    //! (the next one, else the previous one, else none).
    void removeSheet(TShortcutSheet* sheet);
    int sheetCount() const { return int(m_sheets.size()); }
    TShortcutSheet* sheet(int index) const;
    int indexOfSheet(const TShortcutSheet* sheet) const;

    TShortcutSheet* activeSheet() const { return m_active; }
    //! Activates the sheet (asks OnChanging first; a sheet whose tab is hidden is refused). False when refused.
    bool setActiveSheet(TShortcutSheet* sheet);

    TShortcutOptions options() const { return m_options; }
    void setOptions(TShortcutOptions options);
    bool hasOption(TShortcutOption option) const { return m_options.testFlag(option); }

    //! Height of one tab; 166 % of the font's pixel height, recomputed whenever the font changes.
    int tabHeight() const { return m_tabHeight; }
    void setTabHeight(int height);
    QColor tabColor() const { return m_tabColor; }
    void setTabColor(const QColor& color);
    //! The background, also of the sheets and (through them) of their lists.
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    int minSheetHeight() const { return m_minSheetHeight; }
    void setMinSheetHeight(int height); //!< negative values become 0
    TBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TBorderStyle style);

    int scrollOffset() const { return m_scrollOffset; }
    //! The tab under the mouse (index among all sheets), -1 for none.
    int hotTab() const { return m_hot; }
    int pressedTab() const { return m_pressed; }
    //! The client area inside the border, and the current geometry of the tabs.
    QRect clientArea() const;
    BarLayout currentLayout() const;
    //! The sheet whose tab is at that point, or none.
    TShortcutSheet* sheetAtTab(const QPoint& point) const;
    TShortcutButton* upButton() const { return m_upButton; }
    TShortcutButton* downButton() const { return m_downButton; }

    //! A shortcut item is dragged over the bar at that point (called by the drag in progress); a tab hovered
    //! for 200 ms becomes active. `over` false: the drag left the bar.
    void dragHover(const QPoint& point, bool over);

    //! Asked before the active sheet changes: set `allowChange` false to keep the current sheet.
    std::function<void(TShortcutBar* sender, bool& allowChange)> OnChanging;
    //! After the active sheet changed.
    std::function<void(TShortcutBar* sender)> OnChange;

    static constexpr int SlideMs = 125;
    static constexpr int DragHoverMs = 200;
    static constexpr int LeaveCheckMs = 100;

    //! 166 % of a font height in pixels, rounded.
    static int tabHeightForFont(const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class TShortcutSheet;

    std::vector<TShortcutSheet*> visibleSheets() const;
    BarLayoutInput layoutInput(TShortcutSheet* active) const;
    QRect tabRect(const TShortcutSheet* sheet) const;
    void relayout();
    void scrollBy(int pixels);
    void scrollActiveIntoView();
    void switchTo(TShortcutSheet* sheet);
    void slide(TShortcutSheet* from, TShortcutSheet* to);
    void forceActive(TShortcutSheet* sheet);
    void activateNearest(int fromIndex);
    void setHot(int index);
    void checkMouseLeft();
    void rebuildAccelerators();
    void sheetMoved();
    void paintTab(QPainter& painter, const TShortcutSheet* sheet, const QRect& rect);
    void paintBorder(QPainter& painter);

    std::vector<TShortcutSheet*> m_sheets;
    TShortcutSheet* m_active = nullptr;
    TShortcutOptions m_options;
    int m_tabHeight = 0;
    QColor m_tabColor;
    QColor m_color;
    int m_minSheetHeight = 0;
    TBorderStyle m_borderStyle = TBorderStyle::bsSingle;
    int m_scrollOffset = 0;
    int m_hot = -1;
    int m_pressed = -1;
    TShortcutButton* m_upButton = nullptr;
    TShortcutButton* m_downButton = nullptr;
    QTimer m_leaveTimer;
    QTimer m_dragTimer;
    QPointer<TShortcutSheet> m_dragSheet;
    std::vector<QShortcut*> m_accelerators;
    bool m_sliding = false;
    std::vector<QRect> m_slideTabs; // tab positions while a slide runs
};

} // namespace hgframe
