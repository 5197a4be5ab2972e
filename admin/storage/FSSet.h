// TfrmFSSet, "Set FSET": changes the size, limit, update percent, staging, replication class and retention of one
// FSET (edtName, set by the opener) or of each FSET selected in the browser's list ("Multiple..."), and can release
// an FSET's free storage. Each edited property raises its change flag; a run sends one command per raised flag, in
// the flags' fixed order, each after the answer to the one before, and for several FSETs each from its own copy of
// the flags. The first answer that is not "Updated" stops the run.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/FSETControls.h"
#include "admin/storage/StorageDialog.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmBase;

class TfrmFSSet : public TStorageDialog
{
public:
    static constexpr uint8_t kRead = 2;
    static constexpr uint8_t kSetOne = 3;
    static constexpr uint8_t kSetSeveral = 4;
    static constexpr const char* kMultiple = "Multiple...";

    //! The change flags, in the order their commands go.
    enum Change
    {
        Size,
        Limit,
        Update,
        Release,
        StageOn,
        StageOff,
        RplClass,
        Retention,
        ForceRetention,
        ChangeCount,
    };
    using Changes = std::array<bool, ChangeCount>;

    explicit TfrmFSSet(QWidget* owner);

    // Set by the opener.
    QPointer<TfrmBase> Browser;
    std::string VSET; //!< of the single FSET

    QLineEdit* edtName;
    std::unique_ptr<FSETControls> Props;
    QCheckBox* chkRelease;
    QLabel* lblNoReten;
    QPushButton* btnSet;
    QPushButton* btnCancel;

    Changes Flags{};

    bool severalFSETs() const;
    //! The command of the change for the FSET; std::nullopt after the line builder's box.
    std::optional<std::string> commandFor(Change change, const std::string& fset, const std::string& vset);

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnSetClick();

private:
    void raise(Change change);
    void readFSET(std::span<const uint8_t> message);
    void readPlainFSET(std::span<const uint8_t> message);
    void readSizes(const std::string& size, const std::string& limit, const std::string& update);
    //! After a read: Set disabled until an edit, the change flags cleared.
    void readEnded();
    //! The next command of the running FSET, or the next FSET, or the run's end.
    void sendNext();
    bool nextFSET();
    void stopRun();
    void finished();

    Changes m_working{};
    std::string m_fset, m_vset;
    bool m_reading = false;
};

} // namespace arkadmin
