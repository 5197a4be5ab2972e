// TfrmVSNew, "Create VSET" or, for a clone, "Clone VSET <vset>": creates a volume set. Showing it prepares the
// dialog with a chain of requests on the main session: the archive VSETs, the backup VSETs and, for a clone, the
// properties of the VSET cloned, which prefill the fields (the name stays empty). While it prepares, changes do not
// enable Create; afterwards every change does, and the dialog stays open after each Create so that more VSETs can
// be made. A list that comes back empty or refused leaves that list empty and the chain goes on.
//
// The storage is a library and a medium or, from release 5.6 ("Use fixed storage"), a disk free pool, read from
// the free-pool devices' VSET names ("$<pool><medium>.<pool>..."). Choosing an archive or backup VSET lists its
// FSETs with "*" first. Typed values go through the line builder; sizes lose their thousands separators before the
// unit letter is added.
//
// The older configuration has no fixed storage and no disk free pools; it asks for the same lists and the clone's
// properties without /XML and reads the plain listings.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class RecordFields;

class TfrmVSNew : public TStorageDialog
{
public:
    enum Kind : uint8_t
    {
        kCreate = 1,
        kArchiveVSETs = 2,
        kBackupVSETs = 3,
        kArchiveFSETs = 4,
        kBackupFSETs = 5,
        kClone = 6,
        kFreePools = 7,
        kFreePoolMedia = 8,
    };
    static constexpr const char* kClonePrefix = "Clone VSET ";

    explicit TfrmVSNew(QWidget* owner);

    QLineEdit* edtVSETName;
    QLineEdit* edtCycle;
    QLineEdit* edtDeactivate;
    QLineEdit* edtExpire;
    QComboBox* cbxDirectory;
    QLineEdit* edtSize;
    QComboBox* cbxSize;
    QLineEdit* edtLimit;
    QComboBox* cbxLimit;
    QComboBox* cbxHold;
    QLabel* lblLib;
    QComboBox* cbxLibrary;
    QComboBox* cbxMedia;
    QCheckBox* chkFixed;
    QComboBox* cbxArcVSET;
    QComboBox* cbxArcFSET;
    QComboBox* cbxBkVSET;
    QComboBox* cbxBkFSET;
    QLabel* lblLclStatus;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    //! From showing until the preparation chain has ended.
    bool Preparing = false;

    bool cloning() const;
    //! The VSET a clone copies: the caption's characters 12 to 19.
    std::string clonedVSET() const;
    //! The CREATE VSET line; std::nullopt after a refusal (its box shown).
    std::optional<std::string> createLine();

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnOKClick();

    //! The free pools named by the devices' VSET names of a SHOW DEVICE answer (kind 7's rule).
    static std::vector<std::string> freePools(TXMLData& devices);
    //! The media of the pool named by the devices' VSET names (kind 8's rule).
    static std::vector<std::string> freePoolMedia(TXMLData& devices, const std::string& pool);

private:
    void edited();
    void status(const char* text);
    //! The end of the preparation: Create waits for a change, Cancel usable.
    void prepared();
    bool send(Kind kind, const std::string& line);
    //! The VSETs of the directory; the preparation ends when the line cannot be sent.
    void requestVSETs(Kind kind, const char* directory);
    void fillLibraries();
    void directoryChanged();
    void libraryChosen();
    void fixedClicked();
    void listFSETs(Kind kind, const QComboBox& vsets);
    void readVSETs(Kind kind);
    void readFSETs(Kind kind);
    void readClone();
    void fillClone(const RecordFields& vset);
    void readFreePools(Kind kind);
    void readCreate(std::span<const uint8_t> message);
    //! After the archive list: the backup list is asked for.
    void afterArchiveVSETs();
    //! After the backup list: the clone's properties are asked for, or the preparation ends.
    void afterBackupVSETs();
    static void setItems(QComboBox& box, const std::vector<std::string>& items);

    std::vector<QWidget*> m_archiveLabels; //!< enabled with their lists, for the Primary directory only
};

} // namespace arkadmin
