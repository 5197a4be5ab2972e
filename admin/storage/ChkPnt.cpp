/*
 * Both buttons of the checkpoint dialog work from one constant command line, run in a task window
 * or passed to the schedule dialog, so a scheduled checkpoint carries the same /REPORT and
 * /NOCONFIRM as an immediate one.
 */
#include "admin/storage/ChkPnt.h"

namespace arkadmin {

namespace {

constexpr std::string_view s_line = "CHECKPOINT /REPORT /NOCONFIRM";

} // namespace

TfrmChkPnt::TfrmChkPnt(QWidget* owner)
    : TSystemOperationDialog(owner, "frmChkPnt", QStringLiteral("Checkpoint"),
                             QStringLiteral("This procedure writes a snapshot of the system files to a Arkelon volume "
                                            "set.\n\nBegin the procedure?"),
                             true)
{
}

void TfrmChkPnt::btnYesClick()
{
    runInTask(s_line);
}

void TfrmChkPnt::btnScheduleClick()
{
    scheduleLine("CHECKPOINT", s_line);
}

} // namespace arkadmin
