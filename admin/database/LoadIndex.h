// TfrmLoadIndex, caption "Load Index": a two-page wizard that writes a loader control file building deferred
// indexes of the browser's current table for the segments selected in its segment list. The first page lists the
// table's deferred indexes, the second (TControlFileStorage) the subspace and the file. Nothing is set for the
// opener; the wizard ends with OK once the file is written.
//
// The file is written whole or not at all, and an index name or segment tag that would break a statement is
// refused (ControlFiles.h).
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <string>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace ui {
class TListView;
}

namespace arkadmin {

class TControlFileStorage;

class TfrmLoadIndex : public TDatabaseDialog
{
public:
    // Request kinds.
    static constexpr uint8_t kIndexes = 2;
    static constexpr uint8_t kSubspaces = 3;

    static constexpr const char* kNoIndexes =
        "There are no deferred indexes available for loading.\r\n\r\nTo create a deferred index, use the regular "
        "Create Index process to make a new index for a table that has already been loaded.";

    explicit TfrmLoadIndex(QWidget* owner);

    QStackedWidget* nbLoadIndex;
    ui::TListView* lvIndexes;
    QLabel* lblStatus;
    TControlFileStorage* tsStorage;
    QPushButton* btnPrev;
    QPushButton* btnNext; //!< "Next >", "Finish" on the Storage page
    QPushButton* btnCancel;
    //! Kept for the opener's conventions; the wizard ends with Finish, so it is never shown.
    QPushButton* btnOK;

    //! The indexes query of the current table; empty when there is none.
    std::string indexQuery() const;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    void GetIndexList();
    void btnNextClick();
    void btnPrevClick();

private:
    void readIndexes(std::span<const uint8_t> message);
    void readSubspaces(std::span<const uint8_t> message);
    void finish();

    std::string m_lastIndex; // the index of the last row read: its later rows are skipped
};

} // namespace arkadmin
