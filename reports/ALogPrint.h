// The activity-log record printout ("Activity Log Record Report"): the fields of the record the browser shows,
// one detail line per field with its name and one line per value text, under a title and a column header, with
// the page number and the date and time of the print in each page's footer.
//
// Painted on the printer here directly: the report plug-in has no report engine of its own yet, and this is
// the one place to move onto it.
//
// Threading: GUI thread only.
#pragma once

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
//! Prints the rows; the footer carries `printed` in the locale's short date and long time form. The pages
//! printed; 0 when the printer could not be opened.
int printRecordReport(QPrinter& printer, const std::vector<RecordReportRow>& rows, const QDateTime& printed);
int printRecordReport(QPrinter& printer, const ui::TListView& fields);

} // namespace arkeo
