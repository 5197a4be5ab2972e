/*
 * Turns tab counts, heights and a scroll offset into the rectangles of the bar, keeping no state
 * between calls. layoutBar places the tabs, the open sheet and the two scroll buttons;
 * scrollActiveTabIntoView calls it again for each trial offset until the active tab is clear of
 * the buttons. Bottom edges are counted as one past the last row, so adjoining areas share a
 * number.
 */
#include "shell/ShortcutBarLayout.h"

namespace hgframe {

namespace {

int bottomOf(const QRect& rect)
{
    return rect.top() + rect.height(); // one past the last row, unlike QRect::bottom()
}

} // namespace

BarLayout layoutBar(const BarLayoutInput& input)
{
    BarLayout layout;
    const int gap = input.flatTabs ? 0 : 1;
    const int step = input.tabHeight + gap;
    const int top = input.client.top() + input.scrollOffset;
    const int clientBottom = bottomOf(input.client);
    const int left = input.client.left();
    const int width = input.client.width();
    const int minSheet = input.minSheetHeight < 0 ? 0 : input.minSheetHeight;

    if (input.active < 0 || input.active >= input.tabCount) {
        for (int i = 0; i < input.tabCount; ++i)
            layout.tabs.emplace_back(left, top + i * step, width, input.tabHeight);
    } else {
        const int active = input.active;
        const int after = input.tabCount - active - 1;
        for (int i = 0; i <= active; ++i)
            layout.tabs.emplace_back(left, top + i * step, width, input.tabHeight);

        // With gaps the sheet starts on the row just under the active tab: tab height 20, active 0
        // and top 0 give step 21 and sheetTop 20. Flat tabs give 19, so the sheet overlaps the
        // tab's last row.
        const int sheetTop = top + step * (active + 1) - 1;
        int sheetBottom = clientBottom - step * after;
        int firstAfter = sheetBottom + gap;
        // Too little room is left, so the later tabs hang below the minimum sheet instead of the
        // bottom edge and then move with the scroll offset.
        if (sheetBottom - sheetTop < minSheet) {
            sheetBottom = sheetTop + minSheet;
            firstAfter = top + active * step + input.tabHeight + minSheet;
        }
        const int sheetHeight = sheetBottom - sheetTop + (input.flatTabs ? 0 : 1);
        layout.sheet = QRect(left, sheetTop, width, sheetHeight);
        for (int i = 0; i < after; ++i)
            layout.tabs.emplace_back(left, firstAfter + i * step, width, input.tabHeight);
    }

    for (const QRect& tab : layout.tabs) {
        layout.upButton = layout.upButton || tab.top() < input.client.top();
        layout.downButton = layout.downButton || bottomOf(tab) > clientBottom;
    }
    layout.upRect = QRect(left, input.client.top(), width, ScrollButtonHeight);
    layout.downRect = QRect(left, clientBottom - ScrollButtonHeight, width, ScrollButtonHeight);
    return layout;
}

int scrollActiveTabIntoView(BarLayoutInput input)
{
    if (input.active < 0 || input.active >= input.tabCount)
        return input.scrollOffset;
    int lastDirection = 0;
    // Bounded: each step moves 8 pixels, and a bar needs at most its tabs' height to show any of them.
    const int maxSteps = (input.tabCount * (input.tabHeight + 1) + input.minSheetHeight) / ScrollStep + 2;
    for (int steps = 0; steps < maxSteps; ++steps) {
        const BarLayout layout = layoutBar(input);
        const QRect& tab = layout.tabs[size_t(input.active)];
        const bool upCovers = layout.upButton && input.active > 0;
        const bool downCovers = layout.downButton && input.active < input.tabCount - 1;
        const int upperLimit = input.client.top() + (upCovers ? ScrollButtonHeight : 0);
        const int lowerLimit = bottomOf(input.client) - (downCovers ? ScrollButtonHeight : 0);
        int direction = 0;
        if (tab.top() < upperLimit)
            direction = 1;
        else if (bottomOf(tab) > lowerLimit)
            direction = -1;
        // A turn means the tab cannot clear both limits; stopping here keeps the offset from
        // swinging between the two. In the first round lastDirection is 0, so either direction may
        // start.
        if (direction == 0 || direction == -lastDirection)
            break;
        input.scrollOffset += direction * ScrollStep;
        lastDirection = direction;
    }
    return input.scrollOffset;
}

} // namespace hgframe
