// TfrmVolRecov, "Recover Volume": recovers the volumes an id or mask selects, narrowed by last allocation, VSET,
// disabled state, limit, order, directory and errors (from release 5.4), optionally waiting for locked files, by a
// deadline and erasing instead of exporting (from 5.6) ("RECOVER VOLUME <id> ..."). A preview of the affected
// volumes runs in a task window and closes the dialog; otherwise every Run opens a connection of its own
// (TOwnSessionDialog) and the dialog stays open after each answer.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/OwnSessionDialog.h"
#include "admin/storage/VolumeCriteria.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace arkadmin {

class TfrmVolRecov : public TOwnSessionDialog
{
public:
    explicit TfrmVolRecov(QWidget* owner);

    QLineEdit* edtVolName;
    QCheckBox* chkLastAlloc;
    DateTimePickers LastFrom; // dtpLAFDate, dtpLAFTime
    DateTimePickers LastTo;   // dtpLATDate, dtpLATTime
    QCheckBox* chkVSET;
    QComboBox* cbxVSET;
    QCheckBox* chkDisabled;
    QCheckBox* chkLimit;
    QLineEdit* edtLimit;
    QCheckBox* chkOrder;
    QComboBox* cbxOrder;
    QCheckBox* chkDir;
    QComboBox* cbxDir;
    QCheckBox* chkErrors;
    QLineEdit* edtErrors;
    QCheckBox* chkPreview;
    QCheckBox* chkWait;
    QCheckBox* chkDeadline;
    DateTimePickers Deadline; // diDeadLine, tiDeadline
    QCheckBox* chkErase;
    QPushButton* btnOK;

    void FormShow() override;
    void FormActivate() override;

protected:
    QString operationName() const override { return QStringLiteral("Recover Volume"); }
    std::optional<std::string> buildLine(bool forRun) override;
    std::string_view scheduleVerb() const override { return "RECOVER VOLUME"; }
    void run(std::string command) override;
    void commandAnswer(const std::string& answer) override;
};

} // namespace arkadmin
