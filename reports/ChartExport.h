// The exported data of a chart: a comma-separated table of every point of the graph model, whatever part of it
// is shown, with the chart's title, subtitle and a header, in UTF-8 with CR LF line ends. A field holding a comma,
// a double quote or a line break is quoted so that a spreadsheet reads the columns as they were meant.
#pragma once

#include "platform/Result.h"
#include "reports/ChartDef.h"
#include "ui/ChartModel.h"

#include <QLocale>

#include <filesystem>
#include <string>
#include <vector>

namespace arkeo {

//! "#########0.00" with the locale's decimal separator.
std::string exportNumber(double value, const QLocale& locale);
//! A field as written: quoted, its quotes doubled, only when it holds a comma, a double quote or a line break.
std::string exportField(const std::string& text);

//! The whole file. `times` are the day-count start times of the points (the Trend's first column).
std::string exportText(const ui::ChartModel& model, const TChartDef& def, const std::vector<double>& times,
                       const QLocale& locale);

//! Writes the file whole or not at all; an earlier file of that name stays when the write fails.
platform::Result<void> writeExport(const std::filesystem::path& file, const std::string& text);

} // namespace arkeo
