/*
 * Presents a shared TReportList to Qt views by reading cells, captions and alignment straight from
 * it when the view asks. The row and column counts come from refresh() and change only inside its
 * model reset, so the view never sees its size shift unannounced. Before the first refresh() the
 * model is empty.
 */
#include "reports/ReportListModel.h"

namespace arkeo {

TReportListModel::TReportListModel(std::shared_ptr<TReportList> list, QObject* parent)
    : QAbstractTableModel(parent), m_list(std::move(list))
{
}

void TReportListModel::refresh()
{
    beginResetModel();
    m_rows = m_list->rowCount();
    m_columns = int(m_list->Columns.size());
    endResetModel();
}

int TReportListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TReportListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TReportListModel::data(const QModelIndex& index, int role) const
{
    // The check uses the list's present size, not m_rows: a list emptied or given fewer columns
    // since the last refresh() would otherwise be indexed past its end.
    if (!index.isValid() || index.row() >= m_list->rowCount() || size_t(index.column()) >= m_list->Columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_list->Rows[size_t(index.row())].Cells.value(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::AlignVCenter |
            (m_list->Columns[size_t(index.column())].rightAligned() ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

QVariant TReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= m_list->Columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_list->Columns[size_t(section)].Caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (m_list->Columns[size_t(section)].rightAligned() ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

} // namespace arkeo
