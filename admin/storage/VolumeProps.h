// TfrmVolProps, "Volume Properties": every property of one volume (Hint, set by the opener), read from its SHOW
// VOLUME reply; the volume's states as a disabled check list and the time of its last state change.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/PropertiesDialog.h"

#include <string_view>

class QLineEdit;
class QListWidget;

namespace arkadmin {

class TfrmVolProps : public TPropertiesDialog
{
public:
    static constexpr uint8_t kProperties = 1;

    explicit TfrmVolProps(QWidget* owner);

    QListWidget* clbStates;
    QLineEdit* edtChange;

    //! Whether the states item (its text, ignoring case) is checked.
    bool stateChecked(const QString& item) const;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    void checkStates(std::string_view state);
    void checkState(const QString& item);
};

} // namespace arkadmin
