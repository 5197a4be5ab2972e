/*
 * Mirrors the program's cursor state in Qt's override-cursor stack and keeps the live forms in
 * order of registration. Registering is left to TForm, a friend; callers walk a copy of guarded
 * pointers.
 */
#include "ui/Screen.h"

#include "ui/Form.h"

#include <QGuiApplication>

#include <algorithm>

namespace ui {

namespace {

Qt::CursorShape shapeOf(Cursor cursor)
{
    switch (cursor) {
    case Cursor::HourGlass:
    case Cursor::SQLWait:
        return Qt::WaitCursor;
    case Cursor::AppStart:
        return Qt::BusyCursor;
    case Cursor::Default:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

Screen& Screen::instance()
{
    static Screen* instance = new Screen; // forms may still go after static destruction began
    return *instance;
}

void Screen::setCursor(Cursor cursor)
{
    m_cursor = cursor;
    if (!qGuiApp)
        return;
    // At most one stack entry is held: HourGlass pushes it, SQLWait then changes it, and Default
    // pops it once; a second Default does not pop an entry that others pushed.
    if (cursor == Cursor::Default) {
        if (m_overridden)
            QGuiApplication::restoreOverrideCursor();
        m_overridden = false;
    } else if (m_overridden) {
        QGuiApplication::changeOverrideCursor(shapeOf(cursor));
    } else {
        QGuiApplication::setOverrideCursor(shapeOf(cursor));
        m_overridden = true;
    }
}

std::vector<QPointer<TForm>> Screen::forms() const
{
    return {m_forms.begin(), m_forms.end()};
}

void Screen::addForm(TForm* form)
{
    m_forms.push_back(form);
}

void Screen::removeForm(TForm* form)
{
    std::erase(m_forms, form);
}

} // namespace ui
