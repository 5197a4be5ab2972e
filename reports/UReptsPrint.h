// The printout of an activity-log report: a landscape band report with the report's title, the first and last
// record times, up to 15 columns in the list's proportions and alignments, a line per row, and the first ten
// lines of the report's definition after the rows.
#pragma once

#include "reports/AlogReportList.h"

#include "ui/Report.h"

#include <QDateTime>
#include <QStringList>

#include <vector>

namespace arkeo {

inline constexpr int MaxPrintedColumns = 15;
inline constexpr int PrintedDefinitionLines = 10;

//! `widths` are the list's column widths in pixels and `listWidth` its width; columns wider than the list
//! together share the band in their own proportions.
ui::report::Report reportPrintout(const TReportList& list, const std::vector<int>& widths, int listWidth,
                                  const QString& title, const QString& from, const QString& to,
                                  const QStringList& definition, const QDateTime& printed);

} // namespace arkeo
