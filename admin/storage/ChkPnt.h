// TfrmChkPnt, caption "Checkpoint": writes a snapshot of the system files to a volume set. Yes runs the checkpoint
// in a task window; Schedule hands it to the schedule dialog.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/SystemOperationDialog.h"

namespace arkadmin {

class TfrmChkPnt : public TSystemOperationDialog
{
public:
    explicit TfrmChkPnt(QWidget* owner);

    void Reply(uint8_t /*kind*/, std::span<const uint8_t> /*message*/) override {} // the task window reads it

protected:
    void btnYesClick() override;
    void btnScheduleClick() override;
};

} // namespace arkadmin
