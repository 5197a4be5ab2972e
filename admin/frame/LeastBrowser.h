// TfrmLeastBase: the least working window "Arkelon Resources", made when no browser factory is installed
// (BrowserFactory.h): the frame's tests run the start-up without the browser layer. It holds its main form and
// answers the main form's questions as a browser with nothing selected and nothing loading; its edit, print and
// export commands say that they are not available.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/BrowserLink.h"
#include "admin/frame/PCForm.h"

namespace arkadmin {

class TfrmLeastBase : public TPCForm, public BrowserLink
{
public:
    explicit TfrmLeastBase(QWidget* parent);
    //! Called once by the main form after the session defaults are set.
    void StartUp(TfrmMain* main) override;

    bool listLoading() const override { return false; }
    void FormResize() override {}
    void RefreshDevices() override {}
    bool cancelledTag(uint16_t) const override { return false; }
    void MainFormBtnClick(QObject* sender) override;
    std::optional<DatabaseNode> currentDatabase() const override { return std::nullopt; }
};

//! The not-available box of a tool-bar button or menu item, named by the item's caption or the button's tip.
void ShowCommandNotAvailable(QObject* sender);

} // namespace arkadmin
