// TfrmPrefs: the preferences dialog (User menu, "Preferences..."): general settings and the status window's chart
// thresholds, the default folders, and the terminal, time-out and diagnostics settings. Threshold changes go into
// the preferences as soon as a threshold spin is left, also when the dialog is then cancelled; everything else
// only with Save, which also writes the registry.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/AdminPrefs.h"

#include "ui/Form.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace arkadmin {

//! TfrmMain.ReadPrefs without the plug-in's end: loads the preferences (making them on the first run); false after
//! the box "One or more critical Arkelon/Admin Registry entries are missing.", when the plug-in must end.
bool loadPreferences(PrefsStore& store, TrecPrefs& prefs, int& chartChoice, int& treeWidth);

class TfrmPrefs : public ui::TForm
{
public:
    //! qnRelease: the storage manager's release ("Drive Usage" is offered from 5.0 on).
    TfrmPrefs(QWidget* owner, TrecPrefs& prefs, PrefsStore& store, std::string qnRelease);

    QTabWidget* pgcPrefs;
    QCheckBox* ConfDelCKB;
    QCheckBox* chkOpWkstn;
    QComboBox* cbxDataType;
    QSpinBox* edtYellow;
    QSpinBox* edtRed;
    QLineEdit* edtXferDest;
    QPushButton* btnBrowse1;
    QPushButton* btnMatch;
    QLineEdit* edtLogDir;
    QPushButton* btnBrowse2;
    QLineEdit* edtScrDir;
    QPushButton* btnBrowse3;
    QSpinBox* BuffLinesSpin;
    QSpinBox* TimeOutSpin;
    QCheckBox* chkDebug;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! Asks for a folder, starting in the given one; std::nullopt when none was chosen. A Qt folder dialog unless
    //! replaced (tests).
    std::function<std::optional<QString>(const QString& startFolder)> chooseDirectory;
    //! Save found the operator setting changed: the status window lays itself out for the new setting.
    std::function<void(bool isOperator)> operatorStationChanged;

    void FormShow() override;
    void btnOKClick();
    void btnBrowseDirClick(QPushButton* button);
    void btnMatchClick();
    void cbxDataTypeChange();
    void chkOpWkstnClick();
    //! Whether a typed character may reach a spin: digits and the comma.
    static bool edtKeyPress(QChar key);
    void EnableSave();
    void SetYellowThreshhold();
    void SetRedThreshhold();

    //! The operator setting was clicked since the dialog was shown.
    bool operatorChanged() const { return m_operatorChanged; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QLineEdit* editOf(QPushButton* browseButton) const;
    ChartThreshold& chosenThreshold();

    TrecPrefs& m_prefs;
    PrefsStore& m_store;
    std::string m_qnRelease;
    bool m_filling = false;           // the controls are being filled: their changes do not count
    bool m_checkingThreshold = false; // a threshold box is up: leaving the spin again does not count
    bool m_operatorChanged = false;
};

} // namespace arkadmin
