/*
 * Checks the one Screen object that the whole process shares, first its list of live forms and
 * then its cursor. Forms enter the list when constructed and leave it when destroyed, with the
 * order of the others kept. The cursor tests compare the stored state with what Qt really shows.
 */
#include "ui/Screen.h"

#include "ui/Form.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

TEST(Screen, ListsLiveFormsInTheOrderOfCreation)
{
    // Other forms may already be alive, so positions are counted from here.
    const size_t before = ui::Screen::instance().formCount();
    auto first = std::make_unique<ui::TForm>();
    auto second = std::make_unique<ui::TForm>(nullptr, ui::FormKind::Child);
    auto third = std::make_unique<ui::TForm>();

    auto forms = ui::Screen::instance().forms();
    ASSERT_EQ(forms.size(), before + 3);
    EXPECT_EQ(forms[before], first.get());
    EXPECT_EQ(forms[before + 1], second.get());
    EXPECT_EQ(forms[before + 2], third.get());

    second.reset();
    EXPECT_TRUE(forms[before + 1].isNull()); // the copy a caller walks sees the form go
    forms = ui::Screen::instance().forms();
    ASSERT_EQ(forms.size(), before + 2);
    EXPECT_EQ(forms[before + 1], third.get());
}

TEST(Screen, CursorStateIsReadableAndShown)
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::HourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    ui::Screen::instance().setCursor(ui::Cursor::AppStart);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_EQ(static_cast<int16_t>(ui::Screen::instance().cursor()), -19);

    ui::Screen::instance().setCursor(ui::Cursor::Default);
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    // One Default clears the override after two settings, so the second had replaced the first
    // instead of stacking on it.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
