// TfrmCurrUser, caption "Session Defaults": changes the session's default group, VSET and FSET with SET USER.
// Each box offers "(Account Default)" (the account's own default, as the sign-on reported it) and the browser's
// groups or VSETs, or the FSETs of the VSET chosen, which the dialog asks for itself. Only the boxes changed from
// the defaults at showing go into the line. After the storage manager took it the dialog closes with Hint
// "Modified" and the opener takes the chosen defaults over; after an advisory it stays for another attempt.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmBase;

//! The session's defaults chosen: a name, or empty for the account's default.
struct SessionChoice
{
    std::string group, vset, fset;
};

class TfrmCurrUser : public TStorageDialog
{
public:
    static constexpr uint8_t kSet = 1;
    static constexpr uint8_t kFSETs = 3;
    static constexpr const char* kAccountDefault = "(Account Default)";
    static constexpr const char* kTooMuch =
        "There is too much data to be processed correctly. The FSET list has been truncated at 1000 entries.";

    explicit TfrmCurrUser(QWidget* owner);

    QComboBox* cbxGroup;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
    QLineEdit* edtName;
    QLineEdit* edtLogin;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! The browser whose groups and VSETs are offered (the main form's when unset).
    QPointer<TfrmBase> Browser;

    //! Where the defaults go that the storage manager took (set by the opener; the dialog is released before the
    //! opener reads them).
    SessionChoice* Chosen = nullptr;
    //! What the boxes choose for the session.
    SessionChoice choice() const;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnOKClick();
    void cbxVSETChange();

private:
    TfrmBase* browser() const;
    void requestFSETs();
    void readFSETs(std::span<const uint8_t> message);
    void fill(QComboBox& box, const std::vector<std::string>& names, const std::string& current);

    std::string m_group, m_vset, m_fset; // the session's defaults at showing
};

} // namespace arkadmin
