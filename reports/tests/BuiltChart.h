// Charts of the tests' data source ARK1 built straight in a main window's work area, as New Report builds them
// after the selection.
#pragma once

#include "reports/Chart.h"
#include "reports/Main.h"
#include "reports/Settings.h"

#include <gtest/gtest.h>

namespace arkeo::testing {

//! One day of March 2025 of ARK1's data, one series.
inline TChartDef ark1Day(TfrmMain& main, int32_t report, int16_t day)
{
    TChartDef def;
    SourceSettings source;
    LoadSourceSettings(main.registry(), "ARK1", source);
    def.SourceName = "ARK1";
    def.DataPath = source.DataPath;
    def.Prefix = source.DefaultPrefix;
    def.ReportNumber = report;
    def.SeriesCount = 1;
    def.StartYear = def.EndYear = 2025;
    def.StartMonth = def.EndMonth = 3;
    def.StartDay = def.EndDay = day;
    def.PointCount = 96;
    return def;
}

//! A chart of the settings in the work area, shown and built.
inline TfrmChart* buildChart(TfrmMain& main, const TChartDef& def)
{
    auto* chart = new TfrmChart(main.Panel1);
    chart->Setup(main);
    chart->setGeometry(main.Panel1->rect());
    chart->ChartDef = def;
    chart->show();
    EXPECT_TRUE(chart->BuildReport());
    return chart;
}

} // namespace arkeo::testing
