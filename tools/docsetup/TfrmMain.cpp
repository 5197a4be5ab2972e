/*
 * Runs the top window of the disc menu, which leads to the two sub-menus, opens the disc's folder
 * or exits. A sub-menu click hides this window, shows the other one modally after a short wait and
 * brings this one back when that ends. The sub-menus are set after construction through
 * setSubMenus and are held by QPointer, so this class does not own them and sees null once one is
 * deleted.
 */
#include "tools/docsetup/TfrmMain.h"

namespace docsetup {

namespace {

// Positions in the list of mainButtons; the order of both must agree.
enum Button
{
    imgDocSetup,
    imgHGSetup,
    imgBrowse,
    imgExit
};

const std::vector<ButtonDefinition>& mainButtons()
{
    static const std::vector<ButtonDefinition> buttons{
        {QStringLiteral("imgDocSetup"), QStringLiteral("Install Arkelon on-line documentation."),
         QStringLiteral("Online Documentation")},
        {QStringLiteral("imgHGSetup"), QStringLiteral("Install Helmgate software."),
         QStringLiteral("Helmgate Software")},
        {QStringLiteral("imgBrowse"), QStringLiteral("Browse the Quorvane Documents CD."),
         QStringLiteral("Browse this CD")},
        {QStringLiteral("imgExit"), QStringLiteral("Exit this setup program."), QStringLiteral("Exit")},
    };
    return buttons;
}

} // namespace

TfrmMain::TfrmMain(const DiscServices& services)
    : TDiscMenu(services, QStringLiteral("Quorvane Documents"), QColor(40, 90, 160), mainButtons())
{
    setObjectName(QStringLiteral("frmMain"));
    setAllButtonsLook(0);
}

void TfrmMain::setSubMenus(TDiscMenu* frmDocs, TDiscMenu* frmHG)
{
    m_frmDocs = frmDocs;
    m_frmHG = frmHG;
}

void TfrmMain::buttonClick(int position)
{
    switch (position) {
    case -1: // the hidden imgEmpty acts as imgDocSetup
    case imgDocSetup:
        runSubMenu(m_frmDocs);
        break;
    case imgHGSetup:
        runSubMenu(m_frmHG);
        break;
    case imgBrowse:
        imgBrowseClick();
        break;
    case imgExit:
        imgExitClick();
        break;
    default:
        break;
    }
}

void TfrmMain::runSubMenu(TDiscMenu* subMenu)
{
    // Tested before hide(), so a click without a sub-menu leaves the main menu visible.
    if (!subMenu)
        return;
    hide();
    // A guarded pointer, because the sub-menu may be deleted during the wait before the callback
    // runs.
    QPointer<TDiscMenu> target(subMenu);
    after(SubMenuWaitMs, [this, target] {
        if (!target)
            return;
        // This window may be gone by the time ShowModal returns, so `self` is checked before a
        // member is used again.
        QPointer<TfrmMain> self(this);
        target->ShowModal();
        if (self)
            after(SubMenuWaitMs, [this] { show(); });
    });
}

void TfrmMain::imgBrowseClick()
{
    // The disc's root folder; a disc mounted at "/" has the empty root, which names "/".
    const std::string folder = m_services.discRoot.empty() ? std::string("/") : m_services.discRoot;
    if (m_services.start)
        m_services.start("xdg-open", {folder}, folder);
    close();
}

void TfrmMain::imgExitClick()
{
    // The window closes after 500 ms rather than within the click; browsing closes it at once.
    after(ExitWaitMs, [this] { close(); });
}

} // namespace docsetup
