// TfrmSubspace, caption "Add Subspace", or "Properties" when it changes a row of the tablespace dialog: the object
// type, group, VSET and FSET (the FSETs of the chosen VSET, asked of the storage manager), the access and transfer
// preferences, and the three numbers (extent size 0 or 100 to 800 MB, hold days below 65536). The current system
// defaults are shown for the preferences. On OK the values go into *Result, the numbers as the list shows them.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"
#include "admin/database/TablespaceDefinition.h"

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmSubspace : public TDatabaseDialog
{
public:
    static constexpr uint8_t kFSETs = 12;

    explicit TfrmSubspace(QWidget* owner);

    QComboBox* cbxType;
    QComboBox* cbxGroup;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
    QComboBox* cbxATF;
    QComboBox* cbxVTF;
    QComboBox* cbxEDC;
    QLineEdit* edtExtSize;
    QLineEdit* edtHold;
    QLineEdit* edtHoldSp;
    QLabel* lblDefaults;
    QPushButton* btnAdd;
    QPushButton* btnCancel;

    //! Changing an existing row; its values are preset by the creator.
    bool PropsMode = false;
    std::string SubGroup, SubVSET, SubFSET;
    //! Where OK puts the values (the creator's).
    database::Subspace* Result = nullptr;

    void FormShow() override;
    void btnAddClick();
    void cbxClick();
    void cbxVSETChange();
    void cbxFSETChange();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    //! Presets the choice lists and number fields from a row (Properties).
    void preset(const database::Subspace& row);

private:
    void ReadFSETList(std::span<const uint8_t> message);
    void numberField(QLineEdit* edit, int digits);
    void fsetsRead();
};

} // namespace arkadmin
