// TfrmVolSet, "Set Volume": changes the cleaned mark, the cycle, deactivate and expire periods, hold, memo, write
// lock and enabled state of one volume (edtName, set by the opener) or of the volumes selected in the browser's
// volume list ("Multiple..."). One "SET VOL" per checked property and volume is sent, each after the answer to the
// one before; whatever an answer says, the run goes on, and "Updated" answers leave Hint "Modified".
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

#include <array>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arkadmin {

class TfrmBase;

class TfrmVolSet : public TStorageDialog
{
public:
    static constexpr uint8_t kRead = 2;
    static constexpr uint8_t kSetOne = 3;
    static constexpr uint8_t kSetSeveral = 4;
    static constexpr const char* kMultiple = "Multiple...";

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

    //! The browser whose selected volume rows a run over several volumes works through (set by the opener).
    QPointer<TfrmBase> Browser;

    QLineEdit* edtName;
    QCheckBox* chkCleaned;
    QCheckBox* chkWriteLock;
    QCheckBox* chkEnable;
    QCheckBox* chkHold;
    QCheckBox* chkCycle;
    QCheckBox* chkDeactivate;
    QCheckBox* chkExpire;
    QCheckBox* chkMemo;
    QRadioButton* radWLock;
    QRadioButton* radUnWLock;
    QRadioButton* radEnable;
    QRadioButton* radDisable;
    QRadioButton* radHold;
    QRadioButton* radNoHold;
    QLineEdit* edtCycle;
    QLineEdit* edtDeactivate;
    QLineEdit* edtExpire;
    QLineEdit* edtMemo;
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
    bool severalVolumes() const;
    void readValues(std::span<const uint8_t> message);
    bool valuesAccepted();
    //! The next volume of the run and its pending properties; false when none is left.
    bool nextVolume();
    //! Sends the next pending property's command, moving on to later volumes; closes when all are done.
    void sendNext();
    std::optional<std::string> commandLine(Property property);
    void finishRun();

    std::array<QCheckBox*, PropertyCount> m_boxes{};
    std::array<bool, PropertyCount> m_pending{};
    std::string m_volume;
    std::string m_vset;
    bool m_oneVolumeTaken = false;
};

} // namespace arkadmin
