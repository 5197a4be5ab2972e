/*
 * Exercises the shortcut list inside a real bar, and the stored form of its items. Simulated
 * presses, moves and releases go to a list, which tracks the hot item, decides whether a drag
 * starts, marks a drop index and moves the item on release; the tests then compare captions and
 * the recorded reorder calls. A drag can pass to another sheet's list through that sheet's tab,
 * with the source list still receiving the mouse. The item collection is also tested without a
 * window, for reading, writing and grouped updates.
 */
#include "shell/ShortcutList.h"
#include "shell/ShortcutBar.h"
#include "shell/ShortcutButton.h"

#include "shell/tests/MouseEvents.h"

#include "ui/testing/Screenshot.h"

#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace hgframe {
namespace {

using test::mouseMove;
using test::mousePress;
using test::mouseRelease;

// The captions in list order, so that one comparison checks both which items are there and their
// sequence.
std::vector<QString> captions(const TShortcutList& list)
{
    std::vector<QString> result;
    for (int i = 0; i < list.items().count(); ++i)
        result.push_back(list.items().item(i)->caption());
    return result;
}

// A point in the list's own coordinates that certainly hits the item. Ask again after a scroll, a
// resize or a move, since the layout changes the rectangle.
QPoint imageCenter(const TShortcutList& list, int index)
{
    return list.items().item(index)->imageRect.center();
}

// A bar with two sheets, a list with items on each; reordering allowed.
struct Lists
{
    Lists() : images(QSize(32, 32))
    {
        bar.setOptions(TShortcutOption::soFlatTabs | TShortcutOption::soButtonTabs);
        bar.setTabHeight(20);
        images.add(bar.style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
        for (int i = 0; i < 2; ++i) {
            TShortcutSheet* sheet = bar.addSheet(i == 0 ? "Modules" : "Programs");
            auto* list = new TShortcutList(sheet);
            list->setLargeImages(&images);
            sheets.push_back(sheet);
            lists.push_back(list);
        }
        for (const char* caption : {"Alpha", "Beta", "Gamma"})
            lists[0]->items().add(caption, 0);
        // One handler serves both lists and records the list together with the item, so a test can
        // tell which list reported the move. It reads the object name when it runs, so the names
        // may be set afterwards.
        lists[0]->OnReorder = [this](TShortcutList* sender, TShortcutItem* item) {
            reordered.push_back(sender->objectName() + ":" + item->caption());
        };
        lists[1]->OnReorder = lists[0]->OnReorder;
        lists[0]->setObjectName("first");
        lists[1]->setObjectName("second");
        bar.resize(100, 400);
        bar.setActiveSheet(sheets[0]);
        bar.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }

    //! Presses on an item of the first list and drags it far enough to start.
    void startDrag(int index)
    {
        TShortcutList* list = lists[0];
        const QPoint start = imageCenter(*list, index);
        mouseMove(list, start);
        mousePress(list, start);
        // A press alone starts nothing: the mouse must first travel a little, and 6 pixels are
        // enough. The last argument says that the button is held during the move.
        mouseMove(list, start + QPoint(0, 6), true);
    }

    // Declared before the bar and so destroyed after it, because the lists are given this object's
    // address.
    TImageList images;
    TShortcutBar bar;
    std::vector<TShortcutSheet*> sheets;
    std::vector<TShortcutList*> lists;
    std::vector<QString> reordered;
};

TEST(ShortcutList, SitsFiveInsideItsSheetUnlessItemsAreButtons)
{
    Lists fixture;
    EXPECT_EQ(fixture.lists[0]->geometry(), fixture.sheets[0]->rect().adjusted(5, 5, -5, -5));
    // Adding the flag must move the list at once, without a resize. The other flags are kept so
    // that nothing else in the layout changes.
    fixture.bar.setOptions(fixture.bar.options() | TShortcutOption::soButtonItems);
    EXPECT_EQ(fixture.lists[0]->geometry(), fixture.sheets[0]->rect());
}

TEST(ShortcutList, LargeItemsStackCentredWithTheirSpacing)
{
    Lists fixture;
    const TShortcutList& list = *fixture.lists[0];
    // These references stay valid when the style changes, since the items are laid out again in
    // place. The second half of the test reads new positions through them.
    const TShortcutItem& first = *list.items().item(0);
    const TShortcutItem& second = *list.items().item(1);
    EXPECT_EQ(first.top, 6); // half the spacing of 12
    // Half the image width of 32 is taken from the middle of the list, which centres the image.
    // The caption follows 4 pixels below it.
    EXPECT_EQ(first.left, list.width() / 2 - 16);
    EXPECT_EQ(first.captionRect.top(), first.top + 32 + 4);
    EXPECT_EQ(second.top, first.top + first.height + 12);

    // In this style the image stands at the left with the caption beside it: 2 for the margin, 16
    // for the image and a gap of 4 put the caption at 22. The top is again half the spacing, now
    // 3.
    fixture.lists[0]->setStyle(TShortcutStyle::ssSmallImages); // no small image list: 16 pixels, spacing 6
    EXPECT_EQ(first.top, 3);
    EXPECT_EQ(first.left, 2);
    EXPECT_EQ(first.imageRect.size(), QSize(16, 16));
    EXPECT_EQ(first.captionRect.left(), 2 + 16 + 4);
}

TEST(ShortcutList, ClickRunsOnClickWithTheClickedItemAsCurrent)
{
    Lists fixture;
    TShortcutList* list = fixture.lists[0];
    QString clicked;
    // The handler gets only the list, so the clicked item must already be the current one when it
    // runs.
    list->OnClick = [&clicked](TShortcutList* sender) { clicked = sender->currentItem()->caption(); };
    const QPoint beta = imageCenter(*list, 1);
    mouseMove(list, beta);
    EXPECT_EQ(list->hotItem(), list->items().item(1));
    EXPECT_EQ(list->hotState(), HotState::Raised);
    mousePress(list, beta);
    EXPECT_EQ(list->hotState(), HotState::Pressed);
    mouseRelease(list, beta);
    EXPECT_EQ(clicked, "Beta");
    // The mouse is still over the item after the release, so it goes back to raised and not to
    // plain.
    EXPECT_EQ(list->hotState(), HotState::Raised);

    // Releasing elsewhere is no click.
    clicked.clear();
    mousePress(list, beta);
    // The press was on Beta and the release is on Gamma; neither of them may count as clicked.
    mouseMove(list, imageCenter(*list, 2), true);
    mouseRelease(list, imageCenter(*list, 2));
    EXPECT_TRUE(clicked.isEmpty());
}

TEST(ShortcutList, DisabledItemIsNeverHotAndCannotBeClicked)
{
    Lists fixture;
    TShortcutList* list = fixture.lists[0];
    // The flag is a plain field and setting it notifies nobody, so the list has to look at it when
    // the mouse arrives.
    list->items().item(1)->Enabled = false;
    int clicks = 0;
    list->OnClick = [&clicks](TShortcutList*) { ++clicks; };
    const QPoint beta = imageCenter(*list, 1);
    mouseMove(list, beta);
    EXPECT_EQ(list->hotItem(), nullptr);
    mousePress(list, beta);
    mouseRelease(list, beta);
    EXPECT_EQ(clicks, 0);
}

TEST(ShortcutList, DragMovesAnItemToTheFrontOrTheEnd)
{
    Lists fixture;
    TShortcutList* list = fixture.lists[0];
    fixture.startDrag(2);
    ASSERT_TRUE(list->dragging());
    // The first item starts at 6, so this point is at 3, in the gap before it.
    const QPoint aboveFirst(list->width() / 2, list->items().item(0)->top - 3);
    mouseMove(list, aboveFirst, true);
    EXPECT_EQ(list->markedDropIndex(), 0);
    mouseRelease(list, aboveFirst);
    EXPECT_FALSE(list->dragging());
    EXPECT_EQ(captions(*list), (std::vector<QString>{"Gamma", "Alpha", "Beta"}));
    EXPECT_EQ(fixture.reordered, std::vector<QString>{"first:Gamma"});

    fixture.startDrag(0);
    const TShortcutItem& last = *list->items().item(2);
    const QPoint belowLast(list->width() / 2, last.top + last.height + 4);
    mouseMove(list, belowLast, true);
    // The mark is an insertion position and not an item index. With three items it runs from 0 to
    // 3, where 3 means after the last.
    EXPECT_EQ(list->markedDropIndex(), 3);
    mouseRelease(list, belowLast);
    // Position 3 was counted with Gamma still at the front. Once it is taken out, it lands at
    // index 2, which restores the original order.
    EXPECT_EQ(captions(*list), (std::vector<QString>{"Alpha", "Beta", "Gamma"}));
}

TEST(ShortcutList, DropOnAnItemsBodyDoesNothing)
{
    Lists fixture;
    TShortcutList* list = fixture.lists[0];
    fixture.startDrag(0);
    // Only the gaps between items accept a drop. Over an item's body the mark is -1, and releasing
    // there must neither move anything nor call OnReorder.
    mouseMove(list, imageCenter(*list, 1), true);
    EXPECT_EQ(list->markedDropIndex(), -1);
    mouseRelease(list, imageCenter(*list, 1));
    EXPECT_EQ(captions(*list), (std::vector<QString>{"Alpha", "Beta", "Gamma"}));
    EXPECT_TRUE(fixture.reordered.empty());
}

TEST(ShortcutList, DragIntoTheListOfAnotherSheetThroughItsTab)
{
    Lists fixture;
    TShortcutList* source = fixture.lists[0];
    TShortcutList* target = fixture.lists[1];
    fixture.startDrag(1);
    // Hovering over the other sheet's tab for 200 ms opens it.
    const QPoint tab = fixture.bar.currentLayout().tabs[1].center();
    // The list that got the press keeps receiving the mouse, as Qt does with a held button.
    // Positions on the bar or the other list must therefore be converted to the source's
    // coordinates, through global ones.
    mouseMove(source, source->mapFromGlobal(fixture.bar.mapToGlobal(tab)), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.bar.activeSheet() == fixture.sheets[1]; }, 5000));
    ASSERT_TRUE(source->dragging()); // the source's sheet is hidden, the drag goes on

    const QPoint top = source->mapFromGlobal(target->mapToGlobal(QPoint(target->width() / 2, 4)));
    mouseMove(source, top, true);
    // The target has no items yet, so the only possible position is 0.
    EXPECT_EQ(target->markedDropIndex(), 0);
    mouseRelease(source, top);
    EXPECT_EQ(captions(*target), std::vector<QString>{"Beta"});
    EXPECT_EQ(captions(*source), (std::vector<QString>{"Alpha", "Gamma"}));
    // The receiving list reports the move, and it is reported once; the source list stays silent.
    EXPECT_EQ(fixture.reordered, std::vector<QString>{"second:Beta"});
}

TEST(ShortcutList, ReorderingThatIsNotAllowedNeverStartsADrag)
{
    Lists fixture;
    TShortcutList* list = fixture.lists[0];
    list->setAllowReorder(false);
    fixture.startDrag(0);
    // A long way with the button held, to show that distance does not matter when reordering is
    // off.
    mouseMove(list, QPoint(list->width() / 2, 200), true);
    EXPECT_FALSE(list->dragging());
    // Ends the first press, so that the second half starts from a fresh one.
    mouseRelease(list, QPoint(list->width() / 2, 200));

    list->setAllowReorder(true);
    // Here reordering is on in general, but the handler turns down this item at the moment the
    // drag would begin.
    list->OnReordering = [](TShortcutList*, TShortcutItem*, bool& allow) { allow = false; };
    fixture.startDrag(0);
    EXPECT_FALSE(list->dragging());
    mouseRelease(list, imageCenter(*list, 0));
    EXPECT_EQ(captions(*list), (std::vector<QString>{"Alpha", "Beta", "Gamma"}));
}

TEST(ShortcutList, AcceptItemMayRefuseTheDrop)
{
    Lists fixture;
    TShortcutList* list = fixture.lists[0];
    list->OnAcceptItem = [](TShortcutList*, TShortcutItem*, bool& accept) { accept = false; };
    fixture.startDrag(2);
    const QPoint aboveFirst(list->width() / 2, 2);
    mouseMove(list, aboveFirst, true);
    // The drag itself may start. The refusal already shows while moving, as there is no mark, and
    // so the release has nowhere to put the item.
    EXPECT_EQ(list->markedDropIndex(), -1);
    mouseRelease(list, aboveFirst);
    EXPECT_EQ(captions(*list), (std::vector<QString>{"Alpha", "Beta", "Gamma"}));
}

TEST(ShortcutList, ScrollButtonsMoveByOneItem)
{
    Lists fixture;
    TShortcutList* list = fixture.lists[0];
    for (int i = 0; i < 6; ++i)
        list->items().add(QString("More %1").arg(i), 0);
    // Nine items no longer fit in 160 pixels, so the down button must appear.
    fixture.bar.resize(100, 160);
    ASSERT_TRUE(list->downButton()->isVisible());
    EXPECT_FALSE(list->upButton()->isVisible());
    const int firstHeight = list->items().item(0)->height;
    list->scrollDown();
    // One step is the height of the item that leaves plus the spacing of 12. The second item then
    // stands exactly where the first one did, at 6.
    EXPECT_EQ(list->scrollOffset(), -(firstHeight + 12));
    EXPECT_EQ(list->items().item(1)->top, 6);
    EXPECT_TRUE(list->upButton()->isVisible());
    list->scrollUp();
    EXPECT_EQ(list->scrollOffset(), 0);
    EXPECT_FALSE(list->upButton()->isVisible());
}

TEST(ShortcutItems, StoredFormsOfEachVersion)
{
    TShortcutItems items;
    items.add("Alpha", 3)->Tag = 7;
    TShortcutItem* beta = items.add("Beta", 1);
    // 300 does not fit in one byte, so this value checks that larger numbers survive being written
    // and read. The disabled flag is checked because true is what the older forms yield.
    beta->Tag = 300;
    beta->Enabled = false;
    const QByteArray stored = writeItems(items);
    TShortcutItems read;
    ASSERT_TRUE(readItems(read, stored));
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.item(1)->caption(), "Beta");
    EXPECT_EQ(read.item(1)->imageIndex(), 1);
    EXPECT_EQ(read.item(1)->Tag, 300);
    EXPECT_FALSE(read.item(1)->Enabled);
    // An empty collection is stored as no bytes at all, not as a list with a count of zero.
    EXPECT_TRUE(writeItems(TShortcutItems()).isEmpty());

    // Older forms, written by hand: list, version, count, then the fields of that version, list end.
    const auto text = [](const char* value) { return QByteArray(1, char(6)) + char(strlen(value)) + value; };
    // A marker and a single byte, which is enough for the small values used here; a value above
    // 127 would need another form.
    const auto number = [](int value) { return QByteArray(1, char(2)) + char(value); };
    // This version has caption, image index and Tag but no enabled flag, so the item must come out
    // enabled. Reading also replaces what the collection held before.
    const QByteArray v113 = QByteArray(1, char(1)) + text("1.13") + number(1) + text("Old") + number(2) + number(9) +
                            QByteArray(1, char(0));
    ASSERT_TRUE(readItems(read, v113));
    EXPECT_EQ(read.item(0)->caption(), "Old");
    EXPECT_EQ(read.item(0)->Tag, 9);
    EXPECT_TRUE(read.item(0)->Enabled);
    // The oldest form has no Tag either, which then reads as 0.
    const QByteArray older =
        QByteArray(1, char(1)) + text("1.0") + number(1) + text("Oldest") + number(4) + QByteArray(1, char(0));
    ASSERT_TRUE(readItems(read, older));
    EXPECT_EQ(read.item(0)->caption(), "Oldest");
    EXPECT_EQ(read.item(0)->imageIndex(), 4);
    EXPECT_EQ(read.item(0)->Tag, 0);

    // A cut or lying stored form changes nothing.
    EXPECT_FALSE(readItems(read, stored.left(stored.size() - 3)));
    // The count promises 100 items and none follow. Both failed reads must leave the collection as
    // the last good one made it, which the caption check confirms.
    EXPECT_FALSE(readItems(read, QByteArray(1, char(1)) + text("1.7") + number(100) + QByteArray(1, char(0))));
    EXPECT_EQ(read.item(0)->caption(), "Oldest");
}

TEST(ShortcutItems, UpdateBracketsLayOutOnce)
{
    int changes = 0;
    TShortcutItems items([&changes] { ++changes; });
    items.beginUpdate();
    // The brackets nest: the inner endUpdate leaves one open and reports nothing, and the outer
    // one reports both additions as a single change.
    items.beginUpdate();
    items.add("A");
    items.add("B");
    items.endUpdate();
    EXPECT_EQ(changes, 0);
    items.endUpdate();
    EXPECT_EQ(changes, 1);
    // An index beyond the end gives null and does not throw, so callers have to check.
    EXPECT_EQ(items.item(5), nullptr);
    EXPECT_EQ(items.indexOf(items.item(1)), 1);
}

TEST(ShortcutList, Screenshot)
{
    Lists fixture;
    TShortcutList* list = fixture.lists[0];
    mouseMove(list, imageCenter(*list, 1)); // raised frame around Beta
    fixture.startDrag(2);
    mouseMove(list, QPoint(list->width() / 2, list->items().item(1)->top - 4), true); // drop mark above Beta
    EXPECT_FALSE(ui::testing::saveScreenshot(fixture.bar, "shortcut-list").isEmpty());
    // Escape gives up the drag without a release, so no item moves and the list is not left
    // dragging when the fixture is destroyed.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(list, &escape);
    EXPECT_FALSE(list->dragging());
}

} // namespace
} // namespace hgframe
