// TfrmDLL: the host child window of one opened plug-in module, inside a sub-window of the frame's document
// area. It owns the module's interface object and the loaded module, merges the module's menu into the frame's,
// keeps the recent-window list of the module's working windows, routes the module's connection traffic to its
// handlers, and closes the module in order (working windows, then its main form), handing over to another module
// when the plug-in wrote another module path.
//
// Destroying the host destroys the module's main form while the interface object still lives, ends the
// connections the module left open, then frees the interface object (the module's reference to it reads null)
// and releases the module.
//
// Threading: GUI thread only.
#pragma once

#include "shell/ConnectionRouter.h"
#include "shell/MenuMerger.h"
#include "shell/RecentWindows.h"
#include "shell/shared/THGInterface.h"

#include "ui/Form.h"
#include "ui/PluginModule.h"

#include <memory>
#include <optional>
#include <string>

class QMdiSubWindow;

namespace hgframe {

class TfrmMain;

class TfrmDLL : public ui::TForm, public ConnectionOwner
{
    Q_OBJECT

public:
    //! The host lives in `window` (which it takes as its widget) and goes with it.
    TfrmDLL(TfrmMain& frame, QMdiSubWindow* window);
    ~TfrmDLL() override;

    //! Loads the module and calls its entry; false (after showing why) when that failed.
    bool LoadModule(const std::string& modulePath, const std::string& shortcutName, const std::string& systemName,
                    const std::string& params);

    hgshared::THGInterface* interfaceObject() const { return m_intf.get(); }
    QMdiSubWindow* subWindow() const { return m_window; }
    QString caption() const;
    void setCaption(const QString& caption);
    //! The Consoles subkey of the opened entry, stored after a successful load.
    std::string ModuleName;
    const std::string& loadedPath() const { return m_loadedPath; }
    RecentWindows& recentWindows() { return m_recentWindows; }
    const MenuMerger& mergedMenu() const { return m_menu; }

    //! The host became the frame's active child.
    void hostActivated();

    void connectionStatus(uint16_t netId, int16_t status) override;
    void connectionReceive(uint16_t netId, int32_t size, const char* data) override;

    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;
    void FormResize() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void MergeMenu();
    void handOver();

    TfrmMain& m_frame;
    QMdiSubWindow* m_window;
    std::unique_ptr<hgshared::THGInterface> m_intf;
    hgshared::THGInterface* m_intfReference = nullptr; // the module holds a reference to this pointer
    std::optional<ui::PluginModule> m_module;
    std::string m_loadedPath;
    RecentWindows m_recentWindows;
    MenuMerger m_menu;
};

} // namespace hgframe
