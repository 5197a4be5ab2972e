// The screen object of the process: the screen cursor as a readable state (the plug-ins tell "a request is
// outstanding" by the cursor they set) and the ordered list of live forms (replies are routed by searching it).
// One for the whole process, shared by the shell and every plug-in.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"

#include <QPointer>

#include <cstdint>
#include <vector>

namespace ui {

class TForm;

//! The screen cursors the programs set and test; the numbers are the form library's, so that a saved cursor
//! can be kept as a 16-bit number.
enum class Cursor : int16_t
{
    Default = 0,
    HourGlass = -11,
    SQLWait = -17,
    AppStart = -19,
};

class HG_UI_EXPORT Screen
{
public:
    //! The process's screen object.
    static Screen& instance();

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    Cursor cursor() const { return m_cursor; }
    //! Sets the state and the cursor shape shown over every window of the application.
    void setCursor(Cursor cursor);

    //! The live forms in the order they were created. A copy: forms may close while the caller walks it, and an
    //! entry of a form that has gone meanwhile reads as null.
    std::vector<QPointer<TForm>> forms() const;
    size_t formCount() const { return m_forms.size(); }

private:
    friend class TForm;

    Screen() = default;
    void addForm(TForm* form);
    void removeForm(TForm* form);

    Cursor m_cursor = Cursor::Default;
    bool m_overridden = false; // we hold one entry of Qt's override-cursor stack
    std::vector<TForm*> m_forms;
};

} // namespace ui
