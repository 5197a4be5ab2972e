// The console widget under the offscreen platform: keys typed into it reach the key queue as the port expects
// them, it keeps Tab and the arrows, its pictures show the cells' colours, and deferred output is drawn once.
#include "admin/frame/ConsoleView.h"

#include "ui/Beep.h"
#include "ui/testing/Screenshot.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

// Drives the widget with Qt events and checks what comes out at the far end: bytes taken from the
// key queue, the focus, the number of repaints and the pixels of a grabbed picture. Tests that
// need focus or screen updates use a shown window holding the console and a line edit as a second
// place for the focus; the others create a view of their own. Drawing waits for the event loop, so
// a test has to process events before it looks at the result.
struct ShownConsole
{
    QWidget window;
    TConsoleView* view;
    QLineEdit* next;
    ShownConsole()
    {
        auto* layout = new QVBoxLayout(&window);
        view = new TConsoleView;
        next = new QLineEdit;
        // Adding the widgets to the window's layout makes them children of the window, which
        // deletes them; the two pointers are valid as long as it exists.
        layout->addWidget(view);
        layout->addWidget(next);
        window.resize(700, 420);
        window.show();
        view->setFocus();
        // A widget has the keyboard focus only within the active window, so the window is
        // activated here before the events are processed.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }
};

TEST(ConsoleView, KeysReachTheQueueAsThePortExpectsThem)
{
    ShownConsole shown;
    TConsole& console = shown.view->console();
    std::vector<std::string> ready;
    // Takes everything queued at each call, so one entry holds the bytes of one key press and no
    // case leaves keys behind for the next.
    console.OnKeyReady = [&](TConsole& sender, char, int count) { ready.push_back(sender.TakeKeys(size_t(count))); };

    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::string bytes;
    };
    // Arrows and Home become ESC O and a letter, three bytes in one entry. A typed character goes
    // in as its Windows-1252 byte, so U+20AC becomes 0x80. A key or character without such a byte
    // queues nothing and the hook is not called.
    const Case cases[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, "a", "a"},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "", "\b"},
        {"Tab stays in the console", Qt::Key_Tab, Qt::NoModifier, "\t", "\t"},
        {"Up", Qt::Key_Up, Qt::NoModifier, "", "\x1BOA"},
        {"Down", Qt::Key_Down, Qt::NoModifier, "", "\x1BOB"},
        {"Right", Qt::Key_Right, Qt::NoModifier, "", "\x1BOC"},
        {"Left", Qt::Key_Left, Qt::NoModifier, "", "\x1BOD"},
        {"Home", Qt::Key_Home, Qt::NoModifier, "", "\x1BOH"},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "", "\x7F"},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "", "\x03"},
        {"Latin-1 letter", Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)), "\xE9"},
        {"Windows-1252 euro", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)), "\x80"},
        {"a key without a byte", Qt::Key_F1, Qt::NoModifier, "", ""},
        {"a character beyond one byte", Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x4E2D)), ""},
    };
    for (const Case& c : cases) {
        ready.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        // sendEvent returns after the widget has handled the key, so the result can be read
        // without running the event loop.
        QApplication::sendEvent(shown.view, &press);
        const std::string got = ready.empty() ? "" : ready.front();
        EXPECT_EQ(got, c.bytes) << c.name;
        EXPECT_LE(ready.size(), 1u) << c.name;
    }
    // Tab and the arrows through the event path a user's keyboard takes: the focus stays on the console.
    QTest::keyClick(shown.view, Qt::Key_Tab);
    QTest::keyClick(shown.view, Qt::Key_Down);
    // If the Tab had been used to move the focus, the line edit would have it now.
    EXPECT_TRUE(shown.view->hasFocus());
    EXPECT_EQ(ready.back(), "\x1BOB");
}

TEST(ConsoleView, AMousePressGivesTheFocus)
{
    ShownConsole shown;
    shown.next->setFocus();
    QCoreApplication::processEvents();
    // In a scroll area the viewport receives the mouse, so the click goes there while the focus is
    // expected on the view itself.
    QTest::mouseClick(shown.view->viewport(), Qt::LeftButton);
    EXPECT_TRUE(shown.view->hasFocus());
}

TEST(ConsoleView, DeferredOutputIsDrawnOnceForManyWrites)
{
    ShownConsole shown;
    TColorConsole& console = shown.view->console();
    // Lets the first drawing happen before the count is taken, so that it is not mistaken for one
    // caused by the writes.
    QCoreApplication::processEvents();
    const int before = shown.view->repaintCount();
    for (int line = 0; line < 60; ++line)
        console.Write("line " + std::to_string(line) + "\r\n");
    EXPECT_EQ(shown.view->repaintCount(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.view->repaintCount(), before + 1);

    const uint64_t beeps = ui::beepCount();
    console.Write("\a");
    // The bell does not wait with the drawing: it is counted before any events are processed.
    EXPECT_EQ(ui::beepCount(), beeps + 1);
}

TEST(ConsoleView, ThePictureShowsTheCellsColoursAndTheControlsColourBeyond)
{
    TConsoleView view;
    view.resize(800, 200);
    TColorConsole& console = view.console();
    console.setCols(20);
    console.setRows(4);
    console.Color = 0x00FF00; // green beyond the grid
    TFixedFont font = console.Font();
    font.Color = 0xFFFFFF;
    // Colours have red in the lowest byte and blue in the third, so 0x0000FF is red here and
    // 0xFF0000 would be blue.
    font.BkColor = 0x0000FF; // red
    view.setConsoleFont(font);
    // Brings the cells already in the grid to the new font; otherwise the red background would
    // reach only the five cells written next.
    console.Recolour();
    console.Write("HELLO");
    QCoreApplication::processEvents();
    const QImage picture = view.viewport()->grab().toImage();
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(255, 0, 0));
    // Five pixels to the right of the 20 columns, and in the next check five below the 4 rows. The
    // view has to be larger than the grid for these points to exist.
    EXPECT_EQ(picture.pixelColor(20 * console.cellWidth() + 5, 1), QColor(0, 255, 0));
    EXPECT_EQ(picture.pixelColor(1, 4 * console.cellHeight() + 5), QColor(0, 255, 0));
    // Something light was drawn in the first cell: the "H".
    bool light = false;
    for (int x = 0; x < console.cellWidth(); ++x)
        for (int y = 0; y < console.cellHeight(); ++y)
            light = light || picture.pixelColor(x, y).green() > 128;
    EXPECT_TRUE(light);
}

TEST(ConsoleView, TheDefaultSizeAndFaceAndAProportionalFaceRefused)
{
    TConsoleView view;
    EXPECT_EQ(view.sizeHint(), QSize(160, 88));
    EXPECT_EQ(view.console().Font().Name, "Courier");
    // QFontInfo describes the font actually found, so a substitute for the named face has to be
    // fixed-pitch as well.
    EXPECT_TRUE(QFontInfo(TConsoleView::qtFont(view.console().Font())).fixedPitch());
    if (!QFontDatabase::hasFamily("DejaVu Sans"))
        GTEST_SKIP() << "no proportional face to try";
    TFixedFont font = view.console().Font();
    font.Name = "DejaVu Sans";
    EXPECT_THROW(view.setConsoleFont(font), EInvalidFont);
    EXPECT_EQ(view.console().Font().Name, "Courier");
}

TEST(ConsoleView, UpperHalfBytesShowAsWindows1252)
{
    // Windows-1252 puts printable characters into 0x80 to 0x9F, where Latin-1 has control codes.
    // From 0xA0 up, as with 0xE9, byte and Unicode number are the same.
    EXPECT_EQ(TConsoleView::shownChar(0x80), QChar(0x20AC));
    EXPECT_EQ(TConsoleView::shownChar(0x99), QChar(0x2122));
    EXPECT_EQ(TConsoleView::shownChar(0xE9), QChar(0xE9));
    EXPECT_EQ(TConsoleView::shownChar(0x41), QChar('A'));
    EXPECT_EQ(TConsoleView::consoleColor(TConsoleView::qtColor(0x00FFFF00)), 0x00FFFF00u);
    EXPECT_EQ(TConsoleView::qtColor(0x00FFFF00), QColor(0, 255, 255)); // aqua
}

} // namespace
