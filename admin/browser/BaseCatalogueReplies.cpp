// TfrmBase: the replies of a database's catalogue lists: tables and table nodes, views and view nodes,
// tablespaces, synonyms, the columns of a table or of the whole database, a table's indexes and its segments.
// Every reply is a result set read row by row across its pieces (CatalogueWalker); an error, no result set or a
// result with fewer columns than the list reads takes the list's error path.
#include "admin/browser/Base.h"

#include "admin/browser/DatabaseStatements.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/browser/SQLPieces.h"
#include "admin/frame/CodeTables.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include <QFontMetrics>

#include <algorithm>

namespace arkadmin {

namespace {

// These numbers are positions in the image lists behind setImageIndex, and the table, view and
// folder numbers also go to setSelectedIndex. When the images are reordered, the constants have to
// move with them.
constexpr int kFolderImage = 1;
constexpr int kTableImage = 3;
constexpr int kSynonymImage = 5;
constexpr int kViewImage = 6;
constexpr int kTablespaceImage = 21;
constexpr int kColumnImage = 22;
constexpr int kIndexImage = 23;
constexpr int kSegmentImage = 25;
constexpr int kInvalidSegmentImage = 26;
constexpr int32_t kInvalidSegmentColour = 255; // red
// Counts characters of view text before the three dots, so a shortened cell is 103 characters
// long. ParseViewList relies on that extra length to recognise a cell that is already full.
constexpr int kViewTextShown = 100;
// An inline limit equal to this value is shown as plain INLINE, without a number in brackets; see
// lobTexts.
constexpr int kLobInlineDefault = 32705;

// The reply's bytes are decoded as UTF-8.
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

//! " 1 table" or " <n> tables", the count grouped in thousands.
QString counted(int count, const char* one, const char* many)
{
    // Both forms start with a space, which the status texts written out literally in this file
    // also have. Zero takes the plural, so an empty list reads " 0 tables".
    if (count == 1)
        return QString(" 1 ") + one;
    return " " + QString::fromStdString(GenFuncs::groupedNumberText(std::to_string(count))) + " " + many;
}

//! The column at least as wide as the text plus the margin.
void widenFor(ui::TListView& list, int column, const QString& shown, int margin)
{
    // A column the list does not have is passed over, so callers may name one that the current
    // layout lacks.
    if (column >= list.columnCount())
        return;
    const int needed = QFontMetrics(list.font()).horizontalAdvance(shown);
    list.setColumnWidth(column, std::max(list.column(column).width, needed) + margin);
}

//! A catalogue date in the workstation's form, or its trimmed text when it is no date.
std::string catalogueDate(const std::string& value)
{
    try {
        // ISODateToStr reports a value it cannot read by throwing. The exception stops here, so
        // one odd catalogue value does not end the reading of the whole reply.
        return GenFuncs::ISODateToStr(value);
    } catch (const ConversionError&) {
        // Blanks alone give an empty string. Otherwise both ends are cut: for "  n/a " the first
        // non-blank is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters remain. The second
        // search cannot fail once the first has found something.
        const size_t first = value.find_first_not_of(' ');
        if (first == std::string::npos)
            return {};
        return value.substr(first, value.find_last_not_of(' ') - first + 1);
    }
}

//! The row's index into ViewTexts, which stays with the row when the list is sorted.
struct ViewTextEntry : ui::ItemData
{
    // An index is kept rather than a pointer because ViewTexts grows while the rows arrive, and
    // growing may move its strings.
    explicit ViewTextEntry(size_t at) : index(at) {}
    size_t index;
};

} // namespace

// --- reading ----------------------------------------------------------------------------------------------------

TfrmBase::CataloguePiece TfrmBase::readCataloguePiece(std::span<const uint8_t> message, int columnsRead, bool errorOnly)
{
    // Decides once for each piece what its parser may do: add rows, show an error, show an empty
    // list or do nothing. The walker and m_catalogueFailed carry the state from piece to piece, so
    // the pieces of one reply must come in order and replies must not be mixed.
    CataloguePiece piece;
    piece.first = firstPiece(message);
    piece.last = lastPiece(message);
    const SQLHeader header = readSQLHeader(message);
    size_t offset = kLaterPieceValues;
    if (piece.first) {
        // A new reply starts clean; without this, a failure in the previous list would make the
        // later pieces of this one be ignored.
        m_catalogueFailed = false;
        // More columns than needed are accepted, fewer are not, since the parsers index their rows
        // without checking. With columnsRead 5, a reply of 4 columns fails and one of 6 is read.
        // Zero columns is left to the next branch, because it means no result set rather than a
        // short one.
        if (header.error != 0 || (header.columnCount > 0 && header.columnCount < columnsRead)) {
            piece.outcome = CataloguePiece::Failed;
        } else if (header.columnCount <= 0) {
            // The caller chooses what a reply without a result set means: with errorOnly it is an
            // ordinary empty list, otherwise it takes the error path.
            piece.outcome = errorOnly ? CataloguePiece::Empty : CataloguePiece::Failed;
        }
        if (piece.outcome != CataloguePiece::Rows) {
            // Set for Empty as well as Failed, so whatever still follows of this reply comes back
            // as Ignored and the message and status are not produced twice.
            m_catalogueFailed = true;
            CatalogueWalker.start(0);
            return piece;
        }
        // The full column count of the reply is passed, not columnsRead, because the walker has to
        // step over the extra values to find where the next row begins.
        CatalogueWalker.start(header.columnCount);
        // In the first piece the values start behind the column descriptions, at a place the
        // header gives; later pieces start at the fixed offset set above.
        offset = header.firstValue;
    } else if (m_catalogueFailed) {
        piece.outcome = CataloguePiece::Ignored; // the rest of a reply whose error path was taken
        return piece;
    } else if (header.error != 0) {
        // An error can also arrive after rows were delivered. The caller then sees Failed once,
        // and the pieces after it are ignored.
        m_catalogueFailed = true;
        piece.outcome = CataloguePiece::Failed;
        return piece;
    }
    CatalogueWalker.read(message, offset);
    piece.rows = CatalogueWalker.takeRows();
    return piece;
}

// Common error ending for the lists. It may run on a first piece, before beginUpdate, or on a
// later one, after it, so the update is closed just when one is open; left open, the list would
// stay frozen.
void TfrmBase::listFailed(const QString& status, std::string_view mask, std::span<const uint8_t> message)
{
    // What earlier pieces added stays; the status and the mask say that nothing (more) was found.
    if (lvGeneral->updating())
        lvGeneral->endUpdate();
    screenCursor(ui::Cursor::Default);
    setStatusText(status);
    setEditState(mask);
    frmMain->CheckDBError(message);
}

// Call this before deleteChildren: it climbs the Parent links of the remembered nodes, which must
// still exist. Skipping it would leave the three pointers aimed at deleted nodes. The parent
// itself does not count as below, so a remembered category node is kept.
void TfrmBase::forgetNodesBelow(const ui::TTreeNode* parent)
{
    // The current table or view goes with its node when the nodes are built again; it is chosen anew by the
    // next selection.
    const auto below = [parent](const ui::TTreeNode* node) {
        // Climbs all levels, so a selected "Columns" folder is found through its table node as
        // well as a table directly under the category. A null pointer gives no steps and stays as
        // it is.
        for (const ui::TTreeNode* up = node ? node->Parent() : nullptr; up; up = up->Parent())
            if (up == parent)
                return true;
        return false;
    };
    for (ui::TTreeNode** node : {&tnCurrTbl, &tnCurrView, &tnLastSelected})
        if (below(*node))
            *node = nullptr;
}

// Keeps a reply that arrives late from pulling the keyboard focus to a list that is not in front.
void TfrmBase::focusIfInFront(ui::TListView* list)
{
    if (inFront(list))
        list->setFocus();
}

// Compares the visible caption exactly, and is false when nothing is selected. Edit masks and the
// USER or SYSTEM category of the table statement depend on it, so changing the tree's captions
// changes those as well.
bool TfrmBase::selectedNodeIs(const char* caption) const
{
    const ui::TTreeNode* node = tvQNObjects->Selected();
    return node && node->Text() == caption;
}

// --- tables -----------------------------------------------------------------------------------------------------

void TfrmBase::ParseTableList(std::span<const uint8_t> message)
{
    constexpr int kColumns = 5; // TBL, CREATOR, OWNER, TSNAME, ID
    CataloguePiece piece = readCataloguePiece(message, kColumns);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome != CataloguePiece::Rows) {
        listFailed(" 0 tables", selectedNodeIs("User") ? "DEDDDD" : "DDDDDD", message);
        // When the request came from the list context, the tree is emptied along with the failed
        // list. The category keeps its mark of having children, so it can still be expanded to ask
        // again.
        if (tvQNObjects->Tag == TreeContext::TableList && tnTableCat) {
            forgetNodesBelow(tnTableCat);
            tnTableCat->deleteChildren();
            tnTableCat->setHasChildren(true);
        }
        return;
    }
    if (piece.first) {
        // The update stays open across pieces until the last one or listFailed closes it.
        // ListCount is a member for the same reason: it adds up over all pieces of the reply.
        lvGeneral->beginUpdate();
        ListCount = 0;
    }
    // The database name is not part of the reply; it comes from the current database node and
    // fills a further cell after the five values read.
    const QString database = tnCurrDB ? tnCurrDB->Text() : QString();
    for (const std::vector<std::string>& row : piece.rows) {
        ui::TListItem* item = lvGeneral->add(text(row[0]));
        item->setImageIndex(kTableImage);
        for (int column = 1; column < kColumns; ++column)
            item->addSubItem(text(row[size_t(column)]));
        item->addSubItem(database);
        ++ListCount;
    }
    setStatusText(counted(ListCount, "table...", "tables..."));
    if (!piece.last)
        return;
    lvGeneral->endUpdate();
    setStatusText(counted(ListCount, "table", "tables") + " total");
    focusIfInFront(lvGeneral);
    if (lvGeneral->count() > 0)
        setEditState("DEDDEE");
    tableTreeAfterList();
}

// The second half of the pair: the same statement again, for the table nodes.
void TfrmBase::tableTreeAfterList()
{
    // Saved before ListTables is called, so that the finished count can be put back over whatever
    // status the second request sets.
    const QString total = statusText();
    const bool hasChildren = tnTableCat && tnTableCat->Count() > 0;
    const std::string category = selectedNodeIs("User") ? "USER" : "SYSTEM";
    // An empty list or a category that already has nodes asks again just in the TableList context,
    // and then the category is expanded afterwards. In other contexts the work ends here. Changing
    // Tag before the request also stops the next round from taking this branch again.
    if (lvGeneral->count() == 0 || hasChildren) {
        if (tvQNObjects->Tag == TreeContext::TableList) {
            tvQNObjects->Tag = TreeContext::ExpandingCategory;
            ListTables(category, "*");
            setStatusText(total);
            return;
        }
        setEditState(selectedNodeIs("User") ? "DEDDEE" : "DDDDEE");
        screenCursor(ui::Cursor::Default);
        return;
    }
    // Rows were found but the tree has no nodes yet. With 12 tables listed and a bare category,
    // the nodes are built under ExpandingNode, a context in which ParseTableNodes leaves the
    // category collapsed.
    tvQNObjects->Tag = TreeContext::ExpandingNode;
    ListTables(category, "*");
    setStatusText(total); // the list's count stays while the nodes are built
}

void TfrmBase::ParseTableNodes(std::span<const uint8_t> message)
{
    constexpr int kColumns = 5; // TBL, OWNER, CREATOR, TSNAME, ID
    CataloguePiece piece = readCataloguePiece(message, kColumns);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome != CataloguePiece::Rows) {
        screenCursor(ui::Cursor::Default);
        frmMain->CheckDBError(message);
        // Nothing can be shown below the category, so its mark of having children goes.
        if (tnTableCat)
            tnTableCat->setHasChildren(false);
        return;
    }
    if (!tnTableCat)
        return;
    if (piece.first) {
        // The old nodes are replaced on the first piece alone; later pieces append to what it
        // started.
        forgetNodesBelow(tnTableCat);
        tnTableCat->deleteChildren();
        tnTableCat->setHasChildren(true);
        tvQNObjects->update();
    }
    for (const std::vector<std::string>& row : piece.rows)
        addTableNode(row);
    if (!piece.last)
        return;
    // Expands after the last piece, when all nodes are present, and for the two contexts that want
    // the category open. ExpandingNode is left out on purpose of the test, so nodes built in
    // passing do not unfold the tree.
    if (tnTableCat->Count() > 0 &&
        (tvQNObjects->Tag == TreeContext::ExpandingCategory || tvQNObjects->Tag == TreeContext::TableList))
        tnTableCat->Expand();
    setEditState(selectedNodeIs("User") ? "DEDDEE" : "DDDDEE");
    screenCursor(ui::Cursor::Default);
}

void TfrmBase::addTableNode(const std::vector<std::string>& row)
{
    if (row[0].empty()) {
        // A node without a name cannot be found again: the row is reported and skipped.
        GenFuncs::ShowErrorBox("Unable to add table object to treeview");
        return;
    }
    auto info = std::make_unique<TTblInfo>();
    info->Owner = row[1];
    info->Creator = row[2];
    info->Tablespace = row[3];
    info->ID = row[4];
    // Worked out before info is moved into the node; afterwards the pointer is empty and
    // Tablespace could not be read.
    const bool systemTablespace = info->Tablespace == "SYSTEM";
    ui::TTreeNode* table = tvQNObjects->addChild(tnTableCat, text(row[0]));
    table->setImageIndex(kTableImage);
    table->setSelectedIndex(kTableImage);
    // The node owns this record from here on. parseColumns and RequestRangeIndexes fetch it back
    // from the current table's node for the tablespace and the owner.
    table->setData(std::move(info));
    // An ordinary table gets four folders, one in the SYSTEM tablespace three.
    for (const char* child : {"Columns", "Indexes", "Privileges", "Segments"}) {
        if (systemTablespace && std::string_view(child) == "Segments")
            continue; // tables of the catalogue's own tablespace have no load segments
        ui::TTreeNode* node = tvQNObjects->addChild(table, child);
        node->setImageIndex(kFolderImage);
        node->setSelectedIndex(kFolderImage);
    }
}

// --- views ------------------------------------------------------------------------------------------------------

void TfrmBase::ParseViewList(std::span<const uint8_t> message)
{
    // A long view text comes in several rows with the same name. They are joined into one list
    // row, with the full text in ViewTexts and a shortened one in the cell.
    constexpr int kColumns = 4; // VIEWNAME, OWNER, CREATOR, VIEWTEXT
    CataloguePiece piece = readCataloguePiece(message, kColumns);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome != CataloguePiece::Rows) {
        listFailed(" 0 views", "DEDDDD", message);
        if (tvQNObjects->Tag == TreeContext::TableList && tnViews) {
            forgetNodesBelow(tnViews);
            tnViews->deleteChildren();
            tnViews->setHasChildren(true);
        }
        return;
    }
    if (piece.first) {
        lvGeneral->beginUpdate();
        // Indexes handed to rows start again at 0 with each new list, and the caption index is
        // rebuilt so that continuation rows can be found by name, even when they arrive in a later
        // piece.
        ViewTexts.clear();
        ListCount = 0;
        indexRowsByCaption();
    }
    constexpr int kViewTextColumn = 3;
    for (const std::vector<std::string>& row : piece.rows) {
        const QString name = text(row[0]);
        ui::TListItem* item = rowByCaption(name);
        const auto* entry = item ? dynamic_cast<const ViewTextEntry*>(item->Data()) : nullptr;
        QString shown;
        if (!entry) {
            // A new view: its first text row.
            item = lvGeneral->add(name);
            RowsByCaption.emplace(name, item);
            item->setImageIndex(kViewImage);
            item->addSubItem(text(row[1]));
            item->addSubItem(text(row[2]));
            ViewTexts.push_back(row[3]);
            // The text was pushed just before, so its index is the size less one.
            item->setData(std::make_unique<ViewTextEntry>(ViewTexts.size() - 1));
            shown = text(row[3]);
            if (shown.size() > kViewTextShown)
                shown = shown.left(kViewTextShown) + "...";
            item->addSubItem(shown);
            ++ListCount;
        } else {
            // The next text row of a view already listed.
            ViewTexts[entry->index] += row[3];
            // Sub-items are counted from 0 behind the caption, so list column 3 is sub-item 2.
            shown = item->SubItem(kViewTextColumn - 1);
            // With 60 characters shown and a next row of 70, 40 are taken, the cell reaches 100
            // and gets its dots. At 103 characters it fails this test from then on, while
            // ViewTexts still receives the remaining rows.
            if (shown.size() < kViewTextShown) {
                shown += text(row[3]).left(kViewTextShown - shown.size());
                if (shown.size() == kViewTextShown)
                    shown += "...";
                item->setSubItem(kViewTextColumn - 1, shown);
            }
        }
        widenFor(*lvGeneral, kViewTextColumn, shown, 20);
    }
    setStatusText(counted(ListCount, "view...", "views..."));
    if (!piece.last)
        return;
    lvGeneral->endUpdate();
    setStatusText(counted(ListCount, "view", "views") + " total");
    focusIfInFront(lvGeneral);
    if (lvGeneral->count() > 0)
        setEditState("DEDDEE");
    const bool hasChildren = tnViews && tnViews->Count() > 0;
    const QString total = statusText();
    // The same choice as in tableTreeAfterList, with TableList serving as the list context for
    // views too. The count is saved first because ListViews may replace the status. The wait
    // cursor is reset here just when no second request follows.
    if ((lvGeneral->count() == 0 || hasChildren) && tvQNObjects->Tag == TreeContext::TableList) {
        tvQNObjects->Tag = TreeContext::ExpandingCategory;
        ListViews("*");
        setStatusText(total); // the list's count stays while the nodes are built
    } else if (lvGeneral->count() > 0 && !hasChildren) {
        tvQNObjects->Tag = TreeContext::ExpandingNode;
        ListViews("*");
        setStatusText(total);
    } else {
        screenCursor(ui::Cursor::Default);
    }
}

std::string TfrmBase::ViewTextOf(const ui::TListItem* row) const
{
    const auto* entry = row ? dynamic_cast<const ViewTextEntry*>(row->Data()) : nullptr;
    // A row without an entry, or with an index past the stored texts, gives an empty string
    // instead of reading outside the vector.
    return entry && entry->index < ViewTexts.size() ? ViewTexts[entry->index] : std::string();
}

void TfrmBase::ParseViewNodes(std::span<const uint8_t> message)
{
    constexpr int kColumns = 4;
    CataloguePiece piece = readCataloguePiece(message, kColumns);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome != CataloguePiece::Rows) {
        frmMain->CheckDBError(message);
        if (tnViews)
            tnViews->setHasChildren(false);
        screenCursor(ui::Cursor::Default);
        return;
    }
    if (!tnViews)
        return;
    if (piece.first) {
        // Remembered nodes are dropped first, while their parents can still be followed.
        forgetNodesBelow(tnViews);
        tnViews->deleteChildren();
        tnViews->setHasChildren(true);
    }
    for (const std::vector<std::string>& row : piece.rows) {
        if (row[0].empty()) {
            GenFuncs::ShowErrorBox("Unable to add view object to treeview");
            continue;
        }
        auto info = std::make_unique<TViewInfo>();
        info->SystemView = GenFuncs::IsCatalogTable(row[3]);
        info->Owner = row[1];
        info->Creator = row[2];
        ui::TTreeNode* view = tvQNObjects->addChild(tnViews, text(row[0]));
        view->setImageIndex(kViewImage);
        view->setSelectedIndex(kViewImage);
        view->setData(std::move(info));
        ui::TTreeNode* privileges = tvQNObjects->addChild(view, "Privileges");
        privileges->setImageIndex(kFolderImage);
        privileges->setSelectedIndex(kFolderImage);
    }
    if (!piece.last)
        return;
    if (tnViews->Count() > 0 &&
        (tvQNObjects->Tag == TreeContext::ExpandingCategory || tvQNObjects->Tag == TreeContext::TableList))
        tnViews->Expand();
    screenCursor(ui::Cursor::Default);
}

// --- tablespaces and synonyms -----------------------------------------------------------------------------------

void TfrmBase::ParseTablespaces(std::span<const uint8_t> message)
{
    constexpr int kColumns = 2; // TSNAME, NUM_SUBSPACES
    CataloguePiece piece = readCataloguePiece(message, kColumns);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome != CataloguePiece::Rows) {
        listFailed(" 0 tablespaces", "DEDDDD", message);
        return;
    }
    if (piece.first)
        ListCount = 0;
    for (const std::vector<std::string>& row : piece.rows) {
        // Skipped before counting, so the status agrees with the rows shown.
        if (row[0] == "SYSTEM" || row[0] == "TEMP")
            continue; // the manager's own
        ui::TListItem* item = lvGeneral->add(text(row[0]));
        item->setImageIndex(kTablespaceImage);
        item->addSubItem(text(row[1]));
        ++ListCount;
    }
    setStatusText(counted(ListCount, "tablespace...", "tablespaces..."));
    if (!piece.last)
        return;
    // A single tablespace is reported without "total", so the singular word passed to counted is
    // never used and may be empty.
    setStatusText(ListCount == 1 ? QString(" 1 tablespace") : counted(ListCount, "", "tablespaces") + " total");
    focusIfInFront(lvGeneral);
    // A reply can hold rows and still leave the list empty: SYSTEM and TEMP alone give 0
    // tablespaces and the same mask as a failed list.
    setEditState(lvGeneral->count() > 0 ? "DEDDEE" : "DEDDDD");
    screenCursor(ui::Cursor::Default);
}

void TfrmBase::ParseSynonyms(std::span<const uint8_t> message)
{
    constexpr int kColumns = 6; // name, owner, creator, object, object's owner, public flag
    constexpr int kRefersToColumn = 4;
    CataloguePiece piece = readCataloguePiece(message, kColumns);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome != CataloguePiece::Rows) {
        listFailed(" 0 synonyms", "DEDDDD", message);
        return;
    }
    if (piece.first)
        ListCount = 0;
    for (const std::vector<std::string>& row : piece.rows) {
        ui::TListItem* item = lvGeneral->add(text(row[0]));
        item->setImageIndex(kSynonymImage);
        item->addSubItem(row[5] == "0" ? "Private" : "Public");
        item->addSubItem(text(row[1]));
        item->addSubItem(text(row[2]));
        // The reply gives the object before its owner, and the cell turns them round: ORDERS in
        // row[3] and SALES in row[4] are shown as "SALES.ORDERS".
        const QString refersTo = text(row[4]) + "." + text(row[3]);
        item->addSubItem(refersTo);
        widenFor(*lvGeneral, kRefersToColumn, refersTo, 20);
        ++ListCount;
    }
    setStatusText(counted(ListCount, "synonym...", "synonyms..."));
    if (!piece.last)
        return;
    setStatusText(counted(ListCount, "synonym", "synonyms") + " total");
    focusIfInFront(lvGeneral);
    if (lvGeneral->count() > 0)
        setEditState("DEDDEE");
    screenCursor(ui::Cursor::Default);
}

// --- columns ----------------------------------------------------------------------------------------------------

void TfrmBase::ParseTableColumns(std::span<const uint8_t> message)
{
    parseColumns(message, false);
}

void TfrmBase::ParseDBColumns(std::span<const uint8_t> message)
{
    parseColumns(message, true);
}

// Decides whether parseColumns adds its two LOB cells. Without a main form the answer is no, so
// QDVer is never read through a null pointer.
bool TfrmBase::lobColumnsShown() const
{
    return frmMain && !frmMain->OlderBuild() && GenFuncs::ReleaseAtLeast(frmMain->QDVer.Release, "3.0");
}

// Decides how ParseIndexes reads the fourth value of a row: as the compress flag when true, as the
// index type when false.
bool TfrmBase::indexStatusShown() const
{
    return frmMain && !frmMain->OlderBuild() && GenFuncs::ReleaseAtLeast(frmMain->QDVer.Release, "3.1");
}

void TfrmBase::parseColumns(std::span<const uint8_t> message, bool wholeDatabase)
{
    // COL[, TBL, OWNER], COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX, LOB_STORE_WITH
    const int columns = wholeDatabase ? 11 : 9;
    // Passing true separates a reply without a result set from an error: it is shown as " 0
    // columns total" and no database error is looked for. The edit state is touched for a single
    // table's list alone, here and on every later path.
    CataloguePiece piece = readCataloguePiece(message, columns, true);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome == CataloguePiece::Failed) {
        screenCursor(ui::Cursor::Default);
        setStatusText(" Column definition information unavailable");
        frmMain->CheckDBError(message);
        if (!wholeDatabase)
            setEditState("DDDDDD");
        return;
    }
    if (piece.outcome == CataloguePiece::Empty) {
        screenCursor(ui::Cursor::Default);
        setStatusText(" 0 columns total");
        if (!wholeDatabase)
            setEditState("DDDDDD");
        return;
    }
    if (piece.first)
        ListCount = 0;
    const bool lobColumns = lobColumnsShown();
    const auto* table = tnCurrTbl ? dynamic_cast<const TTblInfo*>(tnCurrTbl->Data()) : nullptr;
    for (const std::vector<std::string>& row : piece.rows) {
        // The table name and owner push the type from position 1 to 3. All later values are
        // addressed relative to it, so the last one, at + 7, is 8 of 9 or 10 of 11 columns.
        const size_t at = wholeDatabase ? 3 : 1; // COLTYPE
        ui::TListItem* item = lvGeneral->add(text(row[0]));
        item->setImageIndex(kColumnImage);
        if (wholeDatabase) {
            item->addSubItem(text(row[1]));
            item->addSubItem(text(row[2]));
        }
        std::string type = row[at];
        if (!wholeDatabase) {
            // The unsigned char parameter matters: toupper is undefined for negative values, which
            // a plain char above 127 can be. Folding the case here also lets the comparisons below
            // match.
            std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::toupper(c); });
            if (type == "DECIMAL")
                type = "NUMERIC";
        }
        if (type == "DOUBLE")
            type = "FLOAT";
        item->addSubItem(text(type));
        const std::string& scale = row[at + 1];
        const std::string& width = row[at + 2];
        // Tested after the renaming, so a single table's DECIMAL takes this path too: width 10 and
        // scale 2 become "10,2".
        if (type == "NUMERIC")
            item->addSubItem(text(width + "," + scale));
        else
            item->addSubItem(text(wholeDatabase ? width : GenFuncs::FormatNumber(width)));
        item->addSubItem(row[at + 3] == "N" ? "No" : "Yes");
        std::string defaultValue = row[at + 4];
        // Removes every double quote, including those inside the value.
        defaultValue.erase(std::remove(defaultValue.begin(), defaultValue.end(), '"'), defaultValue.end());
        item->addSubItem(text(defaultValue));
        if (lobColumns) {
            const bool lob = type == "BLOB" || type == "CLOB";
            LobColumn column{row[at + 5], row[at + 6], row[at + 7]};
            if (wholeDatabase) {
                // Owner first, then table, the order in which lobTexts builds its key. The table's
                // tablespace is not filled in for the whole database, so those rows name the
                // tablespace and do not say "With table data".
                column.table = {row[2], row[1]};
            } else if (table) {
                column.tableTablespace = table->Tablespace;
            }
            // Columns that are no LOB still get two empty cells, which keeps the number of cells
            // equal in all rows.
            const auto [strategy, storage] = lob ? lobTexts(column) : std::pair<std::string, std::string>();
            item->addSubItem(text(strategy));
            item->addSubItem(text(storage));
        }
        ++ListCount;
    }
    setStatusText(counted(ListCount, "column...", "columns..."));
    if (!piece.last)
        return;
    setStatusText(counted(ListCount, "column", "columns") + " total");
    if (wholeDatabase) {
        lvGeneral->setFocus();
    } else {
        focusIfInFront(lvGeneral);
        setEditState(lvGeneral->count() > 0 ? "DDDDEE" : "DDDDDD");
    }
    screenCursor(ui::Cursor::Default);
}

std::pair<std::string, std::string> TfrmBase::lobTexts(const LobColumn& column) const
{
    // An empty limit gives NOT INLINE, "0" and 32705 give INLINE, and another value such as 500
    // gives INLINE(500).
    std::string strategy;
    if (column.inlineMax.empty())
        strategy = "NOT INLINE";
    else if (column.inlineMax == "0" || column.inlineMax == std::to_string(kLobInlineDefault))
        strategy = "INLINE";
    else
        strategy = "INLINE(" + GenFuncs::FormatNumber(column.inlineMax) + ")";
    std::string storage;
    if (!column.tablespaceId.empty()) {
        // Names by id: an id past a dropped tablespace names its own tablespace, not the next one in order.
        const std::string name = catalogueName(TablespaceNames, {column.tablespaceId});
        storage =
            !column.tableTablespace.empty() && name == column.tableTablespace ? "With table data" : "In TS: " + name;
    }
    // Comes after the tablespace and overwrites it: a LOB stored with another column is described
    // by that column alone.
    if (!column.storeWith.empty()) {
        // Column ids repeat from table to table: the database-wide names are keyed by the row's own table.
        const std::string name =
            column.table ? catalogueName(ColumnNames, {column.table->first, column.table->second, column.storeWith})
                         : catalogueName(ColumnNames, {column.storeWith});
        storage = "With column: " + name;
    }
    return {strategy, storage};
}

// --- indexes ----------------------------------------------------------------------------------------------------

void TfrmBase::ParseIndexes(std::span<const uint8_t> message)
{
    // IDXNAME, IDXOWNER, IDXMETHOD, IDXTYPE or IDXCOMPRESS, TSID, IDXORDER, COLNAME, IDXSEQ, TSNAME
    constexpr int kColumns = 9;
    constexpr int kNameColumn = 0;
    constexpr int kTablespaceColumn = 3;
    constexpr int kColumnsColumn = 6;
    CataloguePiece piece = readCataloguePiece(message, kColumns);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    const ui::TTreeNode* selected = tvQNObjects->Selected();
    // With a table's "Indexes" folder selected, the parent is the table and the grandparent the
    // category, so it is the grandparent's caption that tells user tables apart.
    const bool userTable = selected && selected->Parent() && selected->Parent()->Parent() &&
                           selected->Parent()->Parent()->Text() == "User";
    if (piece.outcome != CataloguePiece::Rows) {
        listFailed(" 0 indexes", userTable ? "DEDDEE" : "DDDDEE", message);
        return;
    }
    if (piece.first) {
        ListCount = 0;
        // Forgets the last index of the previous reply, which could otherwise take in the first
        // row of this one if the names matched.
        CurrIndexName.reset();
    }
    const bool compressStatus = indexStatusShown();
    const std::string table = tnCurrTbl ? tnCurrTbl->Text().toStdString() : std::string();
    // Judged by the name's prefix alone; with no current table the name is empty and this is
    // false.
    const bool catalogueTable = table.starts_with("SYS");
    for (const std::vector<std::string>& row : piece.rows) {
        // Rows of one index follow each other; a row continues the last index only when it names the same one,
        // also across pieces, so that two indexes are never shown as one.
        ui::TListItem* last = lvGeneral->count() > 0 ? lvGeneral->item(lvGeneral->count() - 1) : nullptr;
        // Each row carries one column of an index. Rows IX1/A, IX1/B and IX2/C give two list rows,
        // "A, B" and "C", and ListCount becomes 2 because continuation rows leave the loop before
        // it is raised.
        if (CurrIndexName && *CurrIndexName == row[0] && last) {
            const QString columns = last->SubItem(kColumnsColumn - 1) + ", " + text(row[6]);
            last->setSubItem(kColumnsColumn - 1, columns);
            widenFor(*lvGeneral, kColumnsColumn, columns, 20);
            continue;
        }
        CurrIndexName = row[0];
        ui::TListItem* item = lvGeneral->add(text(row[0]));
        item->setImageIndex(kIndexImage);
        widenFor(*lvGeneral, kNameColumn, text(row[0]), 10);
        item->addSubItem(text(row[1]));
        item->addSubItem(row[2] == "B" ? "Value" : row[2] == "H" ? "Hash" : "Range");
        item->addSubItem(text(row[8]));
        widenFor(*lvGeneral, kTablespaceColumn, text(row[8]), 5);
        // For catalogue tables the status reads Complete whatever the flag says; for other tables
        // just "N" does.
        if (compressStatus)
            item->addSubItem(catalogueTable || row[3] == "N" ? "Complete" : "Deferred");
        else
            item->addSubItem(catalogueTable && row[3] == "U" ? "Yes" : "No");
        item->addSubItem(row[5] == "A" ? "Ascending" : "Descending");
        item->addSubItem(text(row[6]));
        widenFor(*lvGeneral, kColumnsColumn, text(row[6]), 20);
        ++ListCount;
    }
    setStatusText(counted(ListCount, "index...", "indexes..."));
    if (!piece.last)
        return;
    setStatusText(counted(ListCount, "index", "indexes") + " total");
    focusIfInFront(lvGeneral);
    if (lvGeneral->count() > 0)
        setEditState(userTable ? "DEDDEE" : "DDDDEE");
    screenCursor(ui::Cursor::Default);
}

// --- segments ---------------------------------------------------------------------------------------------------

void TfrmBase::olderSegmentColumns()
{
    // These four columns match, in order, the cells ParseSegments adds when there is no load time.
    // A change to one needs the same change in the other, or values land under the wrong heading.
    lvSegments->clearColumns();
    lvSegments->addColumn("Load ID or Tag", 120);
    lvSegments->addColumn("Row Count", 90);
    lvSegments->addColumn("Invalidated", 140);
    lvSegments->addColumn("Segment ID", 90);
}

void TfrmBase::ParseSegments(std::span<const uint8_t> message)
{
    // SEGMENT_TAG, LOAD_CONF_TIME, ROW_COUNT, INVALID_FLAG, INVALID_TIME, SEGID; the older catalogue has no
    // LOAD_CONF_TIME, and its list no Load Confirmed column.
    const bool loadTime = !frmMain || !frmMain->OlderBuild();
    const int columns = loadTime ? 6 : 5;
    CataloguePiece piece = readCataloguePiece(message, columns);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome != CataloguePiece::Rows) {
        listFailed(" 0 segments", "DEDDDD", message);
        return;
    }
    if (piece.first)
        ListCount = 0;
    // With the load time, row count, flag, invalid time and segment id are at 2, 3, 4 and 5;
    // without it at 1, 2, 3 and 4. One offset covers both layouts.
    const size_t after = loadTime ? 1 : 0; // where the values after the load time start, less one
    for (const std::vector<std::string>& row : piece.rows) {
        ui::TListItem* item = lvSegments->add(row[0].empty() ? QString("(none)") : text(row[0]));
        if (loadTime)
            item->addSubItem(text(catalogueDate(row[1])));
        item->addSubItem(text(row[after + 1]));
        item->addSubItem(text(catalogueDate(row[after + 3])));
        item->addSubItem(text(row[after + 4]));
        const bool invalid = row[after + 2] == "Y";
        item->setImageIndex(invalid ? kInvalidSegmentImage : kSegmentImage);
        if (invalid)
            setRowColour(item, kInvalidSegmentColour);
        ++ListCount;
    }
    setStatusText(counted(ListCount, "segment...", "segments..."));
    if (!piece.last)
        return;
    setStatusText(counted(ListCount, "segment", "segments") + " total");
    focusIfInFront(lvSegments);
    setEditState("DDDDEE");
    // Sent after the last piece, so the follow-up query goes out once for each complete segment
    // list.
    RequestRangeIndexes();
}

void TfrmBase::RequestRangeIndexes()
{
    const auto* table = tnCurrTbl ? dynamic_cast<const TTblInfo*>(tnCurrTbl->Data()) : nullptr;
    // Cleared before asking, so an answer left from the previous table does not hold for this one
    // while the reply is awaited.
    HasRangeIndexes = false;
    // With no current table both names are empty; a node without table data still gives its name,
    // with an empty owner.
    sendDatabaseQuery(ReqKind::RangeIndexes,
                      rangeIndexesQuery(tnCurrTbl ? tnCurrTbl->Text().toStdString() : std::string(),
                                        table ? table->Owner : std::string()));
}

} // namespace arkadmin
