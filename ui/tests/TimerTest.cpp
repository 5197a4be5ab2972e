/*
 * Checks that the timer runs only while it is enabled and has an interval above zero, whichever of
 * the two is set last. The waits process events, without which no timeout would arrive.
 */
#include "ui/Timer.h"

#include "ui/Handlers.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(Timer, IntervalZeroNeverFiresAndAnIntervalStartsIt)
{
    QObject owner;
    ui::TTimer timer(&owner);
    int fired = 0;
    ui::connect(&timer, &ui::TTimer::fired, &owner, [&] { ++fired; });

    timer.setInterval(0);
    timer.setEnabled(true);
    EXPECT_FALSE(timer.running());
    QTest::qWait(50);
    EXPECT_EQ(fired, 0);

    timer.setInterval(5);
    // Two firings show that the timer repeats.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 2; }, 5000));

    timer.setInterval(0); // armed with 0 while enabled: stopped again
    EXPECT_TRUE(timer.enabled());
    // Taken after the stop, so earlier firings do not count.
    const int before = fired;
    QTest::qWait(50);
    EXPECT_EQ(fired, before);
}

TEST(Timer, DisabledTimerDoesNotFire)
{
    ui::TTimer timer;
    int fired = 0;
    QObject::connect(&timer, &ui::TTimer::fired, [&] { ++fired; });
    timer.setEnabled(false);
    timer.setInterval(1);
    EXPECT_FALSE(timer.running());
    QTest::qWait(30);
    EXPECT_EQ(fired, 0);
    timer.setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, 5000));
}
