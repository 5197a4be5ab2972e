/*
 * Lets a program ask for a colour or a font through one replaceable function each. chooseColor and
 * chooseFont call the installed chooser if there is one and otherwise run Qt's dialog. The
 * installed choosers are shared by the whole process, so a replacement stays in force until the
 * next set call.
 */
#include "ui/ColorFontChooser.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QPointer>

namespace ui {

namespace {

ColorChooser& installedColorChooser()
{
    // Created empty on first use; an empty function tests false, which selects Qt's dialog.
    static ColorChooser s_chooser;
    return s_chooser;
}

FontChooser& installedFontChooser()
{
    static FontChooser s_chooser;
    return s_chooser;
}

// Both dialogs on the heap and watched: the parent may go while one runs, and takes the dialog with it.
std::optional<QColor> qtColorChooser(QWidget* parent, const ColorRequest& request)
{
    const QPointer<QColorDialog> dialog = new QColorDialog(request.initial, parent);
    if (!request.title.isEmpty())
        dialog->setWindowTitle(request.title);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Must come before selectedColor, as the pointer is null if the parent was destroyed during
    // exec.
    if (!dialog)
        return std::nullopt;
    const QColor chosen = dialog->selectedColor();
    delete dialog.data();
    if (!accepted || !chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<QFont> qtFontChooser(QWidget* parent, const FontRequest& request)
{
    const QPointer<QFontDialog> dialog = new QFontDialog(request.initial, parent);
    if (!request.title.isEmpty())
        dialog->setWindowTitle(request.title);
    // Qt's dialog always shows its effects box; a request without effects takes the face and size only.
    dialog->setOption(QFontDialog::MonospacedFonts, request.fixedPitchOnly);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return std::nullopt;
    // Read before the delete, since the dialog holds the selection.
    QFont chosen = dialog->selectedFont();
    delete dialog.data();
    if (!accepted)
        return std::nullopt;
    // If the initial font is underlined and the user ticks strike-out instead, the result is still
    // underlined and not struck out.
    if (!request.effects) {
        chosen.setUnderline(request.initial.underline());
        chosen.setStrikeOut(request.initial.strikeOut());
    }
    return chosen;
}

} // namespace

ColorChooser setColorChooser(ColorChooser chooser)
{
    // The old chooser is moved out before the slot is overwritten, so the caller can hand it back
    // later to restore it.
    ColorChooser previous = std::move(installedColorChooser());
    installedColorChooser() = std::move(chooser);
    return previous;
}

FontChooser setFontChooser(FontChooser chooser)
{
    FontChooser previous = std::move(installedFontChooser());
    installedFontChooser() = std::move(chooser);
    return previous;
}

std::optional<QColor> chooseColor(QWidget* parent, const ColorRequest& request)
{
    if (const ColorChooser& chooser = installedColorChooser())
        return chooser(parent, request);
    return qtColorChooser(parent, request);
}

std::optional<QFont> chooseFont(QWidget* parent, const FontRequest& request)
{
    // The installed chooser gets the request unchanged, so applying fixedPitchOnly and effects is
    // up to it.
    if (const FontChooser& chooser = installedFontChooser())
        return chooser(parent, request);
    return qtFontChooser(parent, request);
}

} // namespace ui
