/*
 * Fills one list with one of several reports, each fed by a query or a chain of queries. FormShow
 * picks the report, sets the columns and sends the first query; Reply adds the rows of each piece
 * and, on the last one, sends the next query or writes the count. The parameter, the queue of
 * range columns and the row count carry state from one reply to the next. FormClose sets a stop
 * flag that both request and Reply obey, so nothing is sent or listed afterwards. The VSET report
 * goes its own way through a runner, which takeRecord feeds.
 */
#include "admin/database/QDObjs.h"

#include "admin/browser/Base.h"
#include "admin/database/SQLText.h"
#include "admin/database/VSETReport.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

using database::SQLPiece;

void defaultCursor()
{
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

} // namespace

// Returns a reference to one function shared by all these dialogs, so assigning to it replaces the
// report for each later one. It may be set empty; FormShow tests for that before calling.
std::function<void(TfrmQDObjs&)>& TfrmQDObjs::vsetReport()
{
    static std::function<void(TfrmQDObjs&)> report = database::startVSETReport;
    return report;
}

// False means the record was not taken: there is no runner, the dialog has been stopped, or the
// runner itself declined it.
bool TfrmQDObjs::takeRecord(std::span<const uint8_t> message)
{
    return runner && !m_stopped && runner->take(message);
}

TfrmQDObjs::TfrmQDObjs(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmQDObjs"));
    setWindowTitle(QStringLiteral("QD Objects"));
    lvObjects = new ui::TListView;
    lvObjects->setObjectName(QStringLiteral("lvObjects"));
    lvObjects->setGridLines(true);
    pnlStatus = new QLabel;
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pbSegFiles = new QProgressBar;
    pbSegFiles->setObjectName(QStringLiteral("pbSegFiles"));
    pbSegFiles->setVisible(false);
    pumObjs = new QMenu(this);
    pumObjs->setObjectName(QStringLiteral("pumObjs"));
    miClipCopy = pumObjs->addAction(QStringLiteral("Copy To Clipboard"));
    miClipCopy->setObjectName(QStringLiteral("miClipCopy"));
    ui::connect(miClipCopy, &QAction::triggered, this, [this] { miClipCopyClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvObjects, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(pnlStatus, 1);
    bar->addWidget(pbSegFiles, 1);
    layout->addLayout(bar);
    resize(520, 400);
}

void TfrmQDObjs::setColumns(std::initializer_list<std::pair<const char*, int>> columns)
{
    lvObjects->clearColumns();
    for (const auto& [caption, width] : columns)
        lvObjects->addColumn(QString::fromLatin1(caption), width);
}

void TfrmQDObjs::status(const std::string& text)
{
    pnlStatus->setText(QString::fromStdString(text));
}

// Sends one step of a report; Reply later switches on the same step number. A failed send ends the
// chain, so the wait cursor that GetRIdxValues may have set is put back here, and callers need not
// look at the result.
bool TfrmQDObjs::request(uint8_t step, const std::string& sql)
{
    if (m_stopped)
        return false;
    if (!sendQuery(step, sql)) {
        defaultCursor();
        return false;
    }
    return true;
}

void TfrmQDObjs::FormShow()
{
    TDatabaseDialog::FormShow();
    const bool older = olderBuild();
    // Tag and Hint carry the opener's choice and are cleared once read. Later steps must use
    // ReportKind and m_parameter.
    ReportKind = database::reportOfKind(int(Tag), older);
    Tag = 0;
    m_parameter = Hint.toStdString();
    Hint.clear();
    // The image numbers given to the rows index the browser's image list, so it is attached before
    // any row arrives.
    if (TfrmBase* base = browser())
        lvObjects->setSmallImages(&base->imgSmall);
    const auto caption = [this](const std::string& text) { setWindowTitle(QString::fromStdString(text)); };
    switch (ReportKind) {
    case database::ReportKind::ComponentPrivileges:
        caption("DB Component Privileges For " + m_parameter);
        setColumns({{"Component", 120}, {"Delete", 62}, {"Index", 62}, {"Insert", 62}, {"Select", 62}, {"Update", 62}});
        request(kPrivileges, database::componentPrivilegesQuery(m_parameter));
        break;
    case database::ReportKind::ComponentsOwned:
        caption("DB Components Owned By " + m_parameter);
        setColumns({{"Component", 346}});
        status(" Getting components...");
        request(kOwnedTables, database::ownedTablesQuery(m_parameter));
        break;
    case database::ReportKind::IndexNames:
        caption("Current Index Names In This Database");
        // The columns must match what Reply adds: the older query fills the name alone, the other
        // adds table and owner as sub-items.
        if (older)
            setColumns({{"Index Name", 352}});
        else
            setColumns({{"Index Name", 142}, {"Table", 130}, {"Owner", 80}});
        lvObjects->reportView()->setContextMenuPolicy(Qt::CustomContextMenu);
        ui::connect(lvObjects->reportView(), &QWidget::customContextMenuRequested, this,
                    [this](const QPoint& at) { pumObjs->popup(lvObjects->reportView()->mapToGlobal(at)); });
        if (older)
            request(kOlderIndexNames, database::olderIndexNamesQuery());
        else
            request(kIndexNames, database::indexNamesQuery());
        break;
    case database::ReportKind::RangeValues: {
        caption("Range Index Values");
        setColumns({{"Index Name", 150}, {"Column Name", 150}, {"Low Value", 125}, {"High Value", 125}, {"", 10}});
        status(" Getting values...");
        const TfrmBase* base = browser();
        const ui::TTreeNode* table = base ? base->tnCurrTbl : nullptr;
        // The cast gives null for a node without data as well as for one holding another type, so
        // the single test of info below covers every node that is not a table.
        const auto* info = table ? dynamic_cast<const TTblInfo*>(table->Data()) : nullptr;
        if (!info || !database::wholeNumber(m_parameter)) {
            // No table, or a segment id that is no whole number: nothing to ask.
            GenFuncs::ShowErrorBox("No range index information was found");
            break;
        }
        request(kRangeColumns, database::rangeColumnsQuery(table->Text().toStdString(), info->Owner));
        break;
    }
    case database::ReportKind::TablespaceContents:
        if (older) {
            caption("Tables Using Tablespace " + m_parameter);
            setColumns({{"Table Name", 150}, {"Owner", 198}});
            status(" Getting tables...");
            request(kOlderTablespaceTables, database::olderTablespaceTablesQuery(m_parameter));
            break;
        }
        caption("Tables & Indexes Using Tablespace " + m_parameter);
        setColumns({{"Table/Index Name", 150}, {"Owner", 198}});
        status(" Checking tables...");
        request(kTablespaceTables, database::tablespaceTablesQuery(m_parameter));
        break;
    case database::ReportKind::VSETContents:
        if (vsetReport())
            vsetReport()(*this);
        break;
    default:
        break; // an empty dialog
    }
}

void TfrmQDObjs::FormClose(ui::CloseAction& action)
{
    // The runner is closed before the stop flag is set, and the flag is set before events are
    // processed, because Reply checks it to drop whatever those events deliver.
    if (runner)
        runner->close();
    m_stopped = true;
    TDatabaseDialog::FormClose(action);
    // A reply already delivered meets the stop flag; then the lists and records go.
    QCoreApplication::processEvents();
    m_rangeQueue.clear();
    // Closing halfway through a reply leaves the list in update mode, since the last piece that
    // would have ended it is now ignored.
    if (lvObjects->updating())
        lvObjects->endUpdate();
}

void TfrmQDObjs::miClipCopyClick()
{
    if (const ui::TListItem* row = lvObjects->selected())
        QApplication::clipboard()->setText(row->Caption());
}

// Brackets a reply of several pieces in one list update. With three pieces, the first begins it,
// the second leaves it alone and the third ends it. An error or an empty result begins nothing,
// and the updating test keeps the end from being unmatched.
SQLPiece TfrmQDObjs::piece(std::span<const uint8_t> message)
{
    SQLPiece read = readPiece(message);
    if (read.outcome == SQLPiece::Outcome::Rows && read.first && !lvObjects->updating())
        lvObjects->beginUpdate();
    if (read.last && lvObjects->updating())
        lvObjects->endUpdate();
    return read;
}

ui::TListItem* TfrmQDObjs::addItem(const std::string& caption, int image, std::initializer_list<std::string> subItems)
{
    ui::TListItem* item = lvObjects->add(QString::fromStdString(caption));
    item->setImageIndex(image);
    for (const std::string& text : subItems)
        item->addSubItem(QString::fromStdString(text));
    return item;
}

// Inserts an index directly below the first table row that matches, or at the end when none does.
// With rows T1, T2, index A of T1 goes to row 1; a further index B of T1 also goes to row 1,
// giving T1, B, A, T2. So a table's indexes stand in reverse order of arrival.
void TfrmQDObjs::placeIndex(const std::string& index, const std::string& owner,
                            const std::function<bool(const ui::TListItem&)>& matches)
{
    int at = -1;
    for (int row = 0; row < lvObjects->count() && at < 0; ++row) {
        const ui::TListItem* item = lvObjects->item(row);
        // The image test keeps an index row that happens to bear the table's name from being taken
        // for the table.
        if (item->ImageIndex() == kImageTable && matches(*item))
            at = row + 1;
    }
    ui::TListItem* item =
        at < 0 ? lvObjects->add(QString::fromStdString(index)) : lvObjects->insert(at, QString::fromStdString(index));
    item->setImageIndex(kImageIndex);
    item->addSubItem(QString::fromStdString(owner));
}

// Counts the whole list, not the rows of the latest reply: 5 tables followed by 2 indexes show as
// 7.
void TfrmQDObjs::countItems(std::string_view singular, std::string_view plural)
{
    status(database::countText(lvObjects->count(), singular, plural));
}

void TfrmQDObjs::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    // This comes before piece, which could otherwise put the list of a closed dialog back into
    // update mode.
    if (m_stopped)
        return;
    const SQLPiece read = piece(message);
    const bool failed = read.outcome == SQLPiece::Outcome::Error;
    // An error counts as empty too, so steps that report missing data with a box test failed
    // first.
    const bool empty = read.outcome != SQLPiece::Outcome::Rows;
    // A column missing from a short row reads as an empty string. The first column is read
    // directly, so each row must have at least one cell.
    const auto cell = [](const database::Row& row, size_t index) {
        return index < row.size() ? row[index] : std::string();
    };
    switch (kind) {
    case kPrivileges:
        if (empty) {
            status(" 0 components");
            break;
        }
        // The count runs across the pieces of one reply, so it is reset on the first piece only.
        if (read.first)
            m_rowsRead = 0;
        for (const database::Row& row : read.rows) {
            addItem(row[0], kImageTable,
                    {database::privilegeFlag(cell(row, 1)), database::privilegeFlag(cell(row, 2)),
                     database::privilegeFlag(cell(row, 3)), database::privilegeFlag(cell(row, 4)),
                     database::privilegeFlag(cell(row, 5))});
            ++m_rowsRead;
        }
        if (read.last)
            status(database::countText(m_rowsRead, " 1 component", " components"));
        break;
    case kOwnedTables:
    case kOwnedSynonyms:
    case kOwnedViews: {
        const int image = kind == kOwnedTables ? kImageTable : kind == kOwnedSynonyms ? kImageSynonym : kImageView;
        for (const database::Row& row : read.rows)
            addItem(row[0], image, {});
        if (!read.last)
            break;
        countItems(" 1 component", " components");
        // The chain runs tables, indexes, synonyms, views. An owner without tables still gets the
        // later steps; an error ends the chain early, and views are its last step.
        if (failed || kind == kOwnedViews)
            break;
        if (kind == kOwnedTables && olderBuild())
            request(kOlderOwnedIndexes, database::olderOwnedIndexesQuery(m_parameter));
        else if (kind == kOwnedTables)
            request(kOwnedIndexes, database::ownedIndexesQuery(m_parameter));
        else
            request(kOwnedViews, database::ownedViewsQuery(m_parameter));
        break;
    }
    case kOwnedIndexes:
    case kOlderOwnedIndexes:
        for (const database::Row& row : read.rows) {
            // The older build lists the indexes by name after the tables, not under them.
            if (kind == kOlderOwnedIndexes) {
                addItem(row[0], kImageIndex, {});
                continue;
            }
            const std::string table = cell(row, 2);
            // Table rows here show no owner, and all belong to m_parameter. An index on another
            // owner's table must therefore not match by name: it goes to the end of the list even
            // if a table of that name is shown.
            const bool ownTable = cell(row, 3) == m_parameter;
            placeIndex(row[0], cell(row, 1),
                       [&](const ui::TListItem& item) { return ownTable && item.Caption().toStdString() == table; });
        }
        if (!read.last)
            break;
        countItems(" 1 component", " components");
        if (!failed)
            request(kOwnedSynonyms, database::ownedSynonymsQuery(m_parameter));
        break;
    case kOlderIndexNames:
    case kIndexNames:
        if (empty) {
            status(" 0 indexes");
            break;
        }
        for (const database::Row& row : read.rows)
            if (kind == kOlderIndexNames)
                addItem(row[0], kImageIndex, {});
            else
                addItem(row[0], kImageIndex, {cell(row, 1), cell(row, 2)});
        if (read.last)
            countItems(" 1 index", " indexes");
        break;
    case kRangeColumns:
        if (empty) {
            if (!failed)
                GenFuncs::ShowErrorBox(olderBuild() ? "Aborting: No range index information was found"
                                                    : "No range index information was found");
            break;
        }
        for (const database::Row& row : read.rows)
            m_rangeQueue.push_back(database::rangeColumnOf(row));
        // Values are requested only once every piece has been queued, as an empty queue is what
        // tells GetRIdxValues that the report is complete.
        if (read.last)
            GetRIdxValues();
        break;
    case kRangeValues:
        if (empty) {
            // One column without values ends the whole report; the columns still waiting are
            // dropped.
            m_rangeQueue.clear();
            if (!failed)
                GenFuncs::ShowErrorBox("Aborting: No range value information was found");
            break;
        }
        // The reply holds only the low and high values, so the names come from m_rangeColumn. It
        // stays unchanged until the last piece, when GetRIdxValues moves on to the next column.
        for (const database::Row& row : read.rows)
            addItem(m_rangeColumn.IdxName, kImageIndex, {m_rangeColumn.ColName, cell(row, 0), cell(row, 1)});
        if (read.last)
            GetRIdxValues();
        break;
    case kTablespaceTables:
        for (const database::Row& row : read.rows)
            addItem(row[0], kImageTable, {cell(row, 1)});
        // There is no early exit for an empty reply, because a tablespace can hold indexes without
        // holding tables.
        if (read.last) {
            status(" Checking indexes...");
            request(kTablespaceIndexes, database::tablespaceIndexesQuery(m_parameter));
        }
        break;
    case kOlderTablespaceTables:
        if (empty) {
            status(" 0 tables");
            break;
        }
        for (const database::Row& row : read.rows)
            addItem(row[0], kImageTable, {cell(row, 1)});
        if (read.last)
            countItems(" 1 table", " tables");
        break;
    case kTablespaceIndexes:
        for (const database::Row& row : read.rows) {
            const std::string table = cell(row, 2);
            const std::string owner = cell(row, 3);
            // Tables of several owners can share a name in this list, so the owner in the first
            // sub-item must match as well.
            placeIndex(row[0], cell(row, 1), [&](const ui::TListItem& item) {
                return item.Caption().toStdString() == table && item.SubItem(0).toStdString() == owner;
            });
        }
        if (read.last)
            countItems(" 1 object", " objects");
        break;
    default:
        break;
    }
}

// Handles one column per call: it takes the front of the queue and sends its query, and the last
// piece of the reply calls it again. Two columns with one row each make three calls, the third
// finding the queue empty and showing " 2 value pairs".
void TfrmQDObjs::GetRIdxValues()
{
    if (m_rangeQueue.empty()) {
        const int pairs = lvObjects->count();
        status(pairs == 1 ? std::string(" 1 value pair") : " " + std::to_string(pairs) + " value pairs");
        defaultCursor();
        return;
    }
    // The wait cursor is set only over the default one, and stays up between columns until the
    // queue is empty or a step fails.
    if (ui::Screen::instance().cursor() == ui::Cursor::Default)
        ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    m_rangeColumn = m_rangeQueue.front();
    m_rangeQueue.pop_front();
    const std::optional<std::string> sql = database::rangeValuesQuery(m_rangeColumn, m_parameter);
    if (!sql) {
        defaultCursor();
        // The dialog may be destroyed while the error box is open, so the pointer is checked
        // before the modal result is set.
        const QPointer<TfrmQDObjs> self(this);
        GenFuncs::ShowErrorBox("Aborting: An unknown column data type was returned in GetRIdxValues.");
        if (self)
            setModalResult(ui::ModalResult::Cancel);
        return;
    }
    request(kRangeValues, *sql);
}

} // namespace arkadmin
