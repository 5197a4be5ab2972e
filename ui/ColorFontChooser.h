// The colour and font choosers of every program's dialogs. In the programs they are Qt's colour and font
// dialogs; a test puts a chooser of its own in their place, so that a "Font" or "Window Color" button runs
// without a person. Each returns std::nullopt when the user cancels.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ui {

struct ColorRequest
{
    QColor initial; //!< the colour the dialog starts at
    QString title;  //!< empty: the dialog's own
};

struct FontRequest
{
    QFont initial;
    bool fixedPitchOnly = false; //!< offer monospaced faces only
    bool effects = true;         //!< offer underline and strike-out
    QString title;
};

using ColorChooser = std::function<std::optional<QColor>(QWidget* parent, const ColorRequest& request)>;
using FontChooser = std::function<std::optional<QFont>(QWidget* parent, const FontRequest& request)>;

//! Routes the colour chooser to `chooser` (empty: Qt's dialog again) and returns the one routed to before.
HG_UI_EXPORT ColorChooser setColorChooser(ColorChooser chooser);
HG_UI_EXPORT FontChooser setFontChooser(FontChooser chooser);

HG_UI_EXPORT std::optional<QColor> chooseColor(QWidget* parent, const ColorRequest& request);
HG_UI_EXPORT std::optional<QFont> chooseFont(QWidget* parent, const FontRequest& request);

} // namespace ui
