// TfrmMain: the frame window of the console shell, "Quorvane Helmgate". A tool bar (selection bar toggle, the
// module's working-window list, close buttons, exit), the selection bar with three sheets of shortcuts (modules,
// online documents, applications) read from the registry, a splash panel while no module is open, and the
// document area in which each opened module has its host child (TfrmDLL). It opens shortcuts, offers the shell
// functions of the interface object to the modules (working windows, menu states, server connections), owns the
// network component and routes the connections' traffic to their owners.
//
// Frame messages, posted to windowHandle(): 1468 rebuilds the menu bar, 1469 opens the auto-start entry, 1470
// opens entry wParam of the modules list.
//
// Threading: GUI thread only.
#pragma once

#include "shell/ConnectionRouter.h"
#include "shell/ConsoleRegistry.h"
#include "shell/NetworkTransport.h"
#include "shell/WizardRules.h"

#include "ui/Form.h"

#include "platform/ThreadMessages.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;

namespace platform {
class Registry;
}
namespace hgshared {
class TfrmAbout;
struct THGInterface;
} // namespace hgshared
namespace ui {
class WindowMessages;
}

namespace hgframe {

class LauncherSplitter;
class TImageList;
class TShortcutBar;
class TShortcutList;
class TShortcutSheet;
class TfrmConfigWizard;
class TfrmDLL;
class Tqvrnetmt;

inline constexpr uint32_t WM_HG_REDRAWMENU = 1468;
inline constexpr uint32_t WM_HG_AUTOSTART = 1469;
inline constexpr uint32_t WM_HG_OPENENTRY = 1470;

class TfrmMain : public ui::TForm
{
    Q_OBJECT

public:
    explicit TfrmMain(platform::Registry& registry, NetworkTransport& transport = qvrnetmtTransport(),
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Controls.
    QMenuBar* mnuMain = nullptr;
    QMenu* File1 = nullptr;
    QMenu* Selections1 = nullptr;
    QMenu* Window1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* ConfigurationWizard1 = nullptr;
    QAction* ConfigureSystems1 = nullptr;
    QAction* SelectionBar1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* miTileVertical = nullptr;
    QAction* miTileHorizontal = nullptr;
    QAction* miCascade = nullptr;
    QAction* miClose = nullptr;
    QAction* miCloseAll = nullptr;
    QAction* About1 = nullptr;
    QToolBar* tbMain = nullptr;
    QToolButton* tbConsole = nullptr;
    QComboBox* cbWinList = nullptr;
    QToolButton* tbWinClose = nullptr;
    QToolButton* btnClose = nullptr;
    QToolButton* tbExit = nullptr;
    TShortcutBar* sbLauncher = nullptr;
    TShortcutSheet* ShortcutSheet1 = nullptr;
    TShortcutSheet* ShortcutSheet2 = nullptr;
    TShortcutSheet* ShortcutSheet3 = nullptr;
    TShortcutList* slHG = nullptr;
    TShortcutList* slDocs = nullptr;
    TShortcutList* slUserApps = nullptr;
    TImageList* ilLargeIcons = nullptr;
    TImageList* ilSmallIcons = nullptr;
    LauncherSplitter* Splitter1 = nullptr;
    QWidget* pnlSplash = nullptr;
    QMdiArea* mdiArea = nullptr;
    QMenu* tvPopUp = nullptr;
    QAction* LargeIconView1 = nullptr;
    QAction* SmallIconView1 = nullptr;
    QAction* NewItem1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* Properties1 = nullptr;
    Tqvrnetmt* qvrnetmt1 = nullptr;

    // Opening entries.
    void OpenShortcut(const std::string& module, const std::string& shortcut);
    void OpenByCaption(const QString& caption);
    bool OpenModule(const std::string& module, const std::string& shortcut, const std::string& system,
                    const std::string& path, const std::string& params);
    bool CheckDataSource(const std::string& module, const std::string& shortcut);
    void ReadConsoleSettings();
    void LoadShortcuts();
    void ReloadShortcuts();

    // The configuration wizard.
    //! Fills the wizard and shows it modally (a preset type makes it go past its first page, a preset module
    //! selects that module); after OK the shortcuts are loaded again.
    void RunWizard(WizardShortcutType presetType = WizardShortcutType::None, const std::string& presetModule = {});
    //! A wizard filled with the modules that need a data source and the servers of the data sources, owned by
    //! the frame until the caller deletes it.
    TfrmConfigWizard* createWizard(WizardShortcutType presetType, const std::string& presetModule);

    // Working windows and window commands.
    void RefreshWindowList();
    void EnableWindowCommands(bool on);
    void SelectWorkingWindowAt(int index);
    void CloseWorkingWindowAt(int index);

    // The shell functions of the interface object; they act on the current module.
    int16_t ShellNetSend(uint16_t netId, const void* data, int32_t length);
    int32_t ShellNetConnect(QWidget* requester, const std::string& serverAddress);
    void ShellNetDisconnect(int32_t netId);
    void AddWorkingWindow(QWidget* window);
    void CloseWorkingWindow(QWidget* window);
    void SelectWorkingWindow(const QString& caption);
    void SetMenuItemState(QAction* item, int32_t what, bool value);

    // Handlers.
    void tbConsoleOldClick();
    void btnCloseOldClick();
    void miCloseClick();
    void miCloseAllClick();
    void miTileVerticalClick();
    void miTileHorizontalClick();
    void miCascadeClick();
    void Exit1Click();
    void slHGClick(TShortcutList* sender);
    void tvPopUpPopup(TShortcutList* list);
    void LargeIconView1Click();
    void SmallIconView1Click();
    void Delete1Click();
    void About1Click();
    void ConfigurationWizard1Click();
    void ConfigureSystems1Click();
    void NewItem1Click();
    void Properties1Click();
    void cbWinListChange(int index);
    void tbWinCloseClick();

    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;

    // State, for the hosts and for tests.
    bool exiting() const { return m_exiting; }
    platform::WindowHandle windowHandle() const;
    hgshared::THGInterface* currentIntf() const { return m_currentIntf; }
    void setCurrentIntf(hgshared::THGInterface* intf) { m_currentIntf = intf; }
    //! The host children in creation order.
    std::vector<TfrmDLL*> hosts() const;
    TfrmDLL* activeHost() const;
    TfrmDLL* hostOf(const hgshared::THGInterface* intf) const;
    ConnectionRouter& router() { return *m_router; }
    ConsoleRegistry& consoleRegistry() { return m_consoles; }
    const ConsoleSettings& settings() const { return m_settings; }
    //! The shortcut list of the active sheet.
    TShortcutList* activeList() const;
    //! The entry of the modules list with exactly that caption, -1 for none.
    int moduleEntryIndex(const QString& caption) const;

    // Used by the hosts.
    void showSplash(bool show);
    void menusChanged();
    void hostDestroyed(TfrmDLL* host);
    void post(uint32_t message, uintptr_t wParam = 0);

private:
    void createControls();
    void createMenus();
    void createToolBar();
    void createLauncher();
    void createImages();
    void frameMessage(const platform::Message& message);
    void rebuildMenuBar();
    void fillWindowMenu();
    void updateCloseWindowButton();
    void tile(Qt::Orientation orientation);
    void autoStart();
    void openModuleEntry(int index);
    void AddShortcut(SheetKind sheet, const std::string& path, const std::string& shortcutName,
                     const std::string& moduleName);
    TShortcutList* listOf(SheetKind sheet) const;
    void showPopUp(TShortcutList* list, const QPoint& globalPoint);
    void setActiveListStyle(bool smallImages);
    void startWizard(const std::string& module);

    platform::Registry& m_registry;
    ConsoleRegistry m_consoles;
    ConsoleSettings m_settings;
    std::unique_ptr<ConnectionRouter> m_router;
    ui::WindowMessages* m_messages = nullptr;
    hgshared::THGInterface* m_currentIntf = nullptr;
    hgshared::TfrmAbout* m_about = nullptr;
    std::string m_ownFolder;
    bool m_exiting = false;
    std::vector<QAction*> m_windowMenuEntries;
};

} // namespace hgframe
