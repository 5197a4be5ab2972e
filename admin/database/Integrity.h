// TfrmIntegrity, caption " Database Integrity Tests": runs one of four tests that check the catalogue of the current
// database (its ConnId set by the opener) against the storage manager's own resources (owner accounts, the groups
// of segment files, segment files against their records, the resources of subspaces) and writes every
// inconsistency into the browser's general list, where it stays after the dialog has closed.
//
// A test is a chain of catalogue queries, each under a new tag. The synchronous fetches of the browser's lists run
// a wait that delivers replies: pieces of the dialog's own reply that arrive meanwhile are queued and read in
// order once the fetch is back, so a row is never read inside the row before it. Once cancelled, the dialog reads
// no more replies.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/CatalogueMatch.h"
#include "admin/database/DatabaseDialog.h"

#include <deque>
#include <initializer_list>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace arkadmin {

class TfrmIntegrity : public TDatabaseDialog
{
public:
    // Request kinds of the tests' steps.
    enum Step : uint8_t
    {
        kTableOwners = 1,
        kIndexOwners,
        kSynonymOwners,
        kSegmentCount,
        kSegmentGroups,
        kSegmentFiles,
        kTableFiles,
        kIndexFiles,
        kSubspaceCount,
        kSubspaces,
    };
    // Image indexes of the browser's small images.
    static constexpr int kImageHeading = 17;
    static constexpr int kImageTable = 3;
    static constexpr int kImageIndex = 23;
    static constexpr int kImageSynonym = 5;
    static constexpr int kImageSegment = 16;
    static constexpr int kImageSubspace = 21;

    explicit TfrmIntegrity(QWidget* owner);

    QLabel* lblHeading;
    QRadioButton* radAccts;
    QRadioButton* radGroups;
    QRadioButton* radSegs;
    QRadioButton* radSubs;
    QPushButton* btnStart;
    //! The same button as btnStart (the dialog's accepting button).
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QLabel* pnlStatus;
    QProgressBar* pbStatus;

    bool Cancelled = false;
    //! The inconsistencies the running test found.
    int64_t Inconsistencies = 0;

    void btnStartClick();
    void btnCancelClick();

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    bool takeRecord(std::span<const uint8_t> message) override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    struct Queued
    {
        uint8_t kind;
        Bytes message;
    };

    void handle(uint8_t kind, std::span<const uint8_t> message);
    // The tests and their steps.
    void startList(int listKind, const char* title);
    void accountTest();
    void groupTest();
    void segmentTest();
    void subspaceTest();
    bool ask(Step step, const std::string& sql);
    void ownerRows(uint8_t kind, const database::SQLPiece& piece);
    void groupRows(uint8_t kind, const database::SQLPiece& piece);
    void segmentFiles(std::span<const uint8_t> message);
    void segmentCatalogue();
    void catalogueRows(uint8_t kind, const database::SQLPiece& piece);
    void filesWithoutRecords();
    void subspaceRows(uint8_t kind, const database::SQLPiece& piece);
    //! One subspace row; false when the dialog went during its FSET fetch.
    bool subspaceRow(const database::Row& row);

    // The results.
    void status(const std::string& text);
    void browserStatus(const std::string& text);
    //! The progress bar at 0 of the maximum, shown.
    void startProgress(int64_t maximum);
    void stepProgress();
    //! Adds the heading (once per flag) and the row, and counts one inconsistency.
    void addInconsistency(bool& headingAdded, const std::string& heading, const std::string& caption, int image,
                          std::initializer_list<std::string> subItems);
    void addRow(const std::string& caption, int image, const std::vector<std::string>& subItems);
    //! The empty sub-items of a heading row of the running test.
    std::vector<std::string> headingCells() const;
    void results();
    void notRun(const char* box, const char* statusText);
    //! The test stops where it is (a database error or a parse failure): the dialog stays until Cancel.
    void stop();

    int m_listKind = 0;
    bool m_headingAdded = false;
    bool m_filesHeadingAdded = false;
    std::string m_database;
    database::NameSet m_names;
    database::NameSet m_vsets;
    database::NameSet m_fsets;
    std::string m_lastVSET;
    database::FileList m_files;
    bool m_handling = false;
    std::deque<Queued> m_queued;
};

} // namespace arkadmin
