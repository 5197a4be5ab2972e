// TfrmVSProps, "VSET Properties": every property of one VSET (Hint, set by the opener), read again from its SHOW
// VSET reply each time the dialog becomes active. A read that ended in a box is not repeated: closing the box
// activates the dialog again, which would read and fail again without end.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/PropertiesDialog.h"

namespace arkadmin {

class TfrmVSProps : public TPropertiesDialog
{
public:
    static constexpr uint8_t kProperties = 1;

    explicit TfrmVSProps(QWidget* owner);

    void FormActivate() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    bool m_readFailed = false;
};

} // namespace arkadmin
