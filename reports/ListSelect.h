// The report selection's two small list dialogs: TfrmLibSelect chooses the library of a per-drive report,
// TfrmVSETSelect the VSETs of a VSET report. (The data-source choice of the activity monitor is TfrmQNSelect.)
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace arkeo {

class TfrmLibSelect : public ui::TForm
{
public:
    //! Lists "Library 00" to the last of `libraries`, the first selected.
    TfrmLibSelect(QWidget* owner, int32_t libraries);

    QListWidget* lbLibs;
    QPushButton* btnDone;

    //! The chosen library numbered from 1; 1 when none is selected.
    int32_t chosenLibrary() const;
};

//! The only mode the report selection uses: several VSETs, for both VSET reports.
inline constexpr int32_t VSETReportMode = 12;

class TfrmVSETSelect : public ui::TForm
{
public:
    explicit TfrmVSETSelect(QWidget* owner);

    QLabel* lblPrompt;
    QListWidget* lbVSets;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! Lists the names sorted, each keeping its position in `names` (from 0).
    void Setup(const std::vector<std::string>& names, int32_t mode);
    //! The kept positions of the selected entries, in the order the list shows them.
    std::vector<int32_t> selectedPositions() const;
};

} // namespace arkeo
