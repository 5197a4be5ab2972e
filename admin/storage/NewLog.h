// TfrmNewLog, caption "New Log": closes the current version of the administration log, the activity log or both
// and opens new ones. With neither log chosen, Yes and Schedule do nothing.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/SystemOperationDialog.h"

#include <optional>
#include <string>

class QCheckBox;

namespace arkadmin {

class TfrmNewLog : public TSystemOperationDialog
{
public:
    static constexpr uint8_t kNewLog = 1;

    explicit TfrmNewLog(QWidget* owner);

    QCheckBox* chkAdmin;
    QCheckBox* chkUser;

    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

protected:
    void btnYesClick() override;
    void btnScheduleClick() override;

private:
    //! "NEWLOG" with the chosen logs; none when no log is chosen.
    std::optional<std::string> line(bool forSchedule);
};

} // namespace arkadmin
