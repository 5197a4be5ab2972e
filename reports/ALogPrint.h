// The activity-log record printout ("Activity Log Record Report"): the fields of the record the browser shows,
// one detail band per field with its name and one line per value text, under the title band and a column
// header, with the page number and the date and time of the print in each page's footer. Laid out by the
// report engine and shown in its preview.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Report.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class QPrinter;

namespace ui {
class TListView;
}

namespace arkeo {

struct RecordReportRow
{
    QString field;      //!< qrField
    QStringList values; //!< qrData, one line each
};

//! The rows of the list: its caption and its value texts each.
std::vector<RecordReportRow> recordReportRows(const ui::TListView& fields);
//! The report of the rows; the footer carries `printed` in the locale's short date and long time form.
ui::report::Report recordReport(std::vector<RecordReportRow> rows, const QDateTime& printed);
//! Lays out the report of the list's fields, printed now, and shows it in the preview on the printer.
void printRecordReport(QPrinter& printer, const ui::TListView& fields);

} // namespace arkeo
