// TfrmVSSet, "Set VSET": changes the periods, library, memo, limit, size and hold of one VSET (edtName, set by the
// opener) or of the VSETs selected in the browser's VSET list ("Multiple..."), and for a primary VSET its archive
// and backup VSETs and FSETs, chosen from lists the storage manager fills. One "SET VSET" per checked property and
// VSET is sent, each after the answer to the one before. A refused property stops the run: its advisory, the
// control that gave it in red, the later properties unsent and both buttons back.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/SettingsDialog.h"

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arkadmin {

class TfrmVSSet : public TSettingsDialog
{
public:
    static constexpr uint8_t kRead = 2;
    static constexpr uint8_t kArchiveVSETs = 3;
    static constexpr uint8_t kBackupVSETs = 4;
    static constexpr uint8_t kArchiveFSETs = 5;
    static constexpr uint8_t kBackupFSETs = 6;
    static constexpr uint8_t kSetOne = 7;
    static constexpr uint8_t kSetSeveral = 8;
    static constexpr const char* kNone = "(none)";
    static constexpr const char* kDefaultLibrary = "Default";

    //! The properties in the order their commands go.
    enum Property
    {
        Cycle,
        Deactivate,
        Expire,
        Library,
        Memo,
        Limit,
        Size,
        Hold,
        ArcVSET,
        ArcFSET,
        BkpVSET,
        BkpFSET,
        PropertyCount
    };

    explicit TfrmVSSet(QWidget* owner);

    QFrame* pnlBase;
    QFrame* Bevel1;
    QCheckBox* chkLibrary;
    QCheckBox* chkLimit;
    QCheckBox* chkSize;
    QCheckBox* chkHold;
    QCheckBox* chkArcVSET;
    QCheckBox* chkBkVSET;
    QLineEdit* edtLimit;
    QLineEdit* edtSize;
    QComboBox* cbxLibrary;
    QComboBox* cbxLimit;
    QComboBox* cbxSize;
    QComboBox* cbxArcVSET;
    QComboBox* cbxArcFSET;
    QComboBox* cbxBkVSET;
    QComboBox* cbxBkFSET;
    QRadioButton* radHold;
    QRadioButton* radNoHold;
    QLabel* lblArcVSET;
    QLabel* lblArcFSET;
    QLabel* lblBkVSET;
    QLabel* lblBkFSET;
    QLabel* lblLclStatus;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! The layout without the archive and backup choices, for one VSET that is not primary.
    void narrow();

    void FormShow() override;
    void btnOKClick();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    //! The control a property's refusal is shown on (for Hold the chosen radio button).
    QWidget* propertyControl(Property property) const;

private:
    void setStatus(const QString& text);
    void checkBoxClick(QCheckBox* box);
    void requestVSETs(uint8_t kind, const char* directory, const QString& status);
    void requestFSETs(uint8_t kind, QComboBox* vsets);
    void readValues(std::span<const uint8_t> message);
    void readVSETs(std::span<const uint8_t> message, QComboBox* vsets, QComboBox* fsets);
    void readFSETs(std::span<const uint8_t> message, QComboBox* fsets);
    void readChangeAnswer(std::span<const uint8_t> message);
    bool nextObject() override;
    std::optional<std::string> commandLine(int property) override;
    //! The panel's edits, lists and radio buttons in the button-face colour, the last property's control red.
    void showRefused();

    std::array<QLabel*, 3> m_days{}; // the "days" after the three periods
    std::string m_vset;
};

} // namespace arkadmin
