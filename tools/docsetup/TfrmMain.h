// The disc menu's main window: install the documentation or the software (each a sub-menu shown modally while
// the main menu is hidden), browse the disc, or exit.
#pragma once

#include "tools/docsetup/DiscMenu.h"

namespace docsetup {

class TfrmMain : public TDiscMenu
{
    Q_OBJECT

public:
    static constexpr int SubMenuWaitMs = 200;
    static constexpr int ExitWaitMs = 500;

    explicit TfrmMain(const DiscServices& services);

    //! The sub-menus, made after this window.
    void setSubMenus(TDiscMenu* frmDocs, TDiscMenu* frmHG);

protected:
    void buttonClick(int position) override;

private:
    void runSubMenu(TDiscMenu* subMenu);
    void imgBrowseClick();
    void imgExitClick();

    QPointer<TDiscMenu> m_frmDocs;
    QPointer<TDiscMenu> m_frmHG;
};

} // namespace docsetup
