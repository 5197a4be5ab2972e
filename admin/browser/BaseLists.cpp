// TfrmBase: the column layouts of lvGeneral, the sorting by a column click, the rows' text colours and the edit
// toolbar's state for the list in front.
#include "admin/browser/Base.h"

#include "admin/browser/EditStates.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/ListSort.h"
#include "admin/frame/Main.h"

#include <QLabel>
#include <QVariant>

namespace arkadmin {

namespace {

// Each list keeps its own direction with itself.
constexpr const char* kAscendingProperty = "sortAscending";

} // namespace

// A null frmMain leaves the release numbers and the build flag at the LayoutContext defaults, so
// the list still gets columns.
void TfrmBase::SetListColumns(int kind)
{
    lblLegend->clear();
    imgBack->hide();
    LayoutContext context{.pixelsPerInch = PixelsPerInch};
    if (frmMain) {
        context.qnRelease = frmMain->QNVer.Release;
        context.qdRelease = frmMain->QDVer.Release;
        context.olderBuild = frmMain->OlderBuild();
    }
    // Only the two privilege kinds depend on the current table or view. The cast guards against a
    // node whose data is null or of another type, and the system flag then keeps its default.
    if (kind == BaseListKind::TablePrivileges && tnCurrTbl)
        if (const auto* table = dynamic_cast<const TTblInfo*>(tnCurrTbl->Data()))
            context.systemTablespace = table->Tablespace == "SYSTEM";
    if (kind == BaseListKind::ViewPrivileges && tnCurrView)
        if (const auto* view = dynamic_cast<const TViewInfo*>(tnCurrView->Data()))
            context.systemView = view->SystemView;
    const ListLayout layout = listLayout(kind, context);
    lvGeneral->beginUpdate();
    lvGeneral->clearColumns();
    lvGeneral->setGridLines(layout.gridLines);
    for (const ui::TListColumn& column : layout.columns)
        lvGeneral->addColumn(column.caption, column.width, column.alignment);
    lvGeneral->endUpdate();
    imgBack->setVisible(layout.backImage);
    // The positions of the group and VSET columns vary with the release, so they are stored on the
    // main form whenever the Files layout is set. Other kinds leave the stored positions as they
    // were.
    if (kind == BaseListKind::Files && frmMain) {
        const FileColumnIndexes indexes = fileColumnIndexes(frmMain->QNVer.Release);
        frmMain->FileGroupIndex = indexes.group;
        frmMain->FileVSETIndex = indexes.vset;
    }
}

// A list that was never sorted has no such property, and the invalid QVariant then reads as false,
// which means descending.
bool TfrmBase::sortedAscending(const ui::TListView* list)
{
    return list->property(kAscendingProperty).toBool();
}

void TfrmBase::ListViewColumnClick(ui::TListView* list, int column)
{
    if (column < 0 || column >= list->columnCount() || list->column(column).caption.isEmpty())
        return;
    const int code = sortCode(column, list->column(column).caption);
    // A click on a new column starts descending, and a repeated click on the same column flips the
    // direction. With SortColumn 2 and SortAscending false, a click on column 2 gives ascending,
    // and a following click on column 0 gives descending again.
    SortAscending = column == SortColumn ? !SortAscending : false;
    list->setProperty(kAscendingProperty, SortAscending);
    sortList(*list, code, SortAscending);
    SortColumn = column;
}

void TfrmBase::setRowColour(ui::TListItem* row, int32_t stored)
{
    // Zero and negative values mean no colour of its own: the invalid QColor puts the row back to
    // the default text colour.
    if (stored <= 0) {
        row->setTextColor(QColor());
        return;
    }
    const auto value = uint32_t(stored);
    // Red sits in the lowest byte and blue in the third, so 255 gives pure red and 0xFF0000 gives
    // pure blue.
    row->setTextColor(QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)));
}

void TfrmBase::UpdateEditState()
{
    const QString trimmed = title().trimmed();
    const std::optional<EditList> tested = editListFor(trimmed);
    if (!tested)
        return;
    ui::TListView* list = lvGeneral;
    switch (*tested) {
    case EditList::Accounts:
        list = lvAccts;
        break;
    case EditList::Databases:
        list = lvDBs;
        break;
    case EditList::Devices:
        list = lvDevs;
        break;
    case EditList::Groups:
        list = lvGroups;
        break;
    case EditList::VSETs:
        list = lvVSETs;
        break;
    case EditList::Segments:
        list = lvSegments;
        break;
    case EditList::General:
        break;
    }
    EditListState state{.rows = list->count() > 0, .selection = list->selCount() > 0};
    const ui::TTreeNode* node = tvQNObjects->Selected();
    const ui::TTreeNode* grandparent = node && node->Parent() ? node->Parent()->Parent() : nullptr;
    state.userTable = grandparent && grandparent->Text() == QLatin1String("User");
    // The text colour is the only mark read here for an invalidated row, so a change to that red
    // must be made here too.
    if (const ui::TListItem* row = list->selected())
        state.invalidatedSelected = row->TextColor() == QColor(Qt::red);
    if (const std::optional<std::string> letters = editStateFor(trimmed, state))
        setEditState(*letters);
}

void TfrmBase::ListViewSelectItem(ui::TListView* list)
{
    if (list->GridLines())
        UpdateEditState();
}

} // namespace arkadmin
