// The report plug-in as a module for the end-to-end test in the console shell: the plug-in's own entry, and then
// the settings of a first report already made, read from the shortcut's parameter text, since only a report
// made in this run fills them otherwise. The text is "key=value" pairs separated by ';': report, style, level,
// format, from and to (yyyy-mm-dd), and print, the PDF file the main window's printer writes to.
#include "reports/Main.h"
#include "reports/Settings.h"

#include "platform/Registry.h"
#include "ui/PluginExport.h"

#include <QDate>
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
    if (!print.isEmpty()) {
        main.printer().setOutputFormat(QPrinter::PdfFormat);
        main.printer().setOutputFileName(print);
    }
}

} // namespace

HG_PLUGIN_EXPORT void RunDLL(QWidget* parentWnd, hgshared::THGInterface*& intf)
{
    arkeo::TfrmMain* main = arkeo::RunPlugin(parentWnd, intf, {platform::Registry::machine()});
    if (main && intf)
        rememberFirstReport(*main, QString::fromStdString(intf->Params));
}
