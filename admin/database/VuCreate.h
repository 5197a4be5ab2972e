// TfrmVuCreate, caption "Create View", or "Alter View" when the opener put an existing view's name and owner into
// edtName and edtOwner. The view text is composed in a memo, helped by three pick lists (SQL symbols, the
// database's tables and views, the columns of the chosen one); a picked entry goes in at the caret, each part of
// "<owner>.<name>" quoted when it needs it. Create checks the name (the rule of SQLText.h, also for a pasted name)
// and that the owner has nothing of that name, then sends CREATE VIEW with the text unchanged (the user's own
// statement). Alter drops the view and creates it again; the text read at opening is kept, so that a CREATE that
// fails after the DROP puts the previous definition back, and if even that fails the next Alter only creates.
// Every request goes on the connection kept at opening; Hint "Modified" whenever the catalogue changed.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace arkadmin {

class TfrmVuCreate : public TDatabaseDialog
{
public:
    static constexpr uint8_t kCreate = 1;
    static constexpr uint8_t kTables = 2;
    static constexpr uint8_t kColumns = 3;
    static constexpr uint8_t kViewText = 4;
    static constexpr uint8_t kDrop = 5;
    static constexpr uint8_t kSynonyms = 6;
    //! CREATE VIEW with the kept text after a failed alter.
    static constexpr uint8_t kRestore = 7;

    explicit TfrmVuCreate(QWidget* owner);

    QLineEdit* edtName;
    QComboBox* cbxOwner;
    QLineEdit* edtOwner;
    QPlainTextEdit* mmoQuery;
    QTabWidget* pgParts;
    QListWidget* lstSymbols;
    QListWidget* lstTables;
    QListWidget* lstColumns;
    QPushButton* btnCreate;
    //! The same button as btnCreate.
    QPushButton* btnOK;
    QPushButton* btnReset;
    QPushButton* btnCancel;

    //! "<owner>.<name>" of every table, view and synonym, for the duplicate check.
    std::vector<std::string> lstNames;
    //! The name field held the placeholder at opening.
    bool CreateMode = true;

    void FormShow() override;
    void FormActivate() override;
    void btnCreateClick();
    void btnResetClick();
    void cbxOwnerChange();
    //! A double click on an entry of one of the pick lists (or its drop onto the view text).
    void lstDblClick(QListWidget* list);
    void pgPartsChange();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    //! The view text read at opening (alter mode).
    const std::string& keptText() const { return m_keptText; }

private:
    void SendCreate(const std::string& text, uint8_t kind = kCreate);
    void ReadColumns(const database::SQLPiece& piece);
    void ReadSynonyms(const database::SQLPiece& piece);
    void ReadTables(const database::SQLPiece& piece);
    void ReadViewText(const database::SQLPiece& piece);
    void RequestTables();
    void ReadCreated(std::span<const uint8_t> message);
    void ReadRestored(std::span<const uint8_t> message);
    void statementEnded();
    std::string owner() const;
    std::string viewText() const;

    bool m_older = false;
    std::string m_keptText;
    //! The DROP succeeded and neither CREATE did: the view is gone, Alter only creates.
    bool m_dropped = false;
};

} // namespace arkadmin
