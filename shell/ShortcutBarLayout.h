// The geometry of the shortcut bar: where its tabs, the open sheet and its scroll buttons go, and how far the tabs
// scroll so that the active tab shows. Plain arithmetic, so that it can be checked without a widget.
//
// Only sheets whose tab is visible count. Tabs up to the active one stack from the top; the tabs after it stack
// against the bottom edge, and the open sheet fills the room between (at least `minSheetHeight`).
#pragma once

#include <QRect>

#include <vector>

namespace hgframe {

struct BarLayoutInput
{
    QRect client; //!< the bar's client area (inside its border)
    int tabHeight = 0;
    bool flatTabs = true; //!< soFlatTabs: tabs without gaps
    int tabCount = 0;     //!< sheets with a visible tab
    int active = -1;      //!< index of the active sheet among them, -1 for none
    int scrollOffset = 0; //!< pixels, in steps of ScrollStep
    int minSheetHeight = 0;
};

struct BarLayout
{
    std::vector<QRect> tabs; //!< one per visible tab, in order
    QRect sheet;             //!< the open sheet's area; empty without an active sheet
    bool upButton = false;   //!< a tab begins above the client area
    bool downButton = false; //!< a tab ends below the client area
    QRect upRect;            //!< where the up button goes (when shown)
    QRect downRect;          //!< where the down button goes (when shown)
};

inline constexpr int ScrollStep = 8;
inline constexpr int ScrollButtonHeight = 12;

BarLayout layoutBar(const BarLayoutInput& input);

//! The scroll offset, moved from the input's in steps of ScrollStep, at which the active tab lies fully between
//! the up button (when shown and the sheet is not the first) and the down button (when shown and the sheet is
//! not the last). A bar too low for that stops where the direction would turn.
int scrollActiveTabIntoView(BarLayoutInput input);

} // namespace hgframe
