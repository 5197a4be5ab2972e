/*
 * Takes a report from its stored settings to the modal preview. document() has the derived form
 * build the report, adds the title and lays out the pages, which Preview() then shows;
 * previewAndRelease wraps these steps for the callers. Once FormClose has set m_closed, both
 * methods do nothing.
 */
#include "admin/frame/ReportForm.h"

#include "admin/frame/Main.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPointer>

namespace arkadmin {

TReportForm::TReportForm(QWidget* parent) : TForm(parent, ui::FormKind::Child)
{
    setWindowTitle(QStringLiteral("Generic Report"));
    hide(); // the form holds the report; the preview is what the user sees
}

ui::report::Document TReportForm::document()
{
    if (m_closed)
        return {};
    ui::report::Report report = buildReport();
    report.title = m_reportTitle;
    return ui::report::layout(report);
}

void TReportForm::Preview()
{
    if (m_closed || !frmMain)
        return;
    // The pages are held in a local variable, so they outlive the form if it is freed while the
    // preview is open.
    const ui::report::Document pages = document();
    ui::report::preview(pages, frmMain->printer()); // modal: nothing of this form is touched after it
}

void TReportForm::FormClose(ui::CloseAction& action)
{
    m_closed = true;
    action = ui::CloseAction::Free;
}

QString TReportForm::dataSource() const
{
    const hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr;
    return intf ? QString::fromStdString(intf->SystemName) : QString();
}

QString TReportForm::printedAt()
{
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

void previewAndRelease(TReportForm* form, const QString& reportTitle)
{
    // Taken before the preview so that it turns null if the form is deleted there or in
    // processEvents(), which keeps release() off a dead object.
    const QPointer<TReportForm> alive(form);
    form->setReportTitle(reportTitle);
    form->Preview();
    QCoreApplication::processEvents();
    if (alive)
        alive->release();
}

} // namespace arkadmin
