// TfrmTblCreate, caption "Create Table" (or "Clone Table"): the columns of a new table of the current database,
// its owner and tablespace, and one CREATE TABLE statement. The column list is edited through the editor below it
// (Add with its checks, Replace, Edit, Delete, Move Up/Down, Clear); from QD 3.0 BLOB and CLOB columns get their
// size, inline strategy and storage place from the LOB storage dialog (TfrmStorOpts). A clone first fills the list
// from the source table's catalogue rows, its LOB names looked up by id.
//
// Create checks the table name and every row (names and defaults as the field rules say, also when pasted), then
// asks the catalogue whether a table, view or synonym of that name and owner exists; each check waits for its
// answer with a bound, Create disabled meanwhile. The statement's reply closes the dialog on success; a database
// error leaves it open with "Done" on the Cancel button.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class TListView;
class TListItem;
} // namespace ui

namespace arkadmin {

class TfrmTblCreate : public TDatabaseDialog
{
public:
    static constexpr uint8_t kCreate = 1;
    static constexpr uint8_t kNameCheck = 49;
    static constexpr uint8_t kSourceColumns = 55;
    static constexpr uint8_t kTablespaces = 65;
    static constexpr const char* kNameCheckTimedOut = "The database did not answer the name check in time.";

    explicit TfrmTblCreate(QWidget* owner);

    QLineEdit* edtTblName;
    QComboBox* cbxOwner;
    QComboBox* cbxTSpace;
    ui::TListView* lvDDL;
    QLineEdit* edtColName;
    QComboBox* cbxColType;
    QLabel* lblLength;
    QLineEdit* edtColLength;
    QPushButton* btnStorOpts;
    QCheckBox* chkColNullOK;
    QLineEdit* edtColDefault;
    QPushButton* btnAdd;
    QPushButton* btnReplace;
    QPushButton* btnClear;
    QPushButton* btnEdit;
    QPushButton* btnMoveUp;
    QPushButton* btnMoveDn;
    QPushButton* btnDelete;
    QPushButton* btnCreate;
    QPushButton* btnOK;

    std::string LOBSize, LOBStrategy, LOBStorage;
    bool EditMode = false;
    bool CloneMode = false;
    std::string SrcOwner, SrcTable;
    bool NameExists = false;

    void FormShow() override;
    void FormActivate() override;
    void btnAddClick();
    void btnReplaceClick();
    void btnClearClick();
    void btnEditClick();
    void btnMoveClick(QObject* sender);
    void btnDeleteClick();
    void btnStorOptsClick();
    void btnCreateClick();
    void cbxColTypeChange();
    void cbxOwnerChange();
    void chkColNullOKClick();
    void lvDDLClick();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    //! The rows of the column list, in order.
    std::vector<database::ColumnRow> rows() const;
    //! The tablespaces offered.
    std::vector<std::string> tablespaces() const;
    //! The row of the list selected (null: none).
    ui::TListItem* selectedRow() const;
    static database::ColumnRow rowOf(const ui::TListItem& item);
    //! Whether the LOB columns show (QD 3.0 and later).
    bool lobTypes() const { return m_lobTypes; }

private:
    void ClearEditor();
    void ReadTablespaces(const database::SQLPiece& piece);
    void ReadSourceColumns(const database::SQLPiece& piece);
    void ReadNameCheck(const database::SQLPiece& piece);
    void ReadCreateReply(const database::SQLPiece& piece);
    void requestClone();
    //! Runs a name check and waits for it; false when the dialog went or the check did not end in time.
    bool nameInUse(const std::string& sql, bool& exists);
    void addRow(const database::ColumnRow& row);
    void writeRow(ui::TListItem& item, const database::ColumnRow& row) const;
    database::ColumnEntry editorEntry() const;
    void setLengthField(bool editable, const QString& text);

    bool m_lobTypes = false;
    bool m_older = false; //!< the older build: no LOB types, its own catalogue queries and statement
    std::string m_cloneNote;
};

} // namespace arkadmin
