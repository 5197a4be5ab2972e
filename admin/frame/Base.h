// TfrmBase: the working window "Arkelon Resources", the resource browser. Created by the start-up when the
// session defaults are known.
//
// Not yet: the tree and lists of the storage manager's objects; the window holds its main form and answers the
// main form's questions as a browser with nothing selected and nothing loading. Its edit, print and export
// commands say that they are not available in this version.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/BrowserLink.h"
#include "admin/frame/PCForm.h"

namespace arkadmin {

class TfrmBase : public TPCForm, public BrowserLink
{
public:
    explicit TfrmBase(QWidget* parent);
    //! Called once by the main form after the session defaults are set.
    void StartUp(TfrmMain* main);

    bool listLoading() const override { return false; }
    void MainFormBtnClick(QObject* sender) override;
    std::optional<DatabaseNode> currentDatabase() const override { return std::nullopt; }
};

} // namespace arkadmin
