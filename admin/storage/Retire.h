// TfrmRetire, "Retire Volume": retires the volumes an id or mask selects, narrowed by VSET, a limit, the errors
// (from release 5.4) or the mounts, exported or erased, optionally waiting for locked files and by a deadline
// ("RETIRE VOLUME <id> ..."). It runs on a connection of its own (TOwnSessionDialog), kept from the first Run to
// closing, and stays open after each answer.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/OwnSessionDialog.h"
#include "admin/storage/VolumeCriteria.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace arkadmin {

class TfrmRetire : public TOwnSessionDialog
{
public:
    explicit TfrmRetire(QWidget* owner);

    QLineEdit* edtVolName;
    QCheckBox* chkVSET;
    QComboBox* cbxVSET;
    QCheckBox* chkLimit;
    QLineEdit* edtLimit;
    QLabel* lblVolumes;
    QCheckBox* chkErrors;
    QLineEdit* edtErrors;
    QRadioButton* radMounts;
    QLineEdit* edtMounts;
    QRadioButton* radNoMounts;
    QCheckBox* chkErase;
    QCheckBox* chkWait;
    QCheckBox* chkDeadline;
    DateTimePickers Deadline; // diDeadLine, tiDeadline
    QPushButton* btnOK;

    void FormShow() override;
    void FormActivate() override;

protected:
    QString operationName() const override { return QStringLiteral("Retire Volume"); }
    bool hyphenatedRetry() const override { return true; }
    std::optional<std::string> buildLine(bool forRun) override;
    std::string_view scheduleVerb() const override { return "RETIRE VOLUME"; }
    void run(std::string command) override { runOnOpenSession(std::move(command)); }
    void commandAnswer(const std::string& answer) override;

private:
    bool errorsOffered() const;
};

} // namespace arkadmin
