// The title block that the list and memo reports share: the product picture at the left; beside it the upper title
// line (list report only), the title and the data-source line; at the right the product label and the date and
// time of printing.
#pragma once

#include "ui/Report.h"

#include <QString>

namespace arkadmin {

struct ReportTitle
{
    QString titleTop; //!< the upper title line (empty: none)
    QString title;
    QString dataSource; //!< the system's name
    QString printedAt;  //!< the date and time of printing
};

//! A label of the reports: the caption in its rectangle (inches from the band's corner).
ui::report::Label reportLabel(const QString& caption, const QRectF& rect, bool bold = false, double pointSize = 9,
                              Qt::Alignment alignment = Qt::AlignLeft);

//! The title band across a band of the width (inches).
ui::report::Band reportTitleBand(const ReportTitle& title, double bandWidth);

//! "Arkelon System \"<data source>\"".
QString dataSourceLine(const QString& dataSource);

} // namespace arkadmin
