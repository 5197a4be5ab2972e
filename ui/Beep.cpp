/*
 * Counts each beep before sounding it, in one unlocked process-wide counter.
 */
#include "ui/Beep.h"

#include <QApplication>

namespace ui {

namespace {

uint64_t s_beeps = 0;

} // namespace

void beep()
{
    ++s_beeps;
    QApplication::beep();
}

uint64_t beepCount()
{
    return s_beeps;
}

} // namespace ui
