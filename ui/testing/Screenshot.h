// Pictures of windows from GUI tests, for a person to look at: saved as PNG into the test's output folder
// ($HELMGATE_TEST_OUTPUT, set by helmgate_add_gui_test; else "test-output" in the working folder).
#pragma once

#include <QString>

class QWidget;

namespace ui::testing {

//! The test's output folder, made when missing; empty when it cannot be made.
QString outputFolder();

//! Renders the widget (also when it is not shown) and saves it as "<name>.png". The path, empty on failure.
QString saveScreenshot(QWidget& widget, const QString& name);

} // namespace ui::testing
