// TfrmMergeSegs, caption "Merge Segments": a two-page wizard that writes (or appends to) a loader control file
// merging the segments selected in the browser's segment list into one or more larger segments of the current
// table. The first page chooses which segments take part and how large the merged ones are, the second
// (TControlFileStorage) the subspace and the file. Nothing is set for the opener; the wizard ends with OK once the
// file is written.
//
// The file is written whole or not at all, and a tag that would break the statement is refused (ControlFiles.h).
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace arkadmin {

class TControlFileStorage;

class TfrmMergeSegs : public TDatabaseDialog
{
public:
    static constexpr uint8_t kSubspaces = 3;

    explicit TfrmMergeSegs(QWidget* owner);

    QStackedWidget* nbLoadMerge;
    QRadioButton* radProcessAll;
    QRadioButton* radExclude;
    QLineEdit* edtExclude;
    QComboBox* cbxExclude;
    QRadioButton* radOneSeg;
    QRadioButton* radNoSmaller;
    QLineEdit* edtNoSmaller;
    QComboBox* cbxNoSmaller;
    TControlFileStorage* tsStorage;
    QPushButton* btnPrev;
    QPushButton* btnNext; //!< "Next >", "Finish" on the Storage page
    QPushButton* btnCancel;
    //! Kept for the opener's conventions; the wizard ends with Finish, so it is never shown.
    QPushButton* btnOK;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    void radProcessClick();
    void btnNextClick();
    void btnPrevClick();

private:
    void finish();
};

} // namespace arkadmin
