// TfrmStorOpts, caption "LOB Storage Options": the size, the inline strategy and the storage place of the LOB
// column in the Create Table dialog's editor. It starts from the dialog's selected row when opened for Edit, and
// offers the other LOB columns and the tablespaces of that dialog; OK checks the size by its unit and the inline
// limit, and hands the options back through `Result`. It sends nothing.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <QPointer>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arkadmin {

class TfrmTblCreate;

class TfrmStorOpts : public TDatabaseDialog
{
public:
    explicit TfrmStorOpts(QWidget* owner);

    QLineEdit* edtSize;
    QComboBox* cbxSize;
    QRadioButton* radDefault;
    QRadioButton* radInlineRowSize;
    QRadioButton* radInlineLimit;
    QRadioButton* radOutline;
    QLineEdit* edtInline;
    QComboBox* cbxInline;
    QComboBox* cbxStoreIn;
    QComboBox* cbxOptions;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! Set by the opener.
    bool EditMode = false;
    QPointer<TfrmTblCreate> Creator;
    std::optional<database::LobOptions>* Result = nullptr;

    void FormShow() override;
    void btnOKClick();
    void cbxStoreInChange();
    void OptionsChanged();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    //! The options as the controls stand.
    database::LobOptions options() const;

private:
    void LoadFromRow();
    void fillOptions(const std::vector<std::string>& names, const std::string& select);
    bool m_loading = false;
};

} // namespace arkadmin
