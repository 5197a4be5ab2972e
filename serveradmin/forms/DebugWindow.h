// The diagnostics window: the server's pushed log lines, each with its colour, in a list bounded at 2000 lines
// (the 10 oldest go when one more arrives), drawn by its own delegate in a fixed-pitch font with 14-pixel rows.
//
// Threading: GUI thread only.
#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QStyledItemDelegate>

#include <cstdint>
#include <vector>

namespace hgadmin {

//! A line's text colour: a COLORREF 0x00BBGGRR as red, green and blue; a system colour (top bit set, as the
//! server's window-text value 0x80000008) as the palette's text colour.
QColor debugTextColour(uint32_t colour, const QPalette& palette);
//! The colour value that is drawn on grey.
inline constexpr uint32_t kDebugGreyBackground = 0x0000FFFF;

class DebugLineModel : public QAbstractListModel
{
public:
    static constexpr int kMaxLines = 2000;
    static constexpr int kDropLines = 10;
    //! The line's colour value as the server sent it.
    static constexpr int ColourRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    //! Adds the line; past the bound the oldest lines go first.
    void addLine(const QString& text, uint32_t colour);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Line
    {
        QString text;
        uint32_t colour;
    };
    std::vector<Line> m_lines;
};

//! DebugWindowDrawItem: a selected line is drawn as any other, a coloured line in its colour (on grey for
//! 0x0000FFFF), the text at the row's left and top.
class DebugLineDelegate : public QStyledItemDelegate
{
public:
    static constexpr int kRowHeight = 14;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

//! The list view with its model and delegate.
class DebugLineView : public QListView
{
public:
    explicit DebugLineView(QWidget* parent);

    DebugLineModel* lines() const { return m_lines; }
    //! AddDebugLine's display part: the line is added and, past 10 lines, the view keeps the newest ten in sight.
    void addLine(const QString& text, uint32_t colour);

private:
    DebugLineModel* m_lines;
};

} // namespace hgadmin
