/*
 * Drives a real, shown shortcut bar with synthetic mouse events and checks which sheet is active,
 * where tabs and sheets lie and when the callbacks run. Most cases start from a fixture with three
 * sheets and fixed measures, then take click positions from the bar's current layout, because
 * opening a sheet moves the tabs after it. Cases about fonts, scrolling and pictures build their
 * own bar. The scroll button and the shade colours are also tested on their own.
 */
#include "shell/ShortcutBar.h"
#include "shell/ShortcutButton.h"
#include "shell/ShortcutColors.h"
#include "shell/ShortcutList.h"

#include "shell/tests/MouseEvents.h"

#include "ui/testing/Screenshot.h"

#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace hgframe {
namespace {

using test::mouseClick;
using test::mouseMove;

// A bar of three sheets, flat and without the slide so that activations are immediate.
struct Bar
{
    explicit Bar(int height = 300)
    {
        // Flat tabs and a fixed tab height make the positions in the tests exact numbers that do
        // not depend on the font.
        bar.setOptions(TShortcutOption::soFlatTabs | TShortcutOption::soButtonTabs);
        bar.setTabHeight(20);
        for (const char* caption : {"First", "Second", "Third"})
            sheets.push_back(bar.addSheet(caption));
        bar.resize(84, height);
        bar.show();
        // A fatal assertion cannot be used in a constructor, so a window that fails to appear is
        // only recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }

    // Asks for the layout on each call. A position kept from before an activation may belong to
    // another tab, or to the open sheet. The index must be that of a visible tab.
    QPoint tabCenter(int index) const { return bar.currentLayout().tabs[size_t(index)].center(); }

    TShortcutBar bar;
    std::vector<TShortcutSheet*> sheets;
};

TEST(ShortcutBar, SecondSheetOpensBetweenItsTabAndTheThird)
{
    Bar fixture;
    ASSERT_TRUE(fixture.bar.setActiveSheet(fixture.sheets[1]));
    const BarLayout layout = fixture.bar.currentLayout();
    // The flat frame takes one pixel on each side.
    EXPECT_EQ(layout.tabs[0].top(), 1);
    // The first tab starts at 1 and is 20 high, so the second starts at 21. The bar is 300 high
    // and its last row, 299, belongs to the frame, so the third tab ends on row 298.
    EXPECT_EQ(layout.tabs[1].top(), 21);
    EXPECT_EQ(layout.tabs[2].bottom(), 298);
    EXPECT_EQ(fixture.sheets[1]->geometry(), layout.sheet);
    EXPECT_TRUE(fixture.sheets[1]->isVisible());
    EXPECT_FALSE(fixture.sheets[0]->isVisible());
    EXPECT_FALSE(fixture.sheets[2]->isVisible());
}

TEST(ShortcutBar, ClickOnATabActivatesItUnlessOnChangingRefuses)
{
    Bar fixture;
    int changes = 0;
    fixture.bar.OnChange = [&changes](TShortcutBar*) { ++changes; };
    mouseClick(&fixture.bar, fixture.tabCenter(0));
    EXPECT_EQ(fixture.bar.activeSheet(), fixture.sheets[0]);
    EXPECT_EQ(changes, 1);

    // The refusal holds for clicks and for calls from code alike: setActiveSheet returns false,
    // the sheet stays, and OnChange is not run, so the count remains 1.
    fixture.bar.OnChanging = [](TShortcutBar*, bool& allow) { allow = false; };
    mouseClick(&fixture.bar, fixture.tabCenter(2));
    EXPECT_EQ(fixture.bar.activeSheet(), fixture.sheets[0]);
    EXPECT_FALSE(fixture.bar.setActiveSheet(fixture.sheets[1]));
    EXPECT_EQ(fixture.bar.activeSheet(), fixture.sheets[0]);
    EXPECT_EQ(changes, 1);
}

TEST(ShortcutBar, PressAndReleaseMustBeOnTheSameTab)
{
    Bar fixture;
    fixture.bar.setActiveSheet(fixture.sheets[0]);
    // The press only remembers the tab. The release compares, and here it forgets the pressed tab
    // without activating the third sheet.
    test::mousePress(&fixture.bar, fixture.tabCenter(2));
    EXPECT_EQ(fixture.bar.pressedTab(), 2);
    test::mouseRelease(&fixture.bar, fixture.tabCenter(0));
    EXPECT_EQ(fixture.bar.pressedTab(), -1);
    EXPECT_EQ(fixture.bar.activeSheet(), fixture.sheets[0]);
}

TEST(ShortcutBar, TabUnderTheMouseIsHotUntilTheMouseLeaves)
{
    Bar fixture;
    mouseMove(&fixture.bar, fixture.tabCenter(1));
    EXPECT_EQ(fixture.bar.hotTab(), 1);
    EXPECT_EQ(fixture.bar.cursor().shape(), Qt::PointingHandCursor);
    // The moves are synthetic and no real pointer leaves the window, so the leave event has to be
    // sent by hand.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&fixture.bar, &leave);
    EXPECT_EQ(fixture.bar.hotTab(), -1);
}

TEST(ShortcutBar, HidingOrRemovingTheActiveSheetActivatesTheNearest)
{
    Bar fixture;
    fixture.bar.setActiveSheet(fixture.sheets[1]);
    fixture.sheets[1]->setTabVisible(false);
    // A later sheet is preferred to an earlier one: with the second of three hidden, the third
    // takes over although the first is just as near.
    EXPECT_EQ(fixture.bar.activeSheet(), fixture.sheets[2]);     // the next one
    EXPECT_FALSE(fixture.bar.setActiveSheet(fixture.sheets[1])); // a hidden tab cannot be active
    fixture.sheets[2]->setTabVisible(false);
    EXPECT_EQ(fixture.bar.activeSheet(), fixture.sheets[0]); // else the previous one
    // Hidden tabs have no entry in the layout, so layout indexes and sheet indexes differ once a
    // tab is hidden.
    EXPECT_EQ(fixture.bar.currentLayout().tabs.size(), 1u);
    fixture.sheets[0]->setTabVisible(false);
    // With no visible tab left there is no active sheet, and callers must expect null.
    EXPECT_EQ(fixture.bar.activeSheet(), nullptr);

    for (TShortcutSheet* sheet : fixture.sheets)
        sheet->setTabVisible(true);
    // The last sheet has no next one, so removing it falls back to the second. Removal follows the
    // same rule as hiding.
    fixture.bar.setActiveSheet(fixture.sheets[2]);
    fixture.bar.removeSheet(fixture.sheets[2]);
    EXPECT_EQ(fixture.bar.activeSheet(), fixture.sheets[1]);
    EXPECT_EQ(fixture.bar.sheetCount(), 2);
}

TEST(ShortcutBar, SheetIndexMovesTheSheetAndRefusesAnIndexBeyondTheLast)
{
    Bar fixture;
    fixture.sheets[2]->setSheetIndex(0);
    EXPECT_EQ(fixture.bar.sheet(0), fixture.sheets[2]);
    // Moving the third sheet to the front gives Third, First, Second, so the first sheet is now at
    // index 1.
    EXPECT_EQ(fixture.sheets[0]->sheetIndex(), 1);
    try {
        fixture.sheets[0]->setSheetIndex(5);
        // Without this line the test would pass if the call threw nothing.
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "5 is an invalid SheetIndex value.  SheetIndex must be between 0 and 2");
    }
}

TEST(ShortcutBar, TabHeightFollowsTheFont)
{
    TShortcutBar bar;
    QFont font = bar.font();
    // The size is set in pixels because a size in points would depend on the screen's resolution.
    // Both expected heights are five thirds of it: 12 gives 20 and 30 gives 50.
    font.setPixelSize(12);
    bar.setFont(font);
    EXPECT_EQ(bar.tabHeight(), 20);
    font.setPixelSize(30);
    bar.setFont(font);
    EXPECT_EQ(bar.tabHeight(), 50);
}

TEST(ShortcutBar, LowBarScrollsTheActiveTabIntoViewInStepsOfEight)
{
    TShortcutBar bar;
    bar.setOptions(TShortcutOption::soFlatTabs | TShortcutOption::soButtonTabs);
    bar.setTabHeight(20);
    std::vector<TShortcutSheet*> sheets;
    for (const char* caption : {"A", "B", "C", "D"})
        sheets.push_back(bar.addSheet(caption));
    // Four tabs of 20 need 80 pixels, more than the 70 there are, so the bar must offer scrolling
    // even with the first tab active.
    bar.resize(84, 70);
    bar.setActiveSheet(sheets[0]);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.scrollOffset(), 0);
    EXPECT_TRUE(bar.downButton()->isVisible());
    EXPECT_FALSE(bar.upButton()->isVisible());

    // The third tab (41..61) would end under the down button (from 57): it moves up by one step.
    mouseClick(&bar, bar.currentLayout().tabs[2].center());
    EXPECT_EQ(bar.activeSheet(), sheets[2]);
    // One step is enough: the tab's end moves from 61 to 53, above the button at 57. The first tab
    // now starts at -7, which is why the up button appears.
    EXPECT_EQ(bar.scrollOffset(), -8);
    EXPECT_TRUE(bar.upButton()->isVisible());

    // The scroll buttons move the tabs by 8 pixels a click.
    mouseClick(bar.downButton(), QPoint(5, 5));
    EXPECT_EQ(bar.scrollOffset(), -16);
    mouseClick(bar.upButton(), QPoint(5, 5));
    EXPECT_EQ(bar.scrollOffset(), -8);
}

TEST(ShortcutBar, SlidingSwitchEndsOnTheNewSheet)
{
    Bar fixture;
    fixture.bar.setOptions(fixture.bar.options() | TShortcutOption::soAnimatedSheets);
    fixture.bar.setActiveSheet(fixture.sheets[0]);
    // The result is checked straight after the call, with no wait, so the slide must be finished
    // and the final geometry set when setActiveSheet returns.
    EXPECT_TRUE(fixture.bar.setActiveSheet(fixture.sheets[2]));
    EXPECT_TRUE(fixture.sheets[2]->isVisible());
    EXPECT_FALSE(fixture.sheets[0]->isVisible());
    EXPECT_EQ(fixture.sheets[2]->geometry(), fixture.bar.currentLayout().sheet);
}

TEST(ShortcutBar, HeldScrollButtonClicksOnceForAShortPressAndRepeatsWhileHeld)
{
    QWidget parent;
    TShortcutButton button(ButtonDirection::Down, &parent);
    button.resize(20, 12);
    parent.show();
    int clicks = 0;
    button.OnClick = [&clicks] { ++clicks; };
    mouseClick(&button, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);

    clicks = 0;
    test::mousePress(&button, QPoint(5, 5));
    EXPECT_TRUE(button.pushed());
    // Ticks fall at about 1, 151 and 301 ms. Only two are demanded, to leave room for a slow
    // machine.
    QTest::qWait(400); // the first tick after 1 ms, then every 150 ms
    test::mouseRelease(&button, QPoint(5, 5));
    EXPECT_GE(clicks, 2);
    EXPECT_FALSE(button.pushed());

    // Hidden while pressed: the button lets go.
    test::mousePress(&button, QPoint(5, 5));
    button.hide();
    EXPECT_FALSE(button.pushed());
}

TEST(ShadeColors, ScaledChannelsAndTheSystemButtonColours)
{
    const QPalette palette = QApplication::palette();
    ShadeColors shades = GetShadeColors(QColor(100, 120, 200), palette);
    // The shadow is half of each channel, the highlight one and a half times and the light one and
    // a quarter times. Blue 200 would give a highlight of 300 and is held at 255.
    EXPECT_EQ(shades.shadow, QColor(50, 60, 100));
    EXPECT_EQ(shades.highlight, QColor(150, 180, 255)); // capped
    EXPECT_EQ(shades.light, QColor(125, 150, 250));

    const QColor face = palette.color(QPalette::Button);
    // A face equal to the palette's button colour takes the palette's own shades instead of
    // computed ones. Its dark colour is a case too: the shadow is black and the highlight is the
    // button colour.
    shades = GetShadeColors(face, palette);
    EXPECT_EQ(shades.shadow, palette.color(QPalette::Dark));
    EXPECT_EQ(shades.highlight, palette.color(QPalette::Light));
    shades = GetShadeColors(palette.color(QPalette::Dark), palette);
    EXPECT_EQ(shades.shadow, QColor(Qt::black));
    EXPECT_EQ(shades.highlight, face);
}

TEST(ShortcutBar, Screenshot)
{
    TShortcutBar bar;
    bar.setOptions(TShortcutOption::soFlatTabs | TShortcutOption::soButtonTabs | TShortcutOption::soHotTabs);
    std::vector<TShortcutList*> lists;
    for (const char* caption : {"HG Modules", "Online Docs", "Applications"}) {
        TShortcutSheet* sheet = bar.addSheet(caption);
        auto* list = new TShortcutList(sheet);
        lists.push_back(list);
    }
    TImageList large(QSize(32, 32));
    large.add(bar.style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    // Only the second sheet is opened for the picture, so only its list gets images and items.
    lists[1]->setLargeImages(&large);
    lists[1]->items().add("Guide", 0);
    lists[1]->items().add("Release Notes", 0);
    bar.resize(110, 320);
    bar.setActiveSheet(bar.sheet(1));
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    mouseMove(&bar, bar.currentLayout().tabs[2].center()); // hot: button look, navy caption
    EXPECT_FALSE(ui::testing::saveScreenshot(bar, "shortcut-bar").isEmpty());
}

} // namespace
} // namespace hgframe
