// TfrmVolSet, "Set Volume": changes the cleaned mark, the cycle, deactivate and expire periods, hold, memo, write
// lock and enabled state of one volume (edtName, set by the opener) or of the volumes selected in the browser's
// volume list ("Multiple..."). One "SET VOL" per checked property and volume is sent, each after the answer to the
// one before; whatever an answer says, the run goes on, and "Updated" answers leave Hint "Modified".
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/SettingsDialog.h"

#include <array>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arkadmin {

class TfrmVolSet : public TSettingsDialog
{
public:
    static constexpr uint8_t kRead = 2;
    static constexpr uint8_t kSetOne = 3;
    static constexpr uint8_t kSetSeveral = 4;

    //! The properties in the order their commands go.
    enum Property
    {
        Cleaned,
        Cycle,
        Deactivate,
        Expire,
        Hold,
        Memo,
        Writelock,
        Enable,
        PropertyCount
    };

    explicit TfrmVolSet(QWidget* owner);

    QCheckBox* chkCleaned;
    QCheckBox* chkWriteLock;
    QCheckBox* chkEnable;
    QCheckBox* chkHold;
    QRadioButton* radWLock;
    QRadioButton* radUnWLock;
    QRadioButton* radEnable;
    QRadioButton* radDisable;
    QRadioButton* radHold;
    QRadioButton* radNoHold;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void FormShow() override;
    void FormActivate() override;
    void btnOKClick();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    //! The id a property's command goes to: for Cycle a volume side's letter becomes "A" (a two-sided volume
    //! keeps its cycle on side A); an id without a side suffix stays as it is.
    static std::string commandVolume(Property property, const std::string& volume);

private:
    void readValues(std::span<const uint8_t> message);
    //! The next volume of the run (its VSET from the row when several) and its pending properties.
    bool nextObject() override;
    std::optional<std::string> commandLine(int property) override;

    std::array<QCheckBox*, PropertyCount> m_boxes{};
    std::string m_volume;
    std::string m_vset;
};

} // namespace arkadmin
