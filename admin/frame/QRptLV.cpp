/*
 * Holds the settings of a list report from its set-up until the base form asks for the report.
 * SetupReport checks the column count first and stores nothing when it is refused; buildReport
 * then gathers the stored settings and the public options into one ListReportSetup and leaves the
 * layout to listReport.
 */
#include "admin/frame/QRptLV.h"

#include "admin/frame/ListReport.h"
#include "admin/frame/MessageBoxes.h"

#include <QGuiApplication>
#include <QScreen>

namespace arkadmin {

TfrmQRptLV::TfrmQRptLV(QWidget* parent) : TReportForm(parent)
{
    setObjectName(QStringLiteral("frmQRptLV"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    PixelsPerInch = screen ? screen->logicalDotsPerInch() : 96;
}

bool TfrmQRptLV::SetupReport(const QString& titleTop, const QString& title, int columns, const ui::TListView* list)
{
    if (const std::optional<QString> error = reportSetupError(columns, list ? list->columnCount() : 0)) {
        GenFuncs::ShowErrorBox(error->toStdString());
        close();
        return false;
    }
    m_columns = columns;
    m_list = list;
    setReportTitle(title);
    m_title = title;
    m_titleTop = titleTop;
    // The template is copied here, whereas Spread, Orientation and PixelsPerInch are read in
    // buildReport, so a TotalCaption set after this call has no effect on the report.
    m_totalTemplate = TotalCaption;
    return true;
}

ui::report::Report TfrmQRptLV::buildReport()
{
    // A list that went away since the set-up (its window closed) has nothing left to print.
    if (!m_list || m_columns <= 0)
        return {};
    ListReportSetup setup;
    setup.titleTop = m_titleTop;
    setup.title = m_title;
    setup.dataSource = dataSource();
    setup.columns = m_columns;
    setup.spread = Spread;
    setup.totalTemplate = m_totalTemplate;
    setup.orientation = Orientation;
    setup.pixelsPerInch = PixelsPerInch;
    setup.printedAt = printedAt();
    return listReport(*m_list, setup);
}

} // namespace arkadmin
