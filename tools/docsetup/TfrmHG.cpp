/*
 * Runs the software window, where each button except the last starts one setup program of the
 * disc. Unlike a switch over handlers, buttonClick uses the button's position as an index into
 * SetupPrograms, so a program is described by its table row alone. The window stays open after a
 * start, and several components can be installed in turn.
 */
#include "tools/docsetup/TfrmHG.h"

#include "ui/DialogService.h"

#include <array>

namespace docsetup {

namespace {

// One row per setup button: what to start, and the text shown when startDiscProgram returns false.
struct SetupProgram
{
    const char* path; //!< relative to the disc root
    const char* missing;
};

// Row n belongs to button n of hgButtons, so both lists must change together.
const std::array<SetupProgram, 4> SetupPrograms{{
    {"HGServer/setup", "The setup file for HG Server could not be found."},
    {"HGAdmin/setup", "The setup file for HG Admin could not be found."},
    {"ArkelonAdmin/setup", "The setup file for Arkelon/Admin could not be found."},
    {"ArkelonEO/setup", "The setup file for Arkelon/EO could not be found."},
}};

// The position right after the last table row; a fifth program would move it to 5.
constexpr int imgExit = 4;

const std::vector<ButtonDefinition>& hgButtons()
{
    static const std::vector<ButtonDefinition> buttons{
        {QStringLiteral("imgHGServer"), QStringLiteral("Install Helmgate Server."), QStringLiteral("Helmgate Server")},
        {QStringLiteral("imgHGAdmin"), QStringLiteral("Install Helmgate Admin."), QStringLiteral("Helmgate Admin")},
        {QStringLiteral("imgARKAdmin"), QStringLiteral("Install Arkelon/Admin"), QStringLiteral("Arkelon/Admin")},
        {QStringLiteral("imgARKEO"), QStringLiteral("Install Arkelon/Efficiency Observer."),
         QStringLiteral("Arkelon/EO")},
        {QStringLiteral("imgExit"), QStringLiteral("Exit Helmgate installation."), QStringLiteral("Back")},
    };
    return buttons;
}

} // namespace

TfrmHG::TfrmHG(const DiscServices& services)
    : TDiscMenu(services, QStringLiteral("Helmgate Installation"), QColor(30, 120, 90), hgButtons())
{
    setObjectName(QStringLiteral("frmHG"));
    setAllButtonsLook(0);
}

void TfrmHG::buttonClick(int position)
{
    // Must come before the lookup, as position 4 has no row and at() would throw
    // std::out_of_range.
    if (position == imgExit) {
        close();
        return;
    }
    // The hidden imgEmpty acts as the server's setup.
    const SetupProgram& setup = SetupPrograms.at(position < 0 ? 0 : static_cast<size_t>(position));
    if (!m_services.startDiscProgram(m_services.discPath(setup.path)))
        ui::messageBox(ui::MessageKind::Error, QString::fromUtf8(setup.missing));
}

} // namespace docsetup
