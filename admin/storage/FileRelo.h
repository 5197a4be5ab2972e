// TfrmFileRelo, caption "Relocate": a wizard of four pages (name, other criteria, creation dates, destination)
// that copies the selected files to another VSET and FSET and then deletes and removes the source copies
// ("RELOCATE"), in a task window or through the schedule dialog. The dates page is used from the storage
// manager's release 5.4 on. The destination VSETs offered follow the criteria: those of the chosen directory, of
// the chosen volume's or VSET's directory, or all. Dates go in the command with the English month names.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimeEdit;

namespace arkadmin {

class TfrmFileRelo : public TStorageDialog
{
public:
    static constexpr uint8_t kFSETs = 4;
    static constexpr uint8_t kToFSETs = 5;
    static constexpr uint8_t kVolume = 6;
    enum Page
    {
        NAME,
        CHOICE,
        DATES,
        DEST,
    };

    explicit TfrmFileRelo(QWidget* owner);

    QStackedWidget* pages;
    // NAME
    QLineEdit* edtFileName;
    QCheckBox* chkGroup;
    QComboBox* cbxGroup;
    QCheckBox* chkVersion;
    QLineEdit* edtVersion;
    // CHOICE
    QRadioButton* radNone;
    QRadioButton* radDir;
    QComboBox* cbxDir;
    QRadioButton* radVol;
    QLineEdit* edtVol;
    QRadioButton* radVSET;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
    // DATES
    QCheckBox* chkDates;
    QCheckBox* chkCrBefore;
    QDateEdit* dtpBeforeDate;
    QTimeEdit* dtpBeforeTime;
    QCheckBox* chkCrSince;
    QDateEdit* dtpSinceDate;
    QTimeEdit* dtpSinceTime;
    // DEST
    QComboBox* cbxToVSET;
    QComboBox* cbxToFSET;
    QCheckBox* chkWait;
    QPushButton* btnPrev;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    //! The dates page is skipped (releases before 5.4).
    bool SkipDates = false;

    void FormShow() override;
    void FormActivate() override;
    void btnOKClick(QObject* sender);
    void btnPrevClick();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    void goTo(Page page);
    void arriveAtDest();
    void fillDestination(const std::string& directory);
    void requestFSETs(uint8_t kind, const std::string& vset);
    void readFSETs(uint8_t kind, std::span<const uint8_t> message);
    void readVolume(std::span<const uint8_t> message);
    //! The directory the browser's VSET list shows for the VSET; empty when it lists none.
    std::string directoryOf(const std::string& vset) const;
    bool checksPass();
    std::optional<std::string> line(bool forSchedule);
    bool back(Page page, QWidget* field, const char* text);

    std::vector<std::pair<std::string, std::string>> m_vsets; //!< the browser's VSETs and their directories
    //! The wizard came to the front since it showed; later activations (a box of its own closing) keep the page.
    bool m_activatedSinceShown = false;
};

} // namespace arkadmin
