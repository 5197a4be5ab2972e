// TfrmFSNew, "Create FSET" or, for a clone, "Clone FSET <fset>": creates an FSET in a VSET, its values typed or,
// for a clone, read from the FSET cloned. Automatic staging and retention are for the Primary directory only; the
// retention and replication part shows from the storage manager's release 5.6 for a VSET of that directory.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/FSETControls.h"
#include "admin/storage/StorageDialog.h"

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmFSNew : public TStorageDialog
{
public:
    static constexpr uint8_t kCreate = 1;
    static constexpr uint8_t kClone = 2;
    static constexpr const char* kClonePrefix = "Clone FSET ";

    explicit TfrmFSNew(QWidget* owner);

    // Set by the opener.
    std::string VSET;      //!< the "In VSET" preselection
    std::string Directory; //!< of the browser's VSET node; empty when none is selected

    QLineEdit* edtFSET;
    QComboBox* cbxVSET;
    QCheckBox* chkContiguous;
    std::unique_ptr<FSETControls> Props;
    QPushButton* btnCreate;
    QPushButton* btnCancel;

    bool cloning() const;
    //! The FSET a clone copies: the caption from its twelfth character, at most 8 characters.
    std::string clonedFSET() const;
    //! The CREATE FSET line; std::nullopt after the line builder's box.
    std::optional<std::string> createLine();

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnCreateClick();

protected:
    //! A backspace that would empty a number field is swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool primary() const;
    bool staging() const;
    bool retention() const;
    void edited();
    void readClone(std::span<const uint8_t> message);
    void readPlainClone(std::span<const uint8_t> message);
};

} // namespace arkadmin
