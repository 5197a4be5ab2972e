// TListView and TListItem: the list control the programs expect of the form library. One model of rows, each with
// a caption, sub-items, an image index, an owned data object, a text colour, a cut (dimmed) state and a check
// box, shown in one of three styles over that one model: report (columns with captions, widths and alignment,
// optional grid lines), list and large icons. Selection and focus are shared by the styles. Tag and Hint are free
// fields of the program (Hint is data, not a tool tip).
//
// Also TImageList (pictures by index) and ItemData (the base of data objects that rows and tree nodes own).
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QListView;
class QStackedLayout;

namespace ui {

//! The base of the data objects that list rows and tree nodes own; freed with the row or node.
class HG_UI_EXPORT ItemData
{
public:
    virtual ~ItemData();
};

//! Pictures by index, of one size.
class HG_UI_EXPORT TImageList
{
public:
    explicit TImageList(QSize size) : m_size(size) {}
    QSize size() const { return m_size; }
    void add(const QIcon& icon) { m_icons.push_back(icon); }
    int count() const { return int(m_icons.size()); }
    //! The picture at the index; a null icon outside the list.
    QIcon icon(int index) const;

private:
    QSize m_size;
    std::vector<QIcon> m_icons;
};

enum class ViewStyle
{
    Report,
    List,
    Icon, //!< large icons
};

class TListView;

//! One row. Owned by its list view; the pointer stays valid until the row is deleted or the list cleared.
class HG_UI_EXPORT TListItem : public QTreeWidgetItem
{
public:
    TListItem();
    ~TListItem() override;

    QString Caption() const { return text(0); }
    void setCaption(const QString& caption) { setText(0, caption); }
    //! The texts of the columns after the first.
    QStringList SubItems() const;
    //! The sub-item at the index (column index + 1); empty when there is none.
    QString SubItem(int index) const;
    void addSubItem(const QString& text);
    void setSubItem(int index, const QString& text);

    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

    ItemData* Data() const { return m_data.get(); }
    void setData(std::unique_ptr<ItemData> data) { m_data = std::move(data); }
    std::unique_ptr<ItemData> takeData() { return std::move(m_data); }

    QColor TextColor() const { return m_color; }
    void setTextColor(const QColor& color);
    bool Cut() const { return m_cut; }
    void setCut(bool cut);
    bool Checked() const { return checkState(0) == Qt::Checked; }
    void setChecked(bool checked) { setCheckState(0, checked ? Qt::Checked : Qt::Unchecked); }

    bool Selected() const { return isSelected(); }
    void setSelected(bool selected) { QTreeWidgetItem::setSelected(selected); }
    //! The row's position in its list; -1 when it is in none.
    int Index() const;
    TListView* ListView() const;

private:
    void applyColor();

    int m_imageIndex = -1;
    std::unique_ptr<ItemData> m_data;
    QColor m_color;
    bool m_cut = false;
};

struct TListColumn
{
    QString caption;
    int width = 50;
    Qt::Alignment alignment = Qt::AlignLeft;
};

class HG_UI_EXPORT TListView : public QWidget
{
    Q_OBJECT

public:
    explicit TListView(QWidget* parent = nullptr);
    ~TListView() override;

    intptr_t Tag = 0;
    QString Hint;
    //! The number of rows the next fill is expected to add (a hint only).
    int AllocBy = 0;

    // Columns (report style).
    int columnCount() const { return int(m_columns.size()); }
    void clearColumns();
    void addColumn(const QString& caption, int width, Qt::Alignment alignment = Qt::AlignLeft);
    const TListColumn& column(int index) const { return m_columns.at(size_t(index)); }
    void setColumnCaption(int index, const QString& caption);
    void setColumnWidth(int index, int width);
    bool GridLines() const { return m_gridLines; }
    void setGridLines(bool on);

    // Style and pictures.
    ViewStyle viewStyle() const { return m_style; }
    void setViewStyle(ViewStyle style);
    void setSmallImages(const TImageList* images);
    void setLargeImages(const TImageList* images);
    const TImageList* smallImages() const { return m_small; }
    bool Checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool on) { m_checkboxes = on; }
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }

    // Rows.
    int count() const;
    TListItem* item(int index) const;
    //! Appends a row with the caption; the list owns it.
    TListItem* add(const QString& caption = {});
    //! Inserts a row before the index (appends at count()).
    TListItem* insert(int index, const QString& caption = {});
    void deleteItem(TListItem* item);
    void clear();
    //! The first row whose caption equals the text exactly; null when none.
    TListItem* findCaption(const QString& caption) const;

    // Updates: nested; the view repaints at the outermost end.
    void beginUpdate();
    void endUpdate();
    bool updating() const { return m_updateDepth > 0; }

    //! Sorts the rows with the comparison (negative: first before second); stable.
    void customSort(const std::function<int(const TListItem&, const TListItem&)>& compare);

    // Selection and focus.
    TListItem* selected() const; //!< the first selected row (in list order)
    int selCount() const;
    std::vector<TListItem*> selectedItems() const;
    TListItem* itemFocused() const;
    void setItemFocused(TListItem* item);
    void clearSelection();

    //! The widget of the style in front (tests click it).
    QAbstractItemView* activeView() const;
    QTreeWidget* reportView() const { return m_report; }

    //! A row double-clicked in any style.
    std::function<void()> OnDblClick;
    //! The selection changed.
    std::function<void()> OnSelectItem;
    //! A column heading of the report style was clicked (the column's index).
    std::function<void(int)> OnColumnClick;

private:
    friend class TListItem;
    void applyImage(TListItem* item) const;
    void applyHeader();

    QTreeWidget* m_report;
    QListView* m_icons;
    QStackedLayout* m_stack;
    std::vector<TListColumn> m_columns;
    ViewStyle m_style = ViewStyle::Report;
    const TImageList* m_small = nullptr;
    const TImageList* m_large = nullptr;
    bool m_gridLines = false;
    bool m_checkboxes = false;
    bool m_multiSelect = false;
    int m_updateDepth = 0;
};

} // namespace ui
