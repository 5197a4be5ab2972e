/*
 * Adapts QTreeWidget to the nodes and callbacks of TTreeView. Both ways of opening a node meet in
 * nodeExpanding: Expand calls it before opening, and a click reaches it through itemExpanded;
 * m_quiet keeps the first way from running the handler twice. Icons are set by applyImage, when an
 * index is set or the current node changes. Items are cast to TTreeNode unchecked, so every item
 * in the tree must be one, as addChild and insertBefore make them.
 */
#include "ui/TreeView.h"

namespace ui {

TTreeNode::TTreeNode() = default;
TTreeNode::~TTreeNode() = default;

void TTreeNode::setImageIndex(int index)
{
    m_imageIndex = index;
    applyImage();
}

void TTreeNode::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    applyImage();
}

void TTreeNode::applyImage()
{
    TTreeView* tree = TreeView();
    const TImageList* images = tree ? tree->images() : nullptr;
    // An index set before the node is in a tree with images is only stored; its icon comes with
    // the next applyImage, so attach both first.
    if (!images)
        return;
    // The selected picture shows while the node is the current one.
    const bool current = tree->currentItem() == this;
    setIcon(0, images->icon(current && m_selectedIndex >= 0 ? m_selectedIndex : m_imageIndex));
}

bool TTreeNode::HasChildren() const
{
    return childCount() > 0 || m_hasChildren;
}

void TTreeNode::setHasChildren(bool has)
{
    m_hasChildren = has;
    setChildIndicatorPolicy(has ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

int TTreeNode::Level() const
{
    int level = 0;
    for (const QTreeWidgetItem* up = parent(); up; up = up->parent())
        ++level;
    return level;
}

int TTreeNode::Index() const
{
    if (parent())
        return parent()->indexOfChild(const_cast<TTreeNode*>(this));
    return treeWidget() ? treeWidget()->indexOfTopLevelItem(const_cast<TTreeNode*>(this)) : -1;
}

void TTreeNode::Expand(bool recurse)
{
    if (!isExpanded()) {
        TTreeView* tree = TreeView();
        if (tree)
            tree->nodeExpanding(this);
        // The handler has run; the tree's own signal must not run it again.
        const bool wasQuiet = tree && tree->m_quiet;
        if (tree)
            tree->m_quiet = true;
        setExpanded(true);
        if (tree)
            tree->m_quiet = wasQuiet;
    }
    if (recurse) {
        // Children the handler has just added are included, as the loop starts after it.
        for (int index = 0; index < childCount(); ++index)
            Item(index)->Expand(true);
    }
}

void TTreeNode::Collapse(bool recurse)
{
    if (recurse) {
        for (int index = 0; index < childCount(); ++index)
            Item(index)->Collapse(true);
    }
    setExpanded(false);
}

void TTreeNode::deleteChildren()
{
    while (childCount() > 0)
        delete takeChild(childCount() - 1);
}

TTreeView* TTreeNode::TreeView() const
{
    return qobject_cast<TTreeView*>(treeWidget());
}

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
        // currentItem() is already the new node here, so the old one gets its plain image back.
        if (auto* node = static_cast<TTreeNode*>(previous))
            node->applyImage();
        if (auto* node = static_cast<TTreeNode*>(current))
            node->applyImage();
        if (OnChange)
            OnChange(static_cast<TTreeNode*>(current));
    });
    // A click on the expand button: the handler runs before the children show (they appear as it adds them).
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!m_quiet)
            nodeExpanding(static_cast<TTreeNode*>(item));
    });
}

TTreeView::~TTreeView() = default;

void TTreeView::nodeExpanding(TTreeNode* node)
{
    // While a handler runs, expanding further nodes from it does not call it again.
    if (!OnExpanding || m_expanding)
        return;
    m_expanding = true;
    OnExpanding(node);
    m_expanding = false;
}

void TTreeView::setImages(const TImageList* images)
{
    // The list is borrowed and must outlive its use here. Nodes already in the tree keep their
    // icons until applyImage runs for them.
    m_images = images;
    if (images)
        setIconSize(images->size());
}

TTreeNode* TTreeView::addChild(TTreeNode* parent, const QString& text)
{
    auto* node = new TTreeNode; // owned by the tree or the parent from here on
    node->setText(text);
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    return node;
}

TTreeNode* TTreeView::insertBefore(TTreeNode* sibling, const QString& text)
{
    auto* node = new TTreeNode; // owned by the tree or the parent from here on
    node->setText(text);
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // The sibling must not be null. The new node takes its index: before a sibling at 2 it gets 2
    // and the sibling moves to 3.
    if (QTreeWidgetItem* parent = sibling->parent())
        parent->insertChild(parent->indexOfChild(sibling), node);
    else
        insertTopLevelItem(indexOfTopLevelItem(sibling), node);
    return node;
}

void TTreeView::deleteNode(TTreeNode* node)
{
    delete node; // QTreeWidgetItem's destructor unlinks it from its parent or the tree
}

void TTreeView::clearNodes()
{
    clear();
}

void TTreeView::setSelected(TTreeNode* node)
{
    // A change made here passes through currentItemChanged, so OnChange also hears of selections
    // the program makes, null included.
    setCurrentItem(node);
}

void TTreeView::beginUpdate()
{
    // Calls nest: after two begins only the second end turns painting on again, and a surplus end
    // is ignored.
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TTreeView::endUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        setUpdatesEnabled(true);
}

} // namespace ui
