// TfrmAlogChartSel: the definition of an activity-log report's graph: the numeric columns to graph, one of five
// formats, the title and system name, and whether only the selected rows are graphed.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace arkeo {

class TfrmAlogChartSel : public ui::TForm
{
public:
    //! `columns`: the caption and the column number of each numeric column; `selectedRows` of the report list.
    TfrmAlogChartSel(QWidget* owner, const std::vector<std::pair<QString, int>>& columns, const QString& title,
                     int selectedRows);

    QListWidget* chkColumns;
    QButtonGroup* formatButtons; //!< ids 1 Area, 2 Bar, 3 Line, 4 Pie, 5 Scatter
    QLineEdit* edAlogRepTitle;
    QLineEdit* edSysName;
    QCheckBox* ckSelOnly;
    QPushButton* btnCreate;
    QPushButton* btnCancel;
    int Format = 3;

    //! The column numbers of the checked columns, in list order.
    std::vector<int> checkedColumns() const;
    void btnCreateClick();
};

} // namespace arkeo
