// TfrmTblCopyWiz, caption "Copy Table Wizard": collects what the browser needs to copy a user table: on the Names
// page the new table's name, owner and tablespace in the target database; on the Indexes page, for each index of
// the source table, a new name (or "<new name>" to leave it out) and a tablespace. The tablespaces come from the
// target database, then, a second later, the source table's indexes from the source database, each on its own
// connection. The wizard changes nothing itself. Next requires a valid table name; Finish refuses a new index name
// that breaks the name rule of SQLText.h and a missing table tablespace, so the browser gets only what it can
// create. On OK (modal result 1) the opener reads edtName, cbxOwner, cbxTSpc, grdIndexes (the header in the
// horizontal header; six rows at first, the source indexes filling them from row 0 and adding rows beyond the
// sixth; column 0 the source index, 1 the new name or "<new name>", 2 the tablespace; the rows after the last index
// are empty and cannot be edited) and IndexesWanted; in the older build the list holds one row per index, and a row
// left unchecked reads "<new name>".
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;

namespace arkadmin {

class TfrmTblCopyWiz : public TDatabaseDialog
{
public:
    static constexpr uint8_t kIndexes = 35;
    static constexpr uint8_t kTablespaces = 65;
    static constexpr const char* kNewName = "<new name>";

    explicit TfrmTblCopyWiz(QWidget* owner);

    QStackedWidget* nbClone;
    QLabel* lblDesc;
    QLineEdit* edtName;
    QComboBox* cbxOwner;
    QComboBox* cbxTSpc;
    QLineEdit* edtDBName;
    QLabel* lblIndexes;
    QTableWidget* grdIndexes;
    QComboBox* cbxIdxTSpace;
    QPushButton* btnPrev;
    QPushButton* btnNext;
    //! The same button as btnNext.
    QPushButton* btnOK;
    QPushButton* btnCancel;

    std::string SrcTable;
    std::string SrcOwner;
    std::string SrcTablespace;
    //! The databases of the copy: the target's connection and name, the source's connection. Left 0 (and empty),
    //! each is the browser's current database.
    int32_t TargetConnId = 0;
    std::string TargetDBName;
    int32_t SourceConnId = 0;
    //! At least one index is to be copied under a new name.
    bool IndexesWanted = false;

    void FormShow() override;
    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(ui::CloseAction& action) override;
    void btnNextClick();
    void btnPrevClick();
    void cbxIdxTSpaceChange();
    void cbxOwnerChange();
    void grdIndexesSelectCell(int row, int column);
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    //! The timer that asks for the indexes once the tablespaces are in.
    QTimer* indexTimer() const { return m_indexTimer; }

private:
    void ReadTablespaces(const database::SQLPiece& piece);
    void RequestIndexes();
    void ReadIndexes(const database::SQLPiece& piece);
    void showPage(int page);
    //! Finish's checks; the refusal shown, false.
    bool indexesAcceptable();
    bool rowChecked(int row) const;
    //! Appends rows of empty cells that cannot be edited.
    void addEmptyRows(int count);
    //! The row shows a source index (the rows after the last index are empty).
    bool rowHoldsIndex(int row) const;

    QTimer* m_indexTimer;
    bool m_older = false;
    //! Where the next index read goes.
    int m_nextRow = 0;
};

} // namespace arkadmin
