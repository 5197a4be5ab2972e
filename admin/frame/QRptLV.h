// TfrmQRptLV: the generic list report form. It prints the first N columns of a list view, one row per detail band,
// with the total of the counted rows in the summary (ListReport.h lays it out). A caller sets the spread switch,
// the total template and the orientation before SetupReport (ReportForm.h gives the calling order).
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/ReportForm.h"

#include "ui/ListView.h"

#include <QPageLayout>
#include <QPointer>

namespace arkadmin {

class TfrmQRptLV : public TReportForm
{
public:
    explicit TfrmQRptLV(QWidget* parent);

    bool Spread = true;   //!< the columns share the band's free width; cleared, the last column takes the rest
    QString TotalCaption; //!< lblTotal's caption at set-up time: the total template ("Events"); empty: no total
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    double PixelsPerInch; //!< the screen's, for the list's column widths

    //! Takes the first `columns` columns of the list. A count above the list's columns or above the report's 12
    //! shows its coding error and closes the form (which the caller must then leave alone): false.
    bool SetupReport(const QString& titleTop, const QString& title, int columns, const ui::TListView* list);

protected:
    ui::report::Report buildReport() override;

private:
    QPointer<const ui::TListView> m_list;
    int m_columns = 0;
    QString m_titleTop;
    QString m_title;
    QString m_totalTemplate;
};

} // namespace arkadmin
