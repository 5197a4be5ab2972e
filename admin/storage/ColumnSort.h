// The column sorting of the storage dialogs' own lists (Extents, Partitions): a click on a captioned heading sorts
// ascending by it, a second click on the same heading reverses. Each column compares its cells as integers (commas
// removed), as workstation dates and times, or as text; a cell that does not convert compares equal, so that equal
// and unreadable cells keep the order they had.
//
// Threading: GUI thread only.
#pragma once

namespace ui {
class TListView;
}

namespace arkadmin {

enum class CellOrder
{
    Integer,
    DateTime,
    Text,
};

class ColumnSort
{
public:
    //! Sorts the list for a click on the column's heading; a column without caption does nothing.
    void click(ui::TListView& list, int column, CellOrder order);

    int column() const { return m_column; }
    bool ascending() const { return m_ascending; }

private:
    int m_column = -1;
    bool m_ascending = true;
};

} // namespace arkadmin
