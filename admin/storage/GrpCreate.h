// TfrmGrpCreate, "Create Group" or "Set Group": creates a storage-manager file group or changes the selected one.
// Besides the name its one setting is the space reserved for the group in the storage manager's performance
// buffer, offered from release 5.3 on (and not in the older configuration). In Set mode the reservation is read
// first. An answer closes the dialog either way, "Modified" when the storage manager took the change.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkadmin {

//! The amount typed for a reservation as a number of its unit; std::nullopt unless a plain whole number.
std::optional<uint64_t> reservationAmount(const std::string& text);

class TfrmGrpCreate : public TStorageDialog
{
public:
    static constexpr uint8_t kChange = 1;
    static constexpr uint8_t kGroup = 2;
    static constexpr uint64_t kMaxReservation = 4294967295u;

    explicit TfrmGrpCreate(QWidget* owner);

    //! Set mode: the group (set by the opener) is changed, not created.
    bool Setting = false;
    std::string Group;

    QLineEdit* edtName;
    QCheckBox* chkReserve;
    QLineEdit* edtReserve;
    QComboBox* cbxReserve;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! Whether the reservation is offered: release 5.3 on, not in the older configuration.
    bool reservationOffered() const;
    //! The CREATE or SET GROUP line; std::nullopt after a box (or for an empty name).
    std::optional<std::string> changeLine();

    void FormShow() override;
    void FormActivate() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnOKClick();

private:
    void reserveClick();
    void readGroup(std::span<const uint8_t> message);
};

} // namespace arkadmin
