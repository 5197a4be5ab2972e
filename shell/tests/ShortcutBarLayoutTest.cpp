#include "shell/ShortcutBarLayout.h"

#include <gtest/gtest.h>

namespace hgframe {
namespace {

BarLayoutInput bar(int height, int tabs, int active, bool flat = true)
{
    BarLayoutInput input;
    input.client = QRect(0, 0, 84, height);
    input.tabHeight = 20;
    input.flatTabs = flat;
    input.tabCount = tabs;
    input.active = active;
    return input;
}

TEST(ShortcutBarLayout, SecondOfThreeSheetsOpensBetweenTheTabs)
{
    const BarLayout layout = layoutBar(bar(300, 3, 1));
    ASSERT_EQ(layout.tabs.size(), 3u);
    EXPECT_EQ(layout.tabs[0], QRect(0, 0, 84, 20));
    EXPECT_EQ(layout.tabs[1], QRect(0, 20, 84, 20));
    EXPECT_EQ(layout.sheet, QRect(0, 39, 84, 241));   // from the active tab's last row to the third tab
    EXPECT_EQ(layout.tabs[2], QRect(0, 280, 84, 20)); // at the bottom edge
    EXPECT_FALSE(layout.upButton);
    EXPECT_FALSE(layout.downButton);
}

TEST(ShortcutBarLayout, RaisedTabsKeepAGapAndTheSheetIsOnePixelTaller)
{
    const BarLayout layout = layoutBar(bar(300, 3, 1, false));
    EXPECT_EQ(layout.tabs[0].top(), 0);
    EXPECT_EQ(layout.tabs[1].top(), 21);
    EXPECT_EQ(layout.sheet, QRect(0, 41, 84, 239));
    EXPECT_EQ(layout.tabs[2].top() + layout.tabs[2].height(), 300);
}

TEST(ShortcutBarLayout, MinimumSheetHeightPushesLaterTabsOutOfTheBar)
{
    BarLayoutInput input = bar(100, 3, 0);
    input.minSheetHeight = 80;
    const BarLayout layout = layoutBar(input);
    EXPECT_EQ(layout.sheet.height(), 80);
    EXPECT_EQ(layout.tabs[1].top(), 100);
    EXPECT_EQ(layout.tabs[2].top(), 120);
    EXPECT_TRUE(layout.downButton);
    EXPECT_FALSE(layout.upButton);

    input.minSheetHeight = -5; // taken as 0
    EXPECT_EQ(layoutBar(input).tabs[2].top(), 80);
}

TEST(ShortcutBarLayout, WithoutActiveSheetTheTabsStackFromTheTop)
{
    const BarLayout layout = layoutBar(bar(300, 2, -1));
    EXPECT_EQ(layout.tabs[1].top(), 20);
    EXPECT_TRUE(layout.sheet.isEmpty());
}

TEST(ShortcutBarLayout, ActiveTabScrollsIntoViewInStepsOfEight)
{
    // Four tabs in a bar of 60 pixels: the last one ends at 80.
    BarLayoutInput input = bar(60, 4, 3);
    BarLayout layout = layoutBar(input);
    EXPECT_TRUE(layout.downButton);
    input.scrollOffset = scrollActiveTabIntoView(input);
    EXPECT_EQ(input.scrollOffset, -24);
    EXPECT_EQ(input.scrollOffset % ScrollStep, 0);
    layout = layoutBar(input);
    EXPECT_LE(layout.tabs[3].bottom() + 1, 60);
    EXPECT_TRUE(layout.upButton); // the first tab now begins above the bar

    // Back to the first tab: it must clear nothing above it (it is the first).
    input.active = 0;
    input.scrollOffset = scrollActiveTabIntoView(input);
    EXPECT_EQ(input.scrollOffset, 0);
}

TEST(ShortcutBarLayout, ScrollingStopsInABarTooLowForOneTab)
{
    BarLayoutInput input = bar(10, 3, 1);
    const int offset = scrollActiveTabIntoView(input); // must return, whatever it settles on
    EXPECT_EQ(offset % ScrollStep, 0);
}

} // namespace
} // namespace hgframe
