// TfrmTblCopyWiz, caption "Copy Table Wizard": collects the new table's name, owner and tablespace in the target
// database and, for each index of the source table, whether it is copied and under which name and tablespace. The
// opener sets lblDesc and the source table; the source and target databases are the browser's copy nodes. On OK (modal
// result 1) the opener reads edtName, cbxOwner, cbxTSpc, grdIndexes (one row per source index, the header in the
// horizontal header: column 0 the source index, 1 the new name or "<new name>", 2 the tablespace) and IndexesWanted.
// For now the form holds only what its opener sets and reads, with OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <string>

class QPushButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace arkadmin {

class TfrmTblCopyWiz : public TDatabaseDialog
{
public:
    explicit TfrmTblCopyWiz(QWidget* owner);

    QLabel* lblDesc;
    QLineEdit* edtName;
    QComboBox* cbxOwner;
    QComboBox* cbxTSpc;
    QTableWidget* grdIndexes;

    std::string SrcTable;
    std::string SrcOwner;
    std::string SrcTablespace;
    //! At least one index is to be copied under a new name.
    bool IndexesWanted = false;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkadmin
