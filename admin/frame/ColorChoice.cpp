/*
 * Shows the colour dialog for a console colour and converts the answer back, provided the owner
 * outlived it.
 */
#include "admin/frame/ColorChoice.h"

#include "admin/frame/ConsoleView.h"
#include "admin/frame/ModalScope.h"

#include "ui/ColorFontChooser.h"

#include <QPointer>

namespace arkadmin {

std::optional<uint32_t> chooseConsoleColor(QWidget* owner, uint32_t initial)
{
    const QPointer<QWidget> alive(owner);
    std::optional<QColor> chosen;
    {
        // This block ends the modal state before the result is judged.
        const ModalScope modal;
        chosen = ui::chooseColor(owner, ui::ColorRequest{TConsoleView::qtColor(initial), {}});
    }
    if (!alive || !chosen)
        return std::nullopt;
    return TConsoleView::consoleColor(*chosen);
}

} // namespace arkadmin
