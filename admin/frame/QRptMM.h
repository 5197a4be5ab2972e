// TfrmQRptMM: the generic memo report form. It prints every line of a memo, word-wrapped, with "Page <n>" at the
// foot of the last page (MemoReport.h lays it out; ReportForm.h gives the calling order).
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/ReportForm.h"

#include <QStringList>

namespace arkadmin {

class TfrmQRptMM : public TReportForm
{
public:
    explicit TfrmQRptMM(QWidget* parent);

    //! Keeps the memo's lines and the title; nothing is printed for a memo without lines.
    void SetupReport(const QString& title, const QStringList& memo);

protected:
    ui::report::Report buildReport() override;

private:
    QString m_title;
    QStringList m_memo;
};

} // namespace arkadmin
