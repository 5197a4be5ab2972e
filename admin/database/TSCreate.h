// TfrmTSCreate, caption "Create Tablespace", or "Alter Tablespace" when the opener put an existing tablespace's name
// into edtTSName: a tablespace of the current database as a numbered list of subspaces (lvSubspaces), each added or
// changed in TfrmSubspace, and one CREATE TABLE SPACE or ALTER TABLESPACE statement (TablespaceDefinition.h). At
// opening the storage manager's defaults are asked for (SHOW SYSTEM * /XML), then, in alter mode, the catalogue's
// subspaces. A database error leaves the dialog open; success sets Hint "Modified" and closes it. The older build
// shows OlderTablespacePanel instead of the subspaces and sends its USING statement.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"
#include "admin/database/TablespaceDefinition.h"

#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

namespace ui {
class TListView;
}

namespace arkadmin {

class OlderTablespacePanel;

class TfrmTSCreate : public TDatabaseDialog
{
public:
    static constexpr uint8_t kStatement = 1;
    static constexpr uint8_t kSystemDefaults = 2;
    static constexpr uint8_t kSubspaces = 8;

    explicit TfrmTSCreate(QWidget* owner);

    QLineEdit* edtTSName;
    ui::TListView* lvSubspaces;
    QPushButton* btnAdd;
    QPushButton* btnProps;
    QPushButton* btnRemove;
    QPushButton* btnPrint;
    QPushButton* btnCreate;
    //! The same button as btnCreate.
    QPushButton* btnOK;
    QPushButton* btnCancel;
    //! The older build's form in place of the subspace list (hidden otherwise).
    OlderTablespacePanel* pnlOlderStorage;

    //! The opener put a tablespace's name into the name field.
    bool AlterMode = false;
    //! The text shown as the current system defaults in the subspace dialog ("ATF=..., VTF=..., EDC=...").
    std::string SysDefaults;
    //! The storage manager's default ATF, VTF and EDC texts.
    std::string DefaultATF, DefaultVTF, DefaultEDC;

    void FormShow() override;
    void FormActivate() override;
    void btnAddClick();
    void btnPropsClick();
    void btnRemoveClick();
    void btnPrintClick();
    void btnCreateClick();
    void edtTSNameChange();
    void lvSubspacesSelectItem();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    //! The rows as the list shows them.
    std::vector<database::Subspace> subspaces() const;

private:
    void FillSysParams(std::span<const uint8_t> message);
    void RequestSubspaces();
    void ReadSubspaces(std::span<const uint8_t> message);
    void SetAlterMode();
    void defaultsRead();
    void addRow(const database::Subspace& row);
    void writeRow(int index, const database::Subspace& row);
    //! Opens the subspace dialog; true with its values in `row` after OK. False also when this dialog went.
    bool editSubspace(database::Subspace& row, bool properties);

    bool m_older = false;
};

} // namespace arkadmin
