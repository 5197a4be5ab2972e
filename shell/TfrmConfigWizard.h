// TfrmConfigWizard: "HG Client Configuration Wizard". It creates shortcuts of the three kinds: a module shortcut
// with its data source, an online document or a user application. For a module that needs a server it asks the
// chosen console server for its storage managers over a short connection of its own (the frame's router carries
// its traffic to the wizard), then creates a data source or reuses the one that names the same server and storage
// manager.
//
// Its pages, in order, named as the wizard selects them: "Shortcut", "HGModule", "DataSourceName", "OnlineDoc",
// "UserApp", "Parameters", "WorkingDir", "ShortcutName". It writes the registry only when it finishes, and then
// closes with OK; the connections it still holds end with it.
//
// Threading: GUI thread only. Status and list replies arrive through the router while the wizard is modal.
#pragma once

#include "shell/ConnectionRouter.h"
#include "shell/WizardRules.h"

#include "ui/Form.h"

#include <cstdint>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace platform {
class Registry;
}

namespace hgframe {

class TfrmConfigWizard : public ui::TForm, public ConnectionOwner
{
public:
    TfrmConfigWizard(QWidget* owner, platform::Registry& registry, ConnectionRouter& router,
                     WizardShortcutType presetType = WizardShortcutType::None);
    ~TfrmConfigWizard() override;

    // Filled by the frame before the wizard is shown.
    //! A module that needs a data source (NeedsSystem other than 0); a module already listed is not added again.
    void addModule(const std::string& module, uint32_t needsSystem);
    //! A server address of an existing data source; empty or already listed addresses are not added.
    void addServer(const std::string& address);
    //! The data-source names, as read when the wizard opened.
    void setDataSourceNames(std::vector<std::string> names) { m_dataSources = std::move(names); }
    //! Selects the module and runs the module change.
    void selectModule(const std::string& module);

    // Controls.
    QStackedWidget* nbPages = nullptr;
    QGroupBox* rgType = nullptr;
    QButtonGroup* rgTypeButtons = nullptr;
    QComboBox* cbModules = nullptr;
    QComboBox* cbServer = nullptr;
    QComboBox* cbArkelon = nullptr;
    QPushButton* btnNew = nullptr;
    QLabel* lblServer = nullptr;
    QLabel* lblArkelon = nullptr;
    QLabel* lblMsg = nullptr;
    QLabel* lblConnect = nullptr;
    QLineEdit* edDataSourceName = nullptr;
    QLineEdit* edDoc = nullptr;
    QPushButton* btnDoc = nullptr;
    QLineEdit* edApp = nullptr;
    QPushButton* btnApp = nullptr;
    QLineEdit* edParams = nullptr;
    QPushButton* btnParams = nullptr;
    QLineEdit* edWorkingDir = nullptr;
    QPushButton* btnWorkingDir = nullptr;
    QLineEdit* edShortcutName = nullptr;
    QLabel* lblShortcutDSName = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnExit = nullptr;

    // Handlers.
    void cbModulesChange();
    void cbServerChange();
    void cbArkelonChange();
    void btnNewClick();
    void btnNextClick();
    void btnBackClick();
    void btnDocClick();
    void btnAppClick();
    void btnParamsClick();
    void btnWorkingDirClick();
    //! Writes what the wizard set up and closes it with OK; false when it stays open.
    bool SaveShortcut();

    //! The status step and the list reply step of the wizard's connections.
    void connectionStatus(uint16_t netId, int16_t status) override;
    void connectionReceive(uint16_t netId, int32_t size, const char* data) override;

    void FormShow() override;

    // State, for tests.
    QString currentPage() const;
    WizardShortcutType shortcutType() const { return m_type; }
    bool newDataSource() const { return m_newDataSource; }
    int32_t pendingNetId() const { return m_pendingNetId; }

private:
    QWidget* addPage(const QString& name);
    void createPages();
    void createButtons();
    void showPage(const QString& name);
    void showServerControls(bool shown);
    void showQNControls(bool shown);
    bool qnShown() const;
    std::string selectedModule() const;
    std::string selectedServer() const;
    std::string selectedQN() const;
    bool findDataSource();
    void proposeDataSourceName();
    void prepareShortcutPage();
    void fileChosen(QLineEdit* field, const QString& path);
    void connectionEnded(uint16_t netId);
    void showUnableToConnect();

    platform::Registry& m_registry;
    ConnectionRouter& m_router;
    WizardShortcutType m_presetType;
    WizardShortcutType m_type = WizardShortcutType::None;
    uint32_t m_needsSystem = 0;
    bool m_newDataSource = false;
    bool m_presetApplied = false;
    bool m_qnShown = false; // the storage-manager controls are shown (on their page)
    int32_t m_pendingNetId = 0;
    std::vector<std::string> m_dataSources;
};

} // namespace hgframe
