// TTreeView and TTreeNode: the tree control the programs expect of the form library. Nodes with a text, an image
// and a selected image (indexes into a TImageList), an owned data object, and a "has children" mark that shows an
// expand button before any child exists (children are often filled only when the node is expanded). The
// program hears of selection changes (OnChange) and of a node about to show its children (OnExpanding, before
// the node opens, so that a handler may add them). Tag is a free field of the program.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"
#include "ui/ListView.h"

#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>

namespace ui {

class TTreeView;

//! One node. Owned by its tree (or its parent node); the pointer stays valid until the node is deleted.
class HG_UI_EXPORT TTreeNode : public QTreeWidgetItem
{
public:
    TTreeNode();
    ~TTreeNode() override;

    QString Text() const { return text(0); }
    void setText(const QString& text) { QTreeWidgetItem::setText(0, text); }
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);
    int SelectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    ItemData* Data() const { return m_data.get(); }
    void setData(std::unique_ptr<ItemData> data) { m_data = std::move(data); }

    //! Children exist, or the node is marked as having some to fetch.
    bool HasChildren() const;
    void setHasChildren(bool has);
    //! 0 for a root node.
    int Level() const;
    TTreeNode* Parent() const { return static_cast<TTreeNode*>(parent()); }
    int Count() const { return childCount(); }
    TTreeNode* Item(int index) const { return static_cast<TTreeNode*>(child(index)); }
    //! The position among its siblings.
    int Index() const;
    bool Expanded() const { return isExpanded(); }
    void Expand(bool recurse = false);
    void Collapse(bool recurse = false);
    void deleteChildren();
    TTreeView* TreeView() const;

private:
    friend class TTreeView;
    void applyImage();

    int m_imageIndex = -1;
    int m_selectedIndex = -1;
    bool m_hasChildren = false;
    std::unique_ptr<ItemData> m_data;
};

class HG_UI_EXPORT TTreeView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TTreeView(QWidget* parent = nullptr);
    ~TTreeView() override;

    intptr_t Tag = 0;

    void setImages(const TImageList* images);
    const TImageList* images() const { return m_images; }

    //! A node appended below the parent (a root node when null).
    TTreeNode* addChild(TTreeNode* parent, const QString& text);
    //! A node inserted before the sibling.
    TTreeNode* insertBefore(TTreeNode* sibling, const QString& text);
    //! Deletes the node with its descendants (and their data).
    void deleteNode(TTreeNode* node);
    void clearNodes();
    TTreeNode* rootNode(int index = 0) const { return static_cast<TTreeNode*>(topLevelItem(index)); }

    TTreeNode* Selected() const { return static_cast<TTreeNode*>(currentItem()); }
    void setSelected(TTreeNode* node);

    void beginUpdate();
    void endUpdate();

    //! The selection moved to the node (null when none is selected).
    std::function<void(TTreeNode*)> OnChange;
    //! The node is about to show its children.
    std::function<void(TTreeNode*)> OnExpanding;

private:
    friend class TTreeNode;
    void nodeExpanding(TTreeNode* node);

    const TImageList* m_images = nullptr;
    int m_updateDepth = 0;
    bool m_expanding = false; // a handler runs
    bool m_quiet = false;     // Expand opens the node itself
};

} // namespace ui
