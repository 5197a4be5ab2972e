// TfrmPWFlds: the dialog "Enter Passwords" that the password button opens. It asks for the new password twice
// and, when the caller knows the current password, for that one first; only the characters of the chosen set
// can be typed or pasted. Closing checks the entries: a wrong current password or a retype that does not match
// is asked about, and Yes keeps the dialog open for another try.
//
// The passwords live in SecretText: the kept current password, and the entries once read out; the edits are
// cleared when the dialog goes. Nothing of them is logged.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/SecretText.h"
#include "ui/Form.h"

#include <functional>

class QLabel;
class QLineEdit;

namespace arkadmin {

//! The characters a password may hold (backspace works in both).
enum class TValidSets
{
    vcPCStyle = 1, //!< "!", "$", digits, letters and "_"
    vcQNStyle = 2, //!< the same without "!": the storage manager's set
};

//! The letter case forced while typing.
enum class TCharCase
{
    Normal,
    Upper,
    Lower,
};

class TfrmPWFlds : public ui::TForm
{
public:
    explicit TfrmPWFlds(QWidget* owner);
    ~TfrmPWFlds() override;

    QLabel* lblCurrent;
    QLineEdit* edtCurrent;
    QLabel* lblNew;
    QLineEdit* edtNew;
    QLabel* lblRetype;
    QLineEdit* edtRetype;

    //! Asks for the current password too, compared with this one; the dialog becomes 102 pixels high.
    void SetCurrent(std::string_view current);
    void SetValidChars(TValidSets set);
    void SetMaxLength(int length);
    void SetCharCase(TCharCase charCase);

    //! Whether the dialog closed with a result (not after a wrong current password answered No).
    bool HasResult() const { return m_hasResult; }
    //! The new entry, into a secret.
    void TakeResult(SecretText& result) const;

    //! Called with the set-up dialog right before the button shows it modally (tests drive it from there).
    static inline std::function<void(TfrmPWFlds&)> aboutToShow;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();

    SecretText m_current;
    bool m_asksCurrent = false;
    bool m_hasResult = true;
    TValidSets m_set = TValidSets::vcPCStyle;
    TCharCase m_case = TCharCase::Normal;
};

//! Whether a character may be typed into a password of the set.
bool passwordCharAllowed(TValidSets set, QChar character);

} // namespace arkadmin
