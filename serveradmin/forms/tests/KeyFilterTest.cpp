// The key filters of the boxes: letters and digits outside a box's set or over its typing limit are dropped;
// Backspace, Home, Insert, Delete and the navigation keys always pass; a paste is left to the checks at Apply.
#include "serveradmin/forms/KeyFilter.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace hgadmin;

namespace {

struct KeyCase
{
    const char* name;
    const char* start;
    int cursor;
    Qt::Key key;
    char character; // 0: a key without text
    const char* expected;
    int expectedCursor;
};

TEST(KeyFilter, DigitBoxKeys)
{
    const KeyCase cases[] = {
        {"digit typed", "12", 2, Qt::Key_3, '3', "123", 3},
        {"letter dropped", "12", 2, Qt::Key_A, 'a', "12", 2},
        {"capital letter dropped", "12", 2, Qt::Key_A, 'A', "12", 2},
        {"digit over the limit dropped", "1234", 4, Qt::Key_5, '5', "1234", 4},
        {"Backspace at the limit", "1234", 4, Qt::Key_Backspace, 0, "123", 3},
        {"Delete", "1234", 0, Qt::Key_Delete, 0, "234", 0},
        {"Home", "1234", 4, Qt::Key_Home, 0, "1234", 0},
        {"End", "1234", 0, Qt::Key_End, 0, "1234", 4},
        {"Left", "12", 2, Qt::Key_Left, 0, "12", 1},
        {"Right", "12", 0, Qt::Key_Right, 0, "12", 1},
        {"Insert", "12", 1, Qt::Key_Insert, 0, "12", 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit box;
        filterKeys(&box, QStringLiteral("0123456789"), 4);
        box.setText(QString::fromLatin1(c.start));
        box.setCursorPosition(c.cursor);
        if (c.character)
            QTest::keyClick(&box, c.character);
        else
            QTest::keyClick(&box, c.key);
        EXPECT_EQ(box.text(), QString::fromLatin1(c.expected));
        EXPECT_EQ(box.cursorPosition(), c.expectedCursor);
    }
}

TEST(KeyFilter, NameBoxTakesItsLettersAndDigitsAndAnOpenBoxEveryPrintable)
{
    QLineEdit name;
    filterKeys(&name, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"), 6);
    QTest::keyClicks(&name, QStringLiteral("Qn-1 x9z!w"));
    EXPECT_EQ(name.text(), "Qn1x9z"); // the others are outside the set, the last over the limit

    QLineEdit open;
    filterKeys(&open, {}, 0);
    QTest::keyClicks(&open, QStringLiteral("a b/\\!"));
    EXPECT_EQ(open.text(), "a b/\\!");
}

TEST(KeyFilter, APasteIsNotFiltered)
{
    QLineEdit box;
    filterKeys(&box, QStringLiteral("0123456789"), 4);
    QApplication::clipboard()->setText(QStringLiteral("80a0x"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "80a0x"); // the check at Apply refuses it
}

} // namespace
