/*
 * A heading click settles column and direction, then gives the list a comparator that reads two
 * cells, converts them by the column's order and negates the result when descending.
 */
#include "admin/storage/ColumnSort.h"

#include "admin/browser/FileRows.h"
#include "admin/frame/Conversions.h"

#include "ui/ListView.h"

namespace arkadmin {

namespace {

template <typename Value> int compareValues(const std::optional<Value>& a, const std::optional<Value>& b)
{
    if (!a || !b)
        return 0;
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

int compareCells(CellOrder order, const QString& first, const QString& second)
{
    switch (order) {
    case CellOrder::Integer:
        return compareValues(wholeNumber(first.toStdString()), wholeNumber(second.toStdString()));
    case CellOrder::DateTime:
        return compareValues(GenFuncs::readPCDateTime(first.toStdString()),
                             GenFuncs::readPCDateTime(second.toStdString()));
    case CellOrder::Text:
        break;
    }
    return first.compare(second);
}

// Column 0 is the row's caption, so column 3 reads SubItem(2).
QString cell(const ui::TListItem& row, int column)
{
    return column == 0 ? row.Caption() : row.SubItem(column - 1);
}

} // namespace

void ColumnSort::click(ui::TListView& list, int column, CellOrder order)
{
    // This test precedes the state change, so a click on an uncaptioned heading leaves the
    // remembered sorting alone.
    if (column < 0 || column >= list.columnCount() || list.column(column).caption.isEmpty())
        return;
    // Starting from column -1, clicks on 2, 2 and 0 sort ascending, descending and ascending.
    m_ascending = column == m_column ? !m_ascending : true;
    m_column = column;
    const bool ascending = m_ascending;
    list.customSort([column, order, ascending](const ui::TListItem& first, const ui::TListItem& second) {
        const int result = compareCells(order, cell(first, column), cell(second, column));
        return ascending ? result : -result;
    });
}

} // namespace arkadmin
