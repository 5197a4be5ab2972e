// The report plug-in as a module for the end-to-end test in the console shell: the plug-in's own entry, and then
// the settings of a first report already made, read from the shortcut's parameter text, since only a report
// made in this run fills them otherwise. The text is "key=value" pairs separated by ';': report, style, level,
// format, from and to (yyyy-mm-dd), and print, the PDF file the main window's printer writes to.
// The offscreen platform has no drag and drop, so a drop event sent to the wizard's selected list stands for a drag
// of the available list's current measure.
#include "reports/Main.h"
#include "reports/Settings.h"
#include "reports/UserWizard.h"

#include "platform/Registry.h"
#include "ui/PluginExport.h"

#include <QApplication>
#include <QDate>
#include <QDragEnterEvent>
#include <QEvent>
#include <QListWidget>
#include <QPrinter>
#include <QString>
#include <QStringList>

namespace {

void rememberFirstReport(arkeo::TfrmMain& main, const QString& params)
{
    arkeo::TChartDef def;
    QString print;
    for (const QString& pair : params.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = pair.section(QLatin1Char('='), 1).trimmed();
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (key == QLatin1String("report"))
            def.ReportNumber = value.toInt();
        else if (key == QLatin1String("style"))
            def.Style = value.toInt();
        else if (key == QLatin1String("level"))
            def.SummaryLevel = value.toInt();
        else if (key == QLatin1String("format"))
            def.Format = value.toInt();
        else if (key == QLatin1String("from") && date.isValid()) {
            def.StartYear = int16_t(date.year());
            def.StartMonth = int16_t(date.month());
            def.StartDay = int16_t(date.day());
        } else if (key == QLatin1String("to") && date.isValid()) {
            def.EndYear = int16_t(date.year());
            def.EndMonth = int16_t(date.month());
            def.EndDay = int16_t(date.day());
        } else if (key == QLatin1String("print"))
            print = value;
    }
    if (!print.isEmpty()) {
        main.printer().setOutputFormat(QPrinter::PdfFormat);
        main.printer().setOutputFileName(print);
    }
    if (def.ReportNumber == 0)
        return;
    arkeo::SourceSettings source;
    arkeo::LoadSourceSettings(main.registry(), "ARK1", source);
    def.SourceName = "ARK1";
    def.DataPath = source.DataPath;
    def.Prefix = source.DefaultPrefix;
    def.SeriesCount = 1;
    main.LastReport = def;
    main.NoReportYet = false;
}

//! Turns an entry and drop sent to the wizard's selected list, which the offscreen platform cannot drag, into the
//! list's drop of the available list's current measure.
class DropStandIn : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop)
            return false;
        auto* target = dynamic_cast<arkeo::TMeasureDropList*>(watched->parent());
        const QListWidget* measures =
            target ? target->window()->findChild<QListWidget*>(QStringLiteral("lbMeasures")) : nullptr;
        if (!measures || !measures->currentItem() || !target->onDrop)
            return false;
        // The entry makes the list the drop's target; the drop itself adds the measure.
        if (event->type() == QEvent::DragEnter)
            static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
        else
            target->onDrop(measures->currentItem()->data(Qt::UserRole).toInt());
        return true;
    }
};

void standInForDrops()
{
    static DropStandIn standIn;
    static bool installed = false;
    if (!installed)
        qApp->installEventFilter(&standIn);
    installed = true;
}

} // namespace

HG_PLUGIN_EXPORT void RunDLL(QWidget* parentWnd, hgshared::THGInterface*& intf)
{
    arkeo::TfrmMain* main = arkeo::RunPlugin(parentWnd, intf, {platform::Registry::machine()});
    standInForDrops();
    if (main && intf)
        rememberFirstReport(*main, QString::fromStdString(intf->Params));
}
