// TfrmQDObjs, caption "QD Objects" until a report sets its own: the database object reports of the current
// database, one per kind in Tag with its parameter in Hint (component privileges of an account, components an
// account owns, index names, the range-index values of one segment, the tables and indexes of a tablespace; other
// kinds an empty dialog). Each report is a chain of catalogue queries whose rows go into one list, never emptied
// between its steps; the status panel shows its count. The index-names report offers "Copy To Clipboard". The
// VSET report (kind 37) runs through a hook its own unit installs.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"
#include "admin/database/ReportQueries.h"

#include <deque>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;

namespace ui {
class TListItem;
class TListView;
} // namespace ui

namespace arkadmin {

class TfrmQDObjs : public TDatabaseDialog
{
public:
    // Request kinds of the reports' steps.
    enum Step : uint8_t
    {
        kPrivileges = 1,
        kOwnedTables,
        kOwnedIndexes,
        kOwnedSynonyms,
        kOwnedViews,
        kIndexNames,
        kRangeColumns,
        kRangeValues,
        kTablespaceTables,
        kTablespaceIndexes,
        kOlderOwnedIndexes,
        kOlderIndexNames,
        kOlderTablespaceTables,
    };
    static constexpr int kImageTable = 3;
    static constexpr int kImageSynonym = 5;
    static constexpr int kImageView = 6;
    static constexpr int kImageIndex = 23;

    explicit TfrmQDObjs(QWidget* owner);

    ui::TListView* lvObjects;
    QLabel* pnlStatus;
    QProgressBar* pbSegFiles;
    QMenu* pumObjs;
    QAction* miClipCopy;

    //! The report (database::ReportKind) of the kind read from Tag when the dialog shows; 0 for none.
    int ReportKind = 0;

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;
    void miClipCopyClick();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    //! What runs the VSET report (kind 37); installed by its unit.
    static std::function<void(TfrmQDObjs&)>& vsetReport();
    //! A report that runs in place of the dialog's own steps (the VSET report): it takes the records first (those
    //! it leaves go on as usual) and hears the dialog close.
    class Runner
    {
    public:
        virtual ~Runner() = default;
        virtual bool take(std::span<const uint8_t> message) = 0;
        virtual void close() = 0;
    };
    std::unique_ptr<Runner> runner;
    //! The report's parameter (the Hint the opener set).
    const std::string& parameter() const { return m_parameter; }
    bool takeRecord(std::span<const uint8_t> message) override;
    //! The range-index columns still to query.
    const std::deque<database::TRIdxColInfo>& rangeQueue() const { return m_rangeQueue; }

private:
    void setColumns(std::initializer_list<std::pair<const char*, int>> columns);
    void status(const std::string& text);
    bool request(uint8_t step, const std::string& sql);
    //! The piece read with the common rules: the update begun on a first piece and ended on a last one.
    database::SQLPiece piece(std::span<const uint8_t> message);
    ui::TListItem* addItem(const std::string& caption, int image, std::initializer_list<std::string> subItems);
    //! Inserts the index after the first table item that `matches`, else appends it.
    void placeIndex(const std::string& index, const std::string& owner,
                    const std::function<bool(const ui::TListItem&)>& matches);
    void countItems(std::string_view singular, std::string_view plural);
    void GetRIdxValues();

    std::string m_parameter;
    std::deque<database::TRIdxColInfo> m_rangeQueue;
    database::TRIdxColInfo m_rangeColumn;
    bool m_stopped = false;
    long long m_rowsRead = 0;
};

} // namespace arkadmin
