// A page of the configuration window's notebook: its header and text above its controls.
#pragma once

#include <QString>

class QStackedWidget;
class QWidget;

namespace hgadmin {

//! Adds the page, named for showPage, with a vertical layout holding the header and (when not empty) the text.
QWidget* makePage(QStackedWidget* book, const char* name, const QString& header, const QString& text);

} // namespace hgadmin
