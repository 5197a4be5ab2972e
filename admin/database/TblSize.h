// TfrmTblSize, caption "In Progress": measures the storage the tables selected in the browser's table list occupy,
// data and non-range indexes together, and fills the size chart with one bar per table. For each table it asks
// the catalogue for the table's files, its non-range index ids and their files (queued in the browser's hidden
// work list), then the storage manager for each file's size; the whole run goes under one tag. Cancel sends the
// cancel record under that tag, and the chart keeps the bars measured so far. In the older configuration the run
// first reads the site id, and finds each table's and index's files by their names in the group of the table's
// tablespace (TblSizeOlder.cpp).
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <deque>

class QLabel;
class QPushButton;

namespace arkadmin {

class TfrmTblChart;

class TfrmTblSize : public TDatabaseDialog
{
public:
    // Request kinds.
    enum Step : uint8_t
    {
        kTableFiles = 1,
        kIndexIds,
        kIndexFiles,
        kFileSize,
        kSiteId,
        kGroup,
        kOlderFiles,
        kOlderIndexIds,
    };

    explicit TfrmTblSize(QWidget* owner);

    QLabel* lblText;
    QPushButton* btnCancel;

    //! The chart the bars go to (set by the chart that opens the dialog).
    TfrmTblChart* Chart = nullptr;
    //! The one tag of the run.
    int32_t RunTag = 0;
    int64_t TableCount = 0;
    int64_t TableBytes = 0;
    int64_t TotalBytes = 0;
    std::string TableName;
    std::string TableOwner;
    std::string TableId;
    std::deque<std::string> IndexIds;
    bool Cancelled = false;
    //! The older configuration's site id, the current table's tablespace and its group.
    std::string SiteId;
    std::string TableSpace;
    std::string TableGroup;

    void btnCancelClick();

    void FormShow() override;
    bool takeRecord(std::span<const uint8_t> message) override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    bool ask(Step step, const std::string& sql);
    void nextTable();
    void tableFiles(const database::SQLPiece& piece);
    void indexIds(const database::SQLPiece& piece);
    void nextIndex();
    void indexFiles(const database::SQLPiece& piece);
    void nextFile();
    //! Collects a file reply: true once it is whole. A reply that found nothing, grew too large or was an advisory
    //! (" Arkelon error occurred.") runs `skip` instead; false also while pieces are awaited.
    bool wholeFileReply(std::span<const uint8_t> message, void (TfrmTblSize::*skip)());
    void fileSize(std::span<const uint8_t> message);
    void addBar();
    void finish();
    //! Appends the piece's file and group pairs to the work list.
    void queueFiles(const database::SQLPiece& piece);
    void browserStatus(const std::string& text);
    void log(const std::string& text);

    // The older configuration.
    bool command(Step step, const std::string& line);
    void olderStart();
    void olderSite(std::span<const uint8_t> message);
    void olderGroup(const database::SQLPiece& piece);
    void olderFiles(std::span<const uint8_t> message);
    void olderFilesCounted();
    void olderIndexIds(const database::SQLPiece& piece);
    void olderNextIndex();
    bool m_olderIndexFiles = false; //!< the files asked for are an index's, not the table's
};

} // namespace arkadmin
