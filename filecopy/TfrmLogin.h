// The login dialog: the data source (or storage manager), account and password, the activity-log box and the
// year and month of the files to list. Login closes it with OK once both account and password are filled in.
#pragma once

#include "filecopy/DataSources.h"
#include "ui/Form.h"

#include <filesystem>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Registry;
}

namespace eoxfer {

class TfrmLogin : public ui::TForm
{
    Q_OBJECT

public:
    explicit TfrmLogin(QWidget* owner = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QGroupBox* grpLogin = nullptr;
    QComboBox* cmbQNNames = nullptr;
    QLineEdit* edAccount = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* ckLogFiles = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnCancel = nullptr;
    QGroupBox* grpSelection = nullptr;
    QComboBox* cbSelYear = nullptr;
    QComboBox* cbSelMonth = nullptr;

    //! Fills the lists from the settings; currentYear and currentMonth (1 to 12) select the date.
    void FormCreate(platform::Registry& registry, const std::filesystem::path& ini, const QString& versionText,
                    int currentYear, int currentMonth);
    void cbSelYearChange();
    void edAccountChange();

    //! What FormCreate found: the mode, and without registry sources the prefix and data path.
    const LoginSources& sources() const { return m_sources; }

private:
    LoginSources m_sources;
};

} // namespace eoxfer
