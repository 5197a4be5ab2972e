// The list report's layout and data: the first N columns of a list view placed across the report's band in the
// proportions of their list widths, one detail band per row (rows of image 17 printed but not counted), and the
// summary's total ("5 Accounts", "1 Event").
#pragma once

#include "ui/ListView.h"
#include "ui/Report.h"

#include <QString>

#include <optional>
#include <vector>

namespace arkadmin {

//! The most columns a list report prints.
inline constexpr int kReportColumns = 12;
//! Rows of this image are printed but not counted in the total.
inline constexpr int kUncountedImage = 17;

struct PlacedColumn
{
    double left = 0;  //!< inches from the band's left edge
    double width = 0; //!< inches
};

//! The columns of the list widths (pixels) across the band (inches). Each column keeps its list width in inches,
//! scaled down in proportion when the columns and their gaps would be wider than the band. Gaps are 0.1 inch, or
//! with spread the band's free width divided by the count. Without spread the last column takes the rest of the
//! band; when nothing is left it is dropped.
std::vector<PlacedColumn> placeColumns(const std::vector<int>& listWidths, double pixelsPerInch, double bandWidth,
                                       bool spread);

//! The total: the count grouped in thousands, a blank and the template, which loses its last character for
//! exactly 1; empty without a template.
QString totalText(int count, const QString& totalTemplate);

//! The coding error of a report of N columns from a list of the column count; std::nullopt when it can be made.
std::optional<QString> reportSetupError(int columns, int listColumns);

struct ListReportSetup
{
    QString titleTop; //!< the upper title line (may be empty)
    QString title;
    QString dataSource; //!< the system's name
    int columns = 0;    //!< N
    bool spread = true;
    QString totalTemplate;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double pixelsPerInch = 96;
    QString printedAt; //!< the date and time of printing
};

//! The report of the list's rows; it reads the list while it is laid out, so the list must outlive the layout.
//! N must be between 1 and the list's column count and at most kReportColumns.
ui::report::Report listReport(const ui::TListView& list, const ListReportSetup& setup);

} // namespace arkadmin
