/*
 * Keeps coloured log lines in a bounded list model and draws them with a delegate that ignores
 * selection. A line enters through the view's addLine, which passes it to the model and then
 * scrolls. The delegate reads the text and the colour back through the model's roles when it
 * paints. The colour value travels unchanged and becomes a QColor only at painting.
 */
#include "serveradmin/forms/DebugWindow.h"

#include <QPainter>

namespace hgadmin {

QColor debugTextColour(uint32_t colour, const QPalette& palette)
{
    // The top bit marks a system colour. Otherwise red is the lowest byte: 0x0000FFFF gives red
    // 255, green 255, blue 0, which is yellow.
    if (colour & 0x80000000u)
        return palette.color(QPalette::Text);
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void DebugLineModel::addLine(const QString& text, uint32_t colour)
{
    // The trim comes before the insertion, so the list never exceeds 2000 lines: at 2000, rows 0
    // to 9 go and the new line makes 1991.
    if (int(m_lines.size()) >= kMaxLines) {
        beginRemoveRows({}, 0, kDropLines - 1);
        m_lines.erase(m_lines.begin(), m_lines.begin() + kDropLines);
        endRemoveRows();
    }
    // The row is taken after the trim; an earlier value would announce the wrong position to the
    // view.
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.push_back({text, colour});
    endInsertRows();
}

void DebugLineModel::clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

int DebugLineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant DebugLineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_lines.size()))
        return {};
    const Line& line = m_lines[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return line.text;
    if (role == ColourRole)
        return QVariant::fromValue(line.colour);
    return {};
}

void DebugLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const uint32_t colour = index.data(DebugLineModel::ColourRole).value<uint32_t>();
    painter->save();
    // The window colour under every line, selected or not: a selection means nothing here.
    painter->fillRect(option.rect, option.palette.color(QPalette::Base));
    if (colour == kDebugGreyBackground)
        painter->fillRect(option.rect, QColor(128, 128, 128));
    painter->setPen(colour == 0 ? QColor(Qt::black) : debugTextColour(colour, option.palette));
    painter->setFont(option.font);
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize DebugLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The width lets the view's horizontal extent follow the widest line.
    return {option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4, kRowHeight};
}

DebugLineView::DebugLineView(QWidget* parent) : QListView(parent), m_lines(new DebugLineModel(this))
{
    setObjectName(QStringLiteral("DebugWindow"));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(12);
    setFont(font);
    setModel(m_lines);
    setItemDelegate(new DebugLineDelegate(this));
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void DebugLineView::addLine(const QString& text, uint32_t colour)
{
    m_lines->addLine(text, colour);
    const int count = m_lines->rowCount();
    // With 25 lines, row 15 goes to the top, which leaves rows 15 to 24 below it.
    if (count > 10)
        scrollTo(m_lines->index(count - 10), PositionAtTop);
}

} // namespace hgadmin
