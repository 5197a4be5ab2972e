/*
 * Keeps its rows as items of a QTreeWidget and shows them through either that tree or a QListView,
 * which share one model and one selection model, so a change to a row or the selection appears in
 * both. Column settings live in m_columns and are pushed to the tree's header as a whole. A row
 * finds its list through the tree's parent widget, and that link exists only while the row is in
 * the tree. The list in turn builds the row's icon from the image lists and the row's image index.
 */
#include "ui/ListView.h"

#include <QHeaderView>
#include <QListView>
#include <QPalette>
#include <QStackedLayout>

#include <algorithm>

namespace ui {

ItemData::~ItemData() = default;

QIcon TImageList::icon(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_icons[size_t(index)];
}

TListItem::TListItem() = default;
TListItem::~TListItem() = default;

QStringList TListItem::SubItems() const
{
    QStringList texts;
    for (int column = 1; column < columnCount(); ++column)
        texts << text(column);
    return texts;
}

QString TListItem::SubItem(int index) const
{
    // Column 0 holds the caption, so sub-item 0 is column 1.
    return index + 1 < columnCount() ? text(index + 1) : QString();
}

void TListItem::addSubItem(const QString& text)
{
    // A row with only a caption has one column, giving index 0 and so column 1; with two columns
    // the text goes to column 2. The minimum of 1 keeps column 0 for the caption even when the row
    // has no texts yet.
    setSubItem(std::max(columnCount(), 1) - 1, text);
}

void TListItem::setSubItem(int index, const QString& text)
{
    const int column = index + 1;
    setText(column, text);
    // The cell takes its column's alignment (sizes right-aligned, codes centred).
    if (const TListView* view = ListView(); view && column < view->columnCount())
        setTextAlignment(column, view->column(column).alignment | Qt::AlignVCenter);
    // A cell that has just come into being has no foreground yet, so the row's colour is applied
    // again to cover it.
    applyColor();
}

void TListItem::setImageIndex(int index)
{
    m_imageIndex = index;
    if (TListView* view = ListView())
        view->applyImage(this);
}

// An invalid colour takes the row back to the palette's text colour.
void TListItem::setTextColor(const QColor& color)
{
    m_color = color;
    applyColor();
}

void TListItem::setCut(bool cut)
{
    m_cut = cut;
    applyColor();
}

void TListItem::applyColor()
{
    // The cut state overrides the row's own colour without changing m_color, so clearing it brings
    // that colour back.
    QColor shown = m_color.isValid() ? m_color : QPalette().color(QPalette::Text);
    if (m_cut)
        shown = QPalette().color(QPalette::Disabled, QPalette::Text);
    for (int column = 0; column < std::max(columnCount(), 1); ++column)
        setForeground(column, shown);
}

int TListItem::Index() const
{
    QTreeWidget* tree = treeWidget();
    return tree ? tree->indexOfTopLevelItem(const_cast<TListItem*>(this)) : -1;
}

// The tree is created as a direct child of its TListView, which is why its parent is the list.
// Null for a row that has not been inserted or has been taken out.
TListView* TListItem::ListView() const
{
    QTreeWidget* tree = treeWidget();
    return tree ? qobject_cast<TListView*>(tree->parentWidget()) : nullptr;
}

TListView::TListView(QWidget* parent)
    : QWidget(parent), m_report(new QTreeWidget(this)), m_icons(new QListView(this)), m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_report->setRootIsDecorated(false);
    m_report->setUniformRowHeights(true);
    m_report->setSortingEnabled(false);
    m_report->setColumnCount(1);
    m_report->setHeaderLabels({QString()});
    // The model must come before the selection model: setModel() gives the view a selection model
    // of its own, and a shared one is accepted only for the same model.
    m_icons->setModel(m_report->model());
    m_icons->setSelectionModel(m_report->selectionModel());
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setMovement(QListView::Static);
    m_stack->addWidget(m_report);
    m_stack->addWidget(m_icons);
    setMultiSelect(false);
    // The handlers are looked up when the signal arrives, so the program may set or replace them
    // at any time after construction, or leave them empty.
    auto doubleClicked = [this] {
        if (OnDblClick)
            OnDblClick();
    };
    connect(m_report, &QTreeWidget::doubleClicked, this, doubleClicked);
    connect(m_icons, &QListView::doubleClicked, this, doubleClicked);
    m_report->header()->setSectionsClickable(true);
    // A click only reports the column, since the tree's own sorting is off; reordering the rows is
    // done through customSort().
    connect(m_report->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (OnColumnClick)
            OnColumnClick(column);
    });
    // One connection covers both views because they share the selection model. It also fires when
    // code changes the selection, not just the user.
    connect(m_report->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (OnSelectItem)
            OnSelectItem();
    });
}

TListView::~TListView() = default;

void TListView::clearColumns()
{
    m_columns.clear();
    applyHeader();
}

// Add the columns before filling the rows: a cell takes its alignment when its text is set, and
// existing cells are not revisited here.
void TListView::addColumn(const QString& caption, int width, Qt::Alignment alignment)
{
    m_columns.push_back({caption, width, alignment});
    applyHeader();
}

void TListView::setColumnCaption(int index, const QString& caption)
{
    // at() throws std::out_of_range for an index outside the columns; a negative one becomes a
    // huge size_t and throws too.
    m_columns.at(size_t(index)).caption = caption;
    applyHeader();
}

void TListView::setColumnWidth(int index, int width)
{
    m_columns.at(size_t(index)).width = width;
    applyHeader();
}

// Writes all of m_columns to the header after each change, so every column returns to its stored
// width, including one the user has dragged. With no columns the tree keeps a single one with an
// empty heading, where the captions are still shown.
void TListView::applyHeader()
{
    const int columns = std::max(int(m_columns.size()), 1);
    m_report->setColumnCount(columns);
    QStringList captions;
    for (const TListColumn& column : m_columns)
        captions << column.caption;
    m_report->setHeaderLabels(captions.isEmpty() ? QStringList{QString()} : captions);
    for (int index = 0; index < int(m_columns.size()); ++index) {
        m_report->setColumnWidth(index, m_columns[size_t(index)].width);
        m_report->headerItem()->setTextAlignment(index, m_columns[size_t(index)].alignment | Qt::AlignVCenter);
    }
}

void TListView::setGridLines(bool on)
{
    m_gridLines = on;
    // QTreeView draws no grid by itself, so the lines are the right and bottom borders of the
    // cells; an empty style sheet removes them.
    m_report->setStyleSheet(on ? QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight); "
                                                "border-bottom: 1px solid palette(midlight); }")
                               : QString());
}

void TListView::setViewStyle(ViewStyle style)
{
    m_style = style;
    if (style == ViewStyle::Report) {
        m_stack->setCurrentWidget(m_report);
        return;
    }
    const bool large = style == ViewStyle::Icon;
    m_icons->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    // QListView keeps a flow that was set explicitly when its view mode changes, so it has to be
    // set anew on each switch.
    m_icons->setFlow(large ? QListView::LeftToRight : QListView::TopToBottom);
    m_icons->setWrapping(true);
    const TImageList* images = large ? m_large : m_small;
    m_icons->setIconSize(images ? images->size() : QSize(large ? 32 : 16, large ? 32 : 16));
    // An empty grid size turns the fixed grid off, and list entries are laid out by their own
    // sizes.
    m_icons->setGridSize(large ? QSize(96, 64) : QSize());
    m_stack->setCurrentWidget(m_icons);
}

// The image list is not owned and must outlive its use here. Rows already present get their icons
// rebuilt; null leaves the tree's icon size as it was.
void TListView::setSmallImages(const TImageList* images)
{
    m_small = images;
    if (images)
        m_report->setIconSize(images->size());
    for (int index = 0; index < count(); ++index)
        applyImage(item(index));
}

void TListView::setLargeImages(const TImageList* images)
{
    m_large = images;
}

void TListView::applyImage(TListItem* row) const
{
    // The small pictures come first, with the large ones standing in when there is no small list.
    // An image index outside the list, such as the initial -1, gives a null icon and so no
    // picture.
    const TImageList* images = m_small ? m_small : m_large;
    QIcon icon = images ? images->icon(row->ImageIndex()) : QIcon();
    if (m_large && m_small && !m_large->icon(row->ImageIndex()).isNull()) {
        // One icon with both sizes: the report style takes the small, the icon style the large one.
        QIcon both = icon;
        const QIcon large = m_large->icon(row->ImageIndex());
        // Adding to the copy leaves the icon in the small list unchanged. With a 16 pixel small
        // and a 32 pixel large picture, the row's icon ends up offering both sizes.
        for (const QSize& size : large.availableSizes())
            both.addPixmap(large.pixmap(size));
        icon = both;
    }
    row->setIcon(0, icon);
}

void TListView::setMultiSelect(bool on)
{
    m_multiSelect = on;
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    // The selection mode belongs to each view, not to the shared selection model, so both must be
    // told.
    m_report->setSelectionMode(mode);
    m_icons->setSelectionMode(mode);
}

int TListView::count() const
{
    return m_report->topLevelItemCount();
}

TListItem* TListView::item(int index) const
{
    // The cast relies on every row being a TListItem, as insert() makes them; anything added
    // through reportView() must be one too. An index outside the rows gives null.
    return static_cast<TListItem*>(m_report->topLevelItem(index));
}

TListItem* TListView::add(const QString& caption)
{
    return insert(count(), caption);
}

TListItem* TListView::insert(int index, const QString& caption)
{
    auto* row = new TListItem; // owned by the tree widget from the insert on
    row->setText(0, caption);
    // A check box appears only on an item that has a check state, so setCheckboxes() affects rows
    // inserted after it.
    if (m_checkboxes)
        row->setCheckState(0, Qt::Unchecked);
    // An index below 0 inserts at the front and one past the end appends.
    m_report->insertTopLevelItem(std::clamp(index, 0, count()), row);
    applyImage(row);
    return row;
}

void TListView::deleteItem(TListItem* row)
{
    // Null and rows that are not in this list are ignored. Deleting the row also frees its data
    // object.
    const int index = row ? m_report->indexOfTopLevelItem(row) : -1;
    if (index >= 0)
        delete m_report->takeTopLevelItem(index);
}

void TListView::clear()
{
    beginUpdate();
    m_report->clear();
    endUpdate();
}

TListItem* TListView::findCaption(const QString& caption) const
{
    for (int index = 0; index < count(); ++index) {
        if (item(index)->text(0) == caption)
            return item(index);
    }
    return nullptr;
}

void TListView::beginUpdate()
{
    // Only the outermost pair switches painting: of begin, begin, end, end, the first call turns
    // it off and the last turns it on.
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TListView::endUpdate()
{
    // A surplus call is ignored, so the depth cannot become negative.
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        setUpdatesEnabled(true);
}

void TListView::customSort(const std::function<int(const TListItem&, const TListItem&)>& compare)
{
    // Selection and focus are noted first because taking the rows out of the tree loses both.
    // Removing and reselecting rows changes the selection, so OnSelectItem can run during the
    // sort; updating() is true then.
    std::vector<TListItem*> wasSelected = selectedItems();
    TListItem* focused = itemFocused();
    beginUpdate();
    // All rows are taken out and put back at once: one at a time costs a shift of the rest for every row.
    QList<QTreeWidgetItem*> rows = m_report->invisibleRootItem()->takeChildren();
    // The rows are outside the tree while they are compared: Index() gives -1 and ListView() null,
    // so the comparison must rely on the rows' texts and data.
    std::stable_sort(rows.begin(), rows.end(), [&compare](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return compare(*static_cast<const TListItem*>(a), *static_cast<const TListItem*>(b)) < 0;
    });
    m_report->addTopLevelItems(rows);
    for (TListItem* row : wasSelected)
        row->setSelected(true);
    if (focused)
        setItemFocused(focused);
    endUpdate();
}

TListItem* TListView::selected() const
{
    for (int index = 0; index < count(); ++index) {
        if (item(index)->isSelected())
            return item(index);
    }
    return nullptr;
}

int TListView::selCount() const
{
    return int(selectedItems().size());
}

std::vector<TListItem*> TListView::selectedItems() const
{
    std::vector<TListItem*> rows;
    for (int index = 0; index < count(); ++index) {
        if (item(index)->isSelected())
            rows.push_back(item(index));
    }
    return rows;
}

TListItem* TListView::itemFocused() const
{
    return static_cast<TListItem*>(m_report->currentItem());
}

void TListView::setItemFocused(TListItem* row)
{
    // NoUpdate moves the focus without touching the selection; with rows 2 and 5 selected,
    // focusing row 7 leaves both selected. customSort() depends on this after it has restored the
    // selection.
    m_report->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
}

void TListView::clearSelection()
{
    m_report->clearSelection();
}

QAbstractItemView* TListView::activeView() const
{
    // The cast gives both branches a common type, as the two view classes do not convert to each
    // other.
    return m_style == ViewStyle::Report ? static_cast<QAbstractItemView*>(m_report) : m_icons;
}

} // namespace ui
