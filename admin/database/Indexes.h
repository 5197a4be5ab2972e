// TfrmIndexes, caption "Create Index": one CREATE <TYPE> INDEX on columns of one table of the current database.
// Opening lists the tablespaces (TEMP left out), then the table's columns in catalogue order. The columns are
// chosen by double-click or by dragging between the two lists (at most 16 assigned; a drop on an assigned entry
// inserts before it, below the last it appends) and ordered with the move buttons; Reset brings every column back.
// Create checks the name (also a pasted one) and that a tablespace is there, then sends the statement, deferred
// when the opener says the table holds data. "not implemented yet" in a database error gives its own text.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace arkadmin {

class TfrmIndexes : public TDatabaseDialog
{
public:
    static constexpr uint8_t kCreate = 1;
    static constexpr uint8_t kColumns = 2;
    static constexpr uint8_t kTablespaces = 65;
    static constexpr const char* kTooManyColumns =
        "The maximum number of columns allowed in a compound index (16) has already been assigned.";

    explicit TfrmIndexes(QWidget* owner);

    QListWidget* lstAvail;
    QListWidget* lstAssigned;
    QLineEdit* edtName;
    QComboBox* cbxType;
    QComboBox* cbxTSpace;
    QPushButton* btnCreate;
    QPushButton* btnCancel;
    QPushButton* btnReset;
    QPushButton* btnIdxNames;
    QPushButton* btnMoveUp;
    QPushButton* btnMoveDn;

    // Set by the opener.
    std::string IdxTblOwner;
    std::string IdxTable;
    bool Deferred = false;

    void FormShow() override;
    void FormActivate() override;
    void btnCreateClick();
    void btnIdxNamesClick();
    void btnMoveClick(QObject* sender);
    void btnResetClick();
    void lstAvailDblClick();
    void lstAssignedMouseUp();
    //! Whether the target takes a drop from the source (any list entry).
    bool lstDragOver(QObject* source, QListWidget* target) const;
    //! A drop of the source's row on the target; `at` is the row under the drop point (-1: none).
    void lstDragDrop(QListWidget* source, int row, QListWidget* target, int at);
    void lstEndDrag();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    void RequestColumns();
    void ReadColumns(const database::SQLPiece& piece);
    void ReadTablespaces(const database::SQLPiece& piece);
    void requestEnd();
};

} // namespace arkadmin
