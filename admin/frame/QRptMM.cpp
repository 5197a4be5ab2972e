/*
 * Keeps a memo's lines and title until the base form asks for the report, then passes them to
 * memoReport with the data source and print time.
 */
#include "admin/frame/QRptMM.h"

#include "admin/frame/MemoReport.h"

namespace arkadmin {

TfrmQRptMM::TfrmQRptMM(QWidget* parent) : TReportForm(parent)
{
    setObjectName(QStringLiteral("frmQRptMM"));
}

void TfrmQRptMM::SetupReport(const QString& title, const QStringList& memo)
{
    m_memo = memo;
    m_title = title;
    setReportTitle(title);
}

ui::report::Report TfrmQRptMM::buildReport()
{
    return memoReport(m_memo, {m_title, dataSource(), printedAt()});
}

} // namespace arkadmin
