// The memo report's layout and data: the title block, every line of the source memo word-wrapped in the detail
// band, and "Page <n>" in the footer of the last page.
#pragma once

#include "ui/Report.h"

#include <QString>
#include <QStringList>

namespace arkadmin {

struct MemoReportSetup
{
    QString title;
    QString dataSource; //!< the system's name
    QString printedAt;  //!< the date and time of printing
};

//! The report of the memo's lines; nothing is printed for a memo without lines.
ui::report::Report memoReport(const QStringList& lines, const MemoReportSetup& setup);

} // namespace arkadmin
