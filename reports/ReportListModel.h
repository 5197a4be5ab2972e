// The activity-log report list as a table model: the report window's list view shows a TReportList through it
// without an item per cell, so that reports of 10^5 rows and more stay quick. The model reads the rows it was last
// refreshed with: rows the generation adds meanwhile appear at the next refresh.
//
// Threading: GUI thread only.
#pragma once

#include "reports/AlogReportList.h"

#include <QAbstractTableModel>

#include <memory>

namespace arkeo {

class TReportListModel final : public QAbstractTableModel
{
public:
    TReportListModel(std::shared_ptr<TReportList> list, QObject* parent);

    //! Shows the list's columns and rows as they are now.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<TReportList> m_list;
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace arkeo
