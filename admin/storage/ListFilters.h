// The two "Filter List" dialogs: TfrmFSFilter builds the query of a filtered FSET list (its pattern, the VSET of
// the tree node or every VSET) and leaves it in Hint for the browser to run; TfrmFilter is the browser's general
// name or ID filter for its other lists and leaves its pattern for the browser to read. Both take one wildcard at
// most, and not in first place unless it is the whole pattern; the pattern is upper case.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkadmin {

//! The warning for a pattern the filters refuse (`what` is "Names" or "Names and IDs"); empty when it passes.
std::string patternWarning(std::string_view pattern, std::string_view what);

class TNameFilterDialog : public TStorageDialog
{
public:
    TNameFilterDialog(QWidget* owner, const char* prompt, const char* what);

    QLabel* lblPattern;
    QLineEdit* edtPattern;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void Reply(uint8_t, std::span<const uint8_t>) override {}
    void btnOKClick();
    //! The entry keeps the case as typed (case-sensitive names); otherwise it is upper case.
    bool KeepCase = false;

protected:
    //! The pattern passed the checks: the dialog's own ending.
    virtual bool accept() = 0;

private:
    std::string m_what;
};

class TfrmFSFilter : public TNameFilterDialog
{
public:
    explicit TfrmFSFilter(QWidget* owner);

    QCheckBox* chkAllVSETs;
    //! The tree node's VSET (set by the opener).
    std::string VSET;

protected:
    bool accept() override;
};

class TfrmFilter : public TNameFilterDialog
{
public:
    explicit TfrmFilter(QWidget* owner);
    //! For case-sensitive names: the label says so and the entry keeps its case.
    void caseSensitive();

protected:
    //! The entry as typed is the result (Hint).
    bool accept() override;
};

} // namespace arkadmin
