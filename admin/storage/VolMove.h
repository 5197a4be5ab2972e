// TfrmVolMove, "Move Volume": moves the volumes an id or mask selects to a shelf or library, narrowed by
// duplexing, first and last allocation, unused space, directory or VSET, location and the need of cleaning (from
// release 5.1), optionally write-locked and with a memo ("MOVE VOLUME <id> <destination> ..."). Mode 0 comes from
// the main menu; mode 1 moves the one volume selected in the browser, without the selection criteria and without
// the volume's own location among the destinations. Every Run opens a connection of its own
// (TOwnSessionDialog); the dialog stays open after each answer.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/OwnSessionDialog.h"
#include "admin/storage/VolumeCriteria.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace arkadmin {

class TfrmVolMove : public TOwnSessionDialog
{
public:
    explicit TfrmVolMove(QWidget* owner);

    QLineEdit* edtVol;
    QComboBox* cbxTarget;
    QCheckBox* chkMemo;
    QLineEdit* edtMemo;
    QCheckBox* chkWLock;
    QGroupBox* grpSelectBy;
    QCheckBox* chkDuplexed;
    QCheckBox* chkFirstAlloc;
    DateTimePickers FirstFrom; // dtpFAFDate, dtpFAFTime
    DateTimePickers FirstTo;   // dtpFATDate, dtpFATTime
    QCheckBox* chkLastAlloc;
    DateTimePickers LastFrom; // dtpLAFDate, dtpLAFTime
    DateTimePickers LastTo;   // dtpLATDate, dtpLATTime
    QCheckBox* chkUnused;
    QLineEdit* edtUnused;
    QComboBox* cbxUnused;
    QCheckBox* chkDir;
    QComboBox* cbxDir;
    QCheckBox* chkVSET;
    QComboBox* cbxVSET;
    QCheckBox* chkLocn;
    QComboBox* cbxLocn;
    QCheckBox* chkNeedsClean;
    QLabel* lblMulti;
    QPushButton* btnOK;

    //! 0 from the main menu, 1 for the one volume selected in the browser (the opener sets it, and Hint).
    int StartMode = 0;
    //! Mode 1: the volume's current location, which is no destination.
    QString CurrentLocation;

    //! The mode-1 layout: the volume fixed, no selection criteria, the hint to the menu item.
    void singleVolumeLayout();

    void FormShow() override;
    void FormActivate() override;

protected:
    QString operationName() const override { return QStringLiteral("Move Volume"); }
    std::optional<std::string> buildLine(bool forRun) override;
    std::string_view scheduleVerb() const override { return "MOVE VOLUME"; }
    void commandAnswer(const std::string& answer) override;
    void reportTimeUp() override;

private:
    bool m_prepared = false;
};

} // namespace arkadmin
